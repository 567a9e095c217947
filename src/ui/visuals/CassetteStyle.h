#pragma once

#include <QPainter>
#include <QRectF>

namespace Tavelin {

struct MusicVisualFrame;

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

    static void paint(QPainter &painter, const MusicVisualFrame &frame);

private:
    // In the cassette's own 180 × 130 coordinates.
    static void paintCassette(QPainter &painter, const MusicVisualFrame &frame);
    static void paintLabel(QPainter &painter, const QRectF &label, const QColor &accent);
    static void paintTapeWindow(QPainter &painter, const QRectF &row, const MusicVisualFrame &frame);
    static void paintBottomLine(QPainter &painter, const QRectF &line);
    static void paintReel(QPainter &painter, const QPointF &centre, double angle);
};

} // namespace Tavelin
