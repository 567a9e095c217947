#pragma once

#include <QDateTime>
#include <QString>

namespace Tavelin {

struct MediaSnapshot;

// "m:ss" for a playback position: whole minutes and the remaining whole seconds. Negative
// and non-finite values count as 0.
QString mediaTime(double seconds);

// Where playback is at `now`: the snapshot's elapsed time, plus the time since its timestamp
// times the rate while it plays. Never below 0, never past a positive duration, always finite.
// A timestamp in the future adds nothing.
double playbackPosition(const MediaSnapshot &snapshot, const QDateTime &now);

} // namespace Tavelin
