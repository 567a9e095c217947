#pragma once

#include "ui/visuals/PlaybackClock.h"

#include <QObject>

namespace Tavelin {

class Clock;
class FrameTimeline;

// The clock and frame timeline shared by the music visual and the compact strip. The clock
// starts at 0 each time the view is shown and runs only while music plays and motion is
// allowed; the timeline ticks at 30 frames a second exactly then, and not at all otherwise.
class PlaybackTimeline : public QObject
{
    Q_OBJECT
public:
    explicit PlaybackTimeline(Clock &clock, QObject *parent = nullptr);

    // Showing starts a fresh clock; hiding discards it.
    void setShown(bool shown);
    void setPlaying(bool playing);
    void setReduceMotion(bool reduceMotion);

    bool isShown() const { return m_shown; }
    bool playing() const { return m_playing; }
    bool reduceMotion() const { return m_reduceMotion; }
    // Playing with motion allowed: the clock runs.
    bool moving() const { return m_playing && !m_reduceMotion; }
    double phase() const;
    const PlaybackClock &clock() const { return m_clock; }
    bool isTicking() const;
    // A frame has just been drawn for another reason: the next is due a frame interval later.
    void frameDrawn();

    static constexpr double frameInterval = 1.0 / 30.0;

Q_SIGNALS:
    // A new frame should be drawn.
    void frameDue();

private:
    void sync();

    Clock &m_wallClock;
    FrameTimeline *m_timeline;
    PlaybackClock m_clock;
    bool m_shown = false;
    bool m_playing = false;
    bool m_reduceMotion = false;
};

} // namespace Tavelin
