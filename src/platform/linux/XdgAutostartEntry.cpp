#include "platform/linux/XdgAutostartEntry.h"

#include "platform/linux/DesktopEntryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace Tavelin {

namespace {

const QString EntryGroup = QStringLiteral("Desktop Entry");

// What a session does with the file: it starts only a desktop entry of an application with a
// command, and not one the desktop switched off (which it does instead of removing the file).
bool startsAtLogin(const DesktopEntryFile &entry)
{
    const QString type = entry.value(EntryGroup, QStringLiteral("Type"));
    return entry.hasGroup(EntryGroup) && type == QLatin1String("Application")
        && !entry.value(EntryGroup, QStringLiteral("Exec")).trimmed().isEmpty()
        && entry.value(EntryGroup, QStringLiteral("Hidden")) != QLatin1String("true")
        && entry.value(EntryGroup, QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false");
}

} // namespace

XdgAutostartEntry::XdgAutostartEntry(const QString &executable)
    : m_executable(executable)
    , m_path(defaultPath())
{
}

QString XdgAutostartEntry::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/org.tavelin.app.desktop");
}

QString XdgAutostartEntry::execValue(const QString &executable)
{
    // Inside double quotes, ", `, $ and \ take a backslash; the value as a whole then doubles
    // every backslash, and % is doubled so it is not read as a field code.
    QString quoted;
    for (const QChar character : executable) {
        if (character == QLatin1Char('"') || character == QLatin1Char('`') || character == QLatin1Char('$')
            || character == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += character;
    }
    QString value = QLatin1Char('"') + quoted + QLatin1Char('"');
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('%'), QStringLiteral("%%"));
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    value.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return value;
}

bool XdgAutostartEntry::isEnabled() const
{
    // Read as desktop entries are, without blocking and checked once open: a FIFO in its place
    // cannot hang us, and an entry with many translations is still read whole.
    const std::optional<DesktopEntryFile> entry = DesktopEntryFile::read(m_path);
    return entry && startsAtLogin(*entry);
}

QString XdgAutostartEntry::setEnabled(bool enabled)
{
    return enabled ? write() : remove();
}

QByteArray XdgAutostartEntry::contents() const
{
    return QByteArrayLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Tavelin\n"
                             "Comment=Now playing, focus timer, projects and a file shelf at the top of your screen\n")
        + "Exec=" + execValue(m_executable).toUtf8() + '\n'
        + QByteArrayLiteral("Icon=org.tavelin.app\n"
                            "Terminal=false\n"
                            "X-GNOME-Autostart-enabled=true\n");
}

QString XdgAutostartEntry::write()
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("Could not create the folder %1").arg(folder);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Could not write %1: %2").arg(m_path, file.errorString());
    file.write(contents());
    if (!file.commit())
        return QStringLiteral("Could not write %1: %2").arg(m_path, file.errorString());
    return {};
}

QString XdgAutostartEntry::remove()
{
    QFile file(m_path);
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink())
        return {};
    if (!file.remove())
        return QStringLiteral("Could not remove %1: %2").arg(m_path, file.errorString());
    return {};
}

} // namespace Tavelin
