#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;

namespace Tavelin {

// Tells when a file may have changed, through file-system notifications rather than a timer.
// It watches the file and its folder, so that a file replaced by a rename or created anew is
// seen as well as one written in place; while the folder does not exist, it watches the
// nearest folder above it that does, and moves down as the folders appear.
class RecordFileWatch : public QObject
{
    Q_OBJECT
public:
    explicit RecordFileWatch(const QString &path, QObject *parent = nullptr);
    ~RecordFileWatch() override;

    // False when the file system gives no notifications for the file's place (no inotify, no
    // watch left): the caller must then look for changes itself.
    bool start();
    void stop();
    bool isWatching() const { return m_watching; }

Q_SIGNALS:
    // The file may have changed: it was written, replaced, created or removed.
    void changed();
    // Notifications stopped being available while watching (a watch could not be renewed).
    void lost();

private:
    void onDirectoryChanged(const QString &directory);
    void onFileChanged();
    // Watches what exists now: the file (by its current inode) and the deepest existing folder
    // on its way. False when one of them cannot be watched.
    bool rearm();
    void renew();

    QString m_path;
    QString m_folder;
    QFileSystemWatcher *m_watcher = nullptr;
    QString m_watchedFolder;
    // The identity of the file under watch: a rename over the path brings a new inode.
    quint64 m_watchedDevice = 0;
    quint64 m_watchedInode = 0;
    bool m_watching = false;
};

} // namespace Tavelin
