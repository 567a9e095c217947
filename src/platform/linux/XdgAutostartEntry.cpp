#include "platform/linux/XdgAutostartEntry.h"

#include "platform/BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace Tavelin {

namespace {

// An autostart entry is a few hundred bytes; a larger file is not one we wrote.
constexpr qint64 MaximumEntrySize = 64 * 1024;

// Whether the [Desktop Entry] group switches the entry off, as desktops do instead of
// removing the file.
bool switchedOff(const QByteArray &bytes)
{
    bool inEntry = false;
    for (const QByteArray &rawLine : bytes.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return true;
    }
    return false;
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
    // Opened without blocking and checked after opening: a FIFO in its place cannot hang us.
    const BoundedFile::Result read = BoundedFile::read(m_path, MaximumEntrySize);
    const QByteArray *bytes = std::get_if<QByteArray>(&read);
    return bytes && !switchedOff(*bytes);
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
