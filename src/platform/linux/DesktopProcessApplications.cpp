/*
 * Works out which application a process belongs to from files under the proc root. applicationId
 * checks that the pid has a folder, then tries three sources in order, each read through
 * readProcFile with a size cap. The first is the flatpak info file inside the process's root, the
 * second is the cgroup path read as systemd unit names, and the third is GIO's launch variables in
 * its environment. The static parsers take raw bytes, so tests can feed them text directly, and a
 * failed read reaches them as empty bytes, for which each parser gives nullopt.
 */
#include "platform/linux/DesktopProcessApplications.h"

#include "platform/BoundedFile.h"

#include <QDir>
#include <QFileInfo>

namespace Tavelin {

namespace {

constexpr qint64 LargestProcFile = 1 << 20;

// systemd escapes "-" inside a unit name's parts as \x2d.
QString unescapeUnit(const QString &text)
{
    // Each \xHH escape becomes one byte before the whole is read as UTF-8, so "org\x2dfoo" becomes
    // "org-foo". A backslash without two hex digits after its x is copied unchanged.
    QByteArray bytes;
    const QByteArray raw = text.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        bool ok = false;
        if (raw.at(i) == '\\' && i + 3 < raw.size() && raw.at(i + 1) == 'x') {
            const char value = char(raw.mid(i + 2, 2).toInt(&ok, 16));
            if (ok) {
                bytes.append(value);
                // Skips the x and both digits; the loop's ++i steps past the last one.
                i += 3;
                continue;
            }
        }
        bytes.append(raw.at(i));
    }
    return QString::fromUtf8(bytes);
}

std::optional<QString> nonEmpty(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

DesktopProcessApplications::DesktopProcessApplications(const QString &procRoot)
    : m_procRoot(procRoot)
{
}

std::optional<QString> DesktopProcessApplications::applicationId(qint64 pid) const
{
    // Rejects pids below 1 and any pid without a folder under the proc root.
    if (pid < 1 || !QFileInfo(QStringLiteral("%1/%2").arg(m_procRoot).arg(pid)).isDir())
        return std::nullopt;
    // Earlier sources win: a flatpak app is named by its info file whatever its cgroup or
    // environment say.
    if (auto id = idFromFlatpakInfo(readProcFile(pid, QStringLiteral("root/.flatpak-info"))))
        return id;
    if (auto id = idFromCgroup(readProcFile(pid, QStringLiteral("cgroup"))))
        return id;
    return idFromEnvironment(readProcFile(pid, QStringLiteral("environ")), pid);
}

QByteArray DesktopProcessApplications::readProcFile(qint64 pid, const QString &name) const
{
    // The process chose what lies under its root: a FIFO there must not hang the caller.
    const BoundedFile::Result read = BoundedFile::read(QStringLiteral("%1/%2/%3").arg(m_procRoot).arg(pid).arg(name), LargestProcFile);
    const QByteArray *bytes = std::get_if<QByteArray>(&read);
    // A failed read becomes empty bytes.
    return bytes ? *bytes : QByteArray();
}

std::optional<QString> DesktopProcessApplications::idFromFlatpakInfo(const QByteArray &info)
{
    bool inApplication = false;
    for (const QByteArray &rawLine : info.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            // Only keys under [Application] count; any other header ends that section.
            inApplication = line == "[Application]";
            continue;
        }
        // The first name= line decides: an empty value returns nullopt and ends the search.
        if (inApplication && line.startsWith("name="))
            return nonEmpty(QString::fromUtf8(line.mid(5).trimmed()));
    }
    return std::nullopt;
}

std::optional<QString> DesktopProcessApplications::idFromCgroup(const QByteArray &cgroup)
{
    for (const QByteArray &line : cgroup.split('\n')) {
        // "0::/user.slice/.../app.slice/app-gnome-org.gnome.Rhythmbox3-4711.scope"
        const QString path = QString::fromUtf8(line.mid(line.indexOf(':', line.indexOf(':') + 1) + 1));
        const QStringList units = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // Walks from the innermost unit outward, so the deepest unit that names an app wins.
        for (auto unit = units.crbegin(); unit != units.crend(); ++unit) {
            if (auto id = idFromUnit(*unit))
                return id;
        }
    }
    return std::nullopt;
}

std::optional<QString> DesktopProcessApplications::idFromUnit(const QString &unitName)
{
    QString name;
    if (unitName.endsWith(QLatin1String(".scope"))) {
        name = unitName.chopped(6);
        const qsizetype lastDash = name.lastIndexOf(QLatin1Char('-'));
        if (lastDash < 0)
            return std::nullopt;
        // For "app-gnome-org.gnome.Rhythmbox3-4711.scope" this leaves
        // "app-gnome-org.gnome.Rhythmbox3".
        name.truncate(lastDash); // the random part
    } else if (unitName.endsWith(QLatin1String(".service")) && unitName.contains(QLatin1Char('@'))) {
        name = unitName.left(unitName.indexOf(QLatin1Char('@')));
    } else {
        return std::nullopt;
    }
    // Two parts are "app" and the id; three add a launcher between them.
    // "app-gnome-org.gnome.Rhythmbox3" gives "org.gnome.Rhythmbox3", and an id holding an
    // unescaped dash makes too many parts and is refused.
    const QStringList parts = name.split(QLatin1Char('-'));
    if (parts.first() != QLatin1String("app") || parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    return nonEmpty(unescapeUnit(parts.last()));
}

std::optional<QString> DesktopProcessApplications::idFromEnvironment(const QByteArray &environ, qint64 pid)
{
    QString desktopFile;
    bool launchedAsThisProcess = false;
    for (const QByteArray &entry : environ.split('\0')) {
        if (entry.startsWith("GIO_LAUNCHED_DESKTOP_FILE="))
            desktopFile = QString::fromUtf8(entry.mid(26));
        else if (entry.startsWith("GIO_LAUNCHED_DESKTOP_FILE_PID="))
            launchedAsThisProcess = entry.mid(30).toLongLong() == pid;
    }
    // The desktop file counts only when GIO recorded this very pid, so a child that inherited the
    // variables from the launched process is not claimed.
    if (!launchedAsThisProcess || !desktopFile.endsWith(QLatin1String(".desktop")))
        return std::nullopt;
    // "/usr/share/applications/org.gnome.Maps.desktop" gives "org.gnome.Maps": folder and last
    // suffix are dropped.
    return nonEmpty(QFileInfo(desktopFile).completeBaseName());
}

} // namespace Tavelin
