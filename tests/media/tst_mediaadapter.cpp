/*
 * Tests the media adapter, a separate Perl script, against scriptable test MPRIS players on the
 * session bus. It checks the stream command's JSON lines: which player is followed and shown,
 * debouncing, permissions, volume, shuffle, loop and the list of players. It checks the send and
 * choose commands, which forward requests to the shown player and exit 0 or 1. It also calls the
 * C++ pieces NowPlayingLine, MprisPlayerState and ArtworkFile directly. Stream runs the adapter
 * and consumes its output line by line, while startPlayer launches a player that records the calls
 * it receives for the tests to check.
 */
#include "ArtworkFile.h"
#include "MprisPlayerState.h"
#include "NowPlayingLine.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TestMprisPlayerProcess.h"
#include "media/AdapterLocation.h"
#include "media/MediaSnapshot.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Tavelin;
using Tavelin::Adapter::ArtworkFile;
using Tavelin::Adapter::MprisPlayerState;
using Tavelin::Testing::TestMprisPlayerProcess;

namespace {

AdapterLocation adapter()
{
    // The installed adapter files live under the build folder named by TAVELIN_BUILD_DIR.
    return AdapterLocation(qEnvironmentVariable("TAVELIN_BUILD_DIR") + QLatin1String("/share/tavelin"));
}

// The adapter's stream, run the way the app runs it: Perl, the script, the framework.
class Stream
{
public:
    Stream()
    {
        // --no-diff asks for whole payloads on every line, and --debounce=150 sets the 150 ms
        // interval that the flood test divides by.
        m_process.start(AdapterLocation::interpreter(),
                        adapter().arguments({QStringLiteral("stream"), QStringLiteral("--no-diff"),
                                             QStringLiteral("--debounce=150")}));
        m_process.waitForStarted();
    }
    ~Stream()
    {
        // Killed and reaped so that no adapter process outlives its test.
        m_process.kill();
        m_process.waitForFinished();
    }

    // Waits for a line whose payload satisfies the predicate; earlier lines are consumed.
    std::optional<QJsonObject> waitFor(const std::function<bool(const QJsonObject &)> &accepts, int timeoutMs = 15000)
    {
        std::optional<QJsonObject> found;
        (void)QTest::qWaitFor(
            [&] {
                // Reads every complete line available at each qWaitFor check and stops at the
                // first match. Lines passed over are consumed for good, and lastEnvelope holds the
                // matching line, or the last one read on timeout.
                while (!found && m_process.canReadLine()) {
                    const QByteArray line = m_process.readLine().trimmed();
                    ++m_linesRead;
                    // Each line is an envelope holding type, diff and payload. A line that isn't
                    // JSON gives an empty object, whose payload is empty too.
                    const QJsonObject envelope = QJsonDocument::fromJson(line).object();
                    lastEnvelope = envelope;
                    const QJsonObject payload = envelope.value(QLatin1String("payload")).toObject();
                    if (accepts(payload))
                        found = payload;
                }
                return found.has_value();
            },
            timeoutMs);
        // Returns none if no line matched in time; qWaitFor's own result isn't needed.
        return found;
    }
    std::optional<QJsonObject> waitForTitle(const QString &title, bool playing)
    {
        return waitFor([&](const QJsonObject &payload) {
            return payload.value(QLatin1String("title")).toString() == title
                   && payload.value(QLatin1String("playing")).toBool() == playing;
        });
    }
    // Lines that arrive within the given time, without waiting for more.
    int linesWithin(int milliseconds)
    {
        // Counts lines rather than matches, so 0 means the stream stayed silent for the whole
        // wait.
        const int before = m_linesRead;
        QTest::qWait(milliseconds);
        while (m_process.canReadLine()) {
            m_process.readLine();
            ++m_linesRead;
        }
        return m_linesRead - before;
    }

    QJsonObject lastEnvelope;

private:
    QProcess m_process;
    int m_linesRead = 0;
};

int runAdapter(const QStringList &arguments)
{
    QProcess process;
    process.start(AdapterLocation::interpreter(), adapter().arguments(arguments));
    if (!process.waitForFinished(10000))
        return -1;
    // A crash, a kill or a timeout all give -1, which can't be confused with the 0 and 1 exit
    // codes the tests expect.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

int runSend(const QString &command)
{
    return runAdapter({QStringLiteral("send"), command});
}

std::unique_ptr<TestMprisPlayerProcess> startPlayer(const QString &name, const QString &entry = QString(), bool basic = false)
{
    auto player = std::make_unique<TestMprisPlayerProcess>();
    // Null when the player process fails to start; the tests turn that into a failure with
    // QVERIFY.
    if (!player->start(name, entry, basic))
        return nullptr;
    return player;
}

QString trackCommand(const QString &title, const QString &artist = QStringLiteral("Band"), double length = 200,
                     const QString &artUrl = QString(), const QString &album = QString())
{
    // The player's track command takes tab-separated title, artist, length in seconds, art URL and
    // album; empty fields stay empty.
    return QStringLiteral("track %1\t%2\t%3\t%4\t%5").arg(title, artist, QString::number(length), artUrl, album);
}

} // namespace

class MediaAdapterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void streamFollowsOnePlayer();
    void newestPlayingPlayerIsShown();
    void changesWithinTheDebounceMakeOneLine();
    void skipPermissionsReachTheLine();
    void flickeringPermissionDoesNotFlood();
    void sendReachesTheShownPlayer_data();
    void sendReachesTheShownPlayer();
    void sendWithoutAStreamJudgesByState();
    void sendFails();
    void playerControlsReachTheLine();
    void requestsReachTheShownPlayer_data();
    void requestsReachTheShownPlayer();
    void badRequestsAreRefused();
    void chosenPlayerStaysUntilAnotherBeginsPlaying();
    void positionIsGivenAtTheWholeSecondStamp();
    void shownPlayer_data();
    void shownPlayer();
    void bundleIdentifier_data();
    void bundleIdentifier();
    void artworkFile_data();
    void artworkFile();
    void artworkFileSwappedWithAFifo();
};

