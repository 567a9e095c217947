#include "platform/linux/TrayIconEngine.h"

#include <QPainter>
#include <QPixmap>

namespace Tavelin {

TrayIconEngine::TrayIconEngine(QString themeName, QImage image)
    : m_themeName(std::move(themeName))
    , m_image(std::move(image))
{
}

void TrayIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
}

QPixmap TrayIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    if (!m_themeName.isEmpty() && QIcon::hasThemeIcon(m_themeName))
        return QIcon::fromTheme(m_themeName).pixmap(size, mode, state);
    if (m_image.isNull())
        return {};
    return QPixmap::fromImage(m_image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QIconEngine *TrayIconEngine::clone() const
{
    return new TrayIconEngine(m_themeName, m_image);
}

} // namespace Tavelin
