#pragma once

namespace Tavelin {

// The compact strip's measures: the empty width kept over the camera and the bar's height.
struct CompactMusicLayout
{
    double cameraGap = 48;
    double height = 32;

    static constexpr double slotWidth = 52;

    // At least 48 points over the camera, 4 more on each side of a wider housing. Sizes that
    // are negative or not finite count as 0.
    static CompactMusicLayout forCamera(double nativeCameraWidth, double height);

    // The strip: a slot on each side of the camera gap.
    double width() const { return cameraGap + 2 * slotWidth; }
    // The miniature record's side, at most 24; 0 when the bar is too low for it.
    double recordSide() const;
    // The spectrum's side; 0 when the bar is too low for it.
    double spectrumSide() const;
};

} // namespace Tavelin