void MediaAdapterTest::initTestCase()
{
    // A missing bus skips the whole test case, because QSKIP in initTestCase skips every test
    // after it.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("needs the private session bus of scripts/session.sh");
    QVERIFY2(adapter().isInstalled(), qPrintable(adapter().executable()));
    QVERIFY(QFile::exists(adapter().script()));
}

void MediaAdapterTest::streamFollowsOnePlayer()
{
    QTemporaryDir folder;
    const QByteArray cover("\x89PNG fake cover bytes");
    QFile coverFile(folder.filePath(QStringLiteral("cover.png")));
    QVERIFY(coverFile.open(QIODevice::WriteOnly) && coverFile.write(cover) == cover.size());
    coverFile.close();

    // The second argument is the desktop entry, which reappears below as the bundle identifier.
    auto player = startPlayer(QStringLiteral("alpha"), QStringLiteral("org.example.Alpha"));
    QVERIFY(player);
    Stream stream;
    QVERIFY(player->command(trackCommand(QStringLiteral("First"), QStringLiteral("Band"), 200,
                                         QUrl::fromLocalFile(coverFile.fileName()).toString(), QStringLiteral("Album"))));
    QVERIFY(player->command(QStringLiteral("play")));

    std::optional<QJsonObject> first = stream.waitForTitle(QStringLiteral("First"), true);
    QVERIFY(first);
    QCOMPARE(stream.lastEnvelope.value(QLatin1String("type")).toString(), QStringLiteral("data"));
    // toBool(true) defaults to true, so a line missing its diff key would fail this check too.
    QCOMPARE(stream.lastEnvelope.value(QLatin1String("diff")).toBool(true), false);
    QCOMPARE(first->value(QLatin1String("artist")).toString(), QStringLiteral("Band"));
    QCOMPARE(first->value(QLatin1String("album")).toString(), QStringLiteral("Album"));
    QCOMPARE(first->value(QLatin1String("bundleIdentifier")).toString(), QStringLiteral("org.example.Alpha"));
    QCOMPARE(first->value(QLatin1String("duration")).toDouble(), 200.0);
    QCOMPARE(first->value(QLatin1String("playbackRate")).toDouble(), 1.0);
    // The cover file's bytes arrive base64-encoded in artworkData.
    QCOMPARE(QByteArray::fromBase64(first->value(QLatin1String("artworkData")).toString().toLatin1()), cover);

    QVERIFY(player->command(trackCommand(QStringLiteral("Second"))));
    QVERIFY(stream.waitForTitle(QStringLiteral("Second"), true));
    QVERIFY(player->command(QStringLiteral("pause")));
    QVERIFY(stream.waitForTitle(QStringLiteral("Second"), false));

    player->quit();
    // When the only player leaves the bus, the payload is empty.
    QVERIFY(stream.waitFor([](const QJsonObject &payload) { return payload.isEmpty(); }));
}

void MediaAdapterTest::newestPlayingPlayerIsShown()
{
    auto a = startPlayer(QStringLiteral("one"));
    auto b = startPlayer(QStringLiteral("two"));
    QVERIFY(a && b);
    Stream stream;
    QVERIFY(a->command(trackCommand(QStringLiteral("Song A"))));
    QVERIFY(b->command(trackCommand(QStringLiteral("Song B"))));
    QVERIFY(a->command(QStringLiteral("play")));
    const auto a1 = stream.waitForTitle(QStringLiteral("Song A"), true);
    QVERIFY(a1);
    // Without a desktop entry, the bundle is the part of the bus name after
    // org.mpris.MediaPlayer2.
    QCOMPARE(a1->value(QLatin1String("bundleIdentifier")).toString(), QStringLiteral("one"));

    QVERIFY(b->command(QStringLiteral("play")));
    QVERIFY(stream.waitForTitle(QStringLiteral("Song B"), true));
    // B began last: paused, it stays in front while A plays on behind it.
    QVERIFY(b->command(QStringLiteral("pause")));
    QVERIFY(stream.waitForTitle(QStringLiteral("Song B"), false));
    QVERIFY(b->command(QStringLiteral("play")));
    QVERIFY(stream.waitForTitle(QStringLiteral("Song B"), true));
    // A beginning again takes over, and keeps it paused.
    QVERIFY(a->command(QStringLiteral("pause")));
    QVERIFY(a->command(QStringLiteral("play")));
    QVERIFY(stream.waitForTitle(QStringLiteral("Song A"), true));
    QVERIFY(a->command(QStringLiteral("pause")));
    QVERIFY(stream.waitForTitle(QStringLiteral("Song A"), false));
    // Quitting hands over to the one that began before it.
    a->quit();
    QVERIFY(stream.waitForTitle(QStringLiteral("Song B"), true));
}

