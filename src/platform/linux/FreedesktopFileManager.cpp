#include "platform/linux/FreedesktopFileManager.h"

#include "platform/UrlOpener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>

namespace Tavelin {

FreedesktopFileManager::FreedesktopFileManager(UrlOpener *folderOpener, const QString &service, QObject *parent)
    : QObject(parent)
    , m_folderOpener(folderOpener)
    , m_service(service)
{
}

void FreedesktopFileManager::reveal(const QUrl &file)
{
    if (!file.isLocalFile())
        return;
    // One asynchronous call: nothing here waits for the bus or the file manager.
    QDBusMessage showItems = QDBusMessage::createMethodCall(m_service, Path, Interface, QStringLiteral("ShowItems"));
    // No startup id: the panel is not the focused application, so none can be handed on.
    showItems << QStringList{file.toString(QUrl::FullyEncoded)} << QString();
    auto *call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(showItems, CallTimeoutMilliseconds), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, file](QDBusPendingCallWatcher *answer) {
        answer->deleteLater();
        const bool shown = !QDBusPendingReply<>(*answer).isError();
        if (!shown)
            openFolder(file);
        Q_EMIT revealed(file, shown);
    });
}

void FreedesktopFileManager::openFolder(const QUrl &file)
{
    if (m_folderOpener)
        m_folderOpener->open(QUrl::fromLocalFile(QFileInfo(QDir::cleanPath(file.toLocalFile())).absolutePath()));
}

} // namespace Tavelin
