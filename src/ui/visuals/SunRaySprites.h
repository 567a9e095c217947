#pragma once

#include "ui/visuals/CachedLayer.h"
#include "ui/visuals/RainbowSunSpectrum.h"

#include <QHash>
#include <QImage>
#include <QPainter>

namespace Tavelin {

// The rays of a rainbow sun, and its ring, drawn from pictures kept between frames. Stroking forty rays and
// their glow anew each frame costs the raster engine far more than the pixels they cover, and
// it hands the larger strokes to its thread pool and waits. Instead one ray of each colour, glow
// and stroke at full reach, is drawn once at the painter's scale; each frame then places it,
// turned to its ray and cut to its length. Turned pictures need no anti-aliasing (clear
// margins), so each row is one span and the engine keeps the work on this thread.
class SunRaySprites
{
public:
    // Colours kept: a ray takes the nearest, a step far below what the eye tells apart.
    static constexpr int hueSteps = 120;

    // Draws the rays `sun` has in `rect`, as RainbowSunSpectrum::paint strokes them. False, with
    // nothing drawn, when the painter turns or skews or the sun is too small to have rays.
    bool paint(QPainter &painter, const RainbowSunSpectrum &sun, const QRectF &rect, RainbowSunSpectrum::Glow glow);

    // The core's ring, kept upright and turned with the sun.
    CachedLayer &ring() { return m_ring; }

    // Pictures kept, one per colour and opacity drawn so far at the current scale.
    qsizetype keptCount() const { return m_sprites.size(); }

private:
    struct Shape
    {
        double scale = 0; // device pixels per point
        double reach = 0; // the longest ray, in points
        RainbowSunSpectrum::Glow glow = RainbowSunSpectrum::Glow::Blurred;
        bool operator==(const Shape &) const = default;
    };
    const QImage &sprite(int hueStep, double opacity);
    QImage drawSprite(const QColor &color) const;

    Shape m_shape;
    // Where a ray starts in its picture (x, device pixels), and the pixels of the longest reach.
    int m_start = 0;
    int m_reachPixels = 0;
    int m_height = 0;
    // By colour and opacity.
    QHash<qint64, QImage> m_sprites;
    CachedLayer m_ring;
};

} // namespace Tavelin
