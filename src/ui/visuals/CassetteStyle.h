#pragma once

#include <QPainter>
#include <QRectF>
#include <QTransform>

namespace Tavelin {

struct MusicVisualFrame;
struct MusicVisualLayers;

// A slightly tilted cassette with turning reels and the artwork as an upright sticker.
class CassetteStyle
{
public:
    // The cassette's box in the 180 × 180 square, before its tilt.
    static QRectF body();
    // Where the artwork sticker lies (upright), in the 180 × 180 square.
    static QRectF sticker();
    // Both reels turn once every 6 seconds of playing time.
    static double reelAngle(double phase);

    static void paint(QPainter &painter, const MusicVisualFrame &frame, MusicVisualLayers &layers);

private:
    // From the cassette's own 180 × 130 coordinates to the square.
    static QTransform tilted();
    // The rest are in the cassette's own coordinates.
    static QRectF tapeRow();
    // Everything but the reels.
    static void paintCassette(QPainter &painter, const QColor &accent);
    static void paintLabel(QPainter &painter, const QRectF &label, const QColor &accent);
    static void paintTapeWindow(QPainter &painter, const QRectF &row, const QColor &accent);
    static void paintReels(QPainter &painter, double angle);
    static void paintBottomLine(QPainter &painter, const QRectF &line);
    static void paintReel(QPainter &painter, const QPointF &centre, double angle);
};

} // namespace Tavelin
