#include "ui/kit/Gradients.h"

#include <algorithm>

namespace Tavelin {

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
    QRadialGradient gradient(centre, std::max(endRadius, 1e-6));
    gradient.setStops(stops);
    return gradient;
}

QConicalGradient Gradients::angular(const QPointF &centre, double startAngle, const QGradientStops &stops)
{
    // Qt sweeps anticlockwise on screen: mirror the angle and the stop positions.
    QConicalGradient gradient(centre, -startAngle);
    QGradientStops mirrored;
    for (auto it = stops.crbegin(); it != stops.crend(); ++it)
        mirrored.append({1.0 - it->first, it->second});
    gradient.setStops(mirrored);
    return gradient;
}

} // namespace Tavelin
