/*
 * Finds the player that a transport command or player request should reach, and sends it MPRIS
 * calls. shownPlayer first asks a trusted stream, Tavelin's or else a sibling, through its
 * ShownPlayer method. Only when no such stream answers does it build MprisPlayerState values from
 * every player's properties and let MprisPlayerState::shown pick one. send calls the chosen
 * player's method, and bundleIdentifier turns a bus name and its DesktopEntry into the id the
 * stream uses.
 */
#include "TransportCommand.h"

#include "MprisPlayerState.h"
#include "StreamTrust.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDateTime>

namespace Tavelin::Adapter {

namespace {

const QString MprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
constexpr int CallTimeout = 3000;

// The player a running stream shows: the running Tavelin's stream, else the one started by
// the program that started this command. Whoever else owns the stream's name is not asked.
std::optional<QString> askStream(const QDBusConnection &bus)
{
    std::optional<QString> stream = StreamTrust::appStream(bus);
    if (!stream)
        stream = StreamTrust::siblingStream(bus);
    if (!stream)
        return std::nullopt;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        *stream, QStringLiteral("/org/tavelin/MediaRemoteAdapter"), QStringLiteral("org.tavelin.MediaRemoteAdapter"),
        QStringLiteral("ShownPlayer"));
    const QDBusReply<QString> reply = bus.call(call, QDBus::Block, CallTimeout);
    // An error or timeout falls back to judging from the states; any answer is taken as it is,
    // even an empty one, and then no states are judged.
    if (!reply.isValid())
        return std::nullopt;
    return reply.value();
}

// Without a stream's history: the players' current states, playing before paused, each in the
// order the bus lists them.
QString judgeFromStates(const QDBusConnection &bus)
{
    const QDBusReply<QStringList> names = bus.interface()->registeredServiceNames();
    if (!names.isValid())
        return {};
    QList<MprisPlayerState> states;
    quint64 order = 0;
    for (const QString &name : names.value()) {
        // Only MPRIS players own names with this prefix; unique names and other services are
        // skipped.
        if (!name.startsWith(QLatin1String("org.mpris.MediaPlayer2.")))
            continue;
        const QDBusMessage getAll = QDBusMessage::createMethodCall(
            name, MprisPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"))
            << PlayerInterface;
        const QDBusReply<QVariantMap> properties = bus.call(getAll, QDBus::Block, CallTimeout);
        // A player that does not answer GetAll is left out rather than failing the whole
        // judgement.
        if (!properties.isValid())
            continue;
        MprisPlayerState state;
        state.busName = name;
        state.applyPlayerProperties(properties.value(), QDateTime::currentMSecsSinceEpoch());
        // One counter stamps both fields, so each player gets a distinct number in bus order: A
        // playing, B paused and C playing give A.playingSince 1, B.pausedSince 2 and
        // C.playingSince 3.
        if (state.isPlaying())
            state.playingSince = ++order;
        else
            state.pausedSince = ++order;
        states.append(state);
    }
    // The pointers point into states, which does not change after this, so they stay valid through
    // shown().
    QList<const MprisPlayerState *> players;
    for (const MprisPlayerState &state : std::as_const(states))
        players.append(&state);
    const MprisPlayerState *shown = MprisPlayerState::shown(players);
    return shown ? shown->busName : QString();
}

} // namespace

std::optional<QString> TransportCommand::methodFor(const QString &commandNumber)
{
    // Only these three command numbers map to methods; any other gives nothing.
    if (commandNumber == QLatin1String("2"))
        return QStringLiteral("PlayPause");
    if (commandNumber == QLatin1String("4"))
        return QStringLiteral("Next");
    if (commandNumber == QLatin1String("5"))
        return QStringLiteral("Previous");
    return std::nullopt;
}

QString TransportCommand::shownPlayer(const QDBusConnection &bus)
{
    const std::optional<QString> streamed = askStream(bus);
    return streamed ? *streamed : judgeFromStates(bus);
}

std::optional<QString> TransportCommand::send(const QDBusConnection &bus, const QString &method)
{
    const QString player = shownPlayer(bus);
    if (player.isEmpty())
        return std::nullopt;
    const QDBusMessage call = QDBusMessage::createMethodCall(player, MprisPath, PlayerInterface, method);
    // Only a method-return counts; an error reply or the timeout counts as refused.
    if (bus.call(call, QDBus::Block, CallTimeout).type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return player;
}

QString TransportCommand::bundleIdentifier(const QDBusConnection &bus, const QString &player)
{
    const QDBusMessage get = QDBusMessage::createMethodCall(player, MprisPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"))
        << QStringLiteral("org.mpris.MediaPlayer2") << QStringLiteral("DesktopEntry");
    const QDBusReply<QDBusVariant> entry = bus.call(get, QDBus::Block, CallTimeout);
    MprisPlayerState state;
    state.busName = player;
    // Without a DesktopEntry answer, the id is derived from the bus name alone.
    if (entry.isValid())
        state.desktopEntry = entry.value().variant().toString();
    return state.bundleIdentifier();
}

} // namespace Tavelin::Adapter
