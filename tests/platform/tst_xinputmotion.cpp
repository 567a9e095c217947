// Pointer motion as XInput 2 reports it on a real X server: moves made as a mouse makes them
// (XTest, through xdotool), a flood of them, and a server that goes away.
#include "DesktopDriver.h"
#include "TestMain.h"
#include "platform/linux/XInputMotionMonitor.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

bool nudge(int count = 1)
{
    QStringList arguments;
    for (int i = 0; i < count; ++i)
        arguments << QStringLiteral("mousemove_relative") << QStringLiteral("--") << QString::number(i % 2 ? -1 : 1)
                  << QStringLiteral("0");
    return DesktopDriver::run(QStringLiteral("xdotool"), arguments, 60000).has_value();
}

double cpuSeconds()
{
    timespec time = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return time.tv_sec + time.tv_nsec / 1e9;
}

// CPU this process spends while the event loop runs for a while with nothing to do.
double idleCpuSeconds(int milliseconds)
{
    const double before = cpuSeconds();
    QTest::qWait(milliseconds);
    return cpuSeconds() - before;
}

} // namespace

class XInputMotionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportsTheFirstMoveWhileWatched()
    {
        XInputMotionMonitor monitor;
        QVERIFY(monitor.available());
        QSignalSpy moved(&monitor, &PointerMotionMonitor::moved);

        QVERIFY(nudge());
        QTest::qWait(200);
        QCOMPARE(moved.count(), 0); // not watched yet

        QVERIFY(monitor.watch());
        QVERIFY(nudge());
        QTRY_COMPARE(moved.count(), 1);

        // Watching ends with the report.
        QVERIFY(nudge());
        QTest::qWait(200);
        QCOMPARE(moved.count(), 1);

        QVERIFY(monitor.watch());
        monitor.unwatch();
        QVERIFY(nudge());
        QTest::qWait(200);
        QCOMPARE(moved.count(), 1);
    }

    void aFloodIsReportedOnceAndLeavesNoWork()
    {
        XInputMotionMonitor monitor;
        QSignalSpy moved(&monitor, &PointerMotionMonitor::moved);
        QSignalSpy lost(&monitor, &PointerMotionMonitor::lost);
        QVERIFY(monitor.watch());

        // xdotool runs on its own while this event loop keeps draining.
        QProcess flood;
        QStringList arguments;
        for (int i = 0; i < 10000; ++i)
            arguments << QStringLiteral("mousemove_relative") << QStringLiteral("--") << QString::number(i % 2 ? -1 : 1)
                      << QStringLiteral("0");
        flood.start(QStringLiteral("xdotool"), arguments);
        QVERIFY(flood.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(flood.state() == QProcess::NotRunning, 60000);
        QCOMPARE(flood.exitCode(), 0);

        QTest::qWait(200);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(lost.count(), 0);
        QVERIFY2(idleCpuSeconds(500) < 0.1, "the event loop keeps working after the flood");
        // Still usable.
        QVERIFY(monitor.watch());
        QVERIFY(nudge());
        QTRY_COMPARE(moved.count(), 2);
    }

    void aServerGoingAwayIsReportedOnce()
    {
        // A second X server of our own, which this test may stop.
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("320x240x24")});
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 10000);
        const QByteArray display = ':' + server.readLine().trimmed();

        const QByteArray ours = qgetenv("DISPLAY");
        qputenv("DISPLAY", display);
        XInputMotionMonitor monitor;
        qputenv("DISPLAY", ours);
        QSignalSpy lost(&monitor, &PointerMotionMonitor::lost);
        QVERIFY(monitor.watch());

        server.kill();
        server.waitForFinished();
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!monitor.available());
        QVERIFY(!monitor.watch());
        QVERIFY2(idleCpuSeconds(500) < 0.1, "the event loop keeps working after the server went away");
        QCOMPARE(lost.count(), 1);
    }
};

TAVELIN_TEST_MAIN(XInputMotionTest)
#include "tst_xinputmotion.moc"
