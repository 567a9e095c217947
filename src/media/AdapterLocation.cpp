/*
 * Derives every adapter path from one folder, the MediaRemote subfolder of the resource directory,
 * and builds the Perl command line from them: the script first, then the framework folder, then
 * the caller's arguments.
 */
#include "media/AdapterLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Tavelin {

AdapterLocation::AdapterLocation(const QString &resourceDirectory)
    : m_folder(QDir(resourceDirectory.isEmpty() ? defaultResourceDirectory() : resourceDirectory)
                   .filePath(QStringLiteral("MediaRemote")))
{
}

QString AdapterLocation::defaultResourceDirectory()
{
    // The executable's folder is joined with ../share/tavelin and cleaned, so an app in
    // /opt/app/bin gives /opt/app/share/tavelin.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1String("/../share/tavelin"));
}

QString AdapterLocation::script() const
{
    return m_folder + QLatin1String("/mediaremote-adapter.pl");
}

QString AdapterLocation::framework() const
{
    return m_folder + QLatin1String("/MediaRemoteAdapter.framework");
}

QString AdapterLocation::executable() const
{
    return framework() + QLatin1String("/MediaRemoteAdapter");
}

bool AdapterLocation::isInstalled() const
{
    return QFileInfo(executable()).isFile();
}

QString AdapterLocation::interpreter()
{
    return QStringLiteral("/usr/bin/perl");
}

QStringList AdapterLocation::arguments(const QStringList &adapterArguments) const
{
    return QStringList{script(), framework()} + adapterArguments;
}

} // namespace Tavelin
