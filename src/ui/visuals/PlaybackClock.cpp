/*
 * Measures playing time as closed intervals summed in accumulated plus the open one since
 * startedAt; sync folds the open interval in before reopening it, and the helpers keep phases
 * finite and angles within one turn.
 */
#include "ui/visuals/PlaybackClock.h"

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

double elapsedSince(const std::optional<QDateTime> &start, const QDateTime &now)
{
    if (!start || !start->isValid() || !now.isValid())
        return 0;
    // msecsTo is negative when now precedes the start, and max turns that into 0.
    return std::max(0.0, start->msecsTo(now) / 1000.0);
}

} // namespace

double PlaybackClock::phase(const QDateTime &now) const
{
    return accumulated + elapsedSince(startedAt, now);
}

void PlaybackClock::sync(bool running, const QDateTime &now)
{
    accumulated += elapsedSince(startedAt, now);
    startedAt = running ? std::optional<QDateTime>(now) : std::nullopt;
}

double finitePhase(double phase)
{
    return std::isfinite(phase) ? phase : 0.0;
}

double turnAngle(double degreesPerSecond, double phase)
{
    return std::fmod(degreesPerSecond * finitePhase(phase), 360.0);
}

} // namespace Tavelin
