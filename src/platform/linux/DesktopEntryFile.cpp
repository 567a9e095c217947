/*
 * Reads freedesktop key files into a map from group name to that group's key/value map. read
 * fetches at most MaximumBytes through BoundedFile and hands the bytes to parse. parse walks the
 * lines, remembers the current group through a pointer and stores unescaped values. value and list
 * answer lookups from the finished map, and list is built on value.
 */
#include "platform/linux/DesktopEntryFile.h"

#include "platform/BoundedFile.h"

namespace Tavelin {

namespace {

// Backslash escapes become characters: s, n, t and r give a space, newline, tab and carriage
// return, and any other escaped character stands for itself, so "a\sb" gives "a b" and a doubled
// backslash gives one. A backslash that ends the value is kept.
QString unescaped(const QString &value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            text.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': text.append(QLatin1Char(' ')); break;
        case 'n': text.append(QLatin1Char('\n')); break;
        case 't': text.append(QLatin1Char('\t')); break;
        case 'r': text.append(QLatin1Char('\r')); break;
        default: text.append(next); break;
        }
    }
    return text;
}

} // namespace

DesktopEntryFile DesktopEntryFile::parse(const QByteArray &text)
{
    DesktopEntryFile file;
    // Null until the first group header, so key lines before any header are dropped.
    QHash<QString, QString> *group = nullptr;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // operator[] creates the group the first time its header is seen, so a group without
            // keys still counts for hasGroup, and a repeated header adds to the same group.
            group = &file.m_groups[line.mid(1, line.size() - 2)];
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals <= 0 drops lines without '=' and lines whose key would be empty, such as "=x".
        if (!group || line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!group->contains(key))
            group->insert(key, unescaped(line.mid(equals + 1).trimmed()));
    }
    return file;
}

std::optional<DesktopEntryFile> DesktopEntryFile::read(const QString &path)
{
    // Other programs' files: what is opened is checked, not what a look beforehand saw, so a
    // FIFO swapped in meanwhile cannot hang the read; a huge file is no entry.
    const BoundedFile::Result read = BoundedFile::read(path, MaximumBytes);
    // Any result that is not bytes counts as failure and gives no entry.
    const QByteArray *bytes = std::get_if<QByteArray>(&read);
    if (!bytes)
        return std::nullopt;
    return parse(*bytes);
}

QString DesktopEntryFile::value(const QString &group, const QString &key) const
{
    // A missing group yields an empty inner hash, whose lookup then yields an empty string.
    return m_groups.value(group).value(key);
}

QStringList DesktopEntryFile::list(const QString &group, const QString &key, QChar separator) const
{
    QStringList items;
    // Example: "a; b;;c;" split at ';' gives "a", " b", "", "c" and "", which end as a, b, c.
    const QStringList parts = value(group, key).split(separator);
    for (const QString &part : parts) {
        const QString item = part.trimmed();
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

} // namespace Tavelin
