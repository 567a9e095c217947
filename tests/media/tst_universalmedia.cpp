/*
 * Runs UniversalMedia against real processes on a private session bus: test MPRIS players started
 * as children, the adapter child it looks for in its resource directory, and a browser record
 * written as a JSON file. A FakePlatform provides a clock whose advance and activeTimerCount let
 * tests step record expiry and check that no timer stays armed. Fake running and installed
 * application lists resolve the browser pid and player display names. init and cleanup delete the
 * record file around every test, and makeMedia must run after init because it reads m_platform's
 * context.
 */
#include "FakePlatform.h"
#include "MprisAdapterProcesses.h"
#include "TestMain.h"
#include "TestMprisPlayerProcess.h"
#include "media/UniversalMedia.h"
#include "platform/InstalledApplications.h"
#include "platform/RunningApplications.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QProcess>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <unistd.h>


// Generous: helper processes start slowly on a busy machine; passing tests never wait this long.
constexpr int SlowProcessTimeout = 15000;
using namespace Tavelin;
using Tavelin::Testing::FakePlatform;
using Tavelin::Testing::TestMprisPlayerProcess;

namespace {

// The pid in every written record; FakeRunningApplications maps it to the browser id that the
// snapshot bundle and the bus notification must carry.
constexpr qint32 BrowserPid = 4242;

class FakeRunningApplications final : public RunningApplications
{
public:
    std::optional<QString> applicationId(qint64 pid) const override
    {
        if (!ids.contains(pid))
            return std::nullopt;
        return ids.value(pid);
    }
    QHash<qint64, QString> ids{{BrowserPid, QStringLiteral("org.vesperweb.native")}, {7, QStringLiteral("org.example.Other")}};
};

class FakeInstalledApplications final : public InstalledApplications
{
public:
    std::optional<QString> displayName(const QString &id) const override
    {
        // Only the alpha player's id has a display name; any other id makes sourceName fall back,
        // as with "native" for the browser.
        if (id == QLatin1String("org.example.Alpha"))
            return QStringLiteral("Alpha Player");
        return std::nullopt;
    }
};

} // namespace

// Collects every bus message delivered to receive, so a test can count and inspect what the
// browser side would get.
class CommandListener : public QObject
{
    Q_OBJECT
public:
    QList<QDBusMessage> messages;
public Q_SLOTS:
    void receive(const QDBusMessage &message) { messages.append(message); }
};

class UniversalMediaTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void trackChangesReachTheSnapshot();
    void commandsReachThePlayer();
    void pauseKeepsThePlayerToResume();
    void playerQuittingClearsTheSystemSnapshot();
    void adapterKilledKeepsTheLastTrack();
    void stopWhileStreamingIsQuiet();
    void refusedCommandSetsTheError();
    void missingAdapterStillFollowsTheBrowser();
    void browserRecordFollowsTheFileWithoutATimer();
    void commandsForTheBrowserGoOverTheBus();
    void secondStartAddsNothing();
    void aSquatterOnTheStreamNameIsIgnored_data();
    void aSquatterOnTheStreamNameIsIgnored();

private:
    std::unique_ptr<UniversalMedia> makeMedia(const QString &resourceDirectory);
    // By default resources come from the build tree named by TAVELIN_BUILD_DIR, where the adapter
    // is expected; tests that want no adapter pass m_emptyResources instead.
    std::unique_ptr<UniversalMedia> makeMedia() { return makeMedia(qEnvironmentVariable("TAVELIN_BUILD_DIR") + QLatin1String("/share/tavelin")); }
    // Returns nullptr if starting, loading the track or playing fails, so every caller checks the
    // result.
    std::unique_ptr<TestMprisPlayerProcess> startPlayingPlayer(const QString &title);
    void writeBrowserRecord(bool playing, qint32 pid = BrowserPid,
                            const QString &title = QStringLiteral("Browser Video"));

    std::unique_ptr<FakePlatform> m_platform;
    FakeRunningApplications m_running;
    FakeInstalledApplications m_installed;
    // Used as a resource directory it holds no adapter, which makes start report
    // missingAdapterMessage.
    QTemporaryDir m_emptyResources;
};

