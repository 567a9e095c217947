#include "platform/PreferencesWatcher.h"

#include "platform/Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace Tavelin {

PreferencesWatcher::PreferencesWatcher(Preferences *preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_watcher(new QFileSystemWatcher(this))
    , m_reload(new QTimer(this))
{
    m_reload->setSingleShot(true);
    m_reload->setInterval(0);
    connect(m_reload, &QTimer::timeout, this, [this] {
        watch();
        m_preferences->reload();
    });
    // The file is replaced by a rename, which ends a watch on the file itself: watch its
    // folder too, and the file again whenever it reappears.
    connect(m_watcher, &QFileSystemWatcher::fileChanged, m_reload, qOverload<>(&QTimer::start));
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_reload, qOverload<>(&QTimer::start));
    watch();
}

void PreferencesWatcher::watch()
{
    const QString file = m_preferences->filePath();
    const QString folder = QFileInfo(file).absolutePath();
    // The folder may not exist before the first write: create it so changes can be seen.
    QDir().mkpath(folder);
    if (!m_watcher->directories().contains(folder))
        m_watcher->addPath(folder);
    if (QFileInfo::exists(file) && !m_watcher->files().contains(file))
        m_watcher->addPath(file);
}

} // namespace Tavelin
