/*
 * A manual clock for tests: uptime moves only when advance is called, and the timers it created
 * fire in due order as uptime passes them. The clock holds QPointers to its timers, so timers
 * deleted by their parents drop out of the scan.
 */
#include "FakeClock.h"

#include <limits>

namespace Tavelin::Testing {

FakeClock::FakeClock(const QDateTime &start)
    : m_start(start)
{
}

QDateTime FakeClock::now() const
{
    // Wall time is the start time plus the uptime elapsed since construction, rounded to
    // milliseconds: 2.5 s after the start gives start plus 2500 ms.
    return m_start.addMSecs(qRound64((m_uptime - m_uptimeAtStart) * 1000.0));
}

ClockTimer *FakeClock::createTimer(QObject *parent)
{
    auto *timer = new FakeTimer(this, parent);
    m_timers.append(timer);
    return timer;
}

void FakeClock::advance(double seconds)
{
    const double target = m_uptime + seconds;
    // Small tolerance so that 0.1 + 0.2 reaches a timer due at 0.3.
    constexpr double epsilon = 1e-9;
    // The earliest active timer is picked afresh each round, so a timer that a firing one starts
    // or restarts within the span also fires in order.
    for (;;) {
        FakeTimer *next = nullptr;
        double due = std::numeric_limits<double>::infinity();
        for (const QPointer<FakeTimer> &timer : std::as_const(m_timers)) {
            if (timer && timer->isActive() && timer->dueAt() < due) {
                due = timer->dueAt();
                next = timer;
            }
        }
        if (!next || due > target + epsilon)
            break;
        // max keeps uptime from going backwards when a timer was already overdue.
        m_uptime = std::max(m_uptime, due);
        next->fire();
    }
    m_uptime = target;
    // Drops the entries of timers deleted meanwhile.
    m_timers.removeAll(nullptr);
}

int FakeClock::activeTimerCount() const
{
    int count = 0;
    for (const QPointer<FakeTimer> &timer : m_timers)
        count += timer && timer->isActive();
    return count;
}

FakeTimer::FakeTimer(FakeClock *clock, QObject *parent)
    : ClockTimer(parent)
    , m_clock(clock)
{
}

void FakeTimer::start(double seconds)
{
    m_interval = seconds;
    m_dueAt = m_clock->uptime() + seconds;
    m_active = true;
}

void FakeTimer::fire()
{
    if (m_singleShot)
        m_active = false;
    else
        m_dueAt += m_interval > 0 ? m_interval : 1e-3;
    Q_EMIT timeout();
}

} // namespace Tavelin::Testing
