#pragma once

#include <QImage>
#include <QPainter>
#include <QString>
#include <QTransform>

#include <functional>

namespace Tavelin {

// One picture kept in device pixels between frames: drawn once, then only copied (or turned)
// while its key and the painter's scale stay the same. Holds a single image; a new key or
// scale replaces it.
class CachedLayer
{
public:
    using Content = std::function<void(QPainter &)>;

    // Draws `content`, which lies within `bounds` (in the painter's coordinates), blended with
    // `mode` at `opacity`. `key` names everything the content depends on.
    void draw(QPainter &painter, const QRectF &bounds, const QString &key, const Content &content, double opacity = 1,
              QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);
    // The same, turned by `degrees` clockwise about `pivot`: the picture is kept upright and
    // turned as a whole, which softens its edges by no more than anti-aliasing does.
    void drawTurned(QPainter &painter, const QRectF &bounds, const QString &key, const QPointF &pivot, double degrees,
                    const Content &content, QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);

    // Whether the last draw reused the kept picture.
    bool reused() const { return m_reused; }
    // The kept picture's size in pixels; empty before the first cached draw.
    QSize pixelSize() const { return m_image.size(); }

private:
    // Where the picture is kept for the painter's current scale; false when the painter turns
    // or skews, or the scale is not the same in both directions, and nothing is kept.
    bool prepare(QPainter &painter, const QRectF &bounds, const QString &key, const Content &content);
    void drawKept(QPainter &painter) const;
    // Where the kept picture lies, in the coordinates of a painter without a transform.
    QRectF keptRect() const;

    QImage m_image;
    QString m_key;
    // The painter's transform with its translation reduced to the part below a pixel.
    QTransform m_shape;
    // The layer's place in device pixels for the current frame.
    QPoint m_origin;
    bool m_reused = false;
};

} // namespace Tavelin
