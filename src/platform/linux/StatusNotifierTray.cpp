/*
 * Reads the desktop's tray from the session bus. It asks the watcher for its owner's process and
 * its list of registered items, then queries every item's properties and process id at the same
 * time. Each item that answers and is not passive becomes an AccessibleTrayItem with a ready-made
 * icon and a StatusNotifierElement for its actions. Each wait is bounded by CallTimeoutMs, and
 * since every call is sent before any is awaited, the timeouts overlap instead of adding up. The
 * helpers below build the bus messages and unpack the item's D-Bus structures.
 */
#include "platform/linux/StatusNotifierTray.h"

#include "platform/ApplicationIcons.h"
#include "platform/linux/StatusNotifierElement.h"
#include "platform/linux/TrayIconEngine.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QtEndian>

namespace Tavelin {

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString DefaultItemPath = QStringLiteral("/StatusNotifierItem");

// A call to the bus daemon itself with one string argument; used here to ask which process owns a
// bus name.
QDBusMessage busCall(const QString &method, const QString &argument)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"), method);
    message << argument;
    return message;
}

QDBusMessage propertiesCall(const QString &service, const QString &path, const QString &method, const QVariantList &arguments)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), method);
    message.setArguments(arguments);
    return message;
}

// Blocks the calling thread until the reply arrives or the call's timeout turns it into an error
// reply.
QDBusMessage finished(QDBusPendingCall &call)
{
    call.waitForFinished();
    return call.reply();
}

qint64 processIdFrom(const QDBusMessage &reply)
{
    // 0 stands for unknown: an error reply, such as for a name that has no owner, gives 0.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    return reply.arguments().constFirst().toUInt();
}

// "service/path", "service" alone (the item at the usual path), or ":1.42/path".
std::pair<QString, QString> addressOf(const QString &registered)
{
    // "org.app.Tray" gives that service at /StatusNotifierItem; ":1.42/tray/item" splits at the
    // first slash into ":1.42" and "/tray/item".
    const qsizetype slash = registered.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {registered, DefaultItemPath};
    return {registered.left(slash), registered.mid(slash)};
}

// The biggest of the item's ARGB32 images (network byte order) that is not too big.
QImage pixmapFrom(const QVariant &value)
{
    if (!value.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    // Any other shape, including a missing property, gives a null image.
    if (argument.currentSignature() != QLatin1String("a(iiay)"))
        return {};
    QImage best;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0, height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
        // The byte count must match exactly, four bytes per pixel; the side bounds keep width *
        // height at most 65536, so the products below cannot overflow.
        const bool sane = width > 0 && height > 0 && width <= StatusNotifierTray::MaximumIconSide
            && height <= StatusNotifierTray::MaximumIconSide && bytes.size() == qsizetype(width) * height * 4;
        // Only an image larger in area than the best so far is decoded: of 22x22 and 48x48 the
        // 48x48 wins, and a 512x512 is skipped as too big. A null best counts as area 0.
        if (!sane || width * height <= best.width() * best.height())
            continue;
        QImage image(width, height, QImage::Format_ARGB32);
        const auto *source = reinterpret_cast<const quint32 *>(bytes.constData());
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = qFromBigEndian(source[y * width + x]);
        }
        best = image;
    }
    argument.endArray();
    return best;
}

// The title of the item's ToolTip, a (sa(iiay)ss).
QString toolTipTitle(const QVariant &value)
{
    if (!value.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(sa(iiay)ss)"))
        return {};
    QString iconName, title, description;
    argument.beginStructure();
    argument >> iconName;
    // The tooltip's images come before its title in the structure, so they must be read through to
    // reach it; they are then discarded.
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0, height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
    }
    argument.endArray();
    argument >> title >> description;
    argument.endStructure();
    return title;
}

} // namespace

StatusNotifierTray::StatusNotifierTray(const QDBusConnection &bus, const ApplicationIcons *icons)
    : m_bus(bus)
    , m_icons(icons)
{
}

