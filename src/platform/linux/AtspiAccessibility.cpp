#include "platform/linux/AtspiAccessibility.h"

#include "platform/linux/AtspiTreeReader.h"
#include "platform/linux/BusReading.h"
#include "platform/linux/StatusNotifierTray.h"
#include "platform/linux/X11Desktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

#include <mutex>

namespace Tavelin {

namespace {

const QString BusService = QStringLiteral("org.a11y.Bus");
const QString BusPath = QStringLiteral("/org/a11y/bus");
const QString StatusInterface = QStringLiteral("org.a11y.Status");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString EnabledProperty = QStringLiteral("IsEnabled");
constexpr int StatusReadTimeoutMs = 500;

QDBusMessage statusGet()
{
    QDBusMessage message = QDBusMessage::createMethodCall(BusService, BusPath, PropertiesInterface, QStringLiteral("Get"));
    message << StatusInterface << EnabledProperty;
    return message;
}

bool enabledFrom(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

// The settings programs of the desktops that have an accessibility page, with its name.
struct SettingsProgram
{
    QString program;
    QString page;
};

} // namespace

AtspiAccessibility::AtspiAccessibility(const ApplicationIcons *icons, QObject *parent)
    : QObject(parent)
    , m_icons(icons)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(BusService, BusPath, PropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    auto *watcher = new QDBusServiceWatcher(BusService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    // A launcher that starts or restarts brings its own status.
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &AtspiAccessibility::readStatusAsync);

    // The one blocking read, at start-up, so the first answer is a real one. Asking
    // org.a11y.Bus starts the bus launcher when it is not running yet.
    m_enabled = enabledFrom(bus.call(statusGet(), QDBus::Block, StatusReadTimeoutMs));
}

bool AtspiAccessibility::isTrusted() const
{
    // Kept current by the bus launcher's change signal, so checks cost no round trip.
    return m_enabled;
}

void AtspiAccessibility::readStatusAsync()
{
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(statusGet(), StatusReadTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        m_enabled = !call->isError() && enabledFrom(call->reply());
    });
}

void AtspiAccessibility::onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
{
    if (interface == StatusInterface && changed.contains(EnabledProperty))
        m_enabled = changed.value(EnabledProperty).toBool();
}

void AtspiAccessibility::promptForTrust()
{
    QDBusMessage message = QDBusMessage::createMethodCall(BusService, BusPath, PropertiesInterface, QStringLiteral("Set"));
    message << StatusInterface << EnabledProperty << QVariant::fromValue(QDBusVariant(true));
    QDBusConnection::sessionBus().asyncCall(message);
}

bool AtspiAccessibility::openSettings(const QUrl &url)
{
    // The accessibility page is the only settings page asked for.
    if (url.scheme() != u"settings" || url.path() != u"accessibility")
        return false;
    const QList<SettingsProgram> programs{{QStringLiteral("gnome-control-center"), QStringLiteral("universal-access")},
                                          {QStringLiteral("systemsettings"), QStringLiteral("kcm_access")}};
    for (const SettingsProgram &candidate : programs) {
        const QString path = QStandardPaths::findExecutable(candidate.program);
        if (!path.isEmpty() && QProcess::startDetached(path, {candidate.page}))
            return true;
    }
    return false;
}

QList<AccessibleApplication> AtspiAccessibility::applications(qint64 excludedProcessId)
{
    const QDBusConnection bus = accessibilityBus();
    if (!bus.isConnected())
        return {};
    AtspiTreeReader reader(bus);
    if (const std::optional<QSize> desktop = X11Desktop::rootSize())
        reader.setDesktopRightEdge(desktop->width());
    return reader.applications(excludedProcessId);
}

AccessibleTray AtspiAccessibility::trayItems()
{
    return StatusNotifierTray(QDBusConnection::sessionBus(), m_icons).read();
}

QDBusConnection AtspiAccessibility::accessibilityBus()
{
    static std::mutex mutex;
    std::lock_guard guard(mutex);
    const QString name = QStringLiteral("tavelin-accessibility");
    QDBusConnection bus(name);
    if (bus.isConnected())
        return bus;
    // Not reached yet, or the bus launcher has restarted with a new address.
    QDBusConnection::disconnectFromBus(name);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(BusService, BusPath, QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
        QDBus::Block, StatusReadTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return bus;
    bus = QDBusConnection::connectToBus(reply.arguments().constFirst().toString(), name);
    // Applications answer with trees of any size, freed on the scanning thread.
    BusReading::neverPause(bus);
    return bus;
}

} // namespace Tavelin