void MediaAdapterTest::changesWithinTheDebounceMakeOneLine()
{
    auto player = startPlayer(QStringLiteral("burst"));
    QVERIFY(player);
    Stream stream;
    QVERIFY(player->command(trackCommand(QStringLiteral("Settled"))));
    QVERIFY(player->command(QStringLiteral("play")));
    QVERIFY(stream.waitForTitle(QStringLiteral("Settled"), true));
    // With nothing changing, no further line arrives within 400 ms.
    QCOMPARE(stream.linesWithin(400), 0);

    QVERIFY(player->command(trackCommand(QStringLiteral("Skipped"))));
    QVERIFY(player->command(trackCommand(QStringLiteral("Landed"))));
    QVERIFY(player->command(QStringLiteral("seek 30")));
    // Two track changes and a seek, sent back to back, merge into the first non-empty line, which
    // already shows the last track.
    const auto landed = stream.waitFor([](const QJsonObject &payload) { return !payload.isEmpty(); });
    QVERIFY(landed);
    QCOMPARE(landed->value(QLatin1String("title")).toString(), QStringLiteral("Landed"));
    QCOMPARE(stream.linesWithin(400), 0);
}

void MediaAdapterTest::skipPermissionsReachTheLine()
{
    auto player = startPlayer(QStringLiteral("single"));
    QVERIFY(player);
    Stream stream;
    QVERIFY(player->command(trackCommand(QStringLiteral("Only"))));
    QVERIFY(player->command(QStringLiteral("play")));
    const auto allowed = stream.waitForTitle(QStringLiteral("Only"), true);
    QVERIFY(allowed);
    QCOMPARE(allowed->value(QLatin1String("canGoNext")), QJsonValue(true));
    QCOMPARE(allowed->value(QLatin1String("canGoPrevious")), QJsonValue(true));

    QVERIFY(player->command(QStringLiteral("can-next 0")));
    QVERIFY(player->command(QStringLiteral("can-previous 0")));
    const auto refused = stream.waitFor([](const QJsonObject &payload) {
        return payload.value(QLatin1String("canGoNext")) == QJsonValue(false)
               && payload.value(QLatin1String("canGoPrevious")) == QJsonValue(false);
    });
    QVERIFY(refused);
    // Parses the matching line the way the app does, to prove the permissions survive that path.
    const std::optional<MediaSnapshot> snapshot = MediaSnapshot::parse(QJsonDocument(stream.lastEnvelope).toJson(), QDateTime());
    QVERIFY(snapshot && !snapshot->canGoNext && !snapshot->canGoPrevious);
}

void MediaAdapterTest::flickeringPermissionDoesNotFlood()
{
    auto player = startPlayer(QStringLiteral("flicker"));
    QVERIFY(player);
    Stream stream;
    QVERIFY(player->command(trackCommand(QStringLiteral("Flicker"))));
    QVERIFY(player->command(QStringLiteral("play")));
    QVERIFY(stream.waitForTitle(QStringLiteral("Flicker"), true));

    // CanGoNext flips as fast as the player can be told; the stream still writes at most one
    // line per debounce interval and ends on the last value.
    QElapsedTimer flipping;
    flipping.start();
    // Flip 300 is even and sends can-next 0, so the final line must show canGoNext false.
    constexpr int Flips = 301;
    for (int flip = 0; flip < Flips; ++flip)
        QVERIFY(player->command(flip % 2 == 0 ? QStringLiteral("can-next 0") : QStringLiteral("can-next 1")));
    QVERIFY(player->command(trackCommand(QStringLiteral("Landed"))));
    int lines = 0;
    const auto landed = stream.waitFor([&lines](const QJsonObject &payload) {
        ++lines;
        return payload.value(QLatin1String("title")).toString() == QLatin1String("Landed");
    });
    QVERIFY(landed);
    QCOMPARE(landed->value(QLatin1String("canGoNext")), QJsonValue(false));
    // One line per 150 ms of flipping plus three of slack. For example, 900 ms of flips allows 900
    // / 150 + 3 = 9 lines.
    const qint64 mostLines = flipping.elapsed() / 150 + 3;
    QVERIFY2(lines <= mostLines, qPrintable(QStringLiteral("%1 lines in %2 ms").arg(lines).arg(flipping.elapsed())));
}

