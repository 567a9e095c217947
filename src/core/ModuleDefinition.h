#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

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

// Every page id the card knows: the modules in catalog order, then the others.
QStringList all();
// The page id that `name` spells in any mix of case; none when no page has that name.
std::optional<QString> match(const QString &name);
// The page the card shows while `selected` is chosen: ids without a page of their own show Focus.
QString shown(const QString &selected);
} // namespace Pages

} // namespace Tavelin
