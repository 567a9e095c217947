/*
 * Provides the system clock: wall time in UTC, a monotonic uptime in seconds, and timers backed by
 * a precise QTimer whose timeout is forwarded to ClockTimer::timeout. instance() returns one
 * shared clock that is created on first use.
 */
#include "platform/Clock.h"

#include <QTimer>

#include <chrono>

namespace Tavelin {

namespace {

class QtClockTimer final : public ClockTimer
{
public:
    explicit QtClockTimer(QObject *parent)
        : ClockTimer(parent)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
    }

    // Seconds are rounded to whole milliseconds, so 1.5 becomes 1500 ms and 0.0004 becomes 0.
    void start(double seconds) override { m_timer.start(std::chrono::milliseconds(qRound64(seconds * 1000.0))); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    void setSingleShot(bool singleShot) override { m_timer.setSingleShot(singleShot); }

private:
    QTimer m_timer;
};

} // namespace

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

double SystemClock::uptime() const
{
    using namespace std::chrono;
    // steady_clock's epoch is unspecified, so only differences between two uptimes carry meaning.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

ClockTimer *SystemClock::createTimer(QObject *parent)
{
    // The parent deletes the timer with itself. With a null parent, the caller owns it.
    return new QtClockTimer(parent);
}

SystemClock &SystemClock::instance()
{
    static SystemClock clock;
    return clock;
}

} // namespace Tavelin
