#include "ui/kit/FrameTimeline.h"

#include "platform/Clock.h"

#include <algorithm>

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
        m_timer->start(m_interval);
}

} // namespace Tavelin
