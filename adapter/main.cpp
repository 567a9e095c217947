// The now-playing adapter: follows the MPRIS players on the session bus.
//
//   MediaRemoteAdapter stream [--no-diff] [--debounce=MS]   one JSON line per change
//   MediaRemoteAdapter send 2|4|5                            play/pause, next, previous
//
// "send" exits 0 when the player accepted the command, and prints the application id of that
// player; 1 otherwise.

#include "MprisPlayers.h"
#include "NowPlayingStream.h"
#include "StreamFollower.h"
#include "TransportCommand.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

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

int send(const QStringList &arguments)
{
    const std::optional<QString> method = TransportCommand::methodFor(arguments.value(0));
    if (!method)
        return Refused;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Refused;
    const std::optional<QString> player = TransportCommand::send(bus, *method);
    if (!player)
        return Refused;
    // Who got it: the caller may name the player to the user.
    const QByteArray reached = TransportCommand::bundleIdentifier(bus, *player).toUtf8() + '\n';
    std::fwrite(reached.constData(), 1, size_t(reached.size()), stdout);
    return Accepted;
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
    std::fputs("usage: MediaRemoteAdapter stream [--no-diff] [--debounce=MS] | send 2|4|5\n", stderr);
    return UsageError;
}
