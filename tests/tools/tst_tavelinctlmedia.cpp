// tavelinctl now-playing and send beside a running app: the command line shows the player the
// app shows and names the player its command reached.
#include "FakePlatform.h"
#include "TestMain.h"
#include "TestMprisPlayerProcess.h"
#include "media/UniversalMedia.h"
#include "platform/linux/DesktopEntryNames.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// Timeout for waits on the app's view of separate player processes; a tavelinctl run has its own
// 30 s limit in tavelinctl().
constexpr int SlowProcessTimeout = 15000;
// Registered on the session bus by this process while it plays the app, so tavelinctl finds the
// app running.
const QString AppName = QStringLiteral("org.tavelin.Tavelin");

// Result of one tavelinctl run; the defaults (exit -1, empty output) are what a run that does not
// finish within 30 s returns.
struct Output
{
    int exitCode = -1;
    QString out;
    QString err;
    // True when the process ended abnormally, in which case exitCode carries no meaning.
    bool crashed = false;
};

// A cover as players leave it on disk: a large photo-like JPEG, a little under the 3 MB that
// is read, so that decoding it takes a while.
QByteArray largeCover()
{
    // 2600 × 2600 pixels of per-pixel noise keep JPEG compression weak, so the file is large; the
    // test checks that it stays under 3,000,000 bytes.
    QImage image(2600, 2600, QImage::Format_RGB32);
    quint32 noise = 1;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A linear congruential generator seeded with 1, so the image and its encoded size are
            // the same on every run.
            noise = noise * 1664525u + 1013904223u;
            // Red and green are gradients wrapping at 256; the top 4 bits of noise give blue from
            // 64 to 184 in steps of 8.
            line[x] = qRgb((x / 9) & 0xff, (y / 7) & 0xff, int(noise >> 28) * 8 + 64);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// The position in "… 12.3 of 240.0 s …".
std::optional<double> printedPosition(const QString &text)
{
    // The two spaces anchor the number, e.g. "  12.3 of 240.0 s" gives 12.3; nullopt when no such
    // text is printed.
    static const QRegularExpression position(QStringLiteral("  ([0-9.]+) of [0-9.]+ s"));
    const QRegularExpressionMatch match = position.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

// Where the player says it is, in seconds.
double playerPosition(const QString &name)
{
    const QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.mpris.MediaPlayer2.") + name, QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
        << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Position");
    const QDBusReply<QDBusVariant> reply = QDBusConnection::sessionBus().call(get);
    // MPRIS Position is in microseconds, e.g. 5000000 becomes 5.0; -1 when the player does not
    // answer.
    return reply.isValid() ? double(reply.value().variant().toLongLong()) / 1e6 : -1;
}

} // namespace

class TavelinctlMediaTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_data;

    // Runs the built tavelinctl from TAVELIN_BUILD_DIR with XDG_DATA_HOME pointing at m_data, so
    // it sees the desktop entries and cover this test writes there.
    Output tavelinctl(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        process.setProcessEnvironment(environment);
        process.start(qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/bin/tavelinctl"), arguments);
        // A run still going after 30 s returns the default Output, which fails the exit-code
        // checks.
        if (!process.waitForFinished(30000))
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError()), process.exitStatus() != QProcess::NormalExit};
    }

    std::unique_ptr<TestMprisPlayerProcess> player(const QString &name, const QString &desktopEntry, const QString &title)
    {
        auto started = std::make_unique<TestMprisPlayerProcess>();
        // nullptr if the player does not start or refuses the track command; the track fields are
        // separated by tabs.
        if (!started->start(name, desktopEntry) || !started->command(QStringLiteral("track %1\tBand\t200").arg(title)))
            return nullptr;
        return started;
    }

    void writeDesktopEntry(const QString &id, const QString &name)
    {
        QDir().mkpath(m_data.filePath(QStringLiteral("applications")));
        QFile file(m_data.filePath(QStringLiteral("applications/%1.desktop").arg(id)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n").arg(name).toUtf8());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs the private session bus of scripts/session.sh");
        // The names tavelinctl should print for players whose desktop entry or bus name matches
        // these ids.
        writeDesktopEntry(QStringLiteral("org.example.First"), QStringLiteral("First Player"));
        writeDesktopEntry(QStringLiteral("org.example.Second"), QStringLiteral("Second Player"));
        writeDesktopEntry(QStringLiteral("chromium"), QStringLiteral("Chromium Web Browser"));
    }

    void oneAnswerToWhatPlays_data()
    {
        // Whichever starts last is shown; a process without the history cannot tell, so one
        // of the two orders shows any disagreement.
        QTest::addColumn<bool>("secondStartsLast");
        QTest::newRow("first, then second") << true;
        QTest::newRow("second, then first") << false;
    }

    void oneAnswerToWhatPlays()
    {
        QFETCH(bool, secondStartsLast);
        auto first = player(QStringLiteral("ctlfirst"), QStringLiteral("org.example.First"), QStringLiteral("One"));
        auto second = player(QStringLiteral("ctlsecond"), QStringLiteral("org.example.Second"), QStringLiteral("Two"));
        QVERIFY(first && second);

        // The app's media service, with its own adapter stream; this process stands for the
        // app, so it holds the app's name.
        QVERIFY(QDBusConnection::sessionBus().registerService(AppName));
        // The guard drops the name even when a QVERIFY below returns early, so the next test can
        // register it again.
        const auto releaseName = qScopeGuard([] { QDBusConnection::sessionBus().unregisterService(AppName); });
        FakePlatform platform;
        DesktopEntryNames installed;
        PlatformContext context = platform.context();
        context.installedApplications = &installed;
        context.resourceDirectory = qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/share/tavelin");
        // The app's media service runs inside the test process; connected() tells when it is
        // following the players.
        UniversalMedia app(context, nullptr);
        app.start();
        QTRY_VERIFY_WITH_TIMEOUT(app.connected(), SlowProcessTimeout);

        // early plays first and late second; the app and tavelinctl must both show late, the
        // player that began playing most recently.
        TestMprisPlayerProcess &early = secondStartsLast ? *first : *second;
        TestMprisPlayerProcess &late = secondStartsLast ? *second : *first;
        const QString lateBundle = secondStartsLast ? QStringLiteral("org.example.Second") : QStringLiteral("org.example.First");
        const QString lateName = secondStartsLast ? QStringLiteral("Second Player") : QStringLiteral("First Player");
        QVERIFY(early.command(QStringLiteral("play")));
        // Waiting until the app sees the first play keeps the two starts from reaching it in the
        // wrong order.
        QTRY_VERIFY_WITH_TIMEOUT(app.snapshot() && app.snapshot()->playing, SlowProcessTimeout);
        QVERIFY(late.command(QStringLiteral("play")));
        QTRY_COMPARE_WITH_TIMEOUT(app.snapshot().value_or(MediaSnapshot()).bundle, std::optional(lateBundle), SlowProcessTimeout);

        const Output shown = tavelinctl({QStringLiteral("now-playing"), QStringLiteral("--json")});
        QCOMPARE(shown.exitCode, 0);
        // The JSON bundle printed by tavelinctl must match the bundle the app shows.
        QCOMPARE(QJsonDocument::fromJson(shown.out.toUtf8()).object().value(QStringLiteral("bundle")).toString(), lateBundle);
        // That warning is printed when tavelinctl does not find the app, as withoutTheAppItSaysSo
        // shows.
        QVERIFY2(!shown.err.contains(QLatin1String("not following")), qPrintable(shown.err));

        const Output sent = tavelinctl({QStringLiteral("send"), QStringLiteral("play-pause")});
        QCOMPARE(sent.exitCode, 0);
        QCOMPARE(sent.out.trimmed(), QStringLiteral("sent to ") + lateName);
        QVERIFY(late.waitForCall(QStringLiteral("PlayPause")));
        // The command reached only the shown player.
        QVERIFY(!early.calls().contains(QStringLiteral("PlayPause")));
        app.stop();
    }

    void playerControlsAndChoiceFromTheCommandLine()
    {
        auto first = player(QStringLiteral("ctlpickone"), QStringLiteral("org.example.First"), QStringLiteral("One"));
        auto second = player(QStringLiteral("ctlpicktwo"), QStringLiteral("org.example.Second"), QStringLiteral("Two"));
        QVERIFY(first && second);
        QVERIFY(QDBusConnection::sessionBus().registerService(AppName)); // this process stands for the app
        const auto releaseName = qScopeGuard([] { QDBusConnection::sessionBus().unregisterService(AppName); });
        FakePlatform platform;
        DesktopEntryNames installed;
        PlatformContext context = platform.context();
        context.installedApplications = &installed;
        context.resourceDirectory = qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/share/tavelin");
        UniversalMedia app(context, nullptr);
        app.start();
        QTRY_VERIFY_WITH_TIMEOUT(app.connected(), SlowProcessTimeout);
        QVERIFY(first->command(QStringLiteral("play")));
        // The second play is sent only once the app shows One, so the order is certain.
        QTRY_VERIFY_WITH_TIMEOUT(app.snapshot() && app.snapshot()->title == QLatin1String("One"), SlowProcessTimeout);
        QVERIFY(second->command(QStringLiteral("play")));
        QTRY_VERIFY_WITH_TIMEOUT(app.snapshot() && app.snapshot()->title == QLatin1String("Two")
                                     && app.snapshot()->players.size() == 2,
                                 SlowProcessTimeout);

        const Output listed = tavelinctl({QStringLiteral("player"), QStringLiteral("list")});
        QCOMPARE(listed.exitCode, 0);
        const QStringList lines = listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // Players are listed in order, with "* " before the shown one and two spaces before the
        // others.
        QVERIFY2(lines.at(0).startsWith(QLatin1String("  First Player  One")), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).startsWith(QLatin1String("* Second Player  Two")), qPrintable(lines.at(1)));

        // The choice sticks in the app until another player begins playing.
        const Output used = tavelinctl({QStringLiteral("player"), QStringLiteral("use"), QStringLiteral("first player")});
        QVERIFY2(used.exitCode == 0, qPrintable(used.err));
        // The name matches regardless of case: "first player" picks First Player.
        QCOMPARE(used.out.trimmed(), QStringLiteral("showing First Player"));
        QTRY_COMPARE_WITH_TIMEOUT(app.snapshot().value_or(MediaSnapshot()).title, QStringLiteral("One"), SlowProcessTimeout);
        // An unknown player name gives exit code 1.
        QCOMPARE(tavelinctl({QStringLiteral("player"), QStringLiteral("use"), QStringLiteral("nobody")}).exitCode, 1);

        // Every request reaches the chosen player.
        const QList<std::pair<QStringList, QString>> requests{
            {{QStringLiteral("seek"), QStringLiteral("42")}, QStringLiteral("SetPosition /org/tavelin/track/1 42000000")},
            {{QStringLiteral("seek"), QStringLiteral("-5")}, QStringLiteral("Seek -5000000")},
            {{QStringLiteral("volume"), QStringLiteral("0.3")}, QStringLiteral("SetVolume 0.3")},
            {{QStringLiteral("shuffle"), QStringLiteral("on")}, QStringLiteral("SetShuffle 1")},
            {{QStringLiteral("loop"), QStringLiteral("track")}, QStringLiteral("SetLoopStatus Track")},
        };
        // For each request, the first player's last call of that method must carry the expected
        // arguments, e.g. seek 42 gives SetPosition with the track id and 42000000 µs, while seek
        // -5 gives a relative Seek of -5000000.
        for (const auto &[request, call] : requests) {
            const Output sent = tavelinctl(QStringList{QStringLiteral("send")} + request);
            QVERIFY2(sent.exitCode == 0, qPrintable(request.join(u' ') + sent.err));
            QCOMPARE(sent.out.trimmed(), QStringLiteral("sent to First Player"));
            // The expected call is split into the method, before the first space, and its
            // arguments after it.
            const QString method = call.section(QLatin1Char(' '), 0, 0);
            QVERIFY(first->waitForCall(method));
            QCOMPARE(first->lastCall(method), call.section(QLatin1Char(' '), 1));
        }
        // The second player, though still playing, received none of the requests.
        QVERIFY(second->calls().isEmpty());
        // An out-of-range or non-numeric volume, an unknown loop mode and a missing seek target
        // are usage errors with exit code 2, unlike the 1 of an unknown player.
        for (const QStringList &bad : {QStringList{QStringLiteral("volume"), QStringLiteral("1.5")},
                                       QStringList{QStringLiteral("volume"), QStringLiteral("nan")},
                                       QStringList{QStringLiteral("loop"), QStringLiteral("sideways")},
                                       QStringList{QStringLiteral("seek")}})
            QCOMPARE(tavelinctl(QStringList{QStringLiteral("send")} + bad).exitCode, 2);

        QVERIFY(second->command(QStringLiteral("pause")));
        // players.value(1) is the second player, in the order the list printed.
        QTRY_VERIFY_WITH_TIMEOUT(app.snapshot() && !app.snapshot()->players.value(1).playing, SlowProcessTimeout);
        QVERIFY(second->command(QStringLiteral("play")));
        // Once the second player plays again, the app leaves the chosen First Player and shows
        // Two.
        QTRY_COMPARE_WITH_TIMEOUT(app.snapshot().value_or(MediaSnapshot()).title, QStringLiteral("Two"), SlowProcessTimeout);
        app.stop();
    }

    void withoutTheAppItSaysSo()
    {
        // No app service here and AppName is not registered, so tavelinctl has only the bus to go
        // by.
        auto only = player(QStringLiteral("ctlalone"), QStringLiteral("org.example.First"), QStringLiteral("Alone"));
        QVERIFY(only && only->command(QStringLiteral("play")));
        const Output shown = tavelinctl({QStringLiteral("now-playing")});
        QCOMPARE(shown.exitCode, 0);
        QVERIFY2(shown.out.startsWith(QLatin1String("Alone")), qPrintable(shown.out));
        // Without the app the answer still comes, with this warning on stderr.
        QVERIFY2(shown.err.contains(QLatin1String("Tavelin is not following the players")), qPrintable(shown.err));
        const Output sent = tavelinctl({QStringLiteral("send"), QStringLiteral("play-pause")});
        // The play-pause request still reaches the one playing player, named from its desktop
        // entry.
        QVERIFY2(sent.out.trimmed() == QLatin1String("sent to First Player"), qPrintable(sent.out + sent.err));
        QVERIFY(only->waitForCall(QStringLiteral("PlayPause")));
    }

    void nowPlayingWithArtworkEndsCleanly()
    {
        // The cover is still being decoded when the command has printed and returns.
        QFile cover(m_data.filePath(QStringLiteral("cover.jpg")));
        QVERIFY(cover.open(QIODevice::WriteOnly));
        const QByteArray bytes = largeCover();
        // Staying under the 3,000,000 bytes that are read means the printed artwork size must
        // equal bytes.size().
        QVERIFY(bytes.size() < 3'000'000);
        QVERIFY(cover.write(bytes) == bytes.size());
        cover.close();
        auto covered = std::make_unique<TestMprisPlayerProcess>();
        QVERIFY(covered->start(QStringLiteral("ctlcovered"), QStringLiteral("org.example.First")));
        QVERIFY(covered->command(QStringLiteral("track Covered\tBand\t240\t%1")
                                     .arg(QUrl::fromLocalFile(cover.fileName()).toString())));
        QVERIFY(covered->command(QStringLiteral("play")));

        // Repeated 30 times because whether decoding is still going on at exit differs from run to
        // run; every run must exit normally with code 0, print the full artwork size and give no
        // QMutex warning.
        for (int run = 0; run < 30; ++run) {
            const Output shown = tavelinctl({QStringLiteral("now-playing")});
            // said gathers the run number, exit status and both outputs for the failure message.
            const QString said = QStringLiteral("run %1: exit %2%3\n%4%5")
                                     .arg(run)
                                     .arg(shown.exitCode)
                                     .arg(shown.crashed ? QStringLiteral(" (crashed)") : QString(), shown.out, shown.err);
            QVERIFY2(!shown.crashed && shown.exitCode == 0, qPrintable(said));
            QVERIFY2(shown.out.contains(QStringLiteral("artwork %1 bytes").arg(bytes.size())), qPrintable(said));
            QVERIFY2(!shown.err.contains(QLatin1String("QMutex")), qPrintable(said));
        }
    }

    void nowPlayingGivesThePositionNow()
    {
        // A fast player makes every millisecond since the app's last line a second of music.
        auto fast = player(QStringLiteral("ctlfast"), QStringLiteral("org.example.First"), QStringLiteral("Fast"));
        // A very long track, so the fast-moving position stays inside it.
        QVERIFY(fast && fast->command(QStringLiteral("track Fast\tBand\t10000000")));
        FakePlatform platform;
        PlatformContext context = platform.context();
        context.resourceDirectory = qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/share/tavelin");
        UniversalMedia app(context, nullptr);
        app.start();
        QTRY_VERIFY_WITH_TIMEOUT(app.connected(), SlowProcessTimeout);
        QVERIFY(fast->command(QStringLiteral("seek 5000")));
        // At rate 1000 each real millisecond is a second of track, so any delay in the answer
        // shows up as seconds.
        QVERIFY(fast->command(QStringLiteral("rate 1000")));
        QVERIFY(fast->command(QStringLiteral("play")));
        // Waits until the app has seen both the playing state and the rate, so its last line
        // already carries them.
        QTRY_VERIFY_WITH_TIMEOUT(app.snapshot() && app.snapshot()->playing && app.snapshot()->rate == 1000,
                                 SlowProcessTimeout);

        // Nothing changes while the command runs: its answer is the app's last line, carried on.
        const double before = playerPosition(QStringLiteral("ctlfast"));
        const Output shown = tavelinctl({QStringLiteral("now-playing")});
        const double after = playerPosition(QStringLiteral("ctlfast"));
        QCOMPARE(shown.exitCode, 0);
        const std::optional<double> printed = printedPosition(shown.out);
        QVERIFY2(printed, qPrintable(shown.out));
        // Reading the player's position takes a moment, a few seconds at this rate.
        constexpr double Slack = 20;
        // The printed position must lie strictly between the player's positions read before and
        // after, each raised by 20 s of slack, e.g. before 120 and after 180 accept anything above
        // 140 and below 200.
        QVERIFY2(*printed > before + Slack && *printed < after + Slack,
                 qPrintable(QStringLiteral("printed %1, player %2 before and %3 after").arg(*printed).arg(before).arg(after)));
        app.stop();
    }

    void instanceNameFindsItsDesktopEntry()
    {
        // Chromium publishes no DesktopEntry and adds its process to the bus name.
        auto chromium = player(QStringLiteral("chromium.instance42"), QString(), QStringLiteral("Video"));
        // The player announces no desktop entry, so tavelinctl must relate the bus name
        // chromium.instance42 to the chromium entry written in initTestCase to print the browser's
        // name with its state.
        QVERIFY(chromium && chromium->command(QStringLiteral("play")));
        const Output shown = tavelinctl({QStringLiteral("now-playing")});
        QVERIFY2(shown.out.contains(QLatin1String("[Chromium Web Browser, playing]")), qPrintable(shown.out));
    }
};

TAVELIN_TEST_GUILESS_MAIN(TavelinctlMediaTest)
#include "tst_tavelinctlmedia.moc"
