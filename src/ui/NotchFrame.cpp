/*
 * Computes the notch card's outline at any point of its spring and paints it. NotchFrame blends
 * the compact bar size into the full card size by expansion and keeps the result top-centred.
 * cardPath gives the drawn outline, and hitRegion gives the outline of the state the card is
 * heading to. paintNotch draws, in order, the cached drop shadow, the glass or a black fill, the
 * idle bar's symbols or timer, and the border. It skips the shadow and the border for repaints
 * that stay inside the card.
 */
#include "ui/NotchFrame.h"

#include "notch/NotchGeometry.h"
#include "notch/NotchShape.h"
#include "ui/kit/BlurLayer.h"
#include "ui/kit/RepaintedArea.h"
#include "ui/kit/Symbols.h"

#include <QPainter>

#include <cmath>

namespace Tavelin {

namespace {

constexpr double BarCornerRadius = 10;
constexpr double BarPadding = 14;
constexpr double ShadowRadius = 12;
// A shadow's radius is about two standard deviations of its blur.
constexpr double ShadowBlur = ShadowRadius / 2;
constexpr double ShadowOffset = 6;
constexpr double ShadowOpacity = 0.16;

// t is not clamped, so a spring overshooting past 1 makes the card briefly larger than its full
// size.
double lerp(double from, double to, double t)
{
    return from + (to - from) * t;
}

QRectF targetCardRect(const NotchFrame &frame, bool expanded)
{
    const QSizeF size = expanded ? NotchGeometry::CardSize : QSizeF(frame.compactWidth, frame.compactHeight);
    return QRectF(QPointF((frame.panelSize.width() - size.width()) / 2, 0), size);
}

void paintShadow(QPainter &painter, const QPainterPath &card, double strength, CachedLayer &cache)
{
    // A Gaussian drop shadow. It only shows around the card, so the card itself is cut out of
    // it; and it is kept between frames, as the glow redraws the card many times a second while
    // the outline stays put.
    const double reach = 3 * ShadowBlur + 2;
    const QRectF bounds = card.boundingRect().adjusted(-reach, -reach, reach, reach + ShadowOffset);
    // The cache is redrawn only when this key changes. Strength is quantised to 64 steps, so 0.5
    // becomes 32 and tiny spring changes reuse the same image.
    const QString key = QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(bounds.x())
                            .arg(bounds.y())
                            .arg(bounds.width())
                            .arg(bounds.height())
                            .arg(std::lround(strength * 64));
    cache.draw(painter, bounds, key, [&](QPainter &layer) {
        layer.setRenderHint(QPainter::Antialiasing);
        BlurLayer::drawShadow(layer, card.boundingRect(), QColor::fromRgbF(0, 0, 0, float(strength * ShadowOpacity)),
                              ShadowBlur, QPointF(0, ShadowOffset), [&](QPainter &shape) { shape.fillPath(card, Qt::black); });
        // Clearing the card's own shape keeps the shadow from darkening a translucent glass fill.
        layer.setCompositionMode(QPainter::CompositionMode_Clear);
        layer.setPen(Qt::NoPen);
        layer.setBrush(Qt::black);
        layer.drawPath(card);
    });
}

void paintIdleBar(QPainter &painter, const NotchFrame &frame, const QRectF &bar)
{
    const QColor primary = frame.theme.primary;
    const QRectF content = bar.adjusted(BarPadding, 0, -BarPadding, 0);
    const QRectF leading(content.left(), content.top(), 16, content.height());
    Symbols::draw(painter, frame.timerRunning ? QStringLiteral("timer") : QStringLiteral("sparkle"), leading, 14, primary);

    if (frame.timerRunning) {
        painter.save();
        QFont monospaced(QStringLiteral("JetBrains Mono"));
        monospaced.setPixelSize(11);
        monospaced.setWeight(QFont::Medium);
        monospaced.setStyleHint(QFont::Monospace);
        painter.setFont(monospaced);
        painter.setPen(primary);
        painter.drawText(content, Qt::AlignRight | Qt::AlignVCenter, frame.timerText);
        painter.restore();
    } else {
        QColor trailingColor = primary;
        trailingColor.setAlphaF(0.8);
        const QRectF trailing(content.right() - 14, content.top(), 14, content.height());
        Symbols::draw(painter, QStringLiteral("sparkle"), trailing, 12, trailingColor);
    }
}

} // namespace

QRectF NotchFrame::cardRect() const
{
    const QRectF from = targetCardRect(*this, false);
    const QRectF to = targetCardRect(*this, true);
    const double t = expansion;
    // Sizes are clamped at zero, so a deep undershoot below 0 yields an empty rectangle, which
    // paintNotch skips.
    const double width = std::max(0.0, lerp(from.width(), to.width(), t));
    const double height = std::max(0.0, lerp(from.height(), to.height(), t));
    return QRectF((panelSize.width() - width) / 2, 0, width, height);
}

QPainterPath NotchFrame::barPath(const QRectF &rect)
{
    // Square top corners, rounded bottom ones.
    const double r = std::min({BarCornerRadius, rect.width() / 2, rect.height()});
    QPainterPath path;
    path.moveTo(rect.topLeft());
    path.lineTo(rect.topRight());
    path.lineTo(rect.right(), rect.bottom() - r);
    path.quadTo(rect.right(), rect.bottom(), rect.right() - r, rect.bottom());
    path.lineTo(rect.left() + r, rect.bottom());
    path.quadTo(rect.left(), rect.bottom(), rect.left(), rect.bottom() - r);
    path.closeSubpath();
    return path;
}

QPainterPath NotchFrame::cardPath() const
{
    const QRectF card = cardRect();
    if (!expanded)
        return barPath(card);
    return NotchShape::path(QRectF(0, 0, card.width(), card.height())).translated(card.left(), 0);
}

QRegion NotchFrame::hitRegion() const
{
    // This uses the target size rather than the animated one, so the clickable area changes as
    // soon as expanded flips.
    const QRectF card = targetCardRect(*this, expanded);
    const QPainterPath path = expanded
        ? NotchShape::path(QRectF(0, 0, card.width(), card.height())).translated(card.left(), 0)
        : barPath(card);
    return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

void paintNotch(QPainter &painter, const NotchFrame &frame, NotchLayers *layers)
{
    // When the caller passes no caches, this local set is used and dropped after the call, so
    // nothing is kept.
    NotchLayers once;
    NotchLayers &kept = layers ? *layers : once;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = frame.cardRect();
    if (card.isEmpty())
        return;
    const QPainterPath outline = frame.cardPath();

    // A repaint well inside the card (an animated control) reaches neither the shadow around it
    // nor its border.
    const bool interior = RepaintedArea::inside(painter, outline, 2);
    // Only an opening or open card casts a shadow, with strength rising from 0 to 1 as it grows; a
    // collapsing card has expanded set to false and casts none.
    const double shadowStrength = frame.expanded ? std::clamp(frame.expansion, 0.0, 1.0) : 0.0;
    if (shadowStrength > 0 && !interior)
        paintShadow(painter, outline, shadowStrength, kept.shadow);

    if (frame.expanded && frame.glass)
        frame.glass->paint(painter, card, frame.glassTime, kept.glass);
    else
        painter.fillPath(outline, Qt::black);

    if (!frame.expanded && frame.showsIdleBar) {
        // The bar's content fades in as the card settles into the bar.
        painter.save();
        // For example, a bar at expansion 0.25 draws its content at opacity 0.75.
        painter.setOpacity(std::clamp(1 - frame.expansion, 0.0, 1.0));
        paintIdleBar(painter, frame, card);
        painter.restore();
    }

    QColor border = Qt::transparent;
    // A file drag's outline takes priority over the expanded dark card's faint white edge; in
    // every other case there is no border.
    if (frame.targeted)
        border = frame.theme.primary;
    else if (frame.expanded && frame.dark)
        border = QColor::fromRgbF(1, 1, 1, 0.1);
    if (border.alpha() > 0 && !interior) {
        // Miter joins keep the bar's square top corners sharp rather than bevelled.
        QPen pen(border, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.strokePath(outline, pen);
    }
}

} // namespace Tavelin
