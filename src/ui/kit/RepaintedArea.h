#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <optional>

namespace Tavelin {

// The part of a widget that a paint pass may change: Qt clips each pass to the widget's dirty
// region. Drawing code that knows it can tell a small repaint deep inside a shape from one
// that reaches its edge, and leave out what only the edge needs.
namespace RepaintedArea {

// The bounds of the pass's region in device pixels; nothing when the painter's device sets
// no region (an image).
std::optional<QRectF> deviceBounds(const QPainter &painter);
// The same in the painter's current coordinates; nothing also when the painter turns or skews.
std::optional<QRectF> bounds(const QPainter &painter);
// Whether the pass changes only pixels at least `margin` inside `shape` (painter coordinates).
bool inside(const QPainter &painter, const QPainterPath &shape, double margin);

} // namespace RepaintedArea

} // namespace Tavelin
