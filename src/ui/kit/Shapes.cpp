/*
 * Static drawing helpers. Each fill or stroke wraps its drawing in save() and restore(), so the
 * caller's pen and brush are unchanged afterwards. centred() turns a centre and a size into the
 * rectangle that the circle helpers pass on.
 */
#include "ui/kit/Shapes.h"

#include <QPainterPath>

#include <algorithm>

namespace Tavelin {

QRectF Shapes::centred(const QPointF &centre, double width, double height)
{
    // For example, centre (10, 10) with size 4×6 gives the rectangle at (8, 7), 4 wide and 6 high.
    return QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height);
}

void Shapes::fillCircle(QPainter &painter, const QPointF &centre, double diameter, const QBrush &brush)
{
    // A circle is an ellipse in a square of side `diameter`.
    fillEllipse(painter, centred(centre, diameter, diameter), brush);
}

void Shapes::strokeCircle(QPainter &painter, const QPointF &centre, double diameter, const QBrush &brush,
                          double lineWidth)
{
    painter.save();
    // With no brush the inside stays empty. The pen is centred on the outline, so the ring reaches
    // half of lineWidth to each side of the diameter.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(brush, lineWidth));
    painter.drawEllipse(centred(centre, diameter, diameter));
    painter.restore();
}

void Shapes::fillEllipse(QPainter &painter, const QRectF &rect, const QBrush &brush)
{
    painter.save();
    // With no pen the filled shape covers only `rect` and has no outline stroked outside it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawEllipse(rect);
    painter.restore();
}

void Shapes::fillRoundedRect(QPainter &painter, const QRectF &rect, double radius, const QBrush &brush)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

void Shapes::strokeRoundedRect(QPainter &painter, const QRectF &rect, double radius, const QBrush &brush,
                               double lineWidth)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(brush, lineWidth));
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

void Shapes::fillCapsule(QPainter &painter, const QRectF &rect, const QBrush &brush)
{
    // For example, a 40×12 rectangle gets radius 6, so both short ends become half circles.
    fillRoundedRect(painter, rect, std::min(rect.width(), rect.height()) / 2, brush);
}

QPainterPath Shapes::circlePath(const QPointF &centre, double diameter)
{
    QPainterPath path;
    path.addEllipse(centred(centre, diameter, diameter));
    return path;
}

QPainterPath Shapes::roundedRectPath(const QRectF &rect, double radius)
{
    QPainterPath path;
    // Builds a path without touching any painter; the radii are absolute sizes, the same as the
    // fill and stroke helpers use.
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace Tavelin
