#pragma once

#include <QObject>

class QWidget;

namespace Tavelin {

class Clock;
class ClockTimer;

// A repeating timer on the clock of the card its host sits in (looked up each time it starts),
// and the time that clock has run since.
class CardClockTimer : public QObject
{
    Q_OBJECT
public:
    explicit CardClockTimer(QWidget *host);

    void start(double interval);
    void stop();
    bool isActive() const;
    // Whole milliseconds since start() on the timer's clock.
    int elapsedMilliseconds() const;

Q_SIGNALS:
    void timeout();

private:
    QWidget *m_host;
    Clock *m_clock = nullptr;
    ClockTimer *m_timer = nullptr;
    double m_startedAt = 0;
};

} // namespace Tavelin
