#pragma once

#include <QString>
#include <QStringList>

namespace Tavelin {

// Where the now-playing adapter is installed and how it is run: the system Perl runs the
// script, which is handed the framework folder and then the adapter's own arguments.
class AdapterLocation
{
public:
    // resourceDirectory is the app's share/tavelin folder; empty means ../share/tavelin from
    // the executable.
    explicit AdapterLocation(const QString &resourceDirectory = QString());

    static QString defaultResourceDirectory();

    QString folder() const { return m_folder; }
    QString script() const;
    QString framework() const;
    QString executable() const;
    // The framework's executable is what proves the adapter is installed.
    bool isInstalled() const;

    static QString interpreter();
    QStringList arguments(const QStringList &adapterArguments) const;

private:
    QString m_folder;
};

} // namespace Tavelin
