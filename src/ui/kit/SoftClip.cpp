#include "ui/kit/SoftClip.h"

#include "ui/kit/BlurLayer.h"

#include <QPaintDevice>

#include <algorithm>
#include <cmath>

namespace Tavelin {

void SoftClip::draw(QPainter &painter, const QPainterPath &clip, const Content &content)
{
    draw(painter, clip, BlurLayer::deviceScale(painter), content);
}

void SoftClip::fillCoarse(QPainter &painter, const QPainterPath &clip, const QBrush &brush, double pixelsPerPoint)
{
    draw(painter, clip, std::min(pixelsPerPoint, BlurLayer::deviceScale(painter)),
         [&](QPainter &layer) { layer.fillPath(clip, brush); });
}

void SoftClip::draw(QPainter &painter, const QPainterPath &clip, double scale, const Content &content)
{
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    // The layer is laid out on the device, not in the painter's coordinates: the content is
    // drawn through the painter's transform into it, and it then fills the outline without
    // any further turn or skew, which is the fast path of the raster engine. A circle that
    // turns with its content thus costs no more than one that stands still.
    const QTransform world = painter.worldTransform();
    const QPainterPath outline = world.map(clip);
    const QRectF bounds = outline.boundingRect();
    if (!(bounds.width() > 0 && bounds.height() > 0) || bounds.width() > 1e5 || bounds.height() > 1e5)
        return;
    const double coarseness = std::clamp(scale / BlurLayer::deviceScale(painter), 0.01, 1.0);
    const double ratio = (painter.device() ? painter.device()->devicePixelRatioF() : 1.0) * coarseness;
    const QRectF area(std::floor(bounds.left()), std::floor(bounds.top()), 0, 0);
    const QSize pixels(int(std::ceil((bounds.right() - area.left()) * ratio)),
                       int(std::ceil((bounds.bottom() - area.top()) * ratio)));
    if (pixels.isEmpty() || pixels.width() > BlurLayer::maximumPixels || pixels.height() > BlurLayer::maximumPixels)
        return;
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        layerPainter.scale(ratio, ratio);
        layerPainter.translate(-area.topLeft());
        layerPainter.setWorldTransform(world, true);
        content(layerPainter);
    }
    QBrush brush(layer);
    brush.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio) * QTransform::fromTranslate(area.left(), area.top()));
    painter.save();
    painter.resetTransform();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.fillPath(outline, brush);
    painter.restore();
}

} // namespace Tavelin
