#pragma once

#include "platform/AccessibleElement.h"

#include <QDBusConnection>

namespace Tavelin {

// A StatusNotifierItem seen as a control: "AXPress" calls the item's Activate (its menu via
// ContextMenu when the item is only a menu, or when it does not take Activate), "AXShowMenu"
// calls ContextMenu, both at the pointer, where the user pressed it. Titled by the item's
// title ("AXDescription") and tooltip ("AXHelp"); its id is "AXIdentifier".
class StatusNotifierElement final : public AccessibleElement
{
public:
    static constexpr int CallTimeoutMs = 500;

    struct Item
    {
        QString service;
        QString path;
        qint64 processId = 0;
        QString id;
        QString title;
        QString toolTip;
        bool menuOnly = false;
    };

    StatusNotifierElement(const QDBusConnection &bus, Item item);

    QString identity() const override;
    AccessibleValue attribute(const QString &name) const override;
    std::optional<QStringList> actionNames() const override;
    bool performAction(const QString &name) override;
    qint64 processId() const override { return m_item.processId; }

private:
    bool call(const QString &method, bool *unknownMethod = nullptr);

    QDBusConnection m_bus;
    Item m_item;
};

} // namespace Tavelin
