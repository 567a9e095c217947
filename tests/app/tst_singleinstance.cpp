// One bar per session: many launches at once, and a name owner that never answers.
#include "AppInstance.h"
#include "DesktopDriver.h"
#include "TestMain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Tavelin::Testing;

namespace {

// The bus name that decides which process is the one instance; isOwned and the squatter script use
// the same string.
const QString Service = QStringLiteral("org.tavelin.Tavelin");

int visibleBars()
{
    return int(DesktopDriver::visibleWindows(QStringLiteral("Tavelin")).size());
}

} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private:
    AppInstance m_app;

    // Starts the app binary with the AppInstance's environment so it joins the same session and
    // bus. It does not wait for the start, and the caller owns the process. A positive timeout is
    // passed through TAVELIN_INSTANCE_ANSWER_TIMEOUT_MS; 0 leaves that variable unset.
    std::unique_ptr<QProcess> launch(int answerTimeoutMs = 0)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = m_app.environment();
        if (answerTimeoutMs > 0)
            environment.insert(QStringLiteral("TAVELIN_INSTANCE_ANSWER_TIMEOUT_MS"), QString::number(answerTimeoutMs));
        process->setProcessEnvironment(environment);
        process->start(m_app.binDirectory() + QStringLiteral("/tavelin"), {});
        return process;
    }

    static bool isOwned()
    {
        const QDBusReply<bool> owned = QDBusConnection::sessionBus().interface()->isServiceRegistered(Service);
        // An invalid reply, for example a failed bus call, counts as not owned, just like an
        // unregistered name.
        return owned.isValid() && owned.value();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(DesktopDriver::movePointer(100, 700));
        // Both tests assume no process holds the name when they begin.
        QVERIFY(!isOwned());
    }

    void manyLaunchesAtOnceLeaveOneBar()
    {
        constexpr int Launches = 50;
        std::vector<std::unique_ptr<QProcess>> launches;
        for (int i = 0; i < Launches; ++i)
            launches.push_back(launch());
        // Every launch but the one that owns the name hands over and ends.
        QVERIFY(AppInstance::waitFor(
            [&] {
                // Waits up to 240 s until exactly 49 of the 50 launches have exited. Each exited
                // one must have ended normally with code 0, with its stderr shown if not.
                return std::count_if(launches.begin(), launches.end(),
                                     [](const auto &p) { return p->state() == QProcess::NotRunning; })
                    == Launches - 1;
            },
            240000));
        QProcess *survivor = nullptr;
        for (const auto &process : launches) {
            if (process->state() != QProcess::NotRunning)
                survivor = process.get();
            else
                QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                         process->readAllStandardError().constData());
        }
        QVERIFY(survivor);
        // The one launch still running must own the bus name and show exactly one bar.
        QVERIFY(AppInstance::waitFor([&] { return m_app.nameOwner() == survivor->processId(); }));
        QTRY_COMPARE_WITH_TIMEOUT(visibleBars(), 1, 20000);

        // Ending the survivor removes the bar and frees the name for the next test.
        survivor->terminate();
        QVERIFY(survivor->waitForFinished(10000));
        QTRY_COMPARE(visibleBars(), 0);
    }

    void anOwnerThatNeverAnswersStartsNoSecondBar()
    {
        // Owns the name and never reads a message: dbus-python without a main loop.
        QProcess squatter;
        // The script claims the name with the do-not-queue flag, prints "owned" and sleeps, so it
        // never answers a call on that name.
        squatter.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-c"),
                        QStringLiteral("import dbus, sys, time\n"
                                       "bus = dbus.SessionBus()\n"
                                       "bus.request_name('org.tavelin.Tavelin', dbus.bus.NAME_FLAG_DO_NOT_QUEUE)\n"
                                       "print('owned', flush=True)\n"
                                       "time.sleep(3600)\n")});
        QVERIFY(squatter.waitForReadyRead(10000));
        // The first readyRead may arrive before the whole line, so this waits once more if the
        // line is not complete.
        QVERIFY(squatter.canReadLine() || squatter.waitForReadyRead(10000));
        QCOMPARE(squatter.readLine().trimmed(), QByteArray("owned"));
        QCOMPARE(m_app.nameOwner(), squatter.processId());

        std::vector<std::unique_ptr<QProcess>> launches;
        // With a 2000 ms answer timeout, each launch must give up with exit code 1. Its stderr
        // must name the squatter's process id.
        for (int i = 0; i < 3; ++i)
            launches.push_back(launch(2000));
        for (const auto &process : launches) {
            QVERIFY(process->waitForFinished(60000));
            QCOMPARE(process->exitCode(), 1);
            const QByteArray message = process->readAllStandardError();
            QVERIFY2(message.contains("holds the bus name org.tavelin.Tavelin and does not answer"), message.constData());
            QVERIFY2(message.contains(QByteArray::number(squatter.processId())), message.constData());
        }
        QCOMPARE(visibleBars(), 0);

        // Once it has gone, one launch starts the one bar.
        squatter.kill();
        QVERIFY(squatter.waitForFinished());
        // The bus may still list the killed squatter for a moment, so this waits until the name is
        // free before starting the app.
        QVERIFY(AppInstance::waitFor([] { return !isOwned(); }));
        QVERIFY(m_app.start());
        QTRY_COMPARE_WITH_TIMEOUT(visibleBars(), 1, 20000);
        m_app.stop();
    }
};

TAVELIN_TEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
