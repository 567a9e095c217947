#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

namespace Tavelin {

// The small spinning record on the left of the compact strip.
class MiniatureRecord
{
public:
    // One turn every 15 seconds of playing time.
    static double angle(double phase);

    // Draws the record filling the square `box`. Without artwork the disc shows a gradient of
    // the theme's colours.
    static void paint(QPainter &painter, const QRectF &box, const QImage &artwork, const QColor &primary,
                      const QColor &secondary, double phase);
};

} // namespace Tavelin
