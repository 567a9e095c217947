#include "ui/visuals/GlassSurface.h"

#include "notch/NotchShape.h"
#include "ui/kit/BlurLayer.h"
#include "ui/kit/Gradients.h"
#include "ui/kit/StandardColors.h"
#include "ui/visuals/AmbientGlow.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

// The glow is two smooth radial gradients: a few pixels per ten points hold all of it, and
// scaling that up is indistinguishable from drawing it at full resolution.
constexpr double glowPixelsPerPoint = 0.25;

bool drawable(const QSizeF &size)
{
    return size.width() > 0 && size.height() > 0 && size.width() < 1e5 && size.height() < 1e5;
}

} // namespace

double GlassSurface::glowTime(const QDateTime &date)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference.msecsTo(date) / 1000.0;
}

QColor GlassSurface::baseGrey(bool dark)
{
    return StandardColors::white(dark ? 0.08 : 0.96);
}

double GlassSurface::glowOpacity() const
{
    if (animated)
        return dark ? 0.24 : 0.16;
    return dark ? 0.15 : 0.10;
}

QPainterPath GlassSurface::outline(const QSizeF &size)
{
    return NotchShape::path(QRectF(QPointF(0, 0), size));
}

void GlassSurface::paint(QPainter &painter, const QRectF &rect, double wallTime) const
{
    if (!drawable(rect.size()))
        return;
    const QPainterPath shape = outline(rect.size());
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Each layer fills the outline itself rather than through a clip: a path clip has hard
    // edges, a filled path is anti-aliased.
    paintBase(painter, shape);
    paintGlow(painter, shape, rect.size(), wallTime);
    paintRim(painter, shape, rect.size());
    painter.restore();
}

void GlassSurface::paintBase(QPainter &painter, const QPainterPath &shape) const
{
    if (reduceTransparency) {
        painter.fillPath(shape, baseGrey(dark));
        return;
    }
    // The blur, where the desktop offers one, lies behind the window; the wash goes over it.
    const double wash = std::isfinite(tint) ? std::clamp(tint, 0.0, 1.0) : 0.0;
    painter.fillPath(shape, StandardColors::withOpacity(dark ? Qt::black : Qt::white, wash));
}

void GlassSurface::paintGlow(QPainter &painter, const QPainterPath &shape, const QSizeF &size, double wallTime) const
{
    const double scale = std::min(glowPixelsPerPoint * BlurLayer::deviceScale(painter), 1.0);
    QImage layer(std::max(2, int(std::ceil(size.width() * scale))), std::max(2, int(std::ceil(size.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.scale(layer.width() / size.width(), layer.height() / size.height());
        AmbientGlow{theme, animated ? wallTime : 0.0}.paint(layerPainter, QRectF(QPointF(0, 0), size));
    }
    QBrush brush(layer);
    brush.setTransform(QTransform::fromScale(size.width() / layer.width(), size.height() / layer.height()));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(glowOpacity());
    painter.fillPath(shape, brush);
    painter.restore();
}

void GlassSurface::paintRim(QPainter &painter, const QPainterPath &shape, const QSizeF &size) const
{
    // The stroke is centred on the outline; only its inner half lies inside the surface.
    QPainterPathStroker stroker;
    stroker.setWidth(0.8);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    const QPainterPath rim = stroker.createStroke(shape).intersected(shape);
    const QGradientStops stops = Gradients::evenly({StandardColors::withOpacity(Qt::white, 0.65),
                                                    StandardColors::withOpacity(theme.primary, 0.12),
                                                    StandardColors::withOpacity(Qt::white, 0.05),
                                                    StandardColors::withOpacity(theme.secondary, 0.30)});
    painter.fillPath(rim, Gradients::diagonal(QRectF(QPointF(0, 0), size), stops));
}

} // namespace Tavelin
