/*
 * Implements the `menubar` command, which lists the controls that other applications publish in
 * the top strip over AT-SPI, or presses one of them by id. `runMenuBar` picks the action from the
 * arguments. Both actions go through `discoverControls`. It measures the strip through
 * `X11Desktop`, gathers the accessible applications and tray items, removes those of the running
 * Tavelin, and passes the rest to `MenuOverflow::discover`. Every call runs a fresh scan, so
 * `press` looks up the id among controls found at that moment.
 */
#include "Command.h"

#include "overflow/MenuOverflow.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/LinuxScreens.h"
#include "platform/linux/X11Desktop.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

namespace Tavelin::Ctl {

namespace {

// What the app searches, asked of the X server the same way: the top panel's height (or the
// default thickness without one) and the width of the screen at the origin.
struct Strip
{
    // `screenWidth` keeps this fallback only when `X11Desktop::originStrip` returns nothing, and
    // `topLimit` stays 0 until `menuBarStrip` fills it.
    double screenWidth = 10000;
    double topLimit = 0;
};

Strip menuBarStrip()
{
    Strip strip;
    // The default thickness is replaced only by a positive panel height, so a panel reported with
    // height 0 still uses the default.
    double height = LinuxScreens::DefaultStatusBarThickness;
    if (const std::optional<X11Desktop::Strip> desktop = X11Desktop::originStrip()) {
        strip.screenWidth = desktop->width;
        if (desktop->height > 0)
            height = desktop->height;
    }
    // The limit is derived from an origin of 0 and the chosen height.
    strip.topLimit = MenuOverflow::topLimit(0, height);
    return strip;
}

// Tavelin's own controls and tray icons are never listed by the app; leave them out here too.
// The running app is the accessible application of that name, else the owner of its tray icon.
qint64 tavelinProcess(const QList<AccessibleApplication> &applications, const AccessibleTray &tray)
{
    // Applications are searched before tray items, and the first exact, case-sensitive match wins.
    const QString name = QStringLiteral("Tavelin");
    for (const AccessibleApplication &application : applications) {
        if (application.localizedName == name)
            return application.processId;
    }
    for (const AccessibleTrayItem &item : tray.items) {
        if (item.key == name)
            return item.processId;
    }
    // 0 means no running Tavelin was found, and `discoverControls` treats it that way.
    return 0;
}

QList<OverflowItem> discoverControls(AtspiAccessibility &accessibility)
{
    const Strip strip = menuBarStrip();
    QList<AccessibleApplication> applications = accessibility.applications(QCoreApplication::applicationPid());
    const AccessibleTray tray = accessibility.trayItems();
    const qint64 app = tavelinProcess(applications, tray);
    // The `app != 0` guard keeps applications reporting process id 0 from being dropped when no
    // Tavelin was found.
    applications.removeIf([app](const AccessibleApplication &application) { return app != 0 && application.processId == app; });
    // Without a found Tavelin, tavelinctl's own process id is passed in its place.
    return MenuOverflow::discover(applications, tray, app != 0 ? app : QCoreApplication::applicationPid(),
                                  strip.screenWidth, strip.topLimit);
}

int listControls(Invocation &call, AtspiAccessibility &accessibility)
{
    const QList<OverflowItem> items = discoverControls(accessibility);
    // Unknown positions become JSON null rather than being left out, so every row carries the same
    // four keys.
    if (call.json) {
        QJsonArray rows;
        for (const OverflowItem &item : items) {
            rows.append(QJsonObject{{QStringLiteral("id"), item.id},
                                    {QStringLiteral("title"), item.title},
                                    {QStringLiteral("x"), item.positionKnown ? QJsonValue(item.x) : QJsonValue()},
                                    {QStringLiteral("width"), item.positionKnown ? QJsonValue(item.width) : QJsonValue()}});
        }
        call.printJson(QJsonDocument(rows));
    } else {
        for (const OverflowItem &item : items) {
            // A tray icon whose place the desktop does not tell has no position to print.
            const QString x = item.positionKnown ? QString::number(item.x) : QStringLiteral("-");
            const QString width = item.positionKnown ? QString::number(item.width) : QStringLiteral("-");
            // The id is left-aligned in 24 columns, then x and width are right-aligned in 7 and 5.
            // Resetting the width to 0 keeps the title unpadded. For example, x 120 and width 30
            // print as "    120   30", followed by two spaces and the title.
            call.out << qSetFieldWidth(24) << Qt::left << item.id << qSetFieldWidth(0) << qSetFieldWidth(7) << Qt::right
                     << x << qSetFieldWidth(5) << width << qSetFieldWidth(0) << "  " << item.title << '\n';
        }
    }
    // The hint is printed only when nothing was found and the bus is not trusted; the command
    // still returns Success.
    if (items.isEmpty() && !accessibility.isTrusted())
        call.err << "Accessibility access required: most applications publish their controls only while the "
                    "accessibility bus is enabled.\n";
    return Success;
}

int pressControl(Invocation &call, AtspiAccessibility &accessibility, const QString &id)
{
    const QList<OverflowItem> items = discoverControls(accessibility);
    // The id is compared exactly against this scan's ids, so an id printed by an earlier listing
    // may no longer match.
    const auto found = std::find_if(items.cbegin(), items.cend(), [&](const OverflowItem &item) { return item.id == id; });
    if (found == items.cend()) {
        call.err << "tavelinctl: no menu bar control with id '" << id << "'\n";
        return Failure;
    }
    // A missing action list counts as empty, which selects `ShowMenuAction`.
    const QStringList actions = found->element->actionNames().value_or(QStringList());
    const QString action = actions.contains(AccessibleNames::PressAction) ? AccessibleNames::PressAction
                                                                          : AccessibleNames::ShowMenuAction;
    if (!found->element->performAction(action)) {
        call.err << "Could not open " << found->title << ". Refresh controls or use its menu bar icon.\n";
        return Failure;
    }
    return Success;
}

int runMenuBar(Invocation &call)
{
    AtspiAccessibility accessibility;
    // Bare `menubar` lists; `--json` has already been stripped by `main`.
    if (call.arguments.isEmpty())
        return listControls(call, accessibility);
    // Exactly `press ID` is accepted, and any other argument count falls through to the usage
    // message.
    if (call.arguments.size() == 2 && call.arguments.first() == QLatin1String("press"))
        return pressControl(call, accessibility, call.arguments.at(1));
    call.err << "usage: tavelinctl menubar [--json]\n       tavelinctl menubar press ID\n";
    return UsageError;
}

} // namespace

QList<Command> menuBarCommands()
{
    return {{QStringLiteral("menubar"),
             QStringLiteral("menubar [press ID]       list the menu bar controls found over AT-SPI, or press one"),
             runMenuBar}};
}

} // namespace Tavelin::Ctl
