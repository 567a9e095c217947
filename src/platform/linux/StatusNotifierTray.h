#pragma once

#include "platform/AccessibleElement.h"

#include <QDBusConnection>

namespace Tavelin {

// The StatusNotifierItems registered with the desktop's org.kde.StatusNotifierWatcher, read
// for discovery: every item at once, each within a time-out, so an item that does not answer
// or has left costs at most that and is left out. Without a watcher the tray is empty.
class StatusNotifierTray
{
public:
    static constexpr int CallTimeoutMs = 250;
    // Bounds on what the watcher and the items can make this cost.
    static constexpr int MaximumItems = 128;
    static constexpr int MaximumIconSide = 256;

    explicit StatusNotifierTray(const QDBusConnection &bus);

    // Any thread; blocks for at most a few time-outs.
    AccessibleTray read() const;

private:
    QDBusConnection m_bus;
};

} // namespace Tavelin
