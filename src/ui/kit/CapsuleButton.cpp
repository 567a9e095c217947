/*
 * Draws a CardButton as a pill whose fill and label colour are blended between the unselected and
 * selected settings by m_selection. setSelected animates m_selection from its current value to 0
 * or 1 through m_animation. It sets the value at once when the button is hidden or the environment
 * gives zero milliseconds. Each animation tick repaints. sizeHint and paintEvent add up the same
 * content width (text advance, plus symbol slot and spacing), so the content stays centred within
 * the size the layout gives.
 */
#include "ui/kit/CapsuleButton.h"

#include "ui/kit/CardEnvironment.h"
#include "ui/kit/StandardColors.h"
#include "ui/kit/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace Tavelin {

namespace {

constexpr double SymbolSpacing = 4;

double symbolWidth(const TextStyle &style)
{
    // Rounded up: a 10-point style gives a 13-point symbol slot.
    return std::ceil(style.size * 1.25);
}

} // namespace

CapsuleButton::CapsuleButton(const QString &text, QWidget *parent)
    : CardButton(parent)
    , m_animation(new QVariantAnimation(this))
{
    setText(text);
    setFont(m_style.font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_selection = value.toDouble();
        update();
    });
}

void CapsuleButton::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    // The symbol changes the size hint, so the layout is told to ask again.
    updateGeometry();
    update();
}

void CapsuleButton::setTextStyle(const TextStyle &style)
{
    m_style = style;
    // The font follows the style, so sizeHint measures what paintEvent draws.
    setFont(style.font());
    updateGeometry();
    update();
}

void CapsuleButton::setPadding(double horizontal, double vertical)
{
    m_paddingH = horizontal;
    m_paddingV = vertical;
    // Only geometry changes, because paintEvent derives everything from the button's rect.
    updateGeometry();
}

void CapsuleButton::setFill(Tone tone, double selectedOpacity, double unselectedOpacity)
{
    m_fillTone = tone;
    m_selectedFill = selectedOpacity;
    m_unselectedFill = unselectedOpacity;
    update();
}

void CapsuleButton::setLabelTones(Tone selected, Tone unselected)
{
    m_selectedLabel = selected;
    m_unselectedLabel = unselected;
    update();
}

void CapsuleButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    const double target = selected ? 1 : 0;
    // A hidden button, reduce motion or a zero duration gives 0 ms and a jump.
    const int duration = isVisible() ? CardEnvironment::of(this).animationMilliseconds(m_selectionDuration) : 0;
    m_animation->stop();
    if (duration <= 0) {
        m_selection = target;
        update();
        return;
    }
    // Starting from the value drawn now means a selection reversed mid-fade turns back smoothly
    // instead of jumping.
    m_animation->setStartValue(m_selection);
    m_animation->setEndValue(target);
    m_animation->setDuration(duration);
    m_animation->start();
}

QSize CapsuleButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(text());
    if (!m_symbol.isEmpty())
        width += symbolWidth(m_style) + (text().isEmpty() ? 0 : SymbolSpacing);
    const double height = metrics.height();
    // For example, text 40 wide plus a 17-point symbol plus 9 points of padding on each side gives
    // a width of 75.
    return QSize(int(std::ceil(width + 2 * m_paddingH)), int(std::ceil(height + 2 * m_paddingV)));
}

void CapsuleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CardStyle &card = style();
    const QRectF bounds = QRectF(rect());
    // A radius of half the height makes both ends fully round.
    const double radius = bounds.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);

    // At m_selection 0 the mix is the unselected fill; at 1 it is the selected fill.
    const QColor fill = StandardColors::mix(card.fill(m_fillTone, m_unselectedFill), card.fill(m_fillTone, m_selectedFill), m_selection);
    painter.fillPath(capsule, fill);
    paintHoverHighlight(painter, capsule);

    painter.setOpacity(contentOpacity());
    const QColor label = StandardColors::mix(card.color(m_unselectedLabel), card.color(m_selectedLabel), m_selection);
    const QFontMetricsF metrics(font());
    const double textWidth = metrics.horizontalAdvance(text());
    const double symbol = m_symbol.isEmpty() ? 0 : symbolWidth(m_style) + (text().isEmpty() ? 0 : SymbolSpacing);
    // The left edge of the symbol and text row, centred as a whole.
    double x = (bounds.width() - textWidth - symbol) / 2;
    if (!m_symbol.isEmpty()) {
        // The symbol fills its slot's full height, drawn at 1.1× the text size and in the label's
        // colour.
        Symbols::draw(painter, m_symbol, QRectF(x, 0, symbolWidth(m_style), bounds.height()), m_style.size * 1.1, label,
                      m_style.weight);
        x += symbol;
    }
    painter.setFont(font());
    painter.setPen(label);
    // Centres the line box vertically: height 30, line height 14 and ascent 11 put the baseline at
    // 8 + 11 = 19.
    const double baseline = (bounds.height() - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPointF(x, baseline), text());
}

} // namespace Tavelin