void MediaAdapterTest::sendReachesTheShownPlayer_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("method");
    // send takes a numeric command code; each row pairs a code with the MPRIS method it becomes.
    QTest::newRow("play/pause") << QStringLiteral("2") << QStringLiteral("PlayPause");
    QTest::newRow("next") << QStringLiteral("4") << QStringLiteral("Next");
    QTest::newRow("previous") << QStringLiteral("5") << QStringLiteral("Previous");
}

void MediaAdapterTest::sendReachesTheShownPlayer()
{
    QFETCH(QString, command);
    QFETCH(QString, method);
    auto shown = startPlayer(QStringLiteral("shown"));
    auto other = startPlayer(QStringLiteral("other"));
    QVERIFY(shown && other);
    Stream stream;
    QVERIFY(other->command(trackCommand(QStringLiteral("Other"))));
    QVERIFY(other->command(QStringLiteral("play")));
    QVERIFY(stream.waitForTitle(QStringLiteral("Other"), true));
    // Shown begins playing after Other, so Shown is in front when send runs.
    QVERIFY(shown->command(trackCommand(QStringLiteral("Shown"))));
    QVERIFY(shown->command(QStringLiteral("play")));
    QVERIFY(stream.waitForTitle(QStringLiteral("Shown"), true));

    // send exits 0, and only the shown player receives the call.
    QCOMPARE(runSend(command), 0);
    QVERIFY(shown->waitForCall(method));
    QVERIFY(other->calls().isEmpty());
}

void MediaAdapterTest::sendWithoutAStreamJudgesByState()
{
    auto paused = startPlayer(QStringLiteral("paused"));
    auto playing = startPlayer(QStringLiteral("playing"));
    QVERIFY(paused && playing);
    QVERIFY(paused->command(trackCommand(QStringLiteral("Paused"))));
    QVERIFY(paused->command(QStringLiteral("pause")));
    QVERIFY(playing->command(trackCommand(QStringLiteral("Playing"))));
    QVERIFY(playing->command(QStringLiteral("play")));
    // With no stream running, send picks the playing player over the paused one.
    QCOMPARE(runSend(QStringLiteral("4")), 0);
    QVERIFY(playing->waitForCall(QStringLiteral("Next")));
    QVERIFY(paused->calls().isEmpty());
}

void MediaAdapterTest::sendFails()
{
    // Exit code 1 when no player is on the bus.
    QCOMPARE(runSend(QStringLiteral("2")), 1); // no player

    auto player = startPlayer(QStringLiteral("refusing"));
    QVERIFY(player);
    QVERIFY(player->command(trackCommand(QStringLiteral("Song"))));
    QVERIFY(player->command(QStringLiteral("play")));
    // An unknown code and a word are refused before any call is made.
    QCOMPARE(runSend(QStringLiteral("7")), 1);
    QCOMPARE(runSend(QStringLiteral("two")), 1);
    QVERIFY(player->calls().isEmpty());
    // refuse makes the player answer with an error: the call still arrives, but send exits 1.
    QVERIFY(player->command(QStringLiteral("refuse")));
    QCOMPARE(runSend(QStringLiteral("2")), 1);
    QVERIFY(player->waitForCall(QStringLiteral("PlayPause")));
}

void MediaAdapterTest::playerControlsReachTheLine()
{
    auto full = startPlayer(QStringLiteral("full"));
    // A basic player, which the checks below show offers no seeking and no volume, shuffle or loop
    // status.
    auto basic = startPlayer(QStringLiteral("basic"), QString(), true);
    QVERIFY(full && basic);
    Stream stream;
    QVERIFY(basic->command(trackCommand(QStringLiteral("Basic"))));
    QVERIFY(basic->command(QStringLiteral("play")));
    const auto bare = stream.waitForTitle(QStringLiteral("Basic"), true);
    QVERIFY(bare);
    QCOMPARE(bare->value(QLatin1String("canSeek")), QJsonValue(false));
    for (const char *absent : {"volume", "shuffle", "loopStatus"})
        QVERIFY2(!bare->contains(QLatin1String(absent)), absent);

    QVERIFY(full->command(trackCommand(QStringLiteral("Full"))));
    QVERIFY(full->command(QStringLiteral("volume 0.4")));
    QVERIFY(full->command(QStringLiteral("shuffle 1")));
    QVERIFY(full->command(QStringLiteral("loop Track")));
    // Pausing and then playing makes full the newest player to begin, so it moves to the front.
    QVERIFY(full->command(QStringLiteral("pause")));
    QVERIFY(full->command(QStringLiteral("play")));
    const auto line = stream.waitFor([](const QJsonObject &payload) {
        return payload.value(QLatin1String("title")) == QLatin1String("Full") && payload.contains(QLatin1String("volume"))
               && payload.value(QLatin1String("loopStatus")) == QLatin1String("Track");
    });
    QVERIFY(line);
    const std::optional<MediaSnapshot> snapshot = MediaSnapshot::parse(QJsonDocument(stream.lastEnvelope).toJson(), QDateTime());
    QVERIFY(snapshot);
    QVERIFY(snapshot->canSeek);
    QCOMPARE(snapshot->trackId, QStringLiteral("/org/tavelin/track/1"));
    QCOMPARE(snapshot->volume, std::optional(0.4));
    QCOMPARE(snapshot->shuffle, std::optional(true));
    QCOMPARE(snapshot->loopStatus, std::optional(LoopStatus::Track));
    // Both players are offered, in a steady order.
    QCOMPARE(snapshot->players.size(), 2);
    QCOMPARE(snapshot->players.at(0).id, QStringLiteral("org.mpris.MediaPlayer2.basic"));
    QCOMPARE(snapshot->players.at(0).title, QStringLiteral("Basic"));
    QCOMPARE(snapshot->players.at(1).id, QStringLiteral("org.mpris.MediaPlayer2.full"));
    QCOMPARE(snapshot->players.at(1).artist, QStringLiteral("Band"));
    QVERIFY(snapshot->players.at(1).playing);

    // A volume outside 0 … 1 is clamped; one that is no number is no volume.
    const auto volumeIs = [&stream](const QJsonValue &volume) {
        return stream.waitFor([&](const QJsonObject &payload) { return payload.value(QLatin1String("volume")) == volume; });
    };
    QVERIFY(full->command(QStringLiteral("volume 1.7")));
    QVERIFY(volumeIs(1.0));
    QVERIFY(full->command(QStringLiteral("volume -0.3")));
    QVERIFY(volumeIs(0.0));
    QVERIFY(full->command(QStringLiteral("volume nan")));
    // A missing key reads as Undefined, so this matches a payload that has no volume.
    QVERIFY(volumeIs(QJsonValue(QJsonValue::Undefined)));
}

