/*
 * Reads the paint engine's system clip, which holds the pass's dirty region, and takes its
 * bounding box; bounds() maps that box back through the inverted device transform, and inside()
 * widens it by the margin before testing it against the shape. No region at the lowest level means
 * no answer at every level above it.
 */
#include "ui/kit/RepaintedArea.h"

#include <QPaintEngine>
#include <QRegion>

namespace Tavelin::RepaintedArea {

std::optional<QRectF> deviceBounds(const QPainter &painter)
{
    const QPaintEngine *engine = painter.paintEngine();
    if (!engine)
        return std::nullopt;
    const QRegion region = engine->systemClip();
    if (region.isEmpty())
        return std::nullopt;
    return QRectF(region.boundingRect());
}

std::optional<QRectF> bounds(const QPainter &painter)
{
    const std::optional<QRectF> device = deviceBounds(painter);
    const QTransform toDevice = painter.deviceTransform();
    // Only translate and scale pass, because mapping a turned box gives a larger enclosing box
    // instead of the region's own bounds.
    if (!device || toDevice.type() > QTransform::TxScale || !toDevice.isInvertible())
        return std::nullopt;
    return toDevice.inverted().mapRect(*device);
}

bool inside(const QPainter &painter, const QPainterPath &shape, double margin)
{
    const std::optional<QRectF> area = bounds(painter);
    // With no known area the result is false. A margin of 2 grows a 10×10 box to 14×14 before the
    // containment test.
    return area && shape.contains(area->adjusted(-margin, -margin, margin, margin));
}

} // namespace Tavelin::RepaintedArea
