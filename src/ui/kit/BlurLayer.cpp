/*
 * Renders content into an offscreen ARGB image that covers the bounds plus a three-sigma margin,
 * blurs it with GaussianBlur, and draws the image back over the same area in the painter's
 * coordinates. The image's resolution comes from deviceScale (device pixel ratio times the
 * transform's scale), lowered by layerScale for wide radii. The blur radius is converted to layer
 * pixels by the same factor. drawShadowLayer first tints the layer to keep only its coverage;
 * drawWithShadow then paints the content sharp on top, and drawShadow does not. Bounds that are
 * invalid, non-finite, or 1e5 points or larger draw nothing.
 */
#include "ui/kit/BlurLayer.h"

#include "ui/kit/GaussianBlur.h"

#include <QPaintDevice>

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

// The Gaussian has faded to nothing three standard deviations out.
QRectF spread(const QRectF &bounds, double radius)
{
    // For example, radius 4 gives ceil(12) + 1 = 13 points on each side; a negative radius counts
    // as 0 and leaves a margin of 1.
    const double margin = std::ceil(3 * std::max(radius, 0.0)) + 1;
    return bounds.adjusted(-margin, -margin, margin, margin);
}

bool drawable(const QRectF &bounds)
{
    // Rejects empty, NaN, infinite or huge bounds before any layer size is derived from them.
    return bounds.isValid() && std::isfinite(bounds.width()) && std::isfinite(bounds.height())
        && bounds.width() < 1e5 && bounds.height() < 1e5;
}

} // namespace

double BlurLayer::deviceScale(const QPainter &painter)
{
    // A painter without a device counts as ratio 1.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform &t = painter.worldTransform();
    // The square root of the absolute determinant is the transform's average linear scale:
    // scale(2, 2) gives sqrt(4) = 2, and a pure rotation gives 1.
    const double transformScale = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
    // A degenerate or non-finite transform falls back to scale 1.
    const double scale = ratio * (std::isfinite(transformScale) && transformScale > 0 ? transformScale : 1.0);
    return std::clamp(scale, 0.05, 8.0);
}

double BlurLayer::layerScale(double deviceScale, double radius)
{
    // Without blur the layer is rendered at full device resolution.
    if (radius <= 0)
        return deviceScale;
    // Six pixels of standard deviation keep a blurred layer smooth when scaled up.
    return std::min(deviceScale, std::max(6.0 / radius, 0.25));
}

QImage BlurLayer::render(const QRectF &area, double scale, const Content &content)
{
    // Rounded up so the layer covers the whole area: 100.2 points at scale 2 give 201 pixels.
    const QSize pixels(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale)));
    // Far beyond any view's size: draw nothing rather than allocate it.
    if (pixels.isEmpty() || pixels.width() > maximumPixels || pixels.height() > maximumPixels)
        return {};
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    // Starts transparent so pixels the content leaves untouched add nothing to the blur or the
    // shadow.
    layer.fill(Qt::transparent);
    QPainter layerPainter(&layer);
    layerPainter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Scale and then translate, so content painted in the caller's coordinates lands with the
    // area's top-left at pixel 0.
    layerPainter.scale(scale, scale);
    layerPainter.translate(-area.topLeft());
    content(layerPainter);
    layerPainter.end();
    return layer;
}

void BlurLayer::drawBlurred(QPainter &painter, const QRectF &bounds, double radius, const Content &content)
{
    if (!drawable(bounds))
        return;
    const QRectF area = spread(bounds, radius);
    const double scale = layerScale(deviceScale(painter), radius);
    QImage layer = render(area, scale, content);
    if (layer.isNull())
        return;
    // The radius in points becomes pixels of the reduced layer, so the blur keeps its size in
    // points.
    GaussianBlur::applyPixels(layer, radius * scale);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawing into the area, not at the image's size, scales a coarse layer back up to points.
    painter.drawImage(area, layer);
    painter.restore();
}

bool BlurLayer::drawShadowLayer(QPainter &painter, const QRectF &bounds, const QColor &color, double radius,
                                const QPointF &offset, const Content &content)
{
    if (!drawable(bounds))
        return false;
    const QRectF area = spread(bounds, radius);
    const double shadowScale = layerScale(deviceScale(painter), radius);

    QImage shadow = render(area, shadowScale, content);
    if (shadow.isNull())
        return false;
    {
        // Keep the coverage, replace the colour.
        QPainter tint(&shadow);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shadow.rect(), color);
    }
    GaussianBlur::applyPixels(shadow, radius * shadowScale);

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Only the shadow moves by the offset; the content is drawn where it is.
    painter.drawImage(area.translated(offset), shadow);
    painter.restore();
    return true;
}

void BlurLayer::drawWithShadow(QPainter &painter, const QRectF &bounds, const QColor &color, double radius,
                               const QPointF &offset, const Content &content)
{
    // The content is drawn only when the shadow layer was produced, so invalid or oversized bounds
    // draw neither.
    if (drawShadowLayer(painter, bounds, color, radius, offset, content))
        content(painter);
}

void BlurLayer::drawShadow(QPainter &painter, const QRectF &bounds, const QColor &color, double radius,
                           const QPointF &offset, const Content &content)
{
    drawShadowLayer(painter, bounds, color, radius, offset, content);
}

} // namespace Tavelin
