/*
 * Paints one theme as a clickable card: a rounded tile, a preview box with the theme's glow under
 * a black notch capsule and a symbol, then the name and subtitle lines. For painting, selection is
 * a number from 0 to 1: setSelected records the flag at once and either jumps m_selection or
 * animates it, with each step repainting. The fill and border opacities are interpolated from that
 * number. The preview goes through a CachedLayer keyed by theme id and box size, with the glow
 * frozen at previewTime, so repaints at the same size can reuse the kept image. sizeHint and
 * paintEvent use the same padding, spacing and line heights, so the hint matches the drawn layout.
 */
#include "ui/pages/ThemeCard.h"

#include "ui/kit/StandardColors.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/TextStyle.h"
#include "ui/kit/ThemeTransition.h"
#include "ui/visuals/AmbientGlow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace Tavelin {

namespace {

constexpr double TileRadius = 12;
constexpr double PreviewRadius = 8;
constexpr double PreviewShade = 0.4;
constexpr QSizeF NotchSize{36, 7};
constexpr double SymbolSize = 14;
constexpr double SelectedFill = 0.12;
constexpr double UnselectedFill = 0.04;
constexpr double SelectedBorder = 0.8;

TextStyle nameStyle()
{
    return TextStyle::of(10, QFont::DemiBold);
}

TextStyle subtitleStyle()
{
    return TextStyle::of(7);
}

double lineHeight(const TextStyle &style)
{
    // Rounded up to whole pixels, so sizeHint and the painted lines add up the same heights.
    return std::ceil(QFontMetricsF(style.font()).height());
}

} // namespace

ThemeCard::ThemeCard(const NotchTheme &theme, QWidget *parent)
    : CardButton(parent)
    , m_theme(theme)
    , m_animation(new QVariantAnimation(this))
{
    setAccessibleName(QStringLiteral("Theme ") + theme.name);
    setToolTip(theme.name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation->setEasingCurve(ThemeTransition::easingCurve());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_selection = value.toDouble();
        update();
    });
}

void ThemeCard::setSelected(bool selected, int milliseconds)
{
    // The same state returns early, so repeated refreshes do not restart a running animation.
    if (m_selected == selected)
        return;
    m_selected = selected;
    m_animation->stop();
    const double target = selected ? 1 : 0;
    if (milliseconds <= 0) {
        m_selection = target;
        update();
        return;
    }
    // The animation starts from the value drawn now, so a reversal midway continues from there;
    // for example, deselecting at 0.4 animates 0.4 → 0.
    m_animation->setStartValue(m_selection);
    m_animation->setEndValue(target);
    m_animation->setDuration(milliseconds);
    m_animation->start();
}

QRectF ThemeCard::previewRect() const
{
    // The preview is inset by 7 on each side and is 37 high; its width is clamped at 0 for a card
    // narrower than 14.
    return QRectF(Padding, Padding, std::max(0.0, width() - 2 * Padding), PreviewHeight);
}

QSize ThemeCard::sizeHint() const
{
    // 7 + 37 + 4 + name line + 4 + subtitle line + 7, which is 59 plus the two line heights.
    const double height = Padding + PreviewHeight + Spacing + lineHeight(nameStyle()) + Spacing
                          + lineHeight(subtitleStyle()) + Padding;
    // The width 2 × 7 + 36 = 50 just fits the notch capsule inside the padding.
    return QSize(int(2 * Padding + NotchSize.width()), int(std::ceil(height)));
}

QSize ThemeCard::minimumSizeHint() const
{
    // A minimum width of 24, but the full hinted height, so the card narrows without ever
    // shrinking vertically.
    return QSize(int(2 * Padding + 10), sizeHint().height());
}

void ThemeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CardStyle &card = style();
    const QRectF bounds(rect());

    QPainterPath tile;
    // The half-pixel inset puts the 1-pixel border stroke on pixel centres.
    tile.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), TileRadius, TileRadius);
    // Fill opacity is 0.04 + 0.08 × selection: 0.04 unselected, 0.08 halfway, 0.12 selected.
    painter.fillPath(tile, card.color(Tone::Foreground, UnselectedFill + (SelectedFill - UnselectedFill) * m_selection));
    paintHoverHighlight(painter, tile);
    // The theme-coloured border appears only once selection is above 0, at opacity 0.8 ×
    // selection.
    if (m_selection > 0)
        painter.strokePath(tile, QPen(StandardColors::withOpacity(m_theme.primary, SelectedBorder * m_selection), 1));

    painter.setOpacity(contentOpacity());
    const QRectF preview = previewRect();
    paintPreview(painter, preview);
    // The symbol follows the flag rather than m_selection, so it switches at once while the
    // colours animate.
    Symbols::draw(painter, m_selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("waveform"), preview,
                  SymbolSize, m_theme.primary);

    const double textWidth = preview.width();
    QRectF line(Padding, preview.bottom() + Spacing, textWidth, lineHeight(nameStyle()));
    // Draws the name and then the subtitle, each in its own style and tone, elided to the
    // preview's width, moving down by the line's height plus spacing between them.
    for (const auto &[text, textStyle, tone] : {std::tuple{m_theme.name, nameStyle(), Tone::Foreground},
                                                std::tuple{m_theme.subtitle, subtitleStyle(), Tone::Secondary}}) {
        const QFont font = textStyle.font();
        line.setHeight(lineHeight(textStyle));
        painter.setFont(font);
        painter.setPen(card.color(tone));
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(text, Qt::ElideRight, textWidth));
        line.translate(0, line.height() + Spacing);
    }
}

void ThemeCard::paintPreview(QPainter &painter, const QRectF &box)
{
    // Still, whatever the ambient motion says: drawn once for its size, then copied.
    const QString key = QStringLiteral("%1 %2x%3").arg(m_theme.id).arg(box.width()).arg(box.height());
    // Drawn into the layer: a translucent black rounded box, the glow clipped to it, then a 36 × 7
    // black capsule centred on the box's top edge with fully rounded ends (radius 3.5).
    m_preview.draw(painter, box, key, [this, box](QPainter &layer) {
        layer.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(box, PreviewRadius, PreviewRadius);
        layer.fillPath(shape, StandardColors::withOpacity(Qt::black, PreviewShade));
        layer.save();
        layer.setClipPath(shape);
        AmbientGlow{m_theme, previewTime()}.paint(layer, box);
        layer.restore();
        QPainterPath notch;
        const QRectF capsule(box.center().x() - NotchSize.width() / 2, box.top(), NotchSize.width(), NotchSize.height());
        notch.addRoundedRect(capsule, NotchSize.height() / 2, NotchSize.height() / 2);
        layer.fillPath(notch, Qt::black);
    });
}

} // namespace Tavelin
