#include "platform/linux/TrayStatusBar.h"

#include "platform/linux/LinuxScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QEvent>
#include <QMenu>

namespace Tavelin {

TrayStatusItem::TrayStatusItem(double length, LinuxScreens *screens)
    : m_screens(screens)
    , m_length(length)
{
    connect(&m_icon, &QSystemTrayIcon::activated, this, &TrayStatusItem::onActivated);
    // The pixmap follows the desktop's light or dark theme.
    QCoreApplication::instance()->installEventFilter(this);
}

bool TrayStatusItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange
        && !m_image.isNull())
        m_icon.setIcon(m_image);
    return StatusItem::eventFilter(watched, event);
}

TrayStatusItem::~TrayStatusItem()
{
    delete m_menu;
}

void TrayStatusItem::setIcon(const QIcon &icon, const QString &accessibilityDescription)
{
    m_image = icon;
    m_icon.setIcon(m_image);
    if (m_icon.toolTip().isEmpty())
        m_icon.setToolTip(accessibilityDescription);
    // Shown once it has an image: an empty icon would be an invisible hole in the tray.
    m_icon.setVisible(m_visible);
}

void TrayStatusItem::setToolTip(const QString &toolTip)
{
    m_icon.setToolTip(toolTip);
}

void TrayStatusItem::setMenu(const QList<StatusMenuEntry> &entries)
{
    // An entry of the old menu may be the one whose action asked for the new menu.
    if (m_menu)
        m_menu->deleteLater();
    if (entries.isEmpty()) {
        m_icon.setContextMenu(nullptr);
        return;
    }
    m_menu = new QMenu;
    for (const StatusMenuEntry &entry : entries) {
        if (entry.separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(entry.icon, entry.title);
        if (!entry.shortcut.isEmpty())
            action->setShortcut(QKeySequence(entry.shortcut));
        connect(action, &QAction::triggered, this, [callback = entry.action] {
            if (callback)
                callback();
        });
    }
    m_icon.setContextMenu(m_menu);
}

void TrayStatusItem::setVisible(bool visible)
{
    m_visible = visible;
    if (!m_icon.icon().isNull())
        m_icon.setVisible(visible);
}

std::optional<QRectF> TrayStatusItem::buttonFrame() const
{
    const QRect geometry = m_icon.geometry();
    if (geometry.isEmpty() || !m_screens)
        return std::nullopt;
    return m_screens->fromDesktop(geometry);
}

void TrayStatusItem::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    // The primary action (a left click, the host's Activate) is the item's own; its menu
    // belongs to the secondary click, which the tray host or Qt shows without us.
    if (reason == QSystemTrayIcon::Trigger)
        Q_EMIT activated();
}

TrayStatusBar::TrayStatusBar(LinuxScreens *screens)
    : m_screens(screens)
{
}

std::unique_ptr<StatusItem> TrayStatusBar::createItem(double length)
{
    return std::make_unique<TrayStatusItem>(length, m_screens);
}

} // namespace Tavelin
