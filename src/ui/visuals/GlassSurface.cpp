#include "ui/visuals/GlassSurface.h"

#include "notch/NotchShape.h"
#include "ui/kit/BlurLayer.h"
#include "ui/kit/CardStyle.h"
#include "ui/kit/Gradients.h"
#include "ui/kit/RepaintedArea.h"
#include "ui/kit/RowBands.h"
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

// How far inside the outline the rim's anti-aliased stroke may reach, with a pixel to spare.
constexpr double RimReach = 2;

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

QColor GlassSurface::materialColor(bool dark)
{
    return CardStyle::materialColor(dark);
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
    GlassLayers once;
    paint(painter, rect, wallTime, once);
}

void GlassSurface::paint(QPainter &painter, const QRectF &rect, double wallTime, GlassLayers &kept) const
{
    if (!drawable(rect.size()))
        return;
    const QSizeF size = rect.size();
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    paintBody(painter, outline(size), size, wallTime, kept);
    const QString rimKey = QStringLiteral("%1x%2 %3 %4")
                               .arg(size.width())
                               .arg(size.height())
                               .arg(theme.primary.name(QColor::HexArgb), theme.secondary.name(QColor::HexArgb));
    // The rim lies along the outline: a repaint well inside the card does not reach it.
    if (!RepaintedArea::inside(painter, outline(size), RimReach))
        kept.rim.draw(painter, QRectF(QPointF(0, 0), size).adjusted(-1, -1, 1, 1), rimKey,
                      [&](QPainter &layer) { paintRim(layer, size); });
    painter.restore();
}

double GlassSurface::glowFrameTime(double wallTime)
{
    if (!std::isfinite(wallTime))
        return 0;
    return std::floor(wallTime / GlowFrameInterval) * GlowFrameInterval;
}

QColor GlassSurface::baseColor() const
{
    if (reduceTransparency)
        return baseGrey(dark);
    // Where the desktop blurs behind the window the material lets a little of it through;
    // elsewhere the window's pixels are all there is, and windows behind would show as text.
    const QColor material = StandardColors::withOpacity(materialColor(dark), blurBehind ? CardStyle::MaterialOpacityUnderBlur : 1.0);
    const double wash = std::isfinite(tint) ? std::clamp(tint, 0.0, 1.0) : 0.0;
    return StandardColors::over(StandardColors::withOpacity(dark ? Qt::black : Qt::white, wash), material);
}

QImage GlassSurface::coarseBody(const QSizeF &size, const QSize &pixels, double glowTime) const
{
    const QTransform toPixels = QTransform::fromScale(pixels.width() / size.width(), pixels.height() / size.height());
    // The glow's two fills are one group drawn at the glow's opacity.
    QImage glow(pixels, QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    {
        QPainter glowPainter(&glow);
        glowPainter.setTransform(toPixels);
        const QRectF canvas(QPointF(0, 0), size);
        RowBands::fill(glowPainter, canvas, [&](QPainter &band) { AmbientGlow{theme, glowTime}.paint(band, canvas); });
    }
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(baseColor());
    QPainter layerPainter(&layer);
    layerPainter.setOpacity(glowOpacity());
    layerPainter.drawImage(0, 0, glow);
    return layer;
}

void GlassSurface::paintBody(QPainter &painter, const QPainterPath &shape, const QSizeF &size, double wallTime,
                             GlassLayers &kept) const
{
    // The base and the glow over it are both smooth, so they are composed in a coarse layer
    // that then fills the outline once: one pass over the surface's pixels instead of two,
    // and an anti-aliased edge, which a clip to the outline would not give.
    const double scale = std::min(glowPixelsPerPoint * BlurLayer::deviceScale(painter), 1.0);
    const QSize pixels(std::max(2, int(std::ceil(size.width() * scale))), std::max(2, int(std::ceil(size.height() * scale))));
    // The layer is the same for every repaint within one of the glow's frames: a control that
    // redraws more often than the glow moves finds it made.
    const double glowTime = animated ? glowFrameTime(wallTime) : 0.0;
    const GlassLayers::BodyKey key{pixels, theme.primary, theme.secondary, theme.motion, baseColor(), glowOpacity(), glowTime};
    if (kept.body.isNull() || kept.bodyKey != key) {
        kept.body = coarseBody(size, pixels, glowTime);
        kept.bodyKey = key;
    }
    const QTransform toPixels = QTransform::fromScale(pixels.width() / size.width(), pixels.height() / size.height());
    QBrush brush(kept.body);
    brush.setTransform(toPixels.inverted());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A repaint inside the outline (a turning record, a ticking ring) is a plain rectangle of
    // the body: no need to trace the whole outline for it.
    const std::optional<QRectF> repainted = RepaintedArea::bounds(painter);
    if (repainted && shape.contains(*repainted)) {
        RowBands::fill(painter, *repainted, [&](QPainter &band) { band.fillRect(*repainted, brush); });
    } else {
        RowBands::fill(painter, shape.boundingRect(), [&](QPainter &band) { band.fillPath(shape, brush); });
    }
    painter.restore();
}

void GlassSurface::paintRim(QPainter &painter, const QSizeF &size) const
{
    const QPainterPath shape = outline(size);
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
