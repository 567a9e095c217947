#include "Command.h"

#include "StreamTrust.h"

#include "media/AdapterLocation.h"
#include "media/BrowserMediaRecord.h"
#include "media/MediaSnapshot.h"
#include "media/SourceSelection.h"
#include "media/UniversalMedia.h"
#include "platform/Clock.h"
#include "platform/linux/DesktopEntryNames.h"
#include "platform/linux/DesktopProcessApplications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <iostream>
#include <string>

namespace Tavelin::Ctl {

namespace {

// How long to wait for the adapter's first report of the players.
constexpr int FirstReportTimeoutMs = 3000;

// `position` is where playback is at `now`, read as the music page reads it; `elapsed` and
// `timestamp` are the sample it was carried on from.
QJsonValue snapshotJson(const std::optional<MediaSnapshot> &snapshot, const QDateTime &now)
{
    if (!snapshot)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("title"), snapshot->title},
                       {QStringLiteral("artist"), snapshot->artist},
                       {QStringLiteral("bundle"), snapshot->bundle ? QJsonValue(*snapshot->bundle) : QJsonValue::Null},
                       {QStringLiteral("playing"), snapshot->playing},
                       {QStringLiteral("duration"), snapshot->duration},
                       {QStringLiteral("elapsed"), snapshot->elapsed},
                       {QStringLiteral("position"), snapshot->position(now)},
                       {QStringLiteral("timestamp"), snapshot->timestamp.toUTC().toString(Qt::ISODateWithMs)},
                       {QStringLiteral("rate"), snapshot->rate},
                       {QStringLiteral("artworkBytes"), snapshot->artwork ? QJsonValue(snapshot->artwork->size()) : QJsonValue::Null}};
}

