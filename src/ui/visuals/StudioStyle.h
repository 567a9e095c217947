#pragma once

#include <QPainter>
#include <QRectF>

namespace Tavelin {

struct MusicVisualFrame;

// The album square above a sixteen-bar equaliser.
class StudioStyle
{
public:
    static constexpr int barCount = 16;

    // Bars move with the phase while playing and rest at 5 points otherwise.
    static double barHeight(int index, double phase, bool playing);
    static double barOpacity(int index);
    // Bar `index` at its height, centred in the equaliser row.
    static QRectF barRect(int index, double height);
    static QRectF albumRect();

    static void paint(QPainter &painter, const MusicVisualFrame &frame);
};

} // namespace Tavelin
