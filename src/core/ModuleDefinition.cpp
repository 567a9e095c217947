/*
 * Holds the fixed catalog of modules and derives every page id from it. allIds takes each module
 * id in catalog order, Pages::all appends the three pages that are not modules, and match and
 * shown map a typed name or a chosen id onto those ids.
 */
#include "core/ModuleDefinition.h"

namespace Tavelin {

const QList<ModuleDefinition> &ModuleDefinition::all()
{
    // Built once, on the first call; the returned reference stays valid for the rest of the
    // program.
    static const QList<ModuleDefinition> catalog = {
        {Pages::Music, QStringLiteral("Now Playing"), QStringLiteral("System media, covers and animated players"),
         QStringLiteral("music.note")},
        {Pages::Focus, QStringLiteral("Focus timer"), QStringLiteral("Deep work sessions and a compact countdown"),
         QStringLiteral("timer")},
        {Pages::Projects, QStringLiteral("Codex projects"), QStringLiteral("Pinned projects and their latest local chat"),
         QStringLiteral("chevron.left.forwardslash.chevron.right")},
        {Pages::Shelf, QStringLiteral("File Shelf"), QStringLiteral("A temporary home for files and folders"),
         QStringLiteral("tray")},
        {Pages::Bar, QStringLiteral("Menu bar tray"), QStringLiteral("Optional overflow for menu bar controls"),
         QStringLiteral("menubar.rectangle")},
    };
    return catalog;
}

QStringList ModuleDefinition::allIds()
{
    QStringList ids;
    for (const ModuleDefinition &module : all())
        ids.append(module.id);
    return ids;
}

QStringList Pages::all()
{
    // Gives Music, Focus, Projects, Shelf and Bar, then Themes, Settings and Home.
    return ModuleDefinition::allIds() + QStringList{Pages::Themes, Pages::Settings, Pages::Home};
}

std::optional<QString> Pages::match(const QString &name)
{
    // No id is longer than this: anything longer is not worth comparing.
    constexpr qsizetype LongestId = 16;
    if (name.size() > LongestId)
        return std::nullopt;
    for (const QString &page : all()) {
        // Returns the catalog's own spelling, so "music" or "MUSIC" yields "Music".
        if (page.compare(name, Qt::CaseInsensitive) == 0)
            return page;
    }
    return std::nullopt;
}

QString Pages::shown(const QString &selected)
{
    static const QStringList ownPages = {Pages::Music,  Pages::Shelf,    Pages::Projects, Pages::Bar,
                                         Pages::Themes, Pages::Settings, Pages::Home};
    // Focus has no entry in the list because it is the fallback anyway. Any id not listed, known
    // or not, also shows Focus.
    return ownPages.contains(selected) ? selected : Pages::Focus;
}

} // namespace Tavelin
