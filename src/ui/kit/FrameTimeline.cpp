#include "ui/kit/FrameTimeline.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace Tavelin {

FrameTimeline::FrameTimeline(Clock &clock, double minimumInterval, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(clock.createTimer(this))
    , m_interval(std::max(minimumInterval, 1e-3))
{
    m_timer->setSingleShot(false);
    connect(m_timer, &ClockTimer::timeout, this, [this] { Q_EMIT tick(m_clock.now()); });
}

double FrameTimeline::timerInterval() const
{
    // Timers count whole milliseconds: round up so 1/30 s never becomes 33 ms, which would
    // tick a little more than 30 times a second.
    return std::ceil(m_interval * 1000 - 1e-9) / 1000;
}

bool FrameTimeline::isTicking() const
{
    return m_timer->isActive();
}

void FrameTimeline::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (paused)
        m_timer->stop();
    else
        m_timer->start(timerInterval());
}

void FrameTimeline::restart()
{
    if (!m_paused)
        m_timer->start(timerInterval());
}

} // namespace Tavelin
