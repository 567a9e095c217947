/*
 * Provides a QIcon whose engine reports a themed icon name to panels and, when pixels are asked
 * for, paints the catalogue symbol itself. icon() picks the name through iconNameFor and wraps a
 * new engine in the QIcon, which takes ownership of it. pixmap() fills a transparent pixmap and
 * hands it to paint(), which reads the application palette on every draw to choose the symbol's
 * colour.
 */
#include "ui/kit/StatusIconEngine.h"

#include "ui/kit/Symbols.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPalette>

namespace Tavelin {

StatusIconEngine::StatusIconEngine(QString iconName, QString symbol)
    : m_iconName(std::move(iconName))
    , m_symbol(std::move(symbol))
{
}

QIcon StatusIconEngine::icon(const QString &symbol)
{
    return QIcon(new StatusIconEngine(iconNameFor(symbol), symbol));
}

QString StatusIconEngine::iconNameFor(const QString &symbol)
{
    // The app's own symbol has an icon installed with it; the divider's chevron is a standard one.
    if (symbol == QLatin1String("chevron.left"))
        return QStringLiteral("go-previous-symbolic");
    // Every symbol other than the chevron gets the app's own symbolic name.
    return QStringLiteral("org.tavelin.app-symbolic");
}

QColor StatusIconEngine::symbolColor(bool lightPanel)
{
    return lightPanel ? QColor(0x2e, 0x34, 0x36) : QColor(0xf2, 0xf2, 0xf2);
}

bool StatusIconEngine::panelIsLight()
{
    // Panels follow the desktop's theme, which the application palette follows too.
    return QGuiApplication::palette().color(QPalette::Window).lightness() > 128;
}

void StatusIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State)
{
    const double side = std::min(rect.width(), rect.height());
    // The symbol is 90% of the shorter side and is centred in the whole rect: a 22×16 rect gives a
    // 14.4-point symbol.
    Symbols::draw(*painter, m_symbol, QRectF(rect), side * 0.9, symbolColor(panelIsLight()));
}

QPixmap StatusIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    // An empty size gives a null pixmap, which is returned unpainted instead of being opened by a
    // QPainter.
    if (size.isEmpty())
        return pixmap;
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

QList<QSize> StatusIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
}

QIconEngine *StatusIconEngine::clone() const
{
    // The name and the symbol are the engine's only state, so the copy paints identically.
    return new StatusIconEngine(m_iconName, m_symbol);
}

} // namespace Tavelin