void MediaAdapterTest::requestsReachTheShownPlayer_data()
{
    QTest::addColumn<QStringList>("request");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("call");
    const QString track = QStringLiteral("/org/tavelin/track/1");
    // SetPosition takes the track id and a time in microseconds, so 30.5 s becomes 30500000.
    QTest::newRow("position") << QStringList{QStringLiteral("seek"), QStringLiteral("30.5")} << QStringLiteral("SetPosition")
                              << track + QStringLiteral(" 30500000");
    QTest::newRow("position on the named track") << QStringList{QStringLiteral("seek"), QStringLiteral("12"), track}
                                                 << QStringLiteral("SetPosition") << track + QStringLiteral(" 12000000");
    // A leading sign makes the request a relative Seek, also in microseconds.
    QTest::newRow("forward") << QStringList{QStringLiteral("seek"), QStringLiteral("+5")} << QStringLiteral("Seek")
                             << QStringLiteral("5000000");
    QTest::newRow("back") << QStringList{QStringLiteral("seek"), QStringLiteral("-5")} << QStringLiteral("Seek")
                          << QStringLiteral("-5000000");
    QTest::newRow("volume") << QStringList{QStringLiteral("volume"), QStringLiteral("0.25")} << QStringLiteral("SetVolume")
                            << QStringLiteral("0.25");
    // Volume above 1 is clamped to 1 before SetVolume.
    QTest::newRow("volume above 1") << QStringList{QStringLiteral("volume"), QStringLiteral("7")}
                                    << QStringLiteral("SetVolume") << QStringLiteral("1");
    // on is sent as 1, and playlist as Playlist.
    QTest::newRow("shuffle") << QStringList{QStringLiteral("shuffle"), QStringLiteral("on")} << QStringLiteral("SetShuffle")
                             << QStringLiteral("1");
    QTest::newRow("repeat") << QStringList{QStringLiteral("loop"), QStringLiteral("playlist")}
                            << QStringLiteral("SetLoopStatus") << QStringLiteral("Playlist");
}

void MediaAdapterTest::requestsReachTheShownPlayer()
{
    QFETCH(QStringList, request);
    QFETCH(QString, method);
    QFETCH(QString, call);
    auto other = startPlayer(QStringLiteral("other"));
    auto shown = startPlayer(QStringLiteral("shown"));
    QVERIFY(shown && other);
    Stream stream;
    QVERIFY(other->command(trackCommand(QStringLiteral("Other"))));
    QVERIFY(other->command(QStringLiteral("play")));
    QVERIFY(stream.waitForTitle(QStringLiteral("Other"), true));
    QVERIFY(shown->command(trackCommand(QStringLiteral("Shown"))));
    QVERIFY(shown->command(QStringLiteral("play")));
    QVERIFY(stream.waitForTitle(QStringLiteral("Shown"), true));

    QCOMPARE(runAdapter(QStringList{QStringLiteral("send")} + request), 0);
    QVERIFY(shown->waitForCall(method));
    QCOMPARE(shown->lastCall(method), call);
    QVERIFY(other->calls().isEmpty());
}

