#pragma once

#include <QPainter>

namespace Tavelin {

struct MusicVisualFrame;

// A compact disc with its iridescent face.
class DiscStyle
{
public:
    static double discAngle(double phase);
    static double sheenAngle(double phase);
    static double glowOpacity(double phase);

    static void paint(QPainter &painter, const MusicVisualFrame &frame);

private:
    static void paintDisc(QPainter &painter, const MusicVisualFrame &frame);
};

} // namespace Tavelin
