#include "ui/visuals/CachedLayer.h"

#include "ui/kit/BlurLayer.h"
#include "ui/kit/RowBands.h"

#include <QPaintDevice>

#include <cmath>

namespace Tavelin {

namespace {

double pixelRatio(const QPainter &painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

// Only a uniform, upright scale keeps a picture kept in device pixels exact, and lets a
// turn about a point be applied after the scale rather than before it.
bool keepable(const QTransform &world)
{
    return world.type() <= QTransform::TxScale && world.m11() > 0 && qFuzzyCompare(world.m11(), world.m22());
}

} // namespace

bool CachedLayer::prepare(QPainter &painter, const QRectF &bounds, const QString &key, const Content &content)
{
    const QTransform world = painter.worldTransform();
    if (!keepable(world) || !bounds.isValid())
        return false;
    const double ratio = pixelRatio(painter);
    const double dx = world.dx() * ratio;
    const double dy = world.dy() * ratio;
    const QPoint whole(int(std::floor(dx)), int(std::floor(dy)));
    const QTransform shape(world.m11(), 0, 0, world.m22(), (dx - whole.x()) / ratio, (dy - whole.y()) / ratio);

    const QRectF device = shape.mapRect(bounds);
    const QPoint topLeft(int(std::floor(device.left() * ratio)), int(std::floor(device.top() * ratio)));
    const QPoint bottomRight(int(std::ceil(device.right() * ratio)), int(std::ceil(device.bottom() * ratio)));
    const QSize pixels(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y());
    if (pixels.isEmpty() || pixels.width() > BlurLayer::maximumPixels || pixels.height() > BlurLayer::maximumPixels)
        return false;
    m_origin = whole + topLeft;

    m_reused = !m_image.isNull() && key == m_key && shape == m_shape && m_image.devicePixelRatio() == ratio
        && m_image.size() == pixels;
    if (m_reused)
        return true;

    m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(ratio);
    m_image.fill(Qt::transparent);
    QPainter layer(&m_image);
    layer.setRenderHints(painter.renderHints());
    layer.setWorldTransform(shape * QTransform::fromTranslate(-topLeft.x() / ratio, -topLeft.y() / ratio));
    content(layer);
    layer.end();
    m_key = key;
    m_shape = shape;
    return true;
}

QRectF CachedLayer::keptRect() const
{
    const double ratio = m_image.devicePixelRatio();
    return QRectF(QPointF(m_origin) / ratio, QSizeF(m_image.size()) / ratio);
}

void CachedLayer::drawKept(QPainter &painter) const
{
    painter.drawImage(keptRect().topLeft(), m_image);
}

void CachedLayer::draw(QPainter &painter, const QRectF &bounds, const QString &key, const Content &content,
                       double opacity, QPainter::CompositionMode mode)
{
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setCompositionMode(mode);
    if (prepare(painter, bounds, key, content)) {
        painter.resetTransform();
        // A blend the engine cannot do in one pass (another composition mode, a clip of several
        // rectangles) goes span by span: in bands of rows, it stays on this thread.
        RowBands::fill(painter, keptRect(), [this](QPainter &band) { drawKept(band); });
    } else {
        m_reused = false;
        content(painter);
    }
    painter.restore();
}

void CachedLayer::drawTurned(QPainter &painter, const QRectF &bounds, const QString &key, const QPointF &pivot,
                             double degrees, const Content &content, QPainter::CompositionMode mode)
{
    painter.save();
    painter.setCompositionMode(mode);
    // A clear margin round the picture: its turned edges then cross only transparent pixels and
    // need no anti-aliasing, so each row of the turned picture is one span.
    const double scale = std::abs(painter.deviceTransform().m11());
    const double margin = scale > 0 ? 2 / scale : 0;
    if (prepare(painter, bounds.adjusted(-margin, -margin, margin, margin), key, content)) {
        const QPointF turnAbout = painter.worldTransform().map(pivot);
        painter.resetTransform();
        QTransform turn;
        turn.translate(turnAbout.x(), turnAbout.y());
        turn.rotate(degrees);
        turn.translate(-turnAbout.x(), -turnAbout.y());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // In bands of rows, so the engine keeps the turned picture's spans on this thread.
        RowBands::fill(painter, turn.mapRect(keptRect()), [&](QPainter &band) {
            band.setWorldTransform(turn);
            drawKept(band);
        });
    } else {
        m_reused = false;
        painter.translate(pivot);
        painter.rotate(degrees);
        painter.translate(-pivot);
        content(painter);
    }
    painter.restore();
}

} // namespace Tavelin