QImage StatusNotifierTray::iconOf(const QVariantMap &properties) const
{
    // The theme's icon of the name the item gives, as other trays show it; else its own image.
    const QString name = properties.value(QStringLiteral("IconName")).toString();
    if (m_icons && !name.isEmpty()) {
        const QImage themed = m_icons->themeIcon({name}, ThemeIconSide);
        if (!themed.isNull())
            return themed;
    }
    return pixmapFrom(properties.value(QStringLiteral("IconPixmap")));
}

AccessibleTray StatusNotifierTray::read() const
{
    AccessibleTray tray;
    // Both watcher calls are in flight before either is awaited. The watcher's owner process is
    // reported as the tray host, and 0 there means there is no watcher.
    QDBusPendingCall host = m_bus.asyncCall(busCall(QStringLiteral("GetConnectionUnixProcessID"), WatcherService), CallTimeoutMs);
    QDBusPendingCall registered = m_bus.asyncCall(
        propertiesCall(WatcherService, WatcherPath, QStringLiteral("Get"),
                       {WatcherService, QStringLiteral("RegisteredStatusNotifierItems")}),
        CallTimeoutMs);
    tray.hostProcessId = processIdFrom(finished(host));
    const QDBusMessage listed = finished(registered);
    if (tray.hostProcessId == 0 || listed.type() != QDBusMessage::ReplyMessage || listed.arguments().isEmpty())
        return tray; // no watcher, or one that does not answer
    QStringList entries = qvariant_cast<QDBusVariant>(listed.arguments().constFirst()).variant().toStringList();
    // A watcher that lists more than MaximumItems entries has only its first MaximumItems read.
    entries = entries.mid(0, MaximumItems);

    // Every item's properties and process at once, then the answers in registration order.
    struct Pending
    {
        QString service;
        QString path;
        QDBusPendingCall properties;
        QDBusPendingCall processId;
    };
    QList<Pending> pending;
    for (const QString &entry : std::as_const(entries)) {
        const auto [service, path] = addressOf(entry);
        // An entry that starts with a slash has no service to call and is skipped.
        if (service.isEmpty())
            continue;
        pending.append({service, path,
                        m_bus.asyncCall(propertiesCall(service, path, QStringLiteral("GetAll"), {ItemInterface}), CallTimeoutMs),
                        m_bus.asyncCall(busCall(QStringLiteral("GetConnectionUnixProcessID"), service), CallTimeoutMs)});
    }
    for (Pending &asked : pending) {
        const QDBusMessage reply = finished(asked.properties);
        // An item whose owner process cannot be learned is dropped just like one that does not
        // answer.
        const qint64 processId = processIdFrom(finished(asked.processId));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() || processId == 0)
            continue; // gone, or not answering
        const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
        // Passive items are ones the application itself keeps out of sight.
        if (properties.value(QStringLiteral("Status")).toString() == QLatin1String("Passive"))
            continue;
        StatusNotifierElement::Item item;
        item.service = asked.service;
        item.path = asked.path;
        item.processId = processId;
        item.id = properties.value(QStringLiteral("Id")).toString();
        item.title = properties.value(QStringLiteral("Title")).toString();
        item.toolTip = toolTipTitle(properties.value(QStringLiteral("ToolTip")));
        // ItemIsMenu makes StatusNotifierElement open the menu on a press instead of calling
        // Activate.
        item.menuOnly = properties.value(QStringLiteral("ItemIsMenu")).toBool();

        AccessibleTrayItem entry;
        entry.processId = processId;
        // The Id names the item from one read to the next; without one, the object path stands in.
        entry.key = item.id.isEmpty() ? asked.path : item.id;
        // An item without a title is listed under its tooltip's title.
        entry.title = item.title.isEmpty() ? item.toolTip : item.title;
        // The icon image is read here, on the reading thread; TrayIconEngine only scales it when
        // it is drawn.
        entry.icon = QIcon(new TrayIconEngine(iconOf(properties)));
        entry.element = std::make_shared<StatusNotifierElement>(m_bus, item);
        tray.items.append(entry);
    }
    return tray;
}

} // namespace Tavelin
