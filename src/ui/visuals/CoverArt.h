#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

namespace Tavelin {

// The track's cover as the music styles show it, in a 180 × 180 square at the painter's
// origin: the artwork scaled to fill the square (its overflow is left for the caller to
// clip), or, without artwork, an accent gradient with a music note.
class CoverArt
{
public:
    static constexpr double side = 180;

    static void paint(QPainter &painter, const QImage &artwork, const QColor &accent);
    // The rectangle that `imageSize` fills `target` with, keeping its aspect ratio and
    // overflowing evenly on the long side. Empty when the image size is empty.
    static QRectF aspectFill(const QSizeF &imageSize, const QRectF &target);
    // Draws `image` filling `target` (aspect fill) without clipping.
    static void drawFilling(QPainter &painter, const QImage &image, const QRectF &target);
};

} // namespace Tavelin