QString compactJson(const QJsonValue &value)
{
    if (value.isNull())
        return QStringLiteral("null");
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

QString snapshotText(const std::optional<MediaSnapshot> &snapshot, const QString &sourceName, const QDateTime &now)
{
    if (!snapshot)
        return QStringLiteral("nothing playing");
    QString text = snapshot->title;
    if (!snapshot->artist.isEmpty())
        text += QStringLiteral(" — ") + snapshot->artist;
    text += QStringLiteral("  [%1, %2]").arg(sourceName, snapshot->playing ? QStringLiteral("playing") : QStringLiteral("paused"));
    if (snapshot->duration > 0)
        text += QStringLiteral("  %1 of %2 s").arg(snapshot->position(now), 0, 'f', 1).arg(snapshot->duration, 0, 'f', 1);
    if (snapshot->artwork)
        text += QStringLiteral("  artwork %1 bytes").arg(snapshot->artwork->size());
    return text;
}

const QString NotFollowingNote =
    QStringLiteral("Tavelin is not following the players: tavelinctl chose this one by itself.");
constexpr int SendTimeoutMs = 10000;

// Whether a running Tavelin follows the players: its adapter stream is on the bus (whoever
// else holds the stream's name), and a stream started here then shows what the app shows.
bool appFollowsPlayers()
{
    return Adapter::StreamTrust::appStream(QDBusConnection::sessionBus(), AdapterLocation().executable()).has_value();
}

// The media service as the app runs it, without online artwork lookups.
struct MediaSession
{
    DesktopProcessApplications runningApplications;
    DesktopEntryNames installedApplications;
    std::unique_ptr<UniversalMedia> media;

    MediaSession()
    {
        PlatformContext context;
        context.clock = &SystemClock::instance();
        context.runningApplications = &runningApplications;
        context.installedApplications = &installedApplications;
        media = std::make_unique<UniversalMedia>(context, nullptr);
    }

    // Starts the service and waits for the adapter's first report (or for it to fail).
    void startAndSettle()
    {
        bool reported = false;
        QObject context;
        media->start();
        // Browser record reads also change the snapshot; only the adapter knows the players.
        QObject::connect(media.get(), &UniversalMedia::systemReported, &context, [&] { reported = true; });
        QObject::connect(media.get(), &UniversalMedia::errorChanged, &context, [&] { reported = true; });
        if (media->error())
            return;
        const QDeadlineTimer deadline(FirstReportTimeoutMs);
        while ((!reported || media->readingBrowserRecord()) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
};

void print(Invocation &call, const MediaSession &session)
{
    const std::optional<MediaSnapshot> snapshot = session.media->snapshot();
    const QDateTime now = SystemClock::instance().now();
    if (call.json)
        call.out << compactJson(snapshotJson(snapshot, now)) << '\n';
    else
        call.out << snapshotText(snapshot, session.media->sourceName(), now) << '\n';
    call.out.flush();
}

int nowPlaying(Invocation &call)
{
    const bool follow = call.arguments.removeAll(QStringLiteral("--follow")) > 0;
    if (!call.arguments.isEmpty()) {
        call.err << "usage: tavelinctl now-playing [--follow] [--json]\n";
        return UsageError;
    }
    const bool following = appFollowsPlayers();
    MediaSession session;
    session.startAndSettle();
    if (const std::optional<QString> error = session.media->error())
        call.err << *error << '\n';
    if (!following)
        call.err << NotFollowingNote << '\n';
    call.err.flush();
    print(call, session);
    if (!follow)
        return Success;

    // Print every change of what is shown, not every repeat of it.
    std::optional<MediaSnapshot> shown = session.media->snapshot();
    QObject context;
    QObject::connect(session.media.get(), &UniversalMedia::snapshotChanged, &context, [&] {
        if (session.media->snapshot() == shown)
            return;
        shown = session.media->snapshot();
        print(call, session);
    });
    QObject::connect(session.media.get(), &UniversalMedia::errorChanged, &context, [&] {
        if (const std::optional<QString> error = session.media->error()) {
            call.err << *error << '\n';
            call.err.flush();
        }
    });
    return QCoreApplication::exec();
}

std::optional<int> commandNumber(const QString &name)
{
    if (name == QLatin1String("play-pause"))
        return UniversalMedia::TogglePlayPause;
    if (name == QLatin1String("next"))
        return UniversalMedia::NextTrack;
    if (name == QLatin1String("previous"))
        return UniversalMedia::PreviousTrack;
    return std::nullopt;
}

// Runs the adapter's transport command and names the player it reached.
int sendThroughAdapter(Invocation &call, const MediaSession &session, int command)
{
    const AdapterLocation adapter;
    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(AdapterLocation::interpreter(), adapter.arguments({QStringLiteral("send"), QString::number(command)}));
    if (!child.waitForFinished(SendTimeoutMs) || child.exitStatus() != QProcess::NormalExit) {
        child.kill();
        child.waitForFinished();
        call.err << UniversalMedia::commandRefusedMessage() << '\n';
        return Failure;
    }
    if (child.exitCode() != 0) {
        call.err << UniversalMedia::commandRefusedMessage() << '\n';
        return Failure;
    }
    MediaSnapshot reached = *session.media->snapshot();
    reached.bundle = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    if (reached.bundle->isEmpty())
        reached.bundle.reset();
    call.out << "sent to " << SourceSelection::sourceName(reached, &session.installedApplications) << '\n';
    return Success;
}

int send(Invocation &call)
{
    const std::optional<int> command = commandNumber(call.arguments.value(0));
    if (!command || call.arguments.size() != 1) {
        call.err << "usage: tavelinctl send play-pause|next|previous\n";
        return UsageError;
    }
    const bool following = appFollowsPlayers();
    MediaSession session;
    session.startAndSettle();
    if (!session.media->snapshot()) {
        call.err << "nothing is playing\n";
        return Failure;
    }
    if (!following)
        call.err << NotFollowingNote << '\n';
    call.err.flush();
    if (session.media->snapshot()->bundle != BrowserMediaRecord::bundleIdentifier())
        return sendThroughAdapter(call, session, *command);

    // The companion browser takes its commands by notification, with no answer.
    session.media->send(*command);
    call.out << "sent to " << session.media->sourceName() << '\n';
    return Success;
}

int parseLine(Invocation &call)
{
    std::string line;
    while (std::getline(std::cin, line)) {
        const QByteArray bytes = QByteArray::fromStdString(line);
        const QDateTime now = SystemClock::instance().now();
        const std::optional<MediaSnapshot> snapshot = MediaSnapshot::parse(bytes, now);
        call.out << compactJson(snapshotJson(snapshot, now)) << '\n';
        call.out.flush();
    }
    return Success;
}

} // namespace

QList<Command> mediaCommands()
{
    return {
        {QStringLiteral("now-playing"),
         QStringLiteral("now-playing [--follow]   what the music page would show (system players and the browser)"), nowPlaying},
        {QStringLiteral("send"), QStringLiteral("send play-pause|next|previous   a transport command to what is shown"), send},
        {QStringLiteral("parse-line"),
         QStringLiteral("parse-line               read now-playing stream lines on stdin, print each snapshot or null"),
         parseLine},
    };
}

} // namespace Tavelin::Ctl
