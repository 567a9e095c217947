#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPainter>
#include <QRectF>

namespace Tavelin {

class SunRaySprites;

// Forty coloured rays around a rainbow ring, waving with the playback phase; still and faint
// while paused. Given the live sound's band levels, each ray follows its band instead.
struct RainbowSunSpectrum
{
    double phase = 0;
    bool playing = false;
    // One level (0…1) per ray, low frequencies first; empty means the waving animation.
    QList<float> bands;

    static constexpr int rayCount = 40;
    static constexpr double strokeWidth = 1.1;
    // The glow: a stroke blurred by this standard deviation, or a wider, fainter one (its width and
    // opacity relative to the ray's colour).
    static constexpr double glowBlur = 1.2;
    static constexpr double blurredGlowWidth = 2;
    static constexpr double blurredGlowOpacity = 0.55;
    static constexpr double softGlowWidth = 2 + 2 * glowBlur;
    static constexpr double softGlowOpacity = 0.22;

    struct Ray
    {
        QLineF line;
        QColor color;
    };

    // The rays for a canvas of `size`, in its coordinates; empty when it is too small.
    QList<Ray> rays(const QSizeF &size) const;
    // Rotation of the whole sun, in radians clockwise.
    double rotation() const;
    double opacity() const { return playing ? 0.95 : 0.35; }
    static double coreRadius(const QSizeF &size);
    // How far the longest ray reaches from its start.
    static double longestRay(const QSizeF &size);
    // How far ray i reaches out, 0…1 of its span.
    double wave(int ray) const;

    // Blurred: the glow is a Gaussian-blurred layer, as the strip draws it. Soft: wider, fainter
    // strokes instead, for large suns where a blurred layer per frame would cost too much.
    enum class Glow { Blurred, Soft };
    // Given sprites kept between frames, the rays are drawn from them (see SunRaySprites).
    void paint(QPainter &painter, const QRectF &rect, Glow glow = Glow::Blurred, SunRaySprites *sprites = nullptr) const;

private:
    // Each ray and its glow stroked anew.
    static void paintStrokes(QPainter &painter, const QList<Ray> &list, const QRectF &canvas, Glow glow);
    // The core's rainbow ring, its colours turned clockwise by `turn` degrees.
    static void paintRing(QPainter &painter, const QPointF &centre, double radius, double turn);
};

} // namespace Tavelin
