/*
 * Stores a shape and an opacity, repainting only on change. draw() takes the source widget's
 * pixmap and paints it with the painter's opacity multiplied and the clip narrowed to the shape.
 */
#include "ui/kit/ShapeRevealEffect.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Tavelin {

void ShapeRevealEffect::setShape(const QPainterPath &shape)
{
    if (m_shape == shape)
        return;
    m_shape = shape;
    update();
}

void ShapeRevealEffect::setOpacity(double opacity)
{
    // Non-finite values become 0, which hides the widget; the rest clamp to 0…1.
    const double clamped = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 0.0;
    if (m_opacity == clamped)
        return;
    m_opacity = clamped;
    update();
}

void ShapeRevealEffect::draw(QPainter *painter)
{
    // Zero opacity or an empty shape draws nothing at all.
    if (m_opacity <= 0 || m_shape.isEmpty())
        return;
    QPoint offset;
    // Without padding the pixmap covers only the source's bounds, and offset puts it back in
    // place.
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->setClipPath(m_shape, Qt::IntersectClip);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace Tavelin
