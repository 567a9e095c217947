/*
 * Serves ShowItems at the file manager object path on a session-bus connection of its own, records
 * each call's URIs and startup id, and emits called. Construction takes the name, and destruction
 * releases it and closes that connection.
 */
#include "FakeFileManager1.h"

namespace Tavelin::Testing {

namespace {

const QString Service = QStringLiteral("org.freedesktop.FileManager1");
const QString ConnectionName = QStringLiteral("fake-file-manager");

} // namespace

FakeFileManager1::FakeFileManager1()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, ConnectionName))
{
    m_registered = m_bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                        QDBusConnection::ExportAllSlots)
        && m_bus.registerService(Service);
}

FakeFileManager1::~FakeFileManager1()
{
    m_bus.unregisterService(Service);
    m_bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(ConnectionName);
}

void FakeFileManager1::ShowItems(const QStringList &uris, const QString &startupId)
{
    calls.append({uris, startupId});
    Q_EMIT called();
}

} // namespace Tavelin::Testing
