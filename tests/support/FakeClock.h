#pragma once

#include "platform/Clock.h"

#include <QList>
#include <QPointer>

namespace Tavelin::Testing {

// A clock that moves only when told to. advance() fires every timer that falls due, in
// order of its due time, with the clock set to that time.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(const QDateTime &start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));

    QDateTime now() const override;
    double uptime() const override { return m_uptime; }
    ClockTimer *createTimer(QObject *parent) override;

    void advance(double seconds);
    int activeTimerCount() const;

private:
    friend class FakeTimer;
    QDateTime m_start;
    double m_uptime = 1000;
    double m_uptimeAtStart = 1000;
    QList<QPointer<class FakeTimer>> m_timers;
};

class FakeTimer final : public ClockTimer
{
    Q_OBJECT
public:
    FakeTimer(FakeClock *clock, QObject *parent);

    void start(double seconds) override;
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }

    double dueAt() const { return m_dueAt; }
    void fire();

private:
    FakeClock *m_clock;
    double m_interval = 0;
    double m_dueAt = 0;
    bool m_active = false;
    bool m_singleShot = false;
};

} // namespace Tavelin::Testing
