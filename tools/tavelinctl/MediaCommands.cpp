/*
 * Implements the media subcommands now-playing, send, player and parse-line. Every one except
 * parse-line builds a MediaSession, a UniversalMedia wired to this desktop's running and installed
 * applications. It starts the session, waits in startAndSettle for the adapter's first report and
 * then reads its snapshot. Before that, appFollowsPlayers checks whether a running Tavelin has its
 * own adapter stream; this decides whether results match the app and whether a player choice can
 * be made. Player commands go through an adapter child process, except for the companion browser,
 * which is told through UniversalMedia::send.
 */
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
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <cmath>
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
    // Every key is present in each object: an absent bundle or artwork becomes null rather than
    // being left out, so consumers see a fixed shape.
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
    // snapshotJson yields only null or an object, so toObject loses nothing. Compact output keeps
    // each snapshot on a single line, one line per snapshot in the streaming commands.
    if (value.isNull())
        return QStringLiteral("null");
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

QString snapshotText(const std::optional<MediaSnapshot> &snapshot, const QString &sourceName, const QDateTime &now)
{
    if (!snapshot)
        return QStringLiteral("nothing playing");
    // Example: title Song, artist Band, source Player, playing, 12.34 s into 200 s gives "Song —
    // Band  [Player, playing]  12.3 of 200.0 s". The time part is dropped when the duration is 0
    // or less.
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
// Bounds each adapter child run started by send and player; a child still running after this is
// killed.
constexpr int SendTimeoutMs = 10000;

// Whether a running Tavelin follows the players: its adapter stream is on the bus (whoever
// else holds the stream's name), and a stream started here then shows what the app shows.
bool appFollowsPlayers()
{
    // Each command calls this before creating its own MediaSession, so the answer is taken before
    // this process starts an adapter of its own.
    return Adapter::StreamTrust::appStream(QDBusConnection::sessionBus(), AdapterLocation().executable()).has_value();
}

// The media service as the app runs it, without online artwork lookups.
struct MediaSession
{
    // Both application lookups are declared before media, so they are constructed before it and
    // destroyed after it; the context handed to UniversalMedia points at them.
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
        // context owns both connections and is destroyed on return. The lambdas capture the local
        // reported by reference, so they cannot run once it is gone.
        QObject context;
        media->start();
        // Browser record reads also change the snapshot; only the adapter knows the players.
        QObject::connect(media.get(), &UniversalMedia::systemReported, &context, [&] { reported = true; });
        // An error counts as a report, so a failing adapter ends the wait instead of running out
        // the deadline.
        QObject::connect(media.get(), &UniversalMedia::errorChanged, &context, [&] { reported = true; });
        // Checked only after connecting: an error already set during start ends the wait at once.
        if (media->error())
            return;
        const QDeadlineTimer deadline(FirstReportTimeoutMs);
        // The loop also waits while a browser record read is in progress, so the first snapshot
        // includes the browser. processEvents blocks at most 50 ms per pass, so the 3 s deadline
        // is rechecked; on expiry, whatever snapshot exists is used.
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
    // Flushing after each line lets a reading pipe see every snapshot as soon as it is printed,
    // which matters under --follow.
    call.out.flush();
}

int nowPlaying(Invocation &call)
{
    // removeAll drops every --follow, so repeating it does no harm; anything else left over is a
    // usage error.
    const bool follow = call.arguments.removeAll(QStringLiteral("--follow")) > 0;
    if (!call.arguments.isEmpty()) {
        call.err << "usage: tavelinctl now-playing [--follow] [--json]\n";
        return UsageError;
    }
    const bool following = appFollowsPlayers();
    MediaSession session;
    session.startAndSettle();
    // Diagnostics go to stderr and are flushed before the snapshot is written, so stdout carries
    // only snapshot lines.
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
        // snapshotChanged can fire with an equal snapshot; comparing with the last printed one
        // keeps repeats out.
        if (session.media->snapshot() == shown)
            return;
        shown = session.media->snapshot();
        print(call, session);
    });
    // Errors are reported as they appear; the change back to no error prints nothing.
    QObject::connect(session.media.get(), &UniversalMedia::errorChanged, &context, [&] {
        if (const std::optional<QString> error = session.media->error()) {
            call.err << *error << '\n';
            call.err.flush();
        }
    });
    // Runs until the application quits. context stays alive for that whole time, keeping both
    // connections in place.
    return QCoreApplication::exec();
}

std::optional<int> commandNumber(const QString &name)
{
    // Maps the transport words to UniversalMedia's command constants; anything else, including the
    // two-word verbs, yields nothing.
    if (name == QLatin1String("play-pause"))
        return UniversalMedia::TogglePlayPause;
    if (name == QLatin1String("next"))
        return UniversalMedia::NextTrack;
    if (name == QLatin1String("previous"))
        return UniversalMedia::PreviousTrack;
    return std::nullopt;
}