void MediaAdapterTest::badRequestsAreRefused()
{
    auto basic = startPlayer(QStringLiteral("basicplayer"), QString(), true);
    QVERIFY(basic);
    QVERIFY(basic->command(trackCommand(QStringLiteral("Song"))));
    QVERIFY(basic->command(QStringLiteral("play")));
    // Bad or missing values, a track id on a relative seek, and the loop and doubled-code requests
    // below all exit 1 without reaching the player.
    for (const QStringList &request : {QStringList{QStringLiteral("volume"), QStringLiteral("nan")},
                                       QStringList{QStringLiteral("volume"), QStringLiteral("inf")},
                                       QStringList{QStringLiteral("volume")},
                                       QStringList{QStringLiteral("seek"), QStringLiteral("soon")},
                                       QStringList{QStringLiteral("seek"), QStringLiteral("+5"), QStringLiteral("/t/1")},
                                       QStringList{QStringLiteral("shuffle"), QStringLiteral("maybe")},
                                       QStringList{QStringLiteral("loop"), QStringLiteral("Track")},
                                       QStringList{QStringLiteral("2"), QStringLiteral("2")}})
        QVERIFY2(runAdapter(QStringList{QStringLiteral("send")} + request) == 1, qPrintable(request.join(u' ')));
    QVERIFY(basic->calls().isEmpty());
    // A player without the property or the method refuses.
    QCOMPARE(runAdapter({QStringLiteral("send"), QStringLiteral("volume"), QStringLiteral("0.5")}), 1);
    QCOMPARE(runAdapter({QStringLiteral("send"), QStringLiteral("seek"), QStringLiteral("10")}), 1);
    QCOMPARE(runAdapter({QStringLiteral("choose"), QStringLiteral("org.mpris.MediaPlayer2.basicplayer")}), 1); // no stream

    // Without a stream the command judges from the players' states: only this one plays, so it
    // is the one asked, whatever order the bus lists them in.
    QVERIFY(basic->command(QStringLiteral("pause")));
    auto full = startPlayer(QStringLiteral("fullplayer"));
    QVERIFY(full);
    QVERIFY(full->command(trackCommand(QStringLiteral("Full"))));
    QVERIFY(full->command(QStringLiteral("play")));
    // full answers with errors, so send exits 1, but the recorded call shows that full was the
    // player asked.
    QVERIFY(full->command(QStringLiteral("refuse")));
    QCOMPARE(runAdapter({QStringLiteral("send"), QStringLiteral("seek"), QStringLiteral("10")}), 1);
    QVERIFY(full->waitForCall(QStringLiteral("SetPosition")));
}

void MediaAdapterTest::chosenPlayerStaysUntilAnotherBeginsPlaying()
{
    auto first = startPlayer(QStringLiteral("first"));
    auto second = startPlayer(QStringLiteral("second"));
    QVERIFY(first && second);
    Stream stream;
    QVERIFY(first->command(trackCommand(QStringLiteral("First"))));
    QVERIFY(first->command(QStringLiteral("play")));
    QVERIFY(stream.waitForTitle(QStringLiteral("First"), true));
    QVERIFY(second->command(trackCommand(QStringLiteral("Second"))));
    QVERIFY(second->command(QStringLiteral("play")));
    QVERIFY(stream.waitForTitle(QStringLiteral("Second"), true));

    // choose names a player by bus name; the stream then shows first even though second began
    // playing later.
    QCOMPARE(runAdapter({QStringLiteral("choose"), QStringLiteral("org.mpris.MediaPlayer2.first")}), 0);
    QVERIFY(stream.waitForTitle(QStringLiteral("First"), true));
    // Commands follow the choice; changes of the other player leave it in place.
    QCOMPARE(runSend(QStringLiteral("4")), 0);
    QVERIFY(first->waitForCall(QStringLiteral("Next")));
    QVERIFY(second->command(trackCommand(QStringLiteral("Second again"))));
    QVERIFY(stream.waitFor([](const QJsonObject &payload) {
        const QJsonArray players = payload.value(QLatin1String("players")).toArray();
        return payload.value(QLatin1String("title")) == QLatin1String("First") && players.size() == 2
               && players.at(1).toObject().value(QLatin1String("title")) == QLatin1String("Second again");
    }));
    // Choosing a bus name that no player owns exits 1.
    QCOMPARE(runAdapter({QStringLiteral("choose"), QStringLiteral("org.mpris.MediaPlayer2.nobody")}), 1);

    // The other beginning to play takes over (once its pause has been seen).
    QVERIFY(second->command(QStringLiteral("pause")));
    // Index 1 is second, so this waits until the pause is on the stream before play is sent.
    QVERIFY(stream.waitFor([](const QJsonObject &payload) {
        return payload.value(QLatin1String("players")).toArray().at(1).toObject().value(QLatin1String("playing")) == QJsonValue(false);
    }));
    QVERIFY(second->command(QStringLiteral("play")));
    QVERIFY(stream.waitForTitle(QStringLiteral("Second again"), true));
}

