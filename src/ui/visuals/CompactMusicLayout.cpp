/*
 * Turns the camera width and bar height into the strip's measures, treating non-finite values as 0
 * and clamping each length to between 0 and 10 000.
 */
#include "ui/visuals/CompactMusicLayout.h"

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

double length(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1e4) : 0.0;
}

} // namespace

CompactMusicLayout CompactMusicLayout::forCamera(double nativeCameraWidth, double height)
{
    // Example: a 60-point housing gives a gap of 68, and any housing up to 40 points gets the
    // floor of 48.
    return {std::max(length(nativeCameraWidth) + 8, 48.0), length(height)};
}

double CompactMusicLayout::recordSide() const
{
    return std::max(0.0, std::min(height - 8, 24.0));
}

double CompactMusicLayout::spectrumSide() const
{
    return std::max(0.0, height - 6);
}

} // namespace Tavelin
