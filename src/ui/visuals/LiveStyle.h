#pragma once

#include <QPainter>

namespace Tavelin {

struct MusicVisualFrame;
struct MusicVisualLayers;

// The rainbow sun grown to the visual's size around the cover: its rays follow the sound playing
// when the frame carries band levels, and wave with the playback clock otherwise.
class LiveStyle
{
public:
    // The sun is drawn at the compact strip's scale and enlarged, so its strokes keep their weight.
    static constexpr double sunSide = 60;
    static double glowOpacity(double phase);

    static void paint(QPainter &painter, const MusicVisualFrame &frame, MusicVisualLayers &layers);
};

} // namespace Tavelin
