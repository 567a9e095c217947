#pragma once

#include "platform/Clock.h"

#include <QList>
#include <QPointer>

#include <optional>

namespace Tavelin {

// A clock that moves only when told to: for tests, and for pictures of a moment in time.
// advance() fires every timer that falls due, in order of its due time, with the clock set to
// that time.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(const QDateTime &start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));

    QDateTime now() const override;
    double uptime() const override { return m_micros / 1e6; }
    ClockTimer *createTimer(QObject *parent) override;

    void advance(double seconds);
    int activeTimerCount() const;
    // Seconds from now until the earliest active timer falls due; none while no timer runs.
    std::optional<double> untilNextTimer() const;

private:
    friend class ManualTimer;
    QDateTime m_start;
    qint64 m_micros = 1'000'000'000; // uptime in microseconds
    qint64 m_microsAtStart = 1'000'000'000;
    QList<QPointer<class ManualTimer>> m_timers;
};

class ManualTimer final : public ClockTimer
{
    Q_OBJECT
public:
    ManualTimer(ManualClock *clock, QObject *parent);

    void start(double seconds) override;
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }

    qint64 dueAt() const { return m_dueAt; }
    void fire();

private:
    ManualClock *m_clock;
    qint64 m_interval = 0;
    qint64 m_dueAt = 0;
    bool m_active = false;
    bool m_singleShot = false;
};

} // namespace Tavelin
