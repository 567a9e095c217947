/*
 * A fixed-size widget that paints the compact now-playing strip from a CompactMusicFrame built
 * fresh on each paint. The PlaybackTimeline it owns holds the playing, shown and reduce-motion
 * state, and its frameDue signal triggers repaints. Each setter hands its value to the widget or
 * the timeline, then recomputes whether the live spectrum is wanted and refreshes the accessible
 * name as needed. The size comes from CompactMusicLayout and is fixed again whenever the camera
 * width or the bar height changes.
 */
#include "ui/visuals/CompactMusicBar.h"

#include "audio/LiveSpectrum.h"
#include "ui/visuals/PlaybackTimeline.h"

#include <QPainter>

#include <cmath>
#include <cstdio>

namespace Tavelin {

CompactMusicBar::CompactMusicBar(Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_timeline(new PlaybackTimeline(clock, this))
    , m_theme(NotchTheme::all().first())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setToolTip(QStringLiteral("Open music controls"));
    // qOverload picks the update() that takes no arguments, so each frameDue repaints the whole
    // widget.
    connect(m_timeline, &PlaybackTimeline::frameDue, this, qOverload<>(&QWidget::update));
    // Sets the first fixed size from the defaults: a camera width of 0 gives the 48-point gap, so
    // the widget is 152 × 32.
    relayout();
    updateLabel();
}

QString CompactMusicBar::accessibleLabel(bool playing, const QString &title, const QString &artist)
{
    // Example: playing, with title "Song" and no artist, gives "Playing: Song"; an artist adds "
    // by " and the artist's name.
    QString label = (playing ? QStringLiteral("Playing") : QStringLiteral("Paused")) + QLatin1String(": ") + title;
    if (!artist.isEmpty())
        label += QLatin1String(" by ") + artist;
    return label;
}

void CompactMusicBar::setTrack(const QString &title, const QString &artist)
{
    m_title = title;
    m_artist = artist;
    updateLabel();
}

void CompactMusicBar::setArtwork(const QImage &artwork)
{
    // Callers hand the same picture over on every update of the track.
    if (artwork.cacheKey() == m_artwork.cacheKey())
        return;
    m_artwork = artwork;
    update();
}

void CompactMusicBar::setPlaying(bool playing)
{
    m_timeline->setPlaying(playing);
    // The timeline is updated first, so updateLiveWanted reads its new state.
    updateLiveWanted();
    updateLabel();
    update();
}

void CompactMusicBar::setTheme(const NotchTheme &theme)
{
    m_theme = theme;
    update();
}

void CompactMusicBar::setNativeCameraWidth(double width)
{
    m_cameraWidth = width;
    relayout();
}

void CompactMusicBar::setBarHeight(double height)
{
    m_height = height;
    relayout();
}

void CompactMusicBar::setTimerText(const std::optional<QString> &text)
{
    m_timerText = text;
    update();
}

void CompactMusicBar::setReduceMotion(bool reduceMotion)
{
    m_timeline->setReduceMotion(reduceMotion);
    updateLiveWanted();
    update();
}

void CompactMusicBar::setLiveSpectrum(LiveSpectrum *live)
{
    // Setting the same source again does nothing, so its wanted state is not toggled.
    if (live == m_live)
        return;
    // The old source is told to stop before the switch, so a replaced spectrum does not keep
    // listening for this bar.
    if (m_live)
        m_live->setWanted(this, false);
    m_live = live;
    updateLiveWanted();
}

// The sun is on screen and moving: only then is the sound worth listening to.
void CompactMusicBar::updateLiveWanted()
{
    // m_live is a QPointer, so a destroyed source reads as null and is skipped.
    if (m_live)
        m_live->setWanted(this, m_timeline->isShown() && m_timeline->moving());
}

CompactMusicLayout CompactMusicBar::layout() const
{
    return CompactMusicLayout::forCamera(m_cameraWidth, m_height);
}

CompactMusicFrame CompactMusicBar::frame() const
{
    // Bands are read only while the timeline moves. Otherwise, or when the source has no levels
    // yet, the list stays empty and the sun runs its own animation.
    const QList<float> bands = m_live && m_timeline->moving() ? m_live->bands().value_or(QList<float>()) : QList<float>();
    return {m_artwork, m_timeline->playing(), m_theme.primary, m_theme.secondary, layout(), m_timeline->phase(),
            m_timerText, bands};
}

void CompactMusicBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The sprites are kept in the widget, so rays drawn in one frame can be reused in the next.
    frame().paint(painter, &m_sunRays);
    // Benchmarks count the frames drawn.
    static const bool reportFrames = qEnvironmentVariableIntValue("TAVELIN_DEBUG_FRAMES") == 1;
    // The environment variable is read only once, on the first paint.
    if (reportFrames) {
        std::fputs("compact-frame\n", stderr);
        std::fflush(stderr);
    }
}

void CompactMusicBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timeline->setShown(true);
    updateLiveWanted();
}

void CompactMusicBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timeline->setShown(false);
    updateLiveWanted();
}

void CompactMusicBar::relayout()
{
    const CompactMusicLayout measures = layout();
    // Measures are rounded up, so a fractional size never clips the strip: a width of 152.4
    // becomes 153.
    setFixedSize(int(std::ceil(measures.width())), int(std::ceil(measures.height)));
    update();
}

void CompactMusicBar::updateLabel()
{
    setAccessibleName(accessibleLabel(m_timeline->playing(), m_title, m_artist));
}

} // namespace Tavelin
