/*
 * Paints one fixed-size tile for a discovered control: a rounded fill in the accent tone, an icon
 * box near the top and a one-line title below it, all scaled about the centre by `m_settle`. Each
 * setter stores its value only when it differs and then schedules a repaint, so binding the same
 * data again skips the repaint. Icons are compared by cache key rather than by pixels. The tile's
 * size comes only from the static constants and the title font, so every tile is the same size
 * whatever it shows.
 */
#include "ui/pages/OverflowItemButton.h"

#include "ui/kit/Symbols.h"
#include "ui/kit/TextStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Tavelin {

namespace {

constexpr double Radius = 11;
constexpr double TileOpacity = 0.06;
constexpr double SymbolSize = 24;
const QString FallbackSymbol = QStringLiteral("menubar.rectangle");
const QString UnnamedControl = QStringLiteral("Menu control");

TextStyle titleStyle()
{
    return TextStyle::of(9);
}

// Cuts to `length` characters in all, the last being an ellipsis: with length 200, a 250-character
// text keeps its first 199 characters plus the ellipsis, while a text of exactly 200 is kept
// whole.
QString shortened(const QString &text, int length)
{
    return text.size() <= length ? text : text.left(length - 1) + QChar(0x2026);
}

} // namespace

OverflowItemButton::OverflowItemButton(QWidget *parent)
    : CardButton(parent)
{
    setFont(titleStyle().font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(UnnamedControl);
}

void OverflowItemButton::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    // An empty or all-space title leaves the tooltip empty, but the accessible name falls back to
    // the generic control name.
    const QString name = shortened(title.simplified(), MaximumNameLength);
    setToolTip(name);
    setAccessibleName(name.isEmpty() ? UnnamedControl : name);
    update();
}

void OverflowItemButton::setOwnIcon(const QIcon &icon)
{
    // A copy of the current icon shares its cache key, so it is ignored without a repaint.
    if (icon.cacheKey() == m_ownIcon.cacheKey())
        return;
    m_ownIcon = icon;
    update();
}

void OverflowItemButton::setApplicationIcon(const QImage &image)
{
    if (image.cacheKey() == m_applicationIcon.cacheKey())
        return;
    m_applicationIcon = image;
    update();
}

void OverflowItemButton::setSettle(double settle)
{
    if (m_settle == settle)
        return;
    m_settle = settle;
    update();
}

QString OverflowItemButton::shownTitle() const
{
    // One line: breaks become spaces, and a huge title is cut before it is measured.
    return QFontMetricsF(font()).elidedText(m_title.left(MaximumNameLength).simplified(), Qt::ElideRight, TitleWidth);
}

QSize OverflowItemButton::tileSize()
{
    const double height = Padding + IconSide + Spacing + std::ceil(QFontMetricsF(titleStyle().font()).height()) + Padding;
    return QSize(int(TitleWidth + 2 * Padding), int(std::ceil(height)));
}

void OverflowItemButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaled about its centre while the group is shown; the page shifts the row.
    const QRectF bounds(rect());
    // Runs linearly from ShownScale at settle 0 to 1 at settle 1; settle 0.5 gives 0.98.
    const double scale = ShownScale + (1 - ShownScale) * m_settle;
    // Translating to the centre, scaling and translating back keeps the centre fixed, so the tile
    // shrinks evenly from every edge.
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());

    const CardStyle &card = style();
    QPainterPath tile;
    tile.addRoundedRect(bounds, Radius, Radius);
    painter.fillPath(tile, card.fill(Tone::Accent, TileOpacity));
    paintHoverHighlight(painter, tile);

    // The fill and hover highlight stay at full opacity; only the icon and title fade with
    // contentOpacity().
    painter.setOpacity(contentOpacity());
    const QRectF icon(bounds.center().x() - IconSide / 2, Padding, IconSide, IconSide);
    paintIcon(painter, icon);
    const QRectF title(bounds.center().x() - TitleWidth / 2, icon.bottom() + Spacing, TitleWidth,
                       bounds.bottom() - Padding - icon.bottom() - Spacing);
    painter.setFont(font());
    painter.setPen(card.foreground());
    painter.drawText(title, Qt::AlignHCenter | Qt::AlignTop, shownTitle());
}

void OverflowItemButton::paintIcon(QPainter &painter, const QRectF &box) const
{
    // Own icon first, then the application image, then the menu bar symbol, the same order
    // hasIcon() reflects.
    if (!m_ownIcon.isNull()) {
        m_ownIcon.paint(&painter, box.toAlignedRect());
    } else if (!m_applicationIcon.isNull()) {
        // Fitted inside the box and centred: a 64×32 image in the 26×26 box is drawn 26×13, 6.5
        // below the box's top.
        const QSizeF size = QSizeF(m_applicationIcon.size()).scaled(box.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(box.center() - QPointF(size.width(), size.height()) / 2, size), m_applicationIcon);
    } else {
        Symbols::draw(painter, FallbackSymbol, box, SymbolSize, style().foreground());
    }
}

} // namespace Tavelin
