/*
 * Drives redraws for a view: each setter records its flag, then sync() folds elapsed time into the
 * clock and pauses the frame timeline unless moving(). Timeline ticks are forwarded as frameDue,
 * and a change while shown emits frameDue at once so the new state is drawn without waiting for a
 * tick.
 */
#include "ui/visuals/PlaybackTimeline.h"

#include "platform/Clock.h"
#include "ui/kit/FrameTimeline.h"

namespace Tavelin {

PlaybackTimeline::PlaybackTimeline(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_wallClock(clock)
    , m_timeline(new FrameTimeline(clock, frameInterval, this))
{
    connect(m_timeline, &FrameTimeline::tick, this, &PlaybackTimeline::frameDue);
}

void PlaybackTimeline::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Reset before sync so a shown view starts at phase 0; on hiding the open interval is dropped,
    // not closed.
    m_clock = PlaybackClock();
    if (shown)
        sync();
    else
        m_timeline->setPaused(true);
}

void PlaybackTimeline::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    if (m_shown) {
        sync();
        Q_EMIT frameDue();
    }
}

void PlaybackTimeline::setReduceMotion(bool reduceMotion)
{
    if (reduceMotion == m_reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    if (m_shown) {
        sync();
        Q_EMIT frameDue();
    }
}

double PlaybackTimeline::phase() const
{
    return m_clock.phase(m_wallClock.now());
}

bool PlaybackTimeline::isTicking() const
{
    return m_timeline->isTicking();
}

void PlaybackTimeline::frameDrawn()
{
    if (m_shown && moving())
        m_timeline->restart();
}

void PlaybackTimeline::sync()
{
    m_clock.sync(moving(), m_wallClock.now());
    m_timeline->setPaused(!moving());
}

} // namespace Tavelin
