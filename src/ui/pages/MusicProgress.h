#pragma once

#include "media/MediaSnapshot.h"

#include <QWidget>

namespace Tavelin {

class Clock;
class FrameTimeline;
class LinearProgress;
class TextLabel;

// The music page's playback progress: a bar tinted with the theme colour over the position and
// the duration. It redraws once a second, and only while it is on screen and the track plays.
class MusicProgress : public QWidget
{
    Q_OBJECT
public:
    explicit MusicProgress(Clock &clock, QWidget *parent = nullptr);

    static constexpr double TickInterval = 1.0;

    // Takes a snapshot with a positive duration; the position is worked out from it.
    void setSnapshot(const MediaSnapshot &snapshot);

    double position() const { return m_position; }
    QString elapsedText() const;
    QString durationText() const;
    const LinearProgress *bar() const { return m_bar; }
    bool isTicking() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh(const QDateTime &now);
    void updateTicking();

    Clock &m_clock;
    FrameTimeline *m_timeline;
    LinearProgress *m_bar;
    TextLabel *m_elapsed;
    TextLabel *m_duration;
    MediaSnapshot m_snapshot;
    double m_position = 0;
    bool m_shown = false;
};

} // namespace Tavelin
