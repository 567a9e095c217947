/*
 * Builds Qt gradient objects from lists of stops: linear ones along a rect's diagonal, vertical or
 * horizontal axis, radial and conical ones about a centre, and one radial gradient that paints a
 * set of concentric rings. rings() sorts the rings, derives the outer radius, turns each ring into
 * four stops, and hands them to radial().
 */
#include "ui/kit/Gradients.h"

#include "ui/kit/StandardColors.h"

#include <algorithm>

namespace Tavelin {

// With one colour, last is 0, so its single stop sits at 0; colours a, b, c land at 0, 0.5 and 1.
// An empty list gives no stops.
QGradientStops Gradients::evenly(const QList<QColor> &colors)
{
    QGradientStops stops;
    const qsizetype last = colors.size() - 1;
    for (qsizetype i = 0; i <= last; ++i)
        stops.append({last > 0 ? double(i) / double(last) : 0.0, colors.at(i)});
    return stops;
}

QLinearGradient Gradients::diagonal(const QRectF &rect, const QGradientStops &stops)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setStops(stops);
    return gradient;
}

QLinearGradient Gradients::vertical(const QRectF &rect, const QGradientStops &stops)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setStops(stops);
    return gradient;
}

QLinearGradient Gradients::horizontal(const QRectF &rect, const QGradientStops &stops)
{
    QLinearGradient gradient(rect.topLeft(), rect.topRight());
    gradient.setStops(stops);
    return gradient;
}

QRadialGradient Gradients::radial(const QPointF &centre, double endRadius, const QGradientStops &stops)
{
    // A radius of zero or less is raised to a tiny positive one.
    QRadialGradient gradient(centre, std::max(endRadius, 1e-6));
    gradient.setStops(stops);
    return gradient;
}

QConicalGradient Gradients::angular(const QPointF &centre, double startAngle, const QGradientStops &stops)
{
    // Qt sweeps anticlockwise on screen: mirror the angle and the stop positions.
    QConicalGradient gradient(centre, -startAngle);
    // Walking the stops backwards keeps positions ascending after 1 − p: stops at 0.2 and 0.7
    // become 0.3 and 0.8.
    QGradientStops mirrored;
    for (auto it = stops.crbegin(); it != stops.crend(); ++it)
        mirrored.append({1.0 - it->first, it->second});
    gradient.setStops(mirrored);
    return gradient;
}

QRadialGradient Gradients::rings(const QPointF &centre, QList<Ring> rings, double pixel)
{
    std::sort(rings.begin(), rings.end(), [](const Ring &a, const Ring &b) { return a.radius < b.radius; });
    // The last ring's outer edge plus one pixel of fringe; for radius 10, width 2 and pixel 0.5
    // that is 11.5. With no rings it is 1.
    const double outer = rings.isEmpty() ? 1.0 : rings.last().radius + rings.last().lineWidth / 2 + pixel;
    QGradientStops stops{{0, Qt::transparent}};
    auto add = [&](double radius, const QColor &color) {
        const double position = std::clamp(radius / outer, 0.0, 1.0);
        // A stop below the previous one is dropped, so positions never decrease; equal positions
        // are kept.
        if (position >= stops.last().first)
            stops.append({position, color});
    };
    for (const Ring &ring : std::as_const(rings)) {
        // A line of width w seen through a pixel of width p: a trapezoid w + p wide at its foot,
        // |w − p| at its top, min(w, p) / p high.
        const double w = ring.lineWidth;
        // For w = 0.25 and pixel = 0.5 the peak opacity is 0.5, rising from r − 0.375 to r − 0.125
        // and falling from r + 0.125 to r + 0.375.
        const QColor peak = StandardColors::withOpacity(ring.color, std::min(w, pixel) / pixel);
        const QColor clear = StandardColors::withOpacity(ring.color, 0);
        add(ring.radius - (w + pixel) / 2, clear);
        add(ring.radius - std::abs(w - pixel) / 2, peak);
        add(ring.radius + std::abs(w - pixel) / 2, peak);
        add(ring.radius + (w + pixel) / 2, clear);
    }
    stops.append({1, Qt::transparent});
    return radial(centre, outer, stops);
}

} // namespace Tavelin
