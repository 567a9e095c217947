#pragma once

#include <QDateTime>

#include <optional>

namespace Tavelin {

// Seconds of playing time: what earlier running intervals collected plus the open interval,
// if any. A start date in the future (the wall clock was set back) counts as nothing.
struct PlaybackClock
{
    double accumulated = 0;
    std::optional<QDateTime> startedAt;

    double phase(const QDateTime &now) const;
    // Closes the open interval and opens a new one at `now` when `running`.
    void sync(bool running, const QDateTime &now);
};

// The compact strip's name for the same clock.
using CompactPlaybackClock = PlaybackClock;

// Keeps a phase usable by drawing code: a value that is not finite becomes 0.
double finitePhase(double phase);
// `degreesPerSecond` × `phase`, reduced to one turn so huge phases keep their precision.
double turnAngle(double degreesPerSecond, double phase);

} // namespace Tavelin
