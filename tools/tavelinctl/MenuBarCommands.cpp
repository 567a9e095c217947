#include "Command.h"

#include "overflow/MenuOverflow.h"
#include "platform/linux/AtspiAccessibility.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <xcb/xcb.h>

namespace Tavelin::Ctl {

namespace {

// Without a top panel that reserves space, the strip is the default status bar
// thickness plus the same 10-point margin the app uses.
constexpr double TopLimit = 32 + 10;

// The width of the X screen: the right edge of the strip that is searched.
double screenWidth()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    double width = 10000;
    if (!xcb_connection_has_error(connection)) {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        if (screen)
            width = screen->width_in_pixels;
    }
    xcb_disconnect(connection);
    return width;
}

QList<OverflowItem> discoverControls(AtspiAccessibility &accessibility)
{
    return MenuOverflow::discover(accessibility.applications(QCoreApplication::applicationPid()), screenWidth(), TopLimit);
}

int listControls(Invocation &call, AtspiAccessibility &accessibility)
{
    const QList<OverflowItem> items = discoverControls(accessibility);
    if (call.json) {
        QJsonArray rows;
        for (const OverflowItem &item : items) {
            rows.append(QJsonObject{{QStringLiteral("id"), item.id},
                                    {QStringLiteral("title"), item.title},
                                    {QStringLiteral("x"), item.x},
                                    {QStringLiteral("width"), item.width}});
        }
        call.printJson(QJsonDocument(rows));
    } else {
        for (const OverflowItem &item : items)
            call.out << qSetFieldWidth(24) << Qt::left << item.id << qSetFieldWidth(0) << qSetFieldWidth(7) << Qt::right
                     << item.x << qSetFieldWidth(5) << item.width << qSetFieldWidth(0) << "  " << item.title << '\n';
    }
    if (items.isEmpty() && !accessibility.isTrusted())
        call.err << "Accessibility access required: most applications publish their controls only while the "
                    "accessibility bus is enabled.\n";
    return Success;
}

int pressControl(Invocation &call, AtspiAccessibility &accessibility, const QString &id)
{
    const QList<OverflowItem> items = discoverControls(accessibility);
    const auto found = std::find_if(items.cbegin(), items.cend(), [&](const OverflowItem &item) { return item.id == id; });
    if (found == items.cend()) {
        call.err << "tavelinctl: no menu bar control with id '" << id << "'\n";
        return Failure;
    }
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
    if (call.arguments.isEmpty())
        return listControls(call, accessibility);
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
