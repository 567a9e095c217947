#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Tavelin {

// One row of the module catalog.
struct ModuleDefinition
{
    QString id;
    QString title;
    QString detail;
    QString symbol;

    // The five modules, in catalog order.
    static const QList<ModuleDefinition> &all();
    static QStringList allIds();
};

namespace Pages {
inline const QString Music = QStringLiteral("Music");
inline const QString Focus = QStringLiteral("Focus");
inline const QString Projects = QStringLiteral("Projects");
inline const QString Shelf = QStringLiteral("Shelf");
inline const QString Bar = QStringLiteral("Bar");
inline const QString Themes = QStringLiteral("Themes");
inline const QString Settings = QStringLiteral("Settings");
inline const QString Home = QStringLiteral("Home");
} // namespace Pages

} // namespace Tavelin
