/*
 * Provides the subcommands that drive a running Tavelin over the D-Bus session bus: open, close,
 * toggle, hide, show and status. Each first calls runningApp to confirm that the bus is reachable
 * and that the app's service name is owned. The action subcommands then call the app through
 * ControlProxy with a five-second timeout and turn the reply into an exit code in finish. status
 * instead reads all properties of the control interface, adds the start-at-login state and the
 * tray host found on the desktop, and prints them as text or JSON.
 */
#include "Command.h"

#include "ControlProxy.h"
#include "app/ControlBus.h"
#include "core/ModuleDefinition.h"
#include "platform/linux/X11Desktop.h"
#include "platform/linux/XdgAutostartEntry.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QJsonObject>

namespace Tavelin::Ctl {

namespace {

using ControlBus::InterfaceName;
using ControlBus::ObjectPath;
using ControlBus::ServiceName;

// A running app answers at once; a hung one should not hang the shell that asked.
constexpr int AnswerTimeoutMs = 5000;

// The session bus when Tavelin owns its name there; otherwise says why and gives nothing.
std::optional<QDBusConnection> runningApp(Invocation &call)
{
    // The connection and the name are checked separately so the message says which one failed; an
    // invalid isServiceRegistered reply counts as not running.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        call.err << "tavelinctl: cannot reach the session bus, so Tavelin cannot be reached\n";
        return std::nullopt;
    }
    const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(ServiceName);
    if (!owned.isValid() || !owned.value()) {
        call.err << "tavelinctl: Tavelin is not running\n";
        return std::nullopt;
    }
    return bus;
}

int finish(Invocation &call, QDBusPendingReply<> reply)
{
    // Blocks until the reply arrives or the proxy's timeout expires. ServiceUnknown means the name
    // had no owner when the call went out, for example when the app quit after runningApp checked
    // it.
    reply.waitForFinished();
    if (!reply.isError())
        return Success;
    if (reply.error().type() == QDBusError::ServiceUnknown)
        call.err << "tavelinctl: Tavelin is not running\n";
    else
        call.err << "tavelinctl: Tavelin did not answer: " << reply.error().message() << '\n';
    return Failure;
}

// A name as typed, short enough for one line of a message and with nothing that moves the
// terminal's cursor.
QString quoted(const QString &name)
{
    // Shown counts UTF-16 units, and so does the size test below. Example: a 50-unit name keeps
    // its first 40 units, gets an ellipsis appended and is wrapped in single quotes.
    constexpr qsizetype Shown = 40;
    QString shown;
    for (const char32_t c : name.left(Shown).toUcs4())
        shown.append(QChar::isPrint(c) ? QString::fromUcs4(&c, 1) : QString(QChar::ReplacementCharacter));
    if (name.size() > Shown)
        shown.append(u'…');
    return u'\'' + shown + u'\'';
}

int openCommand(Invocation &call)
{
    if (call.arguments.size() > 1) {
        call.err << "usage: tavelinctl open [PAGE]\n";
        return UsageError;
    }
    QString page = call.arguments.value(0);
    // The page is checked locally before the bus is touched, so a wrong name is a usage error even
    // when Tavelin is not running. Pages::match returns the canonical spelling, which replaces
    // what was typed.
    if (!page.isEmpty()) {
        const std::optional<QString> known = Pages::match(page);
        if (!known) {
            call.err << "tavelinctl: there is no page " << quoted(page) << "; the pages are "
                     << Pages::all().join(QStringLiteral(", ")) << '\n';
            return UsageError;
        }
        page = *known;
    }
    const std::optional<QDBusConnection> bus = runningApp(call);
    if (!bus)
        return Failure;
    ControlProxy app(ServiceName, ObjectPath, *bus);
    app.setTimeout(AnswerTimeoutMs);
    // Without a PAGE argument the empty string is sent.
    return finish(call, app.Open(page));
}

int closeCommand(Invocation &call)
{
    // close, toggle, hide and show differ only in the proxy method they call; their arguments are
    // not examined.
    const std::optional<QDBusConnection> bus = runningApp(call);
    if (!bus)
        return Failure;
    ControlProxy app(ServiceName, ObjectPath, *bus);
    app.setTimeout(AnswerTimeoutMs);
    return finish(call, app.Close());
}

int toggleCommand(Invocation &call)
{
    const std::optional<QDBusConnection> bus = runningApp(call);
    if (!bus)
        return Failure;
    ControlProxy app(ServiceName, ObjectPath, *bus);
    app.setTimeout(AnswerTimeoutMs);
    return finish(call, app.Toggle());
}

int hideCommand(Invocation &call)
{
    const std::optional<QDBusConnection> bus = runningApp(call);
    if (!bus)
        return Failure;
    ControlProxy app(ServiceName, ObjectPath, *bus);
    app.setTimeout(AnswerTimeoutMs);
    return finish(call, app.Hide());
}

int showCommand(Invocation &call)
{
    const std::optional<QDBusConnection> bus = runningApp(call);
    if (!bus)
        return Failure;
    ControlProxy app(ServiceName, ObjectPath, *bus);
    app.setTimeout(AnswerTimeoutMs);
    return finish(call, app.Show());
}

QString shortcutText(const QVariantMap &properties)
{
    const QString shortcut = properties.value(QStringLiteral("Shortcut")).toString();
    // A blank or whitespace-only shortcut reads as off. An active shortcut shows its ShortcutVia
    // in parentheses when one is given, e.g. "Ctrl+Alt+T (X)" for via X. An inactive one reads
    // "off (" plus ShortcutProblem ")".
    if (shortcut.trimmed().isEmpty())
        return QStringLiteral("off");
    if (properties.value(QStringLiteral("ShortcutActive")).toBool()) {
        const QString via = properties.value(QStringLiteral("ShortcutVia")).toString();
        return via.isEmpty() ? shortcut : QStringLiteral("%1 (%2)").arg(shortcut, via);
    }
    return QStringLiteral("off (%1)").arg(properties.value(QStringLiteral("ShortcutProblem")).toString());
}

// Which tray shows the status item: a StatusNotifierItem host (KDE, GNOME with the AppIndicator
// extension), an XEmbed tray, or none.
QString trayHost(const QDBusConnection &bus)
{
    QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    request << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("IsStatusNotifierHostRegistered");
    // The watcher's IsStatusNotifierHostRegistered property is read through the standard
    // Properties interface. When no watcher owns that name the reply is invalid, and the X11 tray
    // is checked instead.
    const QDBusReply<QDBusVariant> registered = bus.call(request, QDBus::Block, AnswerTimeoutMs);
    if (registered.isValid() && registered.value().variant().toBool())
        return QStringLiteral("statusNotifier");
    if (X11Desktop::hasSystemTray())
        return QStringLiteral("xembed");
    return QStringLiteral("none");
}

QString trayText(const QString &host)
{
    if (host == u"statusNotifier")
        return QStringLiteral("StatusNotifierItem host");
    if (host == u"xembed")
        return QStringLiteral("XEmbed system tray");
    // Every other value, including "none", gets the hint.
    return QStringLiteral("none (on GNOME, install and enable gnome-shell-extension-appindicator; "
                          "\"Quit Tavelin\" is in the card's Options menu)");
}

void printStatus(Invocation &call, const QVariantMap &properties, bool launchAtLogin, const QString &tray)
{
    if (call.json) {
        // The bus names its properties in UpperCamelCase; the JSON keys follow the preferences.
        QJsonObject status{{QStringLiteral("running"), true},
                           {QStringLiteral("launchAtLogin"), launchAtLogin},
                           {QStringLiteral("tray"), tray}};
        for (auto property = properties.cbegin(); property != properties.cend(); ++property) {
            QString key = property.key();
            // Lowercasing only the first letter maps, for example, ShortcutActive to
            // shortcutActive. Properties are inserted after the fixed keys, so one that maps to
            // running, launchAtLogin or tray would replace it.
            key[0] = key[0].toLower();
            status.insert(key, QJsonValue::fromVariant(property.value()));
        }
        call.printJson(QJsonDocument(status));
        return;
    }
    // Text mode shows only the properties it names; any others appear only in the JSON output.
    const bool expanded = properties.value(QStringLiteral("Expanded")).toBool();
    call.out << "Tavelin is running\n"
             << "card: " << (expanded ? "open" : "closed") << ", page "
             << properties.value(QStringLiteral("Selected")).toString() << '\n'
             << "shortcut: " << shortcutText(properties) << '\n'
             << "start at login: " << (launchAtLogin ? "on" : "off") << '\n'
             << "tray: " << trayText(tray) << '\n'
             << "bar: " << (properties.value(QStringLiteral("Hidden")).toBool() ? "hidden" : "shown") << ", on screen "
             << properties.value(QStringLiteral("Screen")).toString() << '\n';
    // The screen line appears only when the app reports a problem with its screen.
    const QString screenProblem = properties.value(QStringLiteral("ScreenProblem")).toString();
    if (!screenProblem.isEmpty())
        call.out << "screen: " << screenProblem << '\n';
}

int statusCommand(Invocation &call)
{
    if (!call.arguments.isEmpty()) {
        call.err << "usage: tavelinctl status [--json]\n";
        return UsageError;
    }
    const std::optional<QDBusConnection> bus = runningApp(call);
    if (!bus) {
        // JSON readers get {"running": false} on stdout even though the exit code is Failure.
        if (call.json)
            call.printJson(QJsonDocument(QJsonObject{{QStringLiteral("running"), false}}));
        return Failure;
    }
    // GetAll on the standard Properties interface returns every property of the control interface
    // in one blocking call, bounded by AnswerTimeoutMs.
    QDBusMessage request = QDBusMessage::createMethodCall(ServiceName, ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("GetAll"));
    request << InterfaceName;
    const QDBusReply<QVariantMap> reply = bus->call(request, QDBus::Block, AnswerTimeoutMs);
    if (!reply.isValid()) {
        call.err << "tavelinctl: Tavelin did not answer: " << reply.error().message() << '\n';
        return Failure;
    }
    // Start at login is read from the autostart entry for the tavelin executable beside this tool,
    // not asked of the running app.
    const XdgAutostartEntry autostart(QCoreApplication::applicationDirPath() + QStringLiteral("/tavelin"));
    printStatus(call, reply.value(), autostart.isEnabled(), trayHost(*bus));
    return Success;
}

} // namespace

QList<Command> controlCommands()
{
    // Every subcommand here needs a running Tavelin; only open takes a positional argument.
    return {
        {QStringLiteral("open"), QStringLiteral("open [PAGE]              open the card of the running Tavelin, on PAGE if given (any case)"),
         openCommand},
        {QStringLiteral("close"), QStringLiteral("close                    close the card"), closeCommand},
        {QStringLiteral("toggle"), QStringLiteral("toggle                   open the card, or close it when open"), toggleCommand},
        {QStringLiteral("hide"), QStringLiteral("hide                     hide the bar (kept across restarts); the card still opens"),
         hideCommand},
        {QStringLiteral("show"), QStringLiteral("show                     show the bar again"), showCommand},
        {QStringLiteral("status"),
         QStringLiteral("status                   whether Tavelin runs, its card, shortcut and start at login"),
         statusCommand},
    };
}

} // namespace Tavelin::Ctl
