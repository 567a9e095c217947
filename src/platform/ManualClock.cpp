/*
 * Keeps simulated uptime as a microsecond count and derives wall time from it. Each ManualTimer
 * holds an absolute due time in that count. advance() keeps picking the earliest active timer that
 * falls due by the target, sets the clock to its due time and fires it, so a timer a slot starts
 * or stops is seen by the next pick. Destroyed timers are skipped through QPointer and pruned
 * afterwards.
 */
#include "platform/ManualClock.h"

#include <algorithm>
#include <limits>

namespace Tavelin {

ManualClock::ManualClock(const QDateTime &start)
    : m_start(start)
{
}

QDateTime ManualClock::now() const
{
    // Both counts start at the same value, so this is m_start plus elapsed time, truncated to
    // whole milliseconds: 1500 µs elapsed reads as 1 ms.
    return m_start.addMSecs((m_micros - m_microsAtStart) / 1000);
}

ClockTimer *ManualClock::createTimer(QObject *parent)
{
    auto *timer = new ManualTimer(this, parent);
    m_timers.append(timer);
    return timer;
}

void ManualClock::advance(double seconds)
{
    const qint64 target = m_micros + qRound64(seconds * 1e6);
    for (;;) {
        ManualTimer *next = nullptr;
        qint64 due = std::numeric_limits<qint64>::max();
        for (const QPointer<ManualTimer> &timer : std::as_const(m_timers)) {
            if (timer && timer->isActive() && timer->dueAt() < due) {
                due = timer->dueAt();
                next = timer;
            }
        }
        if (!next || due > target)
            break;
        // A timer started with a negative interval is due in the past; firing it must not move the
        // clock backwards.
        m_micros = std::max(m_micros, due);
        next->fire();
    }
    // The clock ends exactly at the target even when no timer fired.
    m_micros = target;
    m_timers.removeAll(nullptr);
}

int ManualClock::activeTimerCount() const
{
    int count = 0;
    for (const QPointer<ManualTimer> &timer : m_timers)
        count += timer && timer->isActive();
    return count;
}

std::optional<double> ManualClock::untilNextTimer() const
{
    std::optional<qint64> due;
    for (const QPointer<ManualTimer> &timer : m_timers) {
        if (timer && timer->isActive())
            due = std::min(due.value_or(timer->dueAt()), timer->dueAt());
    }
    if (!due)
        return std::nullopt;
    return (*due - m_micros) / 1e6;
}

ManualTimer::ManualTimer(ManualClock *clock, QObject *parent)
    : ClockTimer(parent)
    , m_clock(clock)
{
}

void ManualTimer::start(double seconds)
{
    m_interval = qRound64(seconds * 1e6);
    m_dueAt = m_clock->m_micros + m_interval;
    m_active = true;
}

void ManualTimer::fire()
{
    if (m_singleShot)
        m_active = false;
    else
        m_dueAt += std::max<qint64>(m_interval, 1000);
    Q_EMIT timeout();
}

} // namespace Tavelin