void UniversalMediaTest::initTestCase()
{
    // The tests need the session bus and real processes, so without a bus address the whole case
    // is skipped.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("needs the private session bus of scripts/session.sh");
    // Test mode points QStandardPaths at test locations, so browserRecordPath stays away from the
    // user's own files.
    QStandardPaths::setTestModeEnabled(true);
}

void UniversalMediaTest::init()
{
    // A fresh platform per test resets the fake clock and its timers.
    m_platform = std::make_unique<FakePlatform>();
    QFile::remove(UniversalMedia::browserRecordPath());
}

void UniversalMediaTest::cleanup()
{
    QFile::remove(UniversalMedia::browserRecordPath());
    m_platform.reset();
}

std::unique_ptr<UniversalMedia> UniversalMediaTest::makeMedia(const QString &resourceDirectory)
{
    // Copies the platform context and swaps in the fakes owned by the test object, which outlive
    // each UniversalMedia made within a test.
    PlatformContext context = m_platform->context();
    context.runningApplications = &m_running;
    context.installedApplications = &m_installed;
    context.resourceDirectory = resourceDirectory;
    return std::make_unique<UniversalMedia>(context, nullptr);
}

std::unique_ptr<TestMprisPlayerProcess> UniversalMediaTest::startPlayingPlayer(const QString &title)
{
    auto player = std::make_unique<TestMprisPlayerProcess>();
    // The track command takes tab-separated title, artist and duration; 200 is the duration
    // trackChangesReachTheSnapshot expects.
    if (!player->start(QStringLiteral("alpha"), QStringLiteral("org.example.Alpha"))
        || !player->command(QStringLiteral("track %1\tBand\t200").arg(title)) || !player->command(QStringLiteral("play")))
        return nullptr;
    return player;
}

void UniversalMediaTest::writeBrowserRecord(bool playing, qint32 pid, const QString &title)
{
    const QJsonObject record{{QStringLiteral("version"), 1},
                             {QStringLiteral("pid"), pid},
                             {QStringLiteral("updatedAt"), double(m_platform->clock.now().toSecsSinceEpoch())},
                             {QStringLiteral("title"), title},
                             {QStringLiteral("artist"), QStringLiteral("Channel")},
                             {QStringLiteral("playing"), playing}};
    const QString path = UniversalMedia::browserRecordPath();
    // The record's directory may not exist yet under the test-mode paths.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(record).toJson());
}

void UniversalMediaTest::trackChangesReachTheSnapshot()
{
    auto player = startPlayingPlayer(QStringLiteral("First"));
    QVERIFY(player);
    auto media = makeMedia();
    media->start();
    QTRY_VERIFY_WITH_TIMEOUT(media->connected(), SlowProcessTimeout);
    QCOMPARE(media->error(), std::nullopt);
    // The snapshot can arrive after connected turns true, so the title is polled, and a missing
    // snapshot compares as an empty title.
    QTRY_COMPARE_WITH_TIMEOUT(media->snapshot() ? media->snapshot()->title : QString(), QStringLiteral("First"), SlowProcessTimeout);
    QCOMPARE(media->snapshot()->artist, QStringLiteral("Band"));
    QCOMPARE(media->snapshot()->bundle, std::optional(QStringLiteral("org.example.Alpha")));
    QVERIFY(media->snapshot()->playing);
    QCOMPARE(media->snapshot()->duration, 200.0);
    // The bundle org.example.Alpha has a display name in FakeInstalledApplications, hence this
    // label.
    QCOMPARE(media->sourceName(), QStringLiteral("Alpha Player"));

    QVERIFY(player->command(QStringLiteral("track Second\tOther Band\t100")));
    QTRY_COMPARE_WITH_TIMEOUT(media->snapshot()->title, QStringLiteral("Second"), SlowProcessTimeout);
    QVERIFY(player->command(QStringLiteral("pause")));
    QTRY_VERIFY_WITH_TIMEOUT(!media->snapshot()->playing, SlowProcessTimeout);
}

