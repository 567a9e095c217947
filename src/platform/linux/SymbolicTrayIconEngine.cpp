/*
 * Draws a named symbol from Symbols as a tray icon, in a dark or a light colour chosen from the
 * application palette each time it paints, so the icon follows theme changes without being
 * rebuilt.
 */
#include "platform/linux/SymbolicTrayIconEngine.h"

#include "ui/kit/Symbols.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPalette>

namespace Tavelin {

SymbolicTrayIconEngine::SymbolicTrayIconEngine(QString iconName, QString symbol)
    : m_iconName(std::move(iconName))
    , m_symbol(std::move(symbol))
{
}

QColor SymbolicTrayIconEngine::symbolColor(bool lightPanel)
{
    return lightPanel ? QColor(0x2e, 0x34, 0x36) : QColor(0xf2, 0xf2, 0xf2);
}

bool SymbolicTrayIconEngine::panelIsLight()
{
    // Panels follow the desktop's theme, which the application palette follows too.
    return QGuiApplication::palette().color(QPalette::Window).lightness() > 128;
}

void SymbolicTrayIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State)
{
    const double side = std::min(rect.width(), rect.height());
    // Leaves a margin: in a 22x22 rect the symbol is drawn at 19.8.
    Symbols::draw(*painter, m_symbol, QRectF(rect), side * 0.9, symbolColor(panelIsLight()));
}

QPixmap SymbolicTrayIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    // An empty size gets no painter; the empty pixmap is returned as is.
    if (size.isEmpty())
        return pixmap;
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

QList<QSize> SymbolicTrayIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
}

QIconEngine *SymbolicTrayIconEngine::clone() const
{
    return new SymbolicTrayIconEngine(m_iconName, m_symbol);
}

} // namespace Tavelin
