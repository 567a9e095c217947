#pragma once

#include "platform/Accessibility.h"

#include <QDBusConnection>
#include <QObject>

namespace Tavelin {

class ApplicationIcons;

// The desktop's accessibility layer on Linux. Trust is the accessibility bus status
// (org.a11y.Status IsEnabled): while it is off toolkits do not publish their trees. The
// prompt switches it on; the settings link opens the desktop's accessibility settings.
// Applications are the AT-SPI registry's children, read straight from the accessibility bus.
class AtspiAccessibility final : public QObject, public Accessibility
{
    Q_OBJECT
public:
    // `icons` reads the icons that tray items name in the icon theme.
    explicit AtspiAccessibility(const ApplicationIcons *icons = nullptr, QObject *parent = nullptr);

    bool isTrusted() const override;
    void promptForTrust() override;
    bool openSettings(const QUrl &url) override;
    QList<AccessibleApplication> applications(qint64 excludedProcessId) override;
    // The StatusNotifierItems of the session's tray.
    AccessibleTray trayItems() override;

private Q_SLOTS:
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void readStatusAsync();
    // This process's connection to the accessibility bus, opened on first use.
    static QDBusConnection accessibilityBus();

    const ApplicationIcons *m_icons;
    bool m_enabled = false;
};

} // namespace Tavelin
