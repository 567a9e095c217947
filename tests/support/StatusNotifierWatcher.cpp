/*
 * Publishes a watcher on the session bus that records tray items as they register and forgets them
 * when their owning bus name goes away. The adaptor exposes the D-Bus methods, properties and
 * signals and forwards registrations to the watcher, and the watcher's own signals are relayed as
 * the adaptor's D-Bus signals.
 */
#include "StatusNotifierWatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace Tavelin::Testing {

StatusNotifierWatcher::StatusNotifierWatcher(QObject *parent)
    : QObject(parent)
{
    auto *adaptor = new StatusNotifierWatcherAdaptor(this);
    connect(this, &StatusNotifierWatcher::itemRegistered, adaptor,
            &StatusNotifierWatcherAdaptor::StatusNotifierItemRegistered);
    connect(this, &StatusNotifierWatcher::itemUnregistered, adaptor,
            &StatusNotifierWatcherAdaptor::StatusNotifierItemUnregistered);

    m_owners.setConnection(QDBusConnection::sessionBus());
    m_owners.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    // filter matches substrings, so each candidate must equal the name or continue with a slash.
    // This keeps :1.5 from dropping :1.50/StatusNotifierItem.
    connect(&m_owners, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString &service) {
        const QStringList gone = m_items.filter(service);
        for (const QString &item : gone) {
            if (item == service || item.startsWith(service + QLatin1Char('/'))) {
                m_items.removeAll(item);
                Q_EMIT itemUnregistered(item);
            }
        }
        // Stops watching the name once it is gone; a later registration from it adds it again.
        m_owners.removeWatchedService(service);
    });
}

bool StatusNotifierWatcher::publish()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this)
        && bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

void StatusNotifierWatcher::registerItem(const QString &serviceOrPath)
{
    // Items may register by bus name or by object path (then the sender is the service).
    QString service = serviceOrPath;
    QString item = serviceOrPath;
    // A path-only registration is keyed by the caller's bus name plus the path, for example
    // :1.7/StatusNotifierItem.
    if (serviceOrPath.startsWith(QLatin1Char('/'))) {
        service = calledFromDBus() ? message().service() : QString();
        item = service + serviceOrPath;
    }
    // A repeat registration is ignored and emits nothing.
    if (m_items.contains(item))
        return;
    m_items.append(item);
    m_owners.addWatchedService(service);
    Q_EMIT itemRegistered(item);
}

StatusNotifierWatcherAdaptor::StatusNotifierWatcherAdaptor(StatusNotifierWatcher *watcher)
    : QDBusAbstractAdaptor(watcher)
    , m_watcher(watcher)
{
}

} // namespace Tavelin::Testing
