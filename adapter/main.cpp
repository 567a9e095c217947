// The now-playing adapter: follows the MPRIS players on the session bus.
//
//   MediaRemoteAdapter stream [--no-diff] [--debounce=MS]   one JSON line per change
//   MediaRemoteAdapter send 2|4|5                            play/pause, next, previous
//   MediaRemoteAdapter send seek|volume|shuffle|loop ...     see PlayerRequest
//   MediaRemoteAdapter choose BUS_NAME                       show this player until another plays
//
// "send" exits 0 when the player accepted the command, and prints the application id of that
// player; 1 otherwise. "choose" asks the running stream and exits 0 when it shows that player.

#include "MprisPlayers.h"
#include "NowPlayingStream.h"
#include "PlayerControl.h"
#include "StreamFollower.h"
#include "TransportCommand.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

using namespace Tavelin::Adapter;

namespace {

constexpr int Accepted = 0;
constexpr int Refused = 1;
constexpr int UsageError = 2;
const QString StreamService = QStringLiteral("org.tavelin.MediaRemoteAdapter");

int debounceOf(const QStringList &options)
{
    for (const QString &option : options) {
        if (option.startsWith(QLatin1String("--debounce=")))
            return option.mid(11).toInt();
    }
    return 0;
}

int stream(QCoreApplication &app, const QStringList &options)
{
    // Nobody reads the stream once the app that started it has gone. SIGKILL, because a
    // stopped adapter would hold SIGTERM back until it is continued, which may be never.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Refused;
    MprisPlayers players(bus);
    NowPlayingStream output(players, debounceOf(options), stdout);
    // "send" asks the stream which player it shows, and streams beside Tavelin's follow it:
    // every stream queues for the name, and is told apart by its process (StreamTrust).
    bus.registerObject(QStringLiteral("/org/tavelin/MediaRemoteAdapter"), &output, QDBusConnection::ExportScriptableSlots);
    bus.interface()->registerService(StreamService, QDBusConnectionInterface::QueueService,
                                     QDBusConnectionInterface::AllowReplacement);
    StreamFollower follower(bus, output);
    follower.start();
    players.discover();
    return app.exec();
}

std::optional<QString> sendRequest(const QDBusConnection &bus, const PlayerRequest &request)
{
    const QString player = TransportCommand::shownPlayer(bus);
    if (player.isEmpty() || !request.sendTo(bus, player))
        return std::nullopt;
    return player;
}

int send(const QStringList &arguments)
{
    const std::optional<QString> method =
        arguments.size() == 1 ? TransportCommand::methodFor(arguments.value(0)) : std::nullopt;
    const std::optional<PlayerRequest> request = method ? std::nullopt : PlayerRequest::parse(arguments);
    if (!method && !request)
        return Refused;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Refused;
    const std::optional<QString> player = method ? TransportCommand::send(bus, *method) : sendRequest(bus, *request);
    if (!player)
        return Refused;
    // Who got it: the caller may name the player to the user.
    const QByteArray reached = TransportCommand::bundleIdentifier(bus, *player).toUtf8() + '\n';
    std::fwrite(reached.constData(), 1, size_t(reached.size()), stdout);
    return Accepted;
}

int choose(const QStringList &arguments)
{
    if (arguments.size() != 1)
        return UsageError;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusMessage call = QDBusMessage::createMethodCall(StreamService, QStringLiteral("/org/tavelin/MediaRemoteAdapter"),
                                                             StreamService, QStringLiteral("ChoosePlayer"))
                              << arguments.first();
    const QDBusReply<bool> chosen = bus.call(call, QDBus::Block, 3000);
    return chosen.isValid() && chosen.value() ? Accepted : Refused;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const QString mode = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (mode == QLatin1String("stream"))
        return stream(app, arguments);
    if (mode == QLatin1String("send"))
        return send(arguments);
    if (mode == QLatin1String("choose"))
        return choose(arguments);
    std::fputs("usage: MediaRemoteAdapter stream [--no-diff] [--debounce=MS] | send 2|4|5 | send seek|volume|shuffle|loop VALUE"
               " | choose BUS_NAME\n",
               stderr);
    return UsageError;
}
