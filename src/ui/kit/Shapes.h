#pragma once

#include <QBrush>
#include <QPainter>
#include <QRectF>

namespace Tavelin {

// The few shapes the views are built from, placed by centre and size as they are described.
class Shapes
{
public:
    static QRectF centred(const QPointF &centre, double width, double height);
    static void fillCircle(QPainter &painter, const QPointF &centre, double diameter, const QBrush &brush);
    // A ring: the circle's outline stroked centred on it.
    static void strokeCircle(QPainter &painter, const QPointF &centre, double diameter, const QBrush &brush,
                             double lineWidth);
    static void fillEllipse(QPainter &painter, const QRectF &rect, const QBrush &brush);
    // A rounded rectangle; continuous corners are drawn as circular ones.
    static void fillRoundedRect(QPainter &painter, const QRectF &rect, double radius, const QBrush &brush);
    static void strokeRoundedRect(QPainter &painter, const QRectF &rect, double radius, const QBrush &brush,
                                  double lineWidth);
    // A capsule fitting `rect`: a rounded rectangle whose radius is half its shorter side.
    static void fillCapsule(QPainter &painter, const QRectF &rect, const QBrush &brush);
    static QPainterPath circlePath(const QPointF &centre, double diameter);
    static QPainterPath roundedRectPath(const QRectF &rect, double radius);
};

} // namespace Tavelin
