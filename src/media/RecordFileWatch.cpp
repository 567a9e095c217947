/*
 * Follows one file path with QFileSystemWatcher by watching two things: the deepest existing
 * folder on the way to the file, and the file itself while it exists. start creates the watcher
 * and arms both watches. Each notification goes through renew, which calls rearm to move the
 * folder watch up or down and to re-add the file watch when a new inode sits at the path; then
 * changed is emitted. If rearm fails while watching, every watch is removed and lost is emitted.
 */
#include "media/RecordFileWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <sys/stat.h>

namespace Tavelin {

RecordFileWatch::RecordFileWatch(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(QDir::cleanPath(path))
    , m_folder(QFileInfo(m_path).path())
{
}

RecordFileWatch::~RecordFileWatch() = default;

bool RecordFileWatch::start()
{
    if (m_watching)
        return true;
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &RecordFileWatch::onDirectoryChanged);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &RecordFileWatch::onFileChanged);
    }
    m_watching = rearm();
    // A failed first arming leaves no partial watches behind.
    if (!m_watching)
        stop();
    return m_watching;
}

void RecordFileWatch::stop()
{
    m_watching = false;
    if (m_watcher) {
        const QStringList paths = m_watcher->files() + m_watcher->directories();
        if (!paths.isEmpty())
            m_watcher->removePaths(paths);
    }
    m_watchedFolder.clear();
    m_watchedDevice = 0;
    m_watchedInode = 0;
}

void RecordFileWatch::onDirectoryChanged(const QString &directory)
{
    const QString before = m_watchedFolder;
    renew();
    // A change elsewhere above the folder matters only when it brought the folder closer.
    if (directory == m_folder || m_watchedFolder != before)
        Q_EMIT changed();
}

void RecordFileWatch::onFileChanged()
{
    renew();
    Q_EMIT changed();
}

void RecordFileWatch::renew()
{
    if (!m_watching)
        return;
    if (!rearm()) {
        stop();
        Q_EMIT lost();
    }
}

bool RecordFileWatch::rearm()
{
    // The deepest folder on the way to the file that exists now.
    QString folder = m_folder;
    while (!QFileInfo(folder).isDir()) {
        const QString above = QFileInfo(folder).path();
        // At the root the parent path equals the path itself, which ends the climb.
        if (above == folder)
            return false;
        folder = above;
    }
    const QStringList directories = m_watcher->directories();
    if (!m_watchedFolder.isEmpty() && (m_watchedFolder != folder || !directories.contains(m_watchedFolder))) {
        if (directories.contains(m_watchedFolder))
            m_watcher->removePath(m_watchedFolder);
        m_watchedFolder.clear();
    }
    if (m_watchedFolder.isEmpty()) {
        if (!m_watcher->addPath(folder))
            return false;
        m_watchedFolder = folder;
    }

    // The file itself, for writes in place, by the inode now at its path.
    struct stat status = {};
    // The file is looked at only while its own folder is the one watched; while a folder above it
    // is watched, the file cannot exist.
    const bool exists = folder == m_folder && ::stat(QFile::encodeName(m_path).constData(), &status) == 0;
    const bool watched = m_watcher->files().contains(m_path);
    if (!exists) {
        if (watched)
            m_watcher->removePath(m_path);
        m_watchedDevice = 0;
        m_watchedInode = 0;
        return true;
    }
    // The same device and inode mean the watch still follows the file at the path. A rename over
    // the path brings a different inode, so the watch is moved.
    if (watched && quint64(status.st_dev) == m_watchedDevice && quint64(status.st_ino) == m_watchedInode)
        return true;
    if (watched)
        m_watcher->removePath(m_path);
    if (!m_watcher->addPath(m_path)) {
        // Gone again between the look and the watch: the folder's watch tells when it returns.
        return !QFileInfo::exists(m_path);
    }
    m_watchedDevice = quint64(status.st_dev);
    m_watchedInode = quint64(status.st_ino);
    return true;
}

} // namespace Tavelin