void MediaAdapterTest::positionIsGivenAtTheWholeSecondStamp()
{
    MprisPlayerState player;
    player.busName = QStringLiteral("org.mpris.MediaPlayer2.vlc.instance42");
    player.title = QStringLiteral("Song");
    player.playbackStatus = QStringLiteral("Playing");
    player.rate = 2;
    player.lengthMicroseconds = 100'000'000;
    player.positionMicroseconds = 10'000'000;
    // Position 10 s was read 2.6 s before the stamp at 3.000; at rate 2 that gives 10 + 5.2 = 15.2
    // s elapsed.
    player.positionReadAt = 1'700'000'000'400; // read at .400 of a second

    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'003'900, Qt::UTC);
    const QByteArray line = Adapter::NowPlayingLine::build(&player, now.toMSecsSinceEpoch(), std::nullopt);
    const std::optional<MediaSnapshot> snapshot = MediaSnapshot::parse(line, QDateTime());
    QVERIFY(snapshot);
    // The stamp is now rounded down to the whole second: .900 becomes .000.
    QCOMPARE(snapshot->timestamp, QDateTime::fromMSecsSinceEpoch(1'700'000'003'000, Qt::UTC));
    QCOMPARE(snapshot->elapsed, 10.0 + 2.6 * 2); // read 2.6 s before the stamp, at double speed
    // The bundle is the bus name after the MPRIS prefix, with its .instanceN suffix dropped.
    QCOMPARE(snapshot->bundle, std::optional(QStringLiteral("vlc")));
    QCOMPARE(snapshot->rate, 2.0);

    // Paused, the position isn't advanced to the stamp.
    player.playbackStatus = QStringLiteral("Paused");
    QCOMPARE(MediaSnapshot::parse(Adapter::NowPlayingLine::build(&player, now.toMSecsSinceEpoch(), std::nullopt), QDateTime())->elapsed, 10.0);
    // With no player, the line is an envelope with an empty payload.
    QCOMPARE(Adapter::NowPlayingLine::build(nullptr, 0, std::nullopt), QByteArray(R"({"diff":false,"payload":{},"type":"data"})"));
}

void MediaAdapterTest::shownPlayer_data()
{
    // Each player: status, playingSince, pausedSince, has a title[, chosenSince].
    QTest::addColumn<QStringList>("players");
    QTest::addColumn<int>("shown");
    // Times are small counters in which 0 means never; the player with the latest start is shown.
    QTest::newRow("latest start wins") << QStringList{QStringLiteral("Playing 1 0 t"), QStringLiteral("Playing 3 0 t")} << 1;
    // A pause doesn't demote the player that began last.
    QTest::newRow("paused after the latest start stays") << QStringList{QStringLiteral("Playing 1 0 t"), QStringLiteral("Paused 3 5 t")} << 1;
    // A paused player never seen playing ranks below one that has played.
    QTest::newRow("playing beats one never seen playing") << QStringList{QStringLiteral("Playing 1 0 t"), QStringLiteral("Paused 0 5 t")} << 0;
    QTest::newRow("never seen playing: latest pause") << QStringList{QStringLiteral("Paused 0 4 t"), QStringLiteral("Paused 0 3 t")} << 0;
    // Stopped players are never shown, so the paused one takes over.
    QTest::newRow("stopped hands back") << QStringList{QStringLiteral("Paused 2 4 t"), QStringLiteral("Stopped 9 9 t")} << 0;
    QTest::newRow("stopped never shows") << QStringList{QStringLiteral("Stopped 9 9 t")} << -1;
    // A player without a title is never shown, even while it plays.
    QTest::newRow("untitled never shows") << QStringList{QStringLiteral("Playing 9 0 -"), QStringLiteral("Paused 0 1 t")} << 1;
    QTest::newRow("none") << QStringList() << -1;
    // A choice later than every start wins, until a newer start overtakes it, as the next row
    // shows.
    QTest::newRow("chosen after the latest start") << QStringList{QStringLiteral("Playing 1 0 t 4"), QStringLiteral("Playing 3 0 t")} << 0;
    QTest::newRow("a start after the choice") << QStringList{QStringLiteral("Paused 1 2 t 3"), QStringLiteral("Playing 4 0 t")} << 1;
    // The choice at 5 is later than the other's start at 3, so it holds even for a player never
    // seen playing.
    QTest::newRow("chosen never seen playing") << QStringList{QStringLiteral("Paused 0 1 t 5"), QStringLiteral("Playing 3 0 t")} << 0;
    // A chosen player that has stopped loses to a paused one.
    QTest::newRow("chosen, then stopped") << QStringList{QStringLiteral("Stopped 1 0 t 5"), QStringLiteral("Paused 3 4 t")} << 1;
}

void MediaAdapterTest::shownPlayer()
{
    QFETCH(QStringList, players);
    QFETCH(int, shown);
    QList<MprisPlayerState> states;
    for (const QString &description : players) {
        const QStringList fields = description.split(QLatin1Char(' '));
        MprisPlayerState state;
        state.playbackStatus = fields.at(0);
        state.playingSince = fields.at(1).toULongLong();
        state.pausedSince = fields.at(2).toULongLong();
        state.title = fields.at(3) == QLatin1String("t") ? QStringLiteral("Song") : QString();
        // value() gives an empty string when there is no fifth field, so chosenSince becomes 0.
        state.chosenSince = fields.value(4).toULongLong();
        states.append(state);
    }
    QList<const MprisPlayerState *> pointers;
    // std::as_const keeps the list from detaching, so the pointers stay inside the storage that is
    // compared at the end.
    for (const MprisPlayerState &state : std::as_const(states))
        pointers.append(&state);
    const MprisPlayerState *chosen = MprisPlayerState::shown(pointers);
    // The pointer difference into states gives the row's index, and -1 stands for no player.
    QCOMPARE(chosen ? int(chosen - states.constData()) : -1, shown);
}

