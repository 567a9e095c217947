#pragma once

#include <QColor>
#include <QPainter>
#include <QString>

namespace Tavelin {

struct MusicVisualFrame;

// Layers the record and the disc have in common, in the 180 × 180 square.
class RecordLayers
{
public:
    static constexpr QPointF centre{90, 90};
    // Pixels per point for the wide angular sweeps: they change slowly except at the centre,
    // which the hub covers, so a coarser layer looks the same at a fraction of the cost.
    static constexpr double sweepResolution = 0.5;

    // Where the floor shadow and the accent glow may reach, blur included.
    static QRectF floorShadowBounds(double width, double height);
    static QRectF accentGlowBounds(double diameter);
    // The square about the centre that holds a circle of `diameter` and its anti-aliased edge.
    static QRectF circleBounds(double diameter);
    // A key for the pictures that show the cover: its artwork and accent.
    static QString coverKey(const MusicVisualFrame &frame);

    // A blurred black ellipse below the object.
    static void floorShadow(QPainter &painter, double width, double height, double opacity);
    // A blurred circle of the accent colour behind the object.
    static void accentGlow(QPainter &painter, double diameter, const QColor &color);
    // The cover, scaled about the centre and clipped to a circle of `diameter`.
    static void coverInCircle(QPainter &painter, const MusicVisualFrame &frame, double scale, double diameter);
    // A circle about the centre filled with an angular gradient starting at `startAngle`,
    // blended with `mode` (the sheens use screen blending, which only ever brightens).
    static void sweep(QPainter &painter, double diameter, double startAngle, const QGradientStops &stops,
                      QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);
    // Turns the painter about the centre by `degrees` clockwise.
    static void rotateAboutCentre(QPainter &painter, double degrees);
};

} // namespace Tavelin
