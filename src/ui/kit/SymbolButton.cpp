/*
 * Implements a fixed-size button that paints one catalogue symbol in a tone, over CardButton's
 * hover highlight and an optional pill-shaped background. Setters that change only appearance call
 * update(). Padding and frame change the size hint and call updateGeometry(), so layouts measure
 * the button again. Each paint draws the background, then the highlight, then the symbol at the
 * button's content opacity.
 */
#include "ui/kit/SymbolButton.h"

#include "ui/kit/Symbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Tavelin {

SymbolButton::SymbolButton(const QString &symbol, double pointSize, Tone tone, QWidget *parent)
    : CardButton(parent)
    , m_symbol(symbol)
    , m_pointSize(pointSize)
    , m_tone(tone)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolButton::setSymbol(const QString &symbol)
{
    // The same symbol skips the repaint.
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolButton::setTone(Tone tone)
{
    if (m_tone == tone)
        return;
    m_tone = tone;
    update();
}

void SymbolButton::setWeight(QFont::Weight weight)
{
    m_weight = weight;
    update();
}

void SymbolButton::setPadding(double padding)
{
    m_padding = padding;
    updateGeometry();
}

void SymbolButton::setFrame(const QSizeF &size)
{
    m_frame = size;
    updateGeometry();
}

void SymbolButton::setBackground(Tone tone, double opacity)
{
    m_background = std::make_pair(tone, opacity);
    update();
}

QSize SymbolButton::sizeHint() const
{
    if (m_frame)
        return m_frame->toSize();
    // Without a frame, the side is 1.2 times the point size plus padding on both sides, rounded
    // up: 13 points with padding 4 gives ceil(23.6) = 24.
    const int side = int(std::ceil(m_pointSize * 1.2 + 2 * m_padding));
    return QSize(side, side);
}

void SymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CardStyle &card = style();
    const QRectF bounds = QRectF(rect());
    // Half the shorter side makes a circle for a square button and a capsule for a wider frame.
    const double radius = std::min(bounds.width(), bounds.height()) / 2;
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    if (m_background)
        painter.fillPath(shape, card.fill(m_background->first, m_background->second));
    paintHoverHighlight(painter, shape);
    // The opacity is set after the highlight, so it dims only the symbol.
    painter.setOpacity(contentOpacity());
    Symbols::draw(painter, m_symbol, bounds, m_pointSize, card.color(m_tone), m_weight);
}

} // namespace Tavelin
