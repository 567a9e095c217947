#include "ui/pages/MusicTimes.h"

#include "media/MediaSnapshot.h"

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

// Past this a position is nonsense anyway; it keeps the integer conversion defined.
constexpr double LongestShownSeconds = 1e15;

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

QString mediaTime(double seconds)
{
    const double shown = std::clamp(finiteOrZero(seconds), 0.0, LongestShownSeconds);
    const auto whole = qint64(std::floor(shown));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

double playbackPosition(const MediaSnapshot &snapshot, const QDateTime &now)
{
    double position = finiteOrZero(snapshot.elapsed);
    if (snapshot.playing && snapshot.timestamp.isValid() && now.isValid()) {
        const double since = std::max(0.0, snapshot.timestamp.msecsTo(now) / 1000.0);
        position += since * std::max(0.0, finiteOrZero(snapshot.rate));
    }
    position = std::max(0.0, finiteOrZero(position));
    if (snapshot.duration > 0 && std::isfinite(snapshot.duration))
        position = std::min(position, snapshot.duration);
    return position;
}

} // namespace Tavelin
