#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <optional>

namespace Tavelin {

class Clock;
class SpectrumCapture;

// The bands of the sound playing now, for the views that draw them. Listens only while the
// preference allows it and at least one such view is on screen and moving (shown, playing,
// motion allowed); lets go as soon as none is. Views draw their own animation whenever bands()
// is empty: no capture on this desktop, a refused or lost stream, or no fresh sound.
class LiveSpectrum : public QObject
{
    Q_OBJECT
public:
    // Bands older than this are no longer the sound playing now.
    static constexpr double StaleAfter = 0.25;

    // Without a capture the views always run their animation.
    LiveSpectrum(SpectrumCapture *capture, Clock &clock, QObject *parent = nullptr);

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // A view that would draw the bands is (or is no longer) on screen and moving.
    void setWanted(const QObject *view, bool wanted);

    bool isCapturing() const { return m_capturing; }
    // The latest bands while they are fresh; empty otherwise.
    std::optional<QList<float>> bands() const;

Q_SIGNALS:
    void capturingChanged(bool capturing);

private:
    void update();
    void receive(const QList<float> &levels);
    void captureFailed();

    QPointer<SpectrumCapture> m_capture;
    Clock &m_clock;
    bool m_enabled = true;
    QSet<const QObject *> m_wanting;
    bool m_capturing = false;
    // A failed capture is tried again only when a view asks anew, never in a loop.
    bool m_failed = false;
    QList<float> m_levels;
    double m_receivedAt = -1;
};

} // namespace Tavelin
