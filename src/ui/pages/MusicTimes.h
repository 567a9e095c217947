#pragma once

#include <QString>

namespace Tavelin {

// "m:ss" for a playback position: whole minutes and the remaining whole seconds. Negative
// and non-finite values count as 0.
QString mediaTime(double seconds);

} // namespace Tavelin
