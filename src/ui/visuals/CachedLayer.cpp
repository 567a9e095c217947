#include "ui/visuals/CachedLayer.h"

#include "ui/kit/BlurLayer.h"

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

void CachedLayer::drawKept(QPainter &painter) const
{
    painter.drawImage(QPointF(m_origin) / m_image.devicePixelRatio(), m_image);
}

void CachedLayer::draw(QPainter &painter, const QRectF &bounds, const QString &key, const Content &content,
                       double opacity, QPainter::CompositionMode mode)
{
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setCompositionMode(mode);
    if (prepare(painter, bounds, key, content)) {
        painter.resetTransform();
        drawKept(painter);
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
    if (prepare(painter, bounds, key, content)) {
        const QPointF turnAbout = painter.worldTransform().map(pivot);
        painter.resetTransform();
        painter.translate(turnAbout);
        painter.rotate(degrees);
        painter.translate(-turnAbout);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawKept(painter);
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
