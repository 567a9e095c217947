/*
 * Fits artwork into a target by aspect fill and paints the cover square. Without artwork it paints
 * a diagonal gradient from the accent to a dark colour, with a music note.
 */
#include "ui/visuals/CoverArt.h"

#include "ui/kit/Gradients.h"
#include "ui/kit/StandardColors.h"
#include "ui/kit/Symbols.h"

#include <algorithm>

namespace Tavelin {

QRectF CoverArt::aspectFill(const QSizeF &imageSize, const QRectF &target)
{
    // Written as a negated test so NaN sizes are rejected too. The empty result makes drawFilling
    // draw nothing.
    if (!(imageSize.width() > 0 && imageSize.height() > 0))
        return {};
    // The larger ratio makes the image cover both sides of the target. Example: a 200 × 100 image
    // in 180 × 180 scales by 1.8 to 360 × 180 and overflows by 90 on the left and right.
    const double scale = std::max(target.width() / imageSize.width(), target.height() / imageSize.height());
    QRectF filled(QPointF(0, 0), imageSize * scale);
    filled.moveCenter(target.center());
    return filled;
}

void CoverArt::drawFilling(QPainter &painter, const QImage &image, const QRectF &target)
{
    const QRectF filled = aspectFill(image.size(), target);
    if (filled.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(filled, image);
    painter.restore();
}

void CoverArt::paint(QPainter &painter, const QImage &artwork, const QColor &accent)
{
    const QRectF square(0, 0, side, side);
    if (!artwork.isNull()) {
        drawFilling(painter, artwork, square);
        return;
    }
    painter.fillRect(square, Gradients::diagonal(square, {{0, StandardColors::withOpacity(accent, 0.65)},
                                                          {1, QColor(24, 32, 45)}}));
    Symbols::draw(painter, QStringLiteral("music.note"), square, 36, StandardColors::withOpacity(Qt::white, 0.85),
                  QFont::Light);
}

} // namespace Tavelin
