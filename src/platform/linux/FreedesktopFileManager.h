#pragma once

#include "platform/FileManager.h"

#include <QObject>

namespace Tavelin {

class UrlOpener;

// Reveals files through the file manager's org.freedesktop.FileManager1.ShowItems on the
// session bus (Nautilus, Dolphin, Nemo, Caja, Thunar…), which opens the folder with the item
// selected. Where no file manager answers, the item's folder is opened instead.
class FreedesktopFileManager : public QObject, public FileManager
{
    Q_OBJECT
public:
    static inline const QString Service = QStringLiteral("org.freedesktop.FileManager1");

    // `folderOpener` opens the folder when no file manager takes the call; `service` is the
    // bus name called (another one in tests).
    explicit FreedesktopFileManager(UrlOpener *folderOpener, const QString &service = Service,
                                    QObject *parent = nullptr);

    static inline const QString Path = QStringLiteral("/org/freedesktop/FileManager1");
    static inline const QString Interface = QStringLiteral("org.freedesktop.FileManager1");
    // A file manager that has not answered by then is taken as absent.
    static constexpr int CallTimeoutMilliseconds = 5000;

    void reveal(const QUrl &file) override;

Q_SIGNALS:
    // The call has been answered, or the folder opened instead (for tests and benchmarks).
    void revealed(const QUrl &file, bool byFileManager);

private:
    void openFolder(const QUrl &file);

    UrlOpener *m_folderOpener;
    QString m_service;
};

} // namespace Tavelin
