#pragma once

#include "platform/PreferenceDocument.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace Tavelin {

// The typed preferences file: a JSON object that keeps strings, numbers, booleans and
// string arrays apart. Every assignment is written through atomically, merged into what is on
// disk under a lock that every writer takes (WriterLock). Keys this version does not know are
// kept, and a file that cannot be parsed is moved aside before the first
// write rather than overwritten.
class Preferences : public QObject
{
    Q_OBJECT
public:
    explicit Preferences(const QString &filePath, QObject *parent = nullptr);

    // $XDG_CONFIG_HOME/tavelin/preferences.json (~/.config when unset).
    static QString defaultPath();

    QString filePath() const { return m_path; }
    // The file was there but could not be read (not JSON, not an object, too large, not a
    // regular file): its values are not used, and the first write moves it aside.
    bool wasUnreadable() const { return m_unreadable; }
    // Where an unreadable file is kept: the name it is moved to by the next write, or was
    // moved to by the last one.
    QString unreadableCopyPath() const;
    bool contains(const QString &key) const;
    QJsonValue value(const QString &key) const;

    // Each getter answers only for a stored value of its own type.
    std::optional<QString> string(const QString &key) const;
    std::optional<double> number(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    std::optional<QStringList> stringList(const QString &key) const;

    // Each setter returns false when the file could not be written; the value is kept in memory.
    bool setValue(const QString &key, const QJsonValue &value);
    bool setString(const QString &key, const QString &value);
    bool setNumber(const QString &key, double value);
    bool setBoolean(const QString &key, bool value);
    bool setStringList(const QString &key, const QStringList &value);

    // Reads the file again after another program changed it, and announces each key whose
    // value changed. A file that cannot be read now changes nothing. Call it before deriving
    // a value to store from one read earlier (a list with one entry more), so the value
    // stored is not derived from a stale one.
    void reload();

Q_SIGNALS:
    void valueChanged(const QString &key);

private:
    enum class FileState { Missing, Readable, Unreadable };
    struct Loaded
    {
        FileState state = FileState::Missing;
        PreferenceDocument document;
    };

    static Loaded load(const QString &path);
    QString freeAsidePath() const;
    bool moveUnreadableAside();
    // changedElsewhere: the keys another writer changed since this object last read the file.
    bool write(const QString &key, const QJsonValue &value, QStringList &changedElsewhere);
    static QStringList changedKeys(const QJsonObject &before, const QJsonObject &after);

    QString m_path;
    PreferenceDocument m_document;
    bool m_unreadable = false;
    QString m_movedAsideTo;
};

} // namespace Tavelin
