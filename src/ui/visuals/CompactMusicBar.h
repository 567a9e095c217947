#pragma once

#include "theme/NotchTheme.h"
#include "ui/visuals/CompactMusicFrame.h"
#include "ui/visuals/SunRaySprites.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace Tavelin {

class Clock;
class LiveSpectrum;
class PlaybackTimeline;

// The collapsed bar's now-playing strip, (camera gap + 104) × height points. Holds its playback
// clock and redraws at up to 30 frames a second while music plays and motion is allowed.
class CompactMusicBar : public QWidget
{
    Q_OBJECT
public:
    explicit CompactMusicBar(Clock &clock, QWidget *parent = nullptr);

    void setTrack(const QString &title, const QString &artist);
    // A null image means no artwork.
    void setArtwork(const QImage &artwork);
    void setPlaying(bool playing);
    void setTheme(const NotchTheme &theme);
    void setNativeCameraWidth(double width);
    void setBarHeight(double height);
    void setTimerText(const std::optional<QString> &text);
    void setReduceMotion(bool reduceMotion);
    // Where the sun's rays follow the sound playing; without one they wave on their own.
    void setLiveSpectrum(LiveSpectrum *live);

    CompactMusicLayout layout() const;
    // The frame that would be drawn now.
    CompactMusicFrame frame() const;
    const PlaybackTimeline &timeline() const { return *m_timeline; }

    static QString accessibleLabel(bool playing, const QString &title, const QString &artist);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void relayout();
    void updateLabel();
    void updateLiveWanted();

    PlaybackTimeline *m_timeline;
    QPointer<LiveSpectrum> m_live;
    QString m_title;
    QString m_artist;
    QImage m_artwork;
    SunRaySprites m_sunRays;
    NotchTheme m_theme;
    double m_cameraWidth = 0;
    double m_height = 32;
    std::optional<QString> m_timerText;
};

} // namespace Tavelin
