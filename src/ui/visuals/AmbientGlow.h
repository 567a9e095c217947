#pragma once

#include "theme/NotchTheme.h"

#include <QPainter>
#include <QRectF>

namespace Tavelin {

// Two soft glows in the theme's colours, drifting along the theme's motion pattern. A pure
// function of the theme and the time.
struct AmbientGlow
{
    // Where the primary glow sits, relative to the canvas: centre (x, y) as fractions of the
    // width and height, radius r as a fraction of the width.
    struct Placement
    {
        double x = 0.5;
        double y = 0.5;
        double r = 0.8;
    };

    // Both glows in canvas coordinates.
    struct Geometry
    {
        QPointF primaryCentre;
        double primaryRadius = 0;
        QPointF secondaryCentre;
        double secondaryRadius = 0;
    };

    NotchTheme theme;
    double time = 0;

    static Placement placement(int motion, double time);
    static Geometry geometry(int motion, double time, const QSizeF &size);

    // Fills `rect` with the two glows over whatever is already there.
    void paint(QPainter &painter, const QRectF &rect) const;
};

} // namespace Tavelin
