/*
 * Builds the expanded card's outline: a full-width top edge, shoulders curving inward by the
 * shoulder radius, straight sides and rounded bottom corners, using the rectangle's right and
 * bottom as its extent.
 */
#include "notch/NotchShape.h"

#include <algorithm>

namespace Tavelin {

double NotchShape::shoulderRadius(const QRectF &rect)
{
    return std::min(rect.height() * 0.5, 14.0);
}

double NotchShape::bottomRadius(const QRectF &rect)
{
    // The bottom radius takes what the shoulder leaves, capped at 26; e.g. height 40 gives
    // shoulders of 14 and bottom corners of 26, and height 20 gives 10 and 10.
    return std::min(rect.height() - shoulderRadius(rect), 26.0);
}

QPainterPath NotchShape::path(const QRectF &rect)
{
    const double w = rect.right();
    const double h = rect.bottom();
    const double t = shoulderRadius(rect);
    const double b = bottomRadius(rect);

    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(w, 0);
    path.quadTo(w - t, 0, w - t, t);
    path.lineTo(w - t, h - b);
    path.quadTo(w - t, h, w - t - b, h);
    path.lineTo(t + b, h);
    path.quadTo(t, h, t, h - b);
    path.lineTo(t, t);
    path.quadTo(t, 0, 0, 0);
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

} // namespace Tavelin
