/*
 * Lays out and paints the rainbow sun. rays() places rayCount lines radiating from just outside
 * the core ring, each with its length from wave() and its hue stepped round the colour wheel, all
 * turned and hue-shifted by the phase. paint() clips and translates to the rect, draws the rays
 * from sprites when they accept the painter or else by stroking, then draws the ring turned by the
 * same rotation. When not playing the phase counts as 0, so the resting shape never changes.
 */
#include "ui/visuals/RainbowSunSpectrum.h"

#include "ui/kit/BlurLayer.h"
#include "ui/kit/Gradients.h"
#include "ui/kit/StandardColors.h"
#include "ui/visuals/PlaybackClock.h"
#include "ui/visuals/SunRaySprites.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Tavelin {

namespace {

using std::numbers::pi;

// Half the shorter side less a margin for the round caps.
double outerRadius(const QSizeF &size)
{
    // Example: a 100 × 80 canvas gives 80 / 2 − 2 = 38.
    return std::min(size.width(), size.height()) / 2 - 2;
}

QPointF along(const QPointF &centre, double angle, double distance)
{
    return centre + QPointF(std::cos(angle), std::sin(angle)) * distance;
}

// The phase the drawing uses: the clock's while playing, the resting shape otherwise.
double activePhase(double phase, bool playing)
{
    return playing ? finitePhase(phase) : 0.0;
}

} // namespace

double RainbowSunSpectrum::coreRadius(const QSizeF &size)
{
    return 0.34 * outerRadius(size);
}

double RainbowSunSpectrum::longestRay(const QSizeF &size)
{
    return outerRadius(size) * 0.63;
}

double RainbowSunSpectrum::rotation() const
{
    return 0.42 * activePhase(phase, playing);
}

double RainbowSunSpectrum::wave(int ray) const
{
    // Live levels are used only with exactly one per ray; any other count falls back to the
    // animation, and a level that is not finite becomes 0.
    if (playing && bands.size() == rayCount) {
        const float level = bands[ray];
        return std::isfinite(level) ? std::clamp(double(level), 0.0, 1.0) : 0.0;
    }
    const double p = activePhase(phase, playing);
    const double l = double(ray) / rayCount;
    // Each sine lies in −1…1, so the sum plus 2 lies in 0…4 and a quarter of it in 0…1. Example:
    // ray 0 at phase 0 gives (0 + 0 + 2) × 0.25 = 0.5.
    return (std::sin(10 * pi * l - 3.2 * p) + std::sin(2.1 * p + 18 * pi * l) + 2) * 0.25;
}

QList<RainbowSunSpectrum::Ray> RainbowSunSpectrum::rays(const QSizeF &size) const
{
    const double R = outerRadius(size);
    // Written as !(R > 0) so a NaN radius is rejected as well as a negative or zero one.
    if (!(R > 0) || !std::isfinite(R))
        return {};
    const double p = activePhase(phase, playing);
    const double rot = 0.42 * p;
    const double hueShift = 0.045 * p;
    const double rc = coreRadius(size);
    const QPointF centre(size.width() / 2, size.height() / 2);

    QList<Ray> list;
    list.reserve(rayCount);
    for (int i = 0; i < rayCount; ++i) {
        const double l = double(i) / rayCount;
        const double angle = rot + 2 * pi * l;
        // Lengths run from 0.25 R at wave 0 to 0.63 R at wave 1, the latter being longestRay.
        const double length = R * (0.38 * wave(i) + 0.25);
        // fmod keeps the sign of a negative shift, so adding 1 brings the hue back into 0…1.
        double hue = std::fmod(hueShift + l, 1.0);
        if (hue < 0)
            hue += 1;
        const QColor color = QColor::fromHsvF(float(hue), 0.9f, 1.0f, float(opacity()));
        // Each ray starts 1.5 points outside the core radius, along its own angle.
        list.append({QLineF(along(centre, angle, rc + 1.5), along(centre, angle, rc + 1.5 + length)), color});
    }
    return list;
}

void RainbowSunSpectrum::paintStrokes(QPainter &painter, const QList<Ray> &list, const QRectF &canvas, Glow glow)
{
    if (glow == Glow::Blurred) {
        BlurLayer::drawBlurred(painter, canvas, glowBlur, [&](QPainter &layer) {
            for (const Ray &ray : list) {
                layer.setPen(QPen(StandardColors::withOpacity(ray.color, blurredGlowOpacity), blurredGlowWidth,
                                  Qt::SolidLine, Qt::RoundCap));
                layer.drawLine(ray.line);
            }
        });
    } else {
        for (const Ray &ray : list) {
            painter.setPen(QPen(StandardColors::withOpacity(ray.color, softGlowOpacity), softGlowWidth, Qt::SolidLine,
                                Qt::RoundCap));
            painter.drawLine(ray.line);
        }
    }
    // In both cases the sharp strokes go last, over their glow.
    for (const Ray &ray : list) {
        painter.setPen(QPen(ray.color, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        painter.drawLine(ray.line);
    }
}

void RainbowSunSpectrum::paint(QPainter &painter, const QRectF &rect, Glow glow, SunRaySprites *sprites) const
{
    const QList<Ray> list = rays(rect.size());
    if (list.isEmpty())
        return;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF canvas(QPointF(0, 0), rect.size());

    // The sprites refuse a painter turned or sheared, or a sun too large for their image; the rays
    // are then stroked instead.
    if (!sprites || !sprites->paint(painter, *this, canvas, glow))
        paintStrokes(painter, list, canvas, glow);

    const QPointF centre = canvas.center();
    const double rc = coreRadius(rect.size());
    // rotation() is in radians; the ring takes degrees, reduced to one turn.
    const double turn = std::fmod(rotation() * 180 / pi, 360.0);
    if (sprites) {
        // The same ring at every angle but for its colours: drawn once, then turned.
        sprites->ring().drawTurned(painter, QRectF(centre, QSizeF()).adjusted(-rc - 1, -rc - 1, rc + 1, rc + 1),
                                   QStringLiteral("ring"), centre, turn,
                                   [&](QPainter &layer) { paintRing(layer, centre, rc, 0); });
    } else {
        // Without sprites the gradient itself starts at the turned angle.
        paintRing(painter, centre, rc, turn);
    }
    painter.restore();
}

void RainbowSunSpectrum::paintRing(QPainter &painter, const QPointF &centre, double radius, double turn)
{
    using SC = StandardColors;
    const QConicalGradient ring = Gradients::angular(
        centre, turn,
        Gradients::evenly({SC::red(), SC::orange(), SC::yellow(), SC::green(), SC::cyan(), SC::blue(), SC::purple(), SC::red()}));
    painter.setPen(QPen(QBrush(ring), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace Tavelin
