#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>

namespace Tavelin::Testing {

// A minimal org.kde.StatusNotifierWatcher with a host registered, so that Qt publishes its
// tray icons as StatusNotifierItems on the session bus where tests can read and click them.
class StatusNotifierWatcher : public QObject, protected QDBusContext
{
    Q_OBJECT
public:
    explicit StatusNotifierWatcher(QObject *parent = nullptr);

    // Registers the service name and object on the session bus.
    bool publish();
    QStringList items() const { return m_items; }

public Q_SLOTS:
    void registerItem(const QString &serviceOrPath);

Q_SIGNALS:
    void itemRegistered(const QString &item);
    void itemUnregistered(const QString &item);

private:
    QStringList m_items;
    QDBusServiceWatcher m_owners;
};

class StatusNotifierWatcherAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit StatusNotifierWatcherAdaptor(StatusNotifierWatcher *watcher);

    QStringList registeredItems() const { return m_watcher->items(); }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service) { m_watcher->registerItem(service); }
    void RegisterStatusNotifierHost(const QString &) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &item);
    void StatusNotifierItemUnregistered(const QString &item);
    void StatusNotifierHostRegistered();

private:
    StatusNotifierWatcher *m_watcher;
};

} // namespace Tavelin::Testing
