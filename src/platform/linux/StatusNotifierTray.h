#pragma once

#include "platform/AccessibleElement.h"

#include <QDBusConnection>
#include <QImage>
#include <QVariantMap>

namespace Tavelin {

class ApplicationIcons;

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
    // The size an icon the item names in the icon theme is read at, before it is fitted to
    // where it is shown.
    static constexpr int ThemeIconSide = 64;

    // `icons` reads the icons items name in the theme; without it only their own images show.
    explicit StatusNotifierTray(const QDBusConnection &bus, const ApplicationIcons *icons = nullptr);

    // Any thread; blocks for at most a few time-outs and the reads of the theme's icons.
    AccessibleTray read() const;

private:
    QImage iconOf(const QVariantMap &properties) const;

    QDBusConnection m_bus;
    const ApplicationIcons *m_icons;
};

} // namespace Tavelin
