/*
 * Serves an image read beforehand at any requested size, keeping its aspect ratio; a null image
 * gives null pixmaps and a null icon.
 */
#include "platform/linux/TrayIconEngine.h"

#include <QPainter>
#include <QPixmap>

namespace Tavelin {

TrayIconEngine::TrayIconEngine(QImage image)
    : m_image(std::move(image))
{
}

void TrayIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
}

QPixmap TrayIconEngine::pixmap(const QSize &size, QIcon::Mode, QIcon::State)
{
    if (m_image.isNull())
        return {};
    // A 64x64 image asked for at 22x32 comes out 22x22.
    return QPixmap::fromImage(m_image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QIconEngine *TrayIconEngine::clone() const
{
    return new TrayIconEngine(m_image);
}

} // namespace Tavelin
