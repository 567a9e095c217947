#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace Tavelin {

// The groups and keys of a file in the freedesktop key file format: desktop entries and
// icon themes' index files. "[Group]" lines open a group, "Key=Value" lines fill it; comments
// and other lines are skipped, the first of a repeated key wins, and values are unescaped.
class DesktopEntryFile
{
public:
    // Larger files are not desktop entries or theme indexes; they are not read.
    static constexpr qint64 MaximumBytes = 1 << 20;

    static DesktopEntryFile parse(const QByteArray &text);
    // The file at `path`, if it is a regular file of at most MaximumBytes that can be read.
    static std::optional<DesktopEntryFile> read(const QString &path);

    bool hasGroup(const QString &group) const { return m_groups.contains(group); }
    // Empty when the group or key is missing.
    QString value(const QString &group, const QString &key) const;
    // A list value split at `separator`, items trimmed, empty items dropped.
    QStringList list(const QString &group, const QString &key, QChar separator) const;

private:
    QHash<QString, QHash<QString, QString>> m_groups;
};

} // namespace Tavelin
