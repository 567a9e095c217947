#pragma once

#include "theme/NotchTheme.h"
#include "ui/visuals/CachedLayer.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QSize>

namespace Tavelin {

// What a surface keeps between repaints: its rim, which does not move, and the coarse picture
// of its wash and glow for the glow's current frame.
struct GlassLayers
{
    // What the body picture was made from: a repaint that would make the same makes none.
    struct BodyKey
    {
        QSize pixels;
        QColor primary;
        QColor secondary;
        int motion = 0;
        QColor base;
        double glowOpacity = 0;
        double glowTime = 0;

        friend bool operator==(const BodyKey &, const BodyKey &) = default;
    };

    CachedLayer rim;
    QImage body;
    BodyKey bodyKey;
};

// The expanded card's background: a base layer (an opaque grey when transparency is reduced,
// otherwise the material, with a black or white wash over it), the ambient glow, and a thin
// gradient rim, all inside the notch outline. The material is opaque unless the desktop blurs
// what lies behind the window; even then it is dense enough that nothing behind is legible.
struct GlassSurface
{
    NotchTheme theme;
    bool dark = true;
    // Opacity of the wash, 0 to 1.
    double tint = 0.3;
    // Let the glow drift with wall time; false shows it still at time 0.
    bool animated = true;
    bool reduceTransparency = false;
    // The desktop blurs what lies behind the card's outline.
    bool blurBehind = false;

    // The animated glow's frame interval. Its fastest drift moves a pixel by about seven colour
    // levels a second, so eight frames a second show every step the eye could see; more only
    // repaint the card for changes below one level.
    static constexpr double GlowFrameInterval = 1.0 / 8.0;

    // Seconds since 1 January 2001 00:00:00 UTC, the glow's clock.
    static double glowTime(const QDateTime &date);
    // The start of the glow's frame that `wallTime` falls in: the time the glow is drawn at.
    static double glowFrameTime(double wallTime);
    static QColor baseGrey(bool dark);
    // The material under the wash: a blur of the desktop is nearly one colour, this one.
    static QColor materialColor(bool dark);
    // The base layer and the wash over it, as one colour.
    QColor baseColor() const;
    double glowOpacity() const;
    // The outline of a surface of this size; also the region the desktop should blur.
    static QPainterPath outline(const QSizeF &size);

    // Paints the surface filling `rect`. `wallTime` is `glowTime(now)`; it is ignored unless
    // `animated`.
    void paint(QPainter &painter, const QRectF &rect, double wallTime) const;
    // The same, keeping what it can in `kept` between repaints.
    void paint(QPainter &painter, const QRectF &rect, double wallTime, GlassLayers &kept) const;

private:
    QImage coarseBody(const QSizeF &size, const QSize &pixels, double glowTime) const;
    void paintBody(QPainter &painter, const QPainterPath &shape, const QSizeF &size, double wallTime,
                   GlassLayers &kept) const;
    void paintRim(QPainter &painter, const QSizeF &size) const;
};

} // namespace Tavelin