const QString SendUsage = QStringLiteral(
    "usage: tavelinctl send play-pause|next|previous | seek SECONDS|+SECONDS|-SECONDS | volume 0..1 | shuffle on|off"
    " | loop none|playlist|track\n");

// The adapter's arguments after "send" for a command line's request; none when malformed.
std::optional<QStringList> adapterRequest(const QStringList &arguments)
{
    // A single word becomes the command's number as text; e.g. next becomes
    // QString::number(UniversalMedia::NextTrack).
    if (arguments.size() == 1) {
        if (const std::optional<int> command = commandNumber(arguments.first()))
            return QStringList{QString::number(*command)};
        return std::nullopt;
    }
    if (arguments.size() != 2)
        return std::nullopt;
    const QString &verb = arguments.at(0);
    const QString &value = arguments.at(1);
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (verb == QLatin1String("seek") && ok && std::isfinite(number) && number >= -1e9 && number <= 1e9)
        return arguments;
    // Volume is inclusive at both ends: 0 and 1 pass, 1.01 does not.
    if (verb == QLatin1String("volume") && ok && std::isfinite(number) && number >= 0 && number <= 1)
        return arguments;
    if (verb == QLatin1String("shuffle") && (value == QLatin1String("on") || value == QLatin1String("off")))
        return arguments;
    if (verb == QLatin1String("loop")
        && QStringList{QStringLiteral("none"), QStringLiteral("playlist"), QStringLiteral("track")}.contains(value))
        return arguments;
    return std::nullopt;
}

// Runs the adapter's command and names the player it reached.
int sendThroughAdapter(Invocation &call, const MediaSession &session, const QStringList &request)
{
    const AdapterLocation adapter;
    QProcess child;
    // The adapter's stderr is discarded; only its exit status, exit code and stdout count.
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(AdapterLocation::interpreter(), adapter.arguments(QStringList{QStringLiteral("send")} + request));
    // A timeout after 10 s or a crash kills the child and waits for it before the refusal is
    // reported.
    if (!child.waitForFinished(SendTimeoutMs) || child.exitStatus() != QProcess::NormalExit) {
        child.kill();
        child.waitForFinished();
        call.err << UniversalMedia::commandRefusedMessage() << '\n';
        return Failure;
    }
    // A clean exit with a non-zero code is a refusal too, with the same message.
    if (child.exitCode() != 0) {
        call.err << UniversalMedia::commandRefusedMessage() << '\n';
        return Failure;
    }
    // The snapshot is dereferenced without a check, so callers must already have confirmed that
    // one exists, as send does.
    MediaSnapshot reached = *session.media->snapshot();
    // The adapter prints the bundle of the player it reached. It is put on a copy of the shown
    // snapshot so SourceSelection names it the same way it names the shown source. Empty output
    // leaves the bundle unset rather than an empty string.
    reached.bundle = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    if (reached.bundle->isEmpty())
        reached.bundle.reset();
    call.out << "sent to " << SourceSelection::sourceName(reached, &session.installedApplications) << '\n';
    return Success;
}

int send(Invocation &call)
{
    const std::optional<QStringList> request = adapterRequest(call.arguments);
    if (!request) {
        call.err << SendUsage;
        return UsageError;
    }
    const bool following = appFollowsPlayers();
    MediaSession session;
    session.startAndSettle();
    // With nothing shown there is no target, whether or not the adapter reported.
    if (!session.media->snapshot()) {
        call.err << "nothing is playing\n";
        return Failure;
    }
    if (!following)
        call.err << NotFollowingNote << '\n';
    call.err.flush();
    // Anything not from the companion browser, including a snapshot with no bundle, goes through
    // the adapter.
    if (session.media->snapshot()->bundle != BrowserMediaRecord::bundleIdentifier())
        return sendThroughAdapter(call, session, *request);

    // The companion browser takes its commands by notification, with no answer, and only
    // the transport ones.
    const std::optional<int> command = commandNumber(call.arguments.value(0));
    if (!command) {
        call.err << UniversalMedia::commandRefusedMessage() << '\n';
        return Failure;
    }
    session.media->send(*command);
    call.out << "sent to " << session.media->sourceName() << '\n';
    return Success;
}

QString playerLine(const MediaPlayerEntry &player, const QString &name, bool shown)
{
    // Example: the shown player named Name, playing Title by Artist, gives "* Name  Title — Artist
    // [playing, ID]", with its bus name as ID.
    QString text = (shown ? QStringLiteral("* ") : QStringLiteral("  ")) + name + QStringLiteral("  ") + player.title;
    if (!player.artist.isEmpty())
        text += QStringLiteral(" — ") + player.artist;
    text += QStringLiteral("  [%1, %2]").arg(player.playing ? QStringLiteral("playing") : QStringLiteral("paused"), player.id);
    return text;
}

