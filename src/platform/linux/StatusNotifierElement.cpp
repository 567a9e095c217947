/*
 * Presents one StatusNotifierItem as an accessible button: its attributes come from the Item
 * snapshot taken when the tray was read, and its actions become blocking D-Bus calls on the item's
 * own service and path. A press tries Activate first and falls back to ContextMenu, so items that
 * offer only a menu still respond.
 */
#include "platform/linux/StatusNotifierElement.h"

#include "platform/linux/X11Desktop.h"

#include <QDBusError>
#include <QDBusMessage>

namespace Tavelin {

namespace {

namespace Names = AccessibleNames;

const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

} // namespace

StatusNotifierElement::StatusNotifierElement(const QDBusConnection &bus, Item item)
    : m_bus(bus)
    , m_item(std::move(item))
{
}

QString StatusNotifierElement::identity() const
{
    // Service and path together, e.g. ":1.42" and "/StatusNotifierItem" give
    // "status-notifier::1.42/StatusNotifierItem", so two items of one service stay apart.
    return QStringLiteral("status-notifier:") + m_item.service + m_item.path;
}

AccessibleValue StatusNotifierElement::attribute(const QString &name) const
{
    if (name == Names::Role)
        return Names::ButtonRole;
    if (name == Names::Description)
        return m_item.title;
    if (name == Names::Help)
        return m_item.toolTip;
    if (name == Names::Identifier)
        return m_item.id;
    // Any other attribute name yields an empty value.
    return std::monostate{};
}

std::optional<QStringList> StatusNotifierElement::actionNames() const
{
    return QStringList{Names::PressAction, Names::ShowMenuAction};
}

bool StatusNotifierElement::performAction(const QString &name)
{
    if (name == Names::ShowMenuAction)
        return call(QStringLiteral("ContextMenu"));
    if (name != Names::PressAction)
        return false;
    if (m_item.menuOnly)
        return call(QStringLiteral("ContextMenu"));
    // Set only from the Activate reply; a timeout or any other error leaves it false, so no menu
    // is opened in its place.
    bool unknown = false;
    if (call(QStringLiteral("Activate"), &unknown))
        return true;
    // Items that are nothing but a menu often leave Activate out.
    return unknown && call(QStringLiteral("ContextMenu"));
}

bool StatusNotifierElement::call(const QString &method, bool *unknownMethod)
{
    // Without a pointer position the item is told (0, 0).
    const QPoint where = X11Desktop::pointer().value_or(QPoint());
    QDBusMessage message = QDBusMessage::createMethodCall(m_item.service, m_item.path, ItemInterface, method);
    message << int(where.x()) << int(where.y());
    // An item that has left the bus since it was listed answers with an error at once.
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, CallTimeoutMs);
    if (unknownMethod)
        *unknownMethod = reply.type() == QDBusMessage::ErrorMessage && QDBusError(reply).type() == QDBusError::UnknownMethod;
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace Tavelin
