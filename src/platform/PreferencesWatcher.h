#pragma once

#include <QObject>

class QFileSystemWatcher;
class QTimer;

namespace Tavelin {

class Preferences;

// Follows changes that other programs (tavelinctl, an editor) make to the preferences file
// and has the preferences read it again, so settings such as the shortcut apply at once.
class PreferencesWatcher : public QObject
{
    Q_OBJECT
public:
    explicit PreferencesWatcher(Preferences *preferences, QObject *parent = nullptr);

private:
    void watch();

    Preferences *m_preferences;
    QFileSystemWatcher *m_watcher;
    // Coalesces the bursts of notifications that one atomic replacement of the file brings.
    QTimer *m_reload;
};

} // namespace Tavelin
