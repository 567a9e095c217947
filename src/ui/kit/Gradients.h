#pragma once

#include <QColor>
#include <QConicalGradient>
#include <QLinearGradient>
#include <QList>
#include <QRadialGradient>
#include <QRectF>

namespace Tavelin {

// The gradients the views are described with (the raster engine blends stops premultiplied, so a
// fade to transparent never darkens). Positions run from 0 to 1; angles are in
// degrees clockwise from the positive x axis, as on a screen whose y axis grows downwards.
class Gradients
{
public:
    // Stops spread evenly from 0 to 1, in the order given.
    static QGradientStops evenly(const QList<QColor> &colors);

    // From the top-left corner of `rect` to its bottom-right corner.
    static QLinearGradient diagonal(const QRectF &rect, const QGradientStops &stops);
    // From the top edge of `rect` to its bottom edge.
    static QLinearGradient vertical(const QRectF &rect, const QGradientStops &stops);
    // From the left edge of `rect` to its right edge.
    static QLinearGradient horizontal(const QRectF &rect, const QGradientStops &stops);

    static QRadialGradient radial(const QPointF &centre, double endRadius, const QGradientStops &stops);

    // A sweep about `centre` that starts at `startAngle` and runs clockwise through the stops.
    static QConicalGradient angular(const QPointF &centre, double startAngle, const QGradientStops &stops);

    // A thin circle about the centre, stroked centred on `radius`.
    struct Ring
    {
        double radius;
        double lineWidth;
        QColor color;
    };
    // Concentric rings as one radial gradient, each with the anti-aliased profile of a stroke
    // `pixel` points per device pixel: many rings cost one fill instead of one stroke each.
    // Rings must not overlap.
    static QRadialGradient rings(const QPointF &centre, QList<Ring> rings, double pixel);
};

} // namespace Tavelin
