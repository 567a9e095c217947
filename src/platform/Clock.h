#pragma once

#include <QDateTime>
#include <QObject>

namespace Tavelin {

// A timer created by a Clock. Logic uses it instead of QTimer so tests can drive time by hand.
class ClockTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start(double seconds) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;

Q_SIGNALS:
    void timeout();
};

// Wall time, monotonic time and timers.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // Monotonic seconds since an arbitrary origin (system uptime).
    virtual double uptime() const = 0;
    // The timer is owned by parent.
    virtual ClockTimer *createTimer(QObject *parent) = 0;
};

// The real clock, backed by QTimer and the steady clock.
class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
    double uptime() const override;
    ClockTimer *createTimer(QObject *parent) override;

    static SystemClock &instance();
};

} // namespace Tavelin
