/*
 * Implements a non-interactive widget that draws one catalogue symbol, optionally on a filled
 * rounded tile. Its colours come from the CardEnvironment style found for the widget. Unlike
 * SymbolButton, the tone carries its own opacity, and the natural size has no padding. setFrame
 * alters the size hint and calls updateGeometry(); the other setters only repaint.
 */
#include "ui/kit/SymbolView.h"

#include "ui/kit/CardEnvironment.h"
#include "ui/kit/Symbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Tavelin {

SymbolView::SymbolView(const QString &symbol, double pointSize, Tone tone, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_pointSize(pointSize)
    , m_tone(tone)
{
    // Only the tile and the symbol cover the parent; the rest of the widget stays see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolView::setTone(Tone tone, double opacity)
{
    // There is no equality check, because the opacity can change while the tone stays the same.
    m_tone = tone;
    m_opacity = opacity;
    update();
}

void SymbolView::setWeight(QFont::Weight weight)
{
    m_weight = weight;
    update();
}

void SymbolView::setFrame(const QSizeF &size)
{
    m_frame = size;
    updateGeometry();
}

void SymbolView::setTile(double radius, Tone tone, double opacity)
{
    m_tile = Tile{radius, tone, opacity};
    update();
}

QSize SymbolView::sizeHint() const
{
    if (m_frame)
        return m_frame->toSize();
    // 13 points gives ceil(15.6) = 16 pixels square.
    const int side = int(std::ceil(m_pointSize * 1.2));
    return QSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CardStyle &card = CardEnvironment::of(this).style();
    const QRectF bounds(rect());
    if (m_tile) {
        QPainterPath tile;
        // The radius is used as given, with no clamp to the frame.
        tile.addRoundedRect(bounds, m_tile->radius, m_tile->radius);
        painter.fillPath(tile, card.fill(m_tile->tone, m_tile->opacity));
    }
    Symbols::draw(painter, m_symbol, bounds, m_pointSize, card.color(m_tone, m_opacity), m_weight);
}

} // namespace Tavelin
