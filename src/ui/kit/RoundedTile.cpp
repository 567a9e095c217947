/*
 * Paints a rounded rectangle in a tone taken from the style of the card the widget sits in, with
 * an optional dashed rim. The setters store state and schedule a repaint, and paintEvent rebuilds
 * the path from the current size on each pass.
 */
#include "ui/kit/RoundedTile.h"

#include "ui/kit/CardEnvironment.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace Tavelin {

RoundedTile::RoundedTile(double radius, Tone tone, double opacity, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_tone(tone)
    , m_opacity(opacity)
{
    // Pixels outside the rounded path stay see-through, so the corners show what lies behind.
    setAttribute(Qt::WA_TranslucentBackground);
}

void RoundedTile::setFill(Tone tone, double opacity)
{
    // Equal values return early, so repeated calls cost no repaint.
    if (m_tone == tone && m_opacity == opacity)
        return;
    m_tone = tone;
    m_opacity = opacity;
    update();
}

void RoundedTile::setRadius(double radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    update();
}

void RoundedTile::setDashedBorder(Tone tone, double opacity, double on, double off)
{
    // Each call replaces any earlier dash and always repaints, unlike the other setters.
    m_dash = Dash{tone, opacity, on, off};
    update();
}

void RoundedTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CardStyle &card = CardEnvironment::of(this).style();
    const QRectF bounds(rect());
    // The radius is capped at half of each side. For example, radius 20 on a 30×16 tile gives
    // min(20, 15, 8) = 8, a capsule.
    const double radius = std::min({m_radius, bounds.width() / 2, bounds.height() / 2});
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    // Opacity 0 skips the fill, leaving only the rim if one is set.
    if (m_opacity > 0)
        painter.fillPath(shape, card.fill(m_tone, m_opacity));
    if (m_dash) {
        // The rim lies inside the edge, as an inner stroke does.
        const QRectF inner = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath rim;
        // The radius shrinks by the same half pixel as the inset so both curves share a centre,
        // floored at 0 for square tiles.
        rim.addRoundedRect(inner, std::max(0.0, radius - 0.5), std::max(0.0, radius - 0.5));
        QPen pen(card.color(m_dash->tone, m_dash->opacity), 1);
        pen.setDashPattern({m_dash->on, m_dash->off});
        painter.strokePath(rim, pen);
    }
}

} // namespace Tavelin