void MediaAdapterTest::bundleIdentifier_data()
{
    QTest::addColumn<QString>("busName");
    QTest::addColumn<QString>("desktopEntry");
    QTest::addColumn<QString>("bundle");
    QTest::newRow("desktop entry") << QStringLiteral("org.mpris.MediaPlayer2.vlc.instance7") << QStringLiteral("vlc")
                                   << QStringLiteral("vlc");
    QTest::newRow("plain name") << QStringLiteral("org.mpris.MediaPlayer2.mpv") << QString() << QStringLiteral("mpv");
    QTest::newRow("instance of chromium") << QStringLiteral("org.mpris.MediaPlayer2.chromium.instance29013") << QString()
                                          << QStringLiteral("chromium");
    QTest::newRow("instance of firefox") << QStringLiteral("org.mpris.MediaPlayer2.firefox.instance_1_42") << QString()
                                         << QStringLiteral("firefox");
    QTest::newRow("not an instance suffix") << QStringLiteral("org.mpris.MediaPlayer2.app.instances") << QString()
                                            << QStringLiteral("app.instances");
    QTest::newRow("only an instance") << QStringLiteral("org.mpris.MediaPlayer2.instance42") << QString()
                                      << QStringLiteral("instance42");
}

void MediaAdapterTest::bundleIdentifier()
{
    QFETCH(QString, busName);
    QFETCH(QString, desktopEntry);
    QFETCH(QString, bundle);
    MprisPlayerState player;
    player.busName = busName;
    player.desktopEntry = desktopEntry;
    QCOMPARE(player.bundleIdentifier(), bundle);
}

void MediaAdapterTest::artworkFile_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<qint64>("size"); // -1: nothing
    // Here the limit is inclusive: 3,000,000 bytes are read, and 3,000,001 are refused.
    QTest::newRow("file at the limit") << QStringLiteral("file://%1/limit.bin") << qint64(3'000'000);
    QTest::newRow("file over the limit") << QStringLiteral("file://%1/over.bin") << qint64(-1);
    QTest::newRow("missing file") << QStringLiteral("file://%1/missing.png") << qint64(-1);
    QTest::newRow("folder") << QStringLiteral("file://%1") << qint64(-1);
    // data: URLs are decoded inline, whether base64 or percent-encoded; broken base64 gives
    // nothing.
    QTest::newRow("data base64") << QStringLiteral("data:image/png;base64,YWJj") << qint64(3);
    QTest::newRow("data percent") << QStringLiteral("data:text/plain,a%20b") << qint64(3);
    QTest::newRow("data broken base64") << QStringLiteral("data:image/png;base64,Y*Jj") << qint64(-1);
    // Web addresses are not fetched, and an empty URL gives nothing.
    QTest::newRow("web address") << QStringLiteral("https://example.org/cover.jpg") << qint64(-1);
    QTest::newRow("empty") << QString() << qint64(-1);
}

void MediaAdapterTest::artworkFile()
{
    QFETCH(QString, url);
    QFETCH(qint64, size);
    QTemporaryDir folder;
    for (const auto &[name, bytes] : {std::pair{QStringLiteral("limit.bin"), qint64(3'000'000)},
                                      std::pair{QStringLiteral("over.bin"), qint64(3'000'001)}}) {
        QFile file(folder.filePath(name));
        // resize sets the exact size without writing any data.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(bytes));
    }
    // Rows containing %1 get the temporary folder put in its place.
    const QString resolved = url.contains(QLatin1String("%1")) ? url.arg(folder.path()) : url;
    const std::optional<QByteArray> bytes = ArtworkFile::read(resolved);
    QCOMPARE(bytes ? bytes->size() : -1, size);
}

void MediaAdapterTest::artworkFileSwappedWithAFifo()
{
    // A player's art file that another program keeps replacing with a FIFO: every read
    // answers at once, with the picture or with nothing.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cover.png"));
    Tavelin::Testing::FileFifoSwapper swapper(path, "picture");
    QVERIFY(swapper.ready());
    const QString url = QUrl::fromLocalFile(path).toString();
    int pictures = 0;
    std::atomic<int> rounds = 0;
    QVERIFY(Tavelin::Testing::returnsWhileFifosWait(
        [&] {
            for (int i = 0; i < 20000; ++i, ++rounds)
                pictures += ArtworkFile::read(url) == QByteArray("picture") ? 1 : 0;
        },
        swapper.paths(), &rounds));
    // At least one read must have caught the picture.
    QVERIFY(pictures > 0);
}

TAVELIN_TEST_GUILESS_MAIN(MediaAdapterTest)
#include "tst_mediaadapter.moc"
