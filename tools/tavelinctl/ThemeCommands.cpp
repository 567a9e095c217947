/*
 * Implements the `themes` command, which prints every `NotchTheme`. The output is either one JSON
 * row per theme or one aligned text line per theme.
 */
#include "Command.h"

#include "theme/NotchTheme.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Tavelin::Ctl {

namespace {

int listThemes(Invocation &call)
{
    QJsonArray rows;
    for (const NotchTheme &theme : NotchTheme::all()) {
        if (call.json) {
            // Colours are written through `QColor::name()`, and `motion` appears only in the JSON
            // form.
            rows.append(QJsonObject{{QStringLiteral("id"), theme.id},
                                    {QStringLiteral("name"), theme.name},
                                    {QStringLiteral("subtitle"), theme.subtitle},
                                    {QStringLiteral("primary"), theme.primary.name()},
                                    {QStringLiteral("secondary"), theme.secondary.name()},
                                    {QStringLiteral("motion"), theme.motion},
                                    {QStringLiteral("response"), theme.response},
                                    {QStringLiteral("damping"), theme.damping}});
        } else {
            // Only the id is padded, to 10 columns, and the spring is printed as response/damping.
            call.out << qSetFieldWidth(10) << Qt::left << theme.id << qSetFieldWidth(0) << theme.name << " — "
                     << theme.subtitle << "  " << theme.primary.name() << ' ' << theme.secondary.name()
                     << "  spring " << theme.response << '/' << theme.damping << '\n';
        }
    }
    if (call.json)
        call.printJson(QJsonDocument(rows));
    return Success;
}

} // namespace

QList<Command> themeCommands()
{
    return {{QStringLiteral("themes"), QStringLiteral("themes                   list the colour themes"), listThemes}};
}

} // namespace Tavelin::Ctl