void UniversalMediaTest::commandsReachThePlayer()
{
    auto player = startPlayingPlayer(QStringLiteral("Song"));
    QVERIFY(player);
    auto media = makeMedia();
    media->start();
    QTRY_VERIFY_WITH_TIMEOUT(media->snapshot().has_value(), SlowProcessTimeout);
    // Each command paired with the method name the test player records when it is called.
    const std::pair<int, QString> commands[] = {{UniversalMedia::NextTrack, QStringLiteral("Next")},
                                                {UniversalMedia::PreviousTrack, QStringLiteral("Previous")},
                                                {UniversalMedia::TogglePlayPause, QStringLiteral("PlayPause")}};
    for (const auto &[command, method] : commands) {
        media->send(command);
        QVERIFY2(player->waitForCall(method), qPrintable(method));
    }
    // Once no command is running, every call has been answered.
    QTRY_COMPARE_WITH_TIMEOUT(media->runningCommandCount(), 0, SlowProcessTimeout);
    QCOMPARE(media->error(), std::nullopt);
    // The play/pause toggle paused the player, and the stream says so.
    QTRY_VERIFY_WITH_TIMEOUT(!media->snapshot()->playing, SlowProcessTimeout);
}

void UniversalMediaTest::pauseKeepsThePlayerToResume()
{
    // Two players play; the card shows the one that began last.
    auto behind = std::make_unique<TestMprisPlayerProcess>();
    // Started before UniversalMedia, so this is the first player shown.
    QVERIFY(behind->start(QStringLiteral("behind"), QStringLiteral("org.example.Behind")));
    QVERIFY(behind->command(QStringLiteral("track Behind\tBand\t200")) && behind->command(QStringLiteral("play")));
    auto media = makeMedia();
    media->start();
    QTRY_COMPARE_WITH_TIMEOUT(media->snapshot() ? media->snapshot()->title : QString(), QStringLiteral("Behind"),
                              SlowProcessTimeout);
    // A second player that starts playing later takes over the card.
    auto shown = startPlayingPlayer(QStringLiteral("Shown"));
    QVERIFY(shown);
    QTRY_COMPARE_WITH_TIMEOUT(media->snapshot()->title, QStringLiteral("Shown"), SlowProcessTimeout);

    // Pause from the card: the card keeps the paused player, so the same button resumes it.
    media->send(UniversalMedia::TogglePlayPause);
    QVERIFY(shown->waitForCall(QStringLiteral("PlayPause")));
    QTRY_VERIFY_WITH_TIMEOUT(!media->snapshot()->playing, SlowProcessTimeout);
    QCOMPARE(media->snapshot()->title, QStringLiteral("Shown"));
    // The second toggle goes out only after the first is answered; the paused shown player must
    // still be the target even though behind is playing.
    QTRY_COMPARE_WITH_TIMEOUT(media->runningCommandCount(), 0, SlowProcessTimeout);
    media->send(UniversalMedia::TogglePlayPause);
    QTRY_VERIFY_WITH_TIMEOUT(media->snapshot()->playing, SlowProcessTimeout);
    QCOMPARE(media->snapshot()->title, QStringLiteral("Shown"));
    // Both toggles reached the shown player and none reached behind.
    QTRY_COMPARE_WITH_TIMEOUT(shown->calls(), QStringList(2, QStringLiteral("PlayPause")), SlowProcessTimeout);
    QVERIFY(behind->calls().isEmpty());

    // Quitting hands the card to the player that began before it.
    shown->quit();
    QTRY_COMPARE_WITH_TIMEOUT(media->snapshot() ? media->snapshot()->title : QString(), QStringLiteral("Behind"),
                              SlowProcessTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(media->runningCommandCount(), 0, SlowProcessTimeout);
    QCOMPARE(media->error(), std::nullopt);
}

void UniversalMediaTest::playerQuittingClearsTheSystemSnapshot()
{
    auto player = startPlayingPlayer(QStringLiteral("Song"));
    QVERIFY(player);
    // A paused browser record waits behind the playing player.
    writeBrowserRecord(false);
    auto media = makeMedia();
    media->start();
    QTRY_COMPARE_WITH_TIMEOUT(media->snapshot() ? media->snapshot()->title : QString(), QStringLiteral("Song"), SlowProcessTimeout);

    // The empty line clears the system state; the paused browser is what is left.
    player->quit();
    QTRY_COMPARE_WITH_TIMEOUT(media->snapshot() ? media->snapshot()->title : QString(), QStringLiteral("Browser Video"), SlowProcessTimeout);
    // The record says paused, so the rate is 0.
    QCOMPARE(media->snapshot()->rate, 0.0);
    QFile::remove(UniversalMedia::browserRecordPath());
    // The record file is removed and the clock moved on; the snapshot is expected to clear while
    // the adapter connection stays up, since only the player quit.
    m_platform->clock.advance(2.0);
    QTRY_COMPARE(media->snapshot(), std::nullopt);
    QVERIFY(media->connected());
}

void UniversalMediaTest::adapterKilledKeepsTheLastTrack()
{
    auto player = startPlayingPlayer(QStringLiteral("Last Song"));
    QVERIFY(player);
    auto media = makeMedia();
    media->start();
    QTRY_COMPARE_WITH_TIMEOUT(media->snapshot() ? media->snapshot()->title : QString(), QStringLiteral("Last Song"), SlowProcessTimeout);

    // Children of this process running the adapter; a single UniversalMedia should have exactly
    // one.
    const QList<qint64> adapters = Testing::mprisAdapterChildren();
    QCOMPARE(adapters.size(), 1);
    ::kill(pid_t(adapters.first()), SIGKILL);
    // The killed adapter must surface as connectionStoppedMessage while the last snapshot stays in
    // place.
    QTRY_COMPARE_WITH_TIMEOUT(media->error(), std::optional(UniversalMedia::connectionStoppedMessage()), SlowProcessTimeout);
    QVERIFY(!media->connected());
    QCOMPARE(media->snapshot()->title, QStringLiteral("Last Song"));

    // Not connected: a command for a system player is ignored.
    media->send(UniversalMedia::TogglePlayPause);
    // Nothing is queued, so the count is checked at once without polling.
    QCOMPARE(media->runningCommandCount(), 0);

    // Reconnecting launches a fresh child.
    media->start();
    // The new child connects and clears the earlier error.
    QTRY_VERIFY_WITH_TIMEOUT(media->connected(), SlowProcessTimeout);
    QCOMPARE(media->error(), std::nullopt);
}

void UniversalMediaTest::stopWhileStreamingIsQuiet()
{
    auto player = startPlayingPlayer(QStringLiteral("Song"));
    QVERIFY(player);
    auto media = makeMedia();
    media->start();
    QTRY_VERIFY_WITH_TIMEOUT(media->snapshot().has_value(), SlowProcessTimeout);
    // Armed only after streaming began, so it counts just what stop emits.
    QSignalSpy errors(media.get(), &UniversalMedia::errorChanged);
    media->stop();
    QVERIFY(!media->connected());
    // stop clears the snapshot and the connection at once; the adapter child exits later, and the
    // clock must end with no armed timer and no errorChanged emitted.
    QCOMPARE(media->snapshot(), std::nullopt);
    QTRY_VERIFY_WITH_TIMEOUT(Testing::mprisAdapterChildren().isEmpty(), SlowProcessTimeout);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(m_platform->clock.activeTimerCount(), 0);
}

void UniversalMediaTest::refusedCommandSetsTheError()
{
    auto player = startPlayingPlayer(QStringLiteral("Song"));
    QVERIFY(player);
    auto media = makeMedia();
    media->start();
    QTRY_VERIFY_WITH_TIMEOUT(media->snapshot().has_value(), SlowProcessTimeout);
    // Makes the test player refuse the calls that follow.
    QVERIFY(player->command(QStringLiteral("refuse")));
    media->send(UniversalMedia::NextTrack);
    // The command counts as running as soon as it is sent, before the player answers.
    QCOMPARE(media->runningCommandCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(media->error(), std::optional(UniversalMedia::commandRefusedMessage()), SlowProcessTimeout);
    QCOMPARE(media->runningCommandCount(), 0);

    // A later success does not clear the message.
    QVERIFY(player->command(QStringLiteral("accept")));
    media->send(UniversalMedia::NextTrack);
    QTRY_COMPARE_WITH_TIMEOUT(media->runningCommandCount(), 0, SlowProcessTimeout);
    // The earlier refusal message stays after the successful command.
    QCOMPARE(media->error(), std::optional(UniversalMedia::commandRefusedMessage()));
}

void UniversalMediaTest::missingAdapterStillFollowsTheBrowser()
{
    writeBrowserRecord(true);
    auto media = makeMedia(m_emptyResources.path());
    media->start();
    // With no adapter in the empty directory, start sets the error before returning.
    QCOMPARE(media->error(), std::optional(UniversalMedia::missingAdapterMessage()));
    QVERIFY(!media->connected());
    // The browser record is still read, so a snapshot appears without any adapter.
    QTRY_VERIFY(media->snapshot());
    QCOMPARE(media->snapshot()->title, QStringLiteral("Browser Video"));
    QCOMPARE(media->snapshot()->bundle, std::optional(QStringLiteral("org.vesperweb.native")));
    // The fake installed list has no name for the browser id, so the label is its last
    // dot-separated part.
    QCOMPARE(media->sourceName(), QStringLiteral("native"));
}

void UniversalMediaTest::browserRecordFollowsTheFileWithoutATimer()
{
    auto media = makeMedia(m_emptyResources.path());
    media->setOnlineArtworkEnabled(false); // no lookup and its own timers
    media->start();
    QTRY_VERIFY(!media->readingBrowserRecord()); // the read at start found no record
    // Collapsed with nothing playing, nothing wakes the service.
    QCOMPARE(m_platform->clock.activeTimerCount(), 0);

    // No bus signal and no clock step: the file system tells of the new record.
    writeBrowserRecord(true);
    // The fake clock is not stepped before this, so only the file-system notice can bring the
    // snapshot.
    QTRY_VERIFY_WITH_TIMEOUT(media->snapshot().has_value(), SlowProcessTimeout);
    QCOMPARE(media->snapshot()->title, QStringLiteral("Browser Video"));
    QTRY_VERIFY(!media->readingBrowserRecord());
    // Past the artwork's wait for a steady track, only the record's expiry is left.
    m_platform->clock.advance(1.0);
    // After 1 s the artwork wait is over, leaving the record's expiry as the only timer.
    QCOMPARE(m_platform->clock.activeTimerCount(), 1);

    // The browser stops refreshing its record: it drops out at 15 s old.
    m_platform->clock.advance(13.999);
    // 1 + 13.999 = 14.999 s since the write keeps the record shown; the next 0.001 s reaches 15 s,
    // and the snapshot and its timer go.
    QVERIFY(media->snapshot().has_value());
    m_platform->clock.advance(0.001);
    QCOMPARE(media->snapshot(), std::nullopt);
    QCOMPARE(m_platform->clock.activeTimerCount(), 0);
}

void UniversalMediaTest::commandsForTheBrowserGoOverTheBus()
{
    // The browser's side: a separate connection listening for the command notification.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("browser-side"));
    // Must live until the end of the test, because the bus connection delivers to it by slot name.
    CommandListener listener;
    // Listens on /org/tavelin/Notifications for the signal vesperweb of org.tavelin.media.command
    // from any sender.
    QVERIFY(bus.connect(QString(), QStringLiteral("/org/tavelin/Notifications"), QStringLiteral("org.tavelin.media.command"),
                        QStringLiteral("vesperweb"), &listener, SLOT(receive(QDBusMessage))));

    writeBrowserRecord(true);
    auto media = makeMedia(m_emptyResources.path());
    media->start();
    QTRY_VERIFY(media->snapshot().has_value());
    // A browser snapshot is shown and no adapter runs, so the command leaves as a bus signal.
    media->send(UniversalMedia::NextTrack);
    QTRY_COMPARE_WITH_TIMEOUT(listener.messages.size(), 1, SlowProcessTimeout);
    const QList<QVariant> arguments = listener.messages.first().arguments();
    // The first argument is the browser id resolved from the record's pid, and the second a map
    // whose pid must arrive as an int and whose command is the enum value.
    QCOMPARE(arguments.value(0).toString(), QStringLiteral("org.vesperweb.native"));
    const QVariantMap userInfo = qdbus_cast<QVariantMap>(arguments.value(1));
    QCOMPARE(userInfo.value(QStringLiteral("pid")).metaType(), QMetaType::fromType<int>());
    QCOMPARE(userInfo.value(QStringLiteral("pid")).toInt(), BrowserPid);
    QCOMPARE(userInfo.value(QStringLiteral("command")).toInt(), UniversalMedia::NextTrack);
    // A signal gets no reply, so nothing is left running.
    QCOMPARE(media->runningCommandCount(), 0);
    // Drops the named connection so a later test can open it again.
    QDBusConnection::disconnectFromBus(QStringLiteral("browser-side"));
}

void UniversalMediaTest::secondStartAddsNothing()
{
    auto media = makeMedia(m_emptyResources.path());
    media->setOnlineArtworkEnabled(false);
    media->start();
    // A second start must not add another reader, watcher or timer.
    media->start();
    QTRY_VERIFY(!media->readingBrowserRecord());
    QCOMPARE(m_platform->clock.activeTimerCount(), 0);
    // One record, one expiry.
    writeBrowserRecord(true);
    QTRY_VERIFY_WITH_TIMEOUT(media->snapshot().has_value(), SlowProcessTimeout);
    QTRY_VERIFY(!media->readingBrowserRecord());
    m_platform->clock.advance(1.0); // past the artwork's wait for a steady track
    // Exactly one expiry timer despite the double start, and stop removes it.
    QCOMPARE(m_platform->clock.activeTimerCount(), 1);
    media->stop();
    QCOMPARE(m_platform->clock.activeTimerCount(), 0);
    // stop leaves the missing-adapter error as it was.
    QCOMPARE(media->error(), std::optional(UniversalMedia::missingAdapterMessage()));
}

void UniversalMediaTest::aSquatterOnTheStreamNameIsIgnored_data()
{
    QTest::addColumn<QString>("mode");
    // The squatter either sends forged lines or stays silent.
    QTest::newRow("forged lines") << QStringLiteral("forge");
    QTest::newRow("silent") << QStringLiteral("silent");
}

void UniversalMediaTest::aSquatterOnTheStreamNameIsIgnored()
{
    QFETCH(QString, mode);
    // Owns the stream's name before any adapter runs, and names another player as the shown one.
    QProcess squatter;
    // The script takes the mode and the name of the player it claims is shown, and prints "owned"
    // once it holds the stream's bus name.
    squatter.start(QStringLiteral("/usr/bin/python3"),
                   {qEnvironmentVariable("TAVELIN_SOURCE_DIR") + QStringLiteral("/tests/support/stream_squatter.py"), mode,
                    QStringLiteral("org.mpris.MediaPlayer2.beta")});
    QVERIFY(squatter.waitForReadyRead(SlowProcessTimeout));
    // The first read may deliver only part of a line, so it waits again until a whole line is
    // there.
    QVERIFY(squatter.canReadLine() || squatter.waitForReadyRead(SlowProcessTimeout));
    QCOMPARE(squatter.readLine().trimmed(), QByteArray("owned"));
    TestMprisPlayerProcess other;
    // A real player under the name the squatter points to; it must never receive a command.
    QVERIFY(other.start(QStringLiteral("beta"), QStringLiteral("org.example.Beta")));
    auto player = startPlayingPlayer(QStringLiteral("Real Song"));
    QVERIFY(player);

    auto media = makeMedia();
    QStringList titles;
    connect(media.get(), &UniversalMedia::snapshotChanged, this,
            [&] { titles.append(media->snapshot() ? media->snapshot()->title : QString()); });
    media->start();
    QTRY_COMPARE_WITH_TIMEOUT(media->snapshot() ? media->snapshot()->title : QString(), QStringLiteral("Real Song"),
                              SlowProcessTimeout);
    // On failure the message lists every title seen, joined by |.
    QVERIFY2(!titles.contains(QStringLiteral("Forged 8")), qPrintable(titles.join(u'|')));

    // Commands go to the player shown, not to the one the squatter names.
    media->send(UniversalMedia::TogglePlayPause);
    QVERIFY(player->waitForCall(QStringLiteral("PlayPause")));
    QVERIFY(!other.calls().contains(QStringLiteral("PlayPause")));
    media->stop();
    // Killing and reaping the squatter releases its bus name before the next test.
    squatter.kill();
    squatter.waitForFinished();
}

TAVELIN_TEST_GUILESS_MAIN(UniversalMediaTest)
#include "tst_universalmedia.moc"
