#include "ui/pages/MusicTimes.h"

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

} // namespace Tavelin
