// Quitting the real app: SIGTERM ends it at once, even while an artwork lookup waits for a
// resolver that does not answer.
#include "TestMain.h"
#include "TestMprisPlayerProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Tavelin::Testing;

class QuitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sigtermDoesNotWaitForNameLookups()
    {
        const QString build = qEnvironmentVariable("TAVELIN_BUILD_DIR");
        TestMprisPlayerProcess player;
        QVERIFY(player.start(QStringLiteral("quittest")));
        // A track nobody has looked up yet, without artwork: the app searches online for it.
        const QString title = QStringLiteral("Quit Song %1").arg(QRandomGenerator::global()->generate());
        QVERIFY(player.command(QStringLiteral("track ") + title + QStringLiteral("\tQuit Artist\t200")));
        QVERIFY(player.command(QStringLiteral("play")));

        QTemporaryDir home;
        const QString marker = home.filePath(QStringLiteral("lookup-began"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("CODEX_HOME"), home.filePath(QStringLiteral("codex")));
        environment.insert(QStringLiteral("LD_PRELOAD"), build + QStringLiteral("/tests/libslow-name-lookup.so"));
        environment.insert(QStringLiteral("SLOW_LOOKUP_MARKER"), marker);
        // The sanitizer build wants its runtime first; the lookup shim does not mind.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(build + QStringLiteral("/bin/tavelin"), {});
        QVERIFY(app.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);

        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(15000));
        const qint64 took = clock.elapsed();
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        // The lookup would hold the process for ten seconds; the target is half a second,
        // measured by bench/idle.
        QVERIFY2(took < 3000, qPrintable(QStringLiteral("%1 ms").arg(took)));
    }
};

TAVELIN_TEST_GUILESS_MAIN(QuitTest)
#include "tst_quit.moc"
