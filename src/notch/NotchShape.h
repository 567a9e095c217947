#pragma once

#include <QPainterPath>
#include <QRectF>

namespace Tavelin {

// The outline of the expanded card: a full-width top edge, two concave shoulders and two
// rounded bottom corners. Also the card's hit-test area and clip.
class NotchShape
{
public:
    static double shoulderRadius(const QRectF &rect);
    static double bottomRadius(const QRectF &rect);
    // The closed outline; left and top edges at x = 0 and y = 0 (y grows downwards).
    static QPainterPath path(const QRectF &rect);
};

} // namespace Tavelin
