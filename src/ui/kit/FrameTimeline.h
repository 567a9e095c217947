#pragma once

#include <QDateTime>
#include <QObject>

namespace Tavelin {

class Clock;
class ClockTimer;

// Drives an animation: ticks no more often than its minimum interval while running, and keeps
// no timer at all while paused, so a still view costs nothing. Starts paused.
class FrameTimeline : public QObject
{
    Q_OBJECT
public:
    FrameTimeline(Clock &clock, double minimumInterval, QObject *parent = nullptr);

    double minimumInterval() const { return m_interval; }
    // The interval the timer runs at: the minimum rounded up to a whole millisecond.
    double timerInterval() const;
    bool isPaused() const { return m_paused; }
    // Whether a timer is scheduled (never while paused).
    bool isTicking() const;
    void setPaused(bool paused);
    // Counts the next frame from now: a frame drawn now for another reason (the whole view
    // repainted) serves as this one, and the next follows a full interval later.
    void restart();

Q_SIGNALS:
    // The wall-clock date of the frame.
    void tick(const QDateTime &date);

private:
    Clock &m_clock;
    ClockTimer *m_timer;
    double m_interval;
    bool m_paused = true;
};

} // namespace Tavelin
