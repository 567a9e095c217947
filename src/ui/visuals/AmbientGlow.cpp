/*
 * Computes and paints two radial glows for a theme at a given time. placement picks a motion
 * pattern by the motion number and gives the primary glow's centre and radius as fractions.
 * geometry scales these to a canvas size and mirrors the centre for the secondary glow. paint
 * fills a rect with both gradients over what is already drawn.
 */
#include "ui/visuals/AmbientGlow.h"

#include "ui/kit/Gradients.h"
#include "ui/kit/StandardColors.h"
#include "ui/visuals/PlaybackClock.h"

#include <cmath>

namespace Tavelin {

AmbientGlow::Placement AmbientGlow::placement(int motion, double time)
{
    using std::cos;
    using std::sin;
    // The time passes through finitePhase and is then slowed by 0.18 before it drives the
    // patterns.
    const double t = finitePhase(time) * 0.18;
    switch (motion) {
    case 0:
        return {0.3 + 0.1 * sin(0.3 * t), 0.85, 0.8};
    case 1:
        return {0.5 + 0.3 * sin(t), 0.5 + 0.3 * cos(0.7 * t), 0.8};
    case 2:
        return {0.5, 0.7 + 0.2 * sin(1.4 * t), 0.8};
    case 3:
        return {(sin(0.6 * t) + 1) * 0.5, 0.8, 0.8};
    case 4:
        return {0.5 + 0.32 * cos(t), 0.5 + 0.32 * sin(t), 0.8};
    case 5:
        return {0.5, 0.5, 0.65 + 0.18 * sin(t)};
    case 6:
        return {(sin(0.4 * t) + 1) * 0.5, 0.2, 0.4};
    case 7:
        return {0.5 + 0.15 * sin(1.5 * t), 0.9, 0.65 + 0.08 * sin(2.3 * t)};
    case 8:
        return {0.4 + 0.15 * sin(0.8 * t), 0.5 + 0.1 * cos(0.5 * t), 0.8};
    // Any motion number outside 0 to 8 uses this circling pattern.
    default:
        return {0.5 + 0.3 * cos(0.7 * t), 0.5 + 0.3 * sin(0.7 * t), 0.8};
    }
}

AmbientGlow::Geometry AmbientGlow::geometry(int motion, double time, const QSizeF &size)
{
    const Placement p = placement(motion, time);
    const double w = size.width();
    const double h = size.height();
    // The secondary centre is the primary's mirrored through the canvas centre: a primary at
    // (0.3w, 0.85h) puts the secondary at (0.7w, 0.15h). The secondary radius grows with motion,
    // from 0.5w at 0 to 0.62w at 8.
    return {QPointF(p.x * w, p.y * h), p.r * w, QPointF((1 - p.x) * w, (1 - p.y) * h), (0.5 + 0.015 * motion) * w};
}

void AmbientGlow::paint(QPainter &painter, const QRectF &rect) const
{
    // Written as a negation, so a NaN size also skips painting.
    if (!(rect.width() > 0 && rect.height() > 0))
        return;
    const Geometry g = geometry(theme.motion, time, rect.size());
    const QPointF origin = rect.topLeft();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Each gradient fades from its colour at the centre to fully transparent at its radius; the
    // secondary starts at 0.8 opacity.
    painter.fillRect(rect, Gradients::radial(origin + g.primaryCentre, g.primaryRadius,
                                             {{0, theme.primary}, {1, StandardColors::withOpacity(theme.primary, 0)}}));
    const QColor secondary = StandardColors::withOpacity(theme.secondary, 0.8);
    painter.fillRect(rect, Gradients::radial(origin + g.secondaryCentre, g.secondaryRadius,
                                             {{0, secondary}, {1, StandardColors::withOpacity(theme.secondary, 0)}}));
    painter.restore();
}

} // namespace Tavelin
