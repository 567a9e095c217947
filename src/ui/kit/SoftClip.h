#pragma once

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace Tavelin {

// Clips content to a path with anti-aliased edges. QPainter's own path clip is pixel-hard on
// raster devices; here the content is rendered to a layer that fills the path as a texture.
class SoftClip
{
public:
    using Content = std::function<void(QPainter &)>;

    // Draws `content` (in the painter's coordinates) where it lies inside `clip`.
    static void draw(QPainter &painter, const QPainterPath &clip, const Content &content);
    // The same with the content rendered at `pixelsPerPoint`, for smooth content (wide
    // gradients) that looks the same at a coarser resolution; the edge stays sharp.
    static void draw(QPainter &painter, const QPainterPath &clip, double pixelsPerPoint, const Content &content);
    // Fills `clip` with `brush` rendered at `pixelsPerPoint`.
    static void fillCoarse(QPainter &painter, const QPainterPath &clip, const QBrush &brush, double pixelsPerPoint);
};

} // namespace Tavelin
