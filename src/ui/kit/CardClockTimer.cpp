/*
 * Wraps a repeating ClockTimer made by the clock of the host's card environment and forwards its
 * timeout. start() looks up the clock again and recreates the timer only when the clock differs
 * from the last one.
 */
#include "ui/kit/CardClockTimer.h"

#include "platform/Clock.h"
#include "ui/kit/CardEnvironment.h"

#include <QWidget>

namespace Tavelin {

CardClockTimer::CardClockTimer(QWidget *host)
    : QObject(host)
    , m_host(host)
{
}

void CardClockTimer::start(double interval)
{
    Clock &clock = CardEnvironment::of(m_host).clock();
    if (m_clock != &clock) {
        delete m_timer;
        m_clock = &clock;
        m_timer = clock.createTimer(this);
        m_timer->setSingleShot(false);
        connect(m_timer, &ClockTimer::timeout, this, &CardClockTimer::timeout);
    }
    m_startedAt = clock.uptime();
    m_timer->start(interval);
}

void CardClockTimer::stop()
{
    if (m_timer)
        m_timer->stop();
}

bool CardClockTimer::isActive() const
{
    return m_timer && m_timer->isActive();
}

int CardClockTimer::elapsedMilliseconds() const
{
    // Gives 0 before the first start(); an uptime difference of 1.5 s gives 1500.
    return m_clock ? int((m_clock->uptime() - m_startedAt) * 1000) : 0;
}

} // namespace Tavelin
