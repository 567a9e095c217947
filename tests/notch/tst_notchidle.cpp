// The real app on the test session's screen: while the pointer rests or moves away from the bar
// its main thread sleeps, and a move onto the bar still opens the card on time.
#include "DesktopDriver.h"
#include "TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Tavelin::Testing;

namespace {

// How often the main thread of a process has gone to sleep after running.
qint64 mainThreadSwitches(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/task/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    qint64 switches = 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
            switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return switches;
}

qint64 switchesDuring(qint64 pid, int milliseconds)
{
    const qint64 before = mainThreadSwitches(pid);
    QTest::qWait(milliseconds);
    return mainThreadSwitches(pid) - before;
}

// Asks the app's main thread a question over the bus and waits for the answer: anything the X
// server sent the app before the question was asked has been handled by then.
bool askTheApp()
{
    return DesktopDriver::run(QStringLiteral("gdbus"),
                              {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("-d"),
                               QStringLiteral("org.tavelin.Tavelin"), QStringLiteral("-o"),
                               QStringLiteral("/org/tavelin/Tavelin"), QStringLiteral("-m"),
                               QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                               QStringLiteral("org.tavelin.Tavelin1"), QStringLiteral("Selected")})
        .has_value();
}

// About 100 moves a second for two seconds, as a mouse reports them, around (300, 600).
QStringList movesElsewhere()
{
    QStringList arguments = DesktopDriver::moveArguments(300, 600);
    for (int i = 0; i < 100; ++i) {
        const QString step = QString::number(i % 2 ? -7 : 7);
        arguments << QStringLiteral("mousemove_relative") << QStringLiteral("--") << step << step
                  << QStringLiteral("sleep") << QStringLiteral("0.01");
    }
    return arguments;
}

} // namespace

class NotchIdleTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QProcess m_app;
    QString m_window;

    QRect panelGeometry() { return DesktopDriver::windowGeometry(m_window).value_or(QRect()); }

    void launch(const QString &platform)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("CODEX_HOME"), m_home.filePath(QStringLiteral("codex")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.insert(QStringLiteral("TAVELIN_REPORT_FIRST_PAINT"), QStringLiteral("1"));
        m_app.setProcessEnvironment(environment);
        m_app.start(qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/bin/tavelin"), {});
        QVERIFY(m_app.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += m_app.readAllStandardOutput()).contains("first-paint"), 15000);
    }

    void quit()
    {
        m_app.terminate();
        QVERIFY(m_app.waitForFinished(10000));
    }

    // Rests the pointer for two seconds, then counts the main thread's wake-ups for five.
    void expectSleepWhileResting()
    {
        QTest::qWait(2000);
        QCOMPARE(switchesDuring(m_app.processId(), 5000), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without the music module nothing else wakes the app: the browser record's poll is
        // the one timer a collapsed app keeps.
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("config/tavelin"))));
        QFile preferences(m_home.filePath(QStringLiteral("config/tavelin/preferences.json")));
        QVERIFY(preferences.open(QIODevice::WriteOnly));
        const QJsonArray modules{QStringLiteral("Focus"), QStringLiteral("Projects"), QStringLiteral("Shelf")};
        preferences.write(QJsonDocument(QJsonObject{{QStringLiteral("enabledModules"), modules}}).toJson());
        preferences.close();

        QVERIFY(DesktopDriver::movePointer(100, 700));
        launch(QStringLiteral("xcb"));
        QTRY_VERIFY_WITH_TIMEOUT(DesktopDriver::visibleWindows(QStringLiteral("Tavelin")).size() == 1, 15000);
        m_window = DesktopDriver::visibleWindows(QStringLiteral("Tavelin")).first();
    }

    void cleanupTestCase()
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished();
        }
    }

    void restingAwayFromTheBarMakesNoWakeUps() { expectSleepWhileResting(); }

    void aMoveOntoTheBarStillOpensTheCardAfterTheDelay()
    {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(DesktopDriver::movePointer(720, 5));
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry().size(), QSize(700, 462), 5000);
        // The open delay counts from the move, not from a later tick; reading the window's
        // geometry through xdotool adds some time.
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= 450 && waited < 1500, qPrintable(QString::number(waited)));
    }

    void afterLeavingTheCardItSleepsAgain()
    {
        // Rest on the open card first: only a card the controller has seen the pointer on
        // closes on leaving, and a loaded machine may tick late.
        QTest::qWait(400);
        QVERIFY(DesktopDriver::movePointer(720, 700));
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry().size(), QSize(152, 32), 5000);
        expectSleepWhileResting();
    }

    void movingAwayFromTheBarMakesNoWakeUps()
    {
        // What the question costs the main thread by itself.
        const qint64 pid = m_app.processId();
        qint64 questionCost = 0;
        for (int i = 0; i < 3; ++i) {
            const qint64 before = mainThreadSwitches(pid);
            QVERIFY(askTheApp());
            questionCost = std::max(questionCost, mainThreadSwitches(pid) - before);
        }

        // The X server tells clients once when another input device starts to move the pointer.
        QVERIFY(DesktopDriver::run(QStringLiteral("xdotool"), movesElsewhere()));
        QVERIFY(askTheApp());

        const qint64 before = mainThreadSwitches(pid);
        QVERIFY(DesktopDriver::run(QStringLiteral("xdotool"), movesElsewhere()));
        QVERIFY(askTheApp());
        const qint64 switches = mainThreadSwitches(pid) - before;
        // A hundred moves woke a polling app a hundred times; the browser record's own 2-second
        // poll may tick once (two switches) while they run, on a loaded machine more slowly.
        const qint64 recordPoll = 2;
        QVERIFY2(switches <= questionCost + recordPoll,
                 qPrintable(QStringLiteral("%1 wake-ups, the question alone %2").arg(switches).arg(questionCost)));
        quit();
    }
};

TAVELIN_TEST_MAIN(NotchIdleTest)
#include "tst_notchidle.moc"