// A player named by its bus name, its bus name after the MPRIS prefix, its application id or
// its display name (any case).
std::optional<MediaPlayerEntry> findPlayer(const MediaSession &session, const QString &wanted)
{
    const QList<MediaPlayerEntry> players = session.media->snapshot() ? session.media->snapshot()->players
                                                                      : QList<MediaPlayerEntry>();
    for (const MediaPlayerEntry &player : players) {
        // section returns the part after the prefix; e.g. org.mpris.MediaPlayer2.example gives
        // example.
        const QString shortName = player.id.section(QStringLiteral("org.mpris.MediaPlayer2."), 1);
        for (const QString &name : {player.id, shortName, player.bundle, session.media->playerName(player)}) {
            // Players are tried in snapshot order and names in the order listed; the first
            // case-insensitive match wins.
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                return player;
        }
    }
    return std::nullopt;
}

int player(Invocation &call)
{
    const QString action = call.arguments.value(0);
    const bool list = action == QLatin1String("list") && call.arguments.size() == 1;
    const bool use = action == QLatin1String("use") && call.arguments.size() == 2;
    if (!list && !use) {
        call.err << "usage: tavelinctl player list | use NAME\n";
        return UsageError;
    }
    const bool following = appFollowsPlayers();
    MediaSession session;
    session.startAndSettle();
    const std::optional<MediaSnapshot> snapshot = session.media->snapshot();
    // With no snapshot there are no players, and the loops below run only over players, so they
    // never read snapshot when it is empty.
    const QList<MediaPlayerEntry> players = snapshot ? snapshot->players : QList<MediaPlayerEntry>();
    if (list) {
        if (call.json) {
            QJsonArray entries;
            for (const MediaPlayerEntry &entry : players)
                entries.append(QJsonObject{{QStringLiteral("id"), entry.id},
                                           {QStringLiteral("name"), session.media->playerName(entry)},
                                           {QStringLiteral("bundle"), entry.bundle},
                                           {QStringLiteral("title"), entry.title},
                                           {QStringLiteral("artist"), entry.artist},
                                           {QStringLiteral("playing"), entry.playing},
                                           {QStringLiteral("shown"), entry.id == snapshot->playerId}});
            // JSON is written as one compact line, and the text loop below prints nothing in JSON
            // mode.
            call.out << QJsonDocument(entries).toJson(QJsonDocument::Compact) << '\n';
        } else if (players.isEmpty()) {
            call.out << "no players\n";
        }
        for (const MediaPlayerEntry &entry : players) {
            if (!call.json)
                call.out << playerLine(entry, session.media->playerName(entry), entry.id == snapshot->playerId) << '\n';
        }
        return Success;
    }
    // A choice lasts only in the stream that decides what shows: the app's.
    if (!following) {
        call.err << "Tavelin is not following the players: there is no choice to make.\n";
        return Failure;
    }
    // The name is matched against the players this session saw; the chosen one is handed to the
    // adapter by its bus name.
    const std::optional<MediaPlayerEntry> chosen = findPlayer(session, call.arguments.at(1));
    if (!chosen) {
        call.err << "no player named '" << call.arguments.at(1) << "'\n";
        return Failure;
    }
    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    child.setStandardOutputFile(QProcess::nullDevice());
    // choose goes to the adapter with all its output discarded; a timeout, a crash or a non-zero
    // exit all mean the player could not be shown.
    child.start(AdapterLocation::interpreter(), AdapterLocation().arguments({QStringLiteral("choose"), chosen->id}));
    if (!child.waitForFinished(SendTimeoutMs) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished();
        call.err << "that player can no longer be shown\n";
        return Failure;
    }
    call.out << "showing " << session.media->playerName(*chosen) << '\n';
    return Success;
}

int parseLine(Invocation &call)
{
    std::string line;
    // Reads until end of input and then exits Success. Each line is parsed against the current
    // time and printed, as null when parse yields nothing, then flushed at once so line-by-line
    // pipes stay in step.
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
    // parse-line is the only command here that needs no session and no adapter.
    return {
        {QStringLiteral("now-playing"),
         QStringLiteral("now-playing [--follow]   what the music page would show (system players and the browser)"), nowPlaying},
        {QStringLiteral("send"),
         QStringLiteral("send play-pause|next|previous | seek S|+S|-S | volume 0..1 | shuffle on|off | loop none|playlist|track"
                        "   a command to what is shown"),
         send},
        {QStringLiteral("player"), QStringLiteral("player list | use NAME   the players followed; show one until another plays"),
         player},
        {QStringLiteral("parse-line"),
         QStringLiteral("parse-line               read now-playing stream lines on stdin, print each snapshot or null"),
         parseLine},
    };
}

} // namespace Tavelin::Ctl
