#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

#include <functional>

namespace Tavelin {

// Draws content through an offscreen layer: blurred, or with a blurred drop shadow. The layer
// follows the painter's transform and device pixel ratio, so it stays sharp at any scale.
class BlurLayer
{
public:
    using Content = std::function<void(QPainter &)>;

    // Draws `content` (painted in the painter's coordinates, inside `bounds`) blurred with a
    // Gaussian of `radius` points. The blur spreads past `bounds`; nothing is clipped.
    static void drawBlurred(QPainter &painter, const QRectF &bounds, double radius, const Content &content);
    // Draws the shadow of `content` (its coverage in `color`, blurred by `radius` and moved by
    // `offset`) and then `content` itself.
    static void drawWithShadow(QPainter &painter, const QRectF &bounds, const QColor &color, double radius,
                               const QPointF &offset, const Content &content);
    // Only the shadow of `content`, as drawWithShadow draws it.
    static void drawShadow(QPainter &painter, const QRectF &bounds, const QColor &color, double radius,
                           const QPointF &offset, const Content &content);

    // Pixels per point at which a layer for this painter is rendered.
    static double deviceScale(const QPainter &painter);
    // The resolution a layer blurred by `radius` needs: wide blurs lose all fine detail, so they
    // are rendered coarser and scaled up, which is indistinguishable and many times faster.
    static double layerScale(double deviceScale, double radius);

    // The largest layer side, in pixels.
    static constexpr int maximumPixels = 8192;

private:
    static QImage render(const QRectF &area, double scale, const Content &content);
    // Draws the shadow; false when there is nothing to draw, content included.
    static bool drawShadowLayer(QPainter &painter, const QRectF &bounds, const QColor &color, double radius,
                                const QPointF &offset, const Content &content);
};

} // namespace Tavelin
