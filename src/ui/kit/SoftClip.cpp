#include "ui/kit/SoftClip.h"

#include "ui/kit/BlurLayer.h"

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
    const QRectF bounds = clip.boundingRect();
    if (!(bounds.width() > 0 && bounds.height() > 0) || bounds.width() > 1e5 || bounds.height() > 1e5)
        return;
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    const QSize pixels(int(std::ceil(bounds.width() * scale)), int(std::ceil(bounds.height() * scale)));
    if (pixels.isEmpty() || pixels.width() > BlurLayer::maximumPixels || pixels.height() > BlurLayer::maximumPixels)
        return;
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        layerPainter.scale(scale, scale);
        layerPainter.translate(-bounds.topLeft());
        content(layerPainter);
    }
    QBrush brush(layer);
    QTransform toBounds = QTransform::fromScale(1 / scale, 1 / scale);
    toBounds *= QTransform::fromTranslate(bounds.left(), bounds.top());
    brush.setTransform(toBounds);
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.fillPath(clip, brush);
    painter.restore();
}

} // namespace Tavelin
