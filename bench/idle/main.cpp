// The idle app: collapsed, nothing playing, pointer away. Prints its CPU use over a window of
// seconds (with the 20 Hz pointer poll running), its resident memory, and the time from
// process start to the panel's first paint. Run inside the test session (make bench).
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include "../support/ProcessStats.h"

#include <unistd.h>

using namespace Tavelin::Bench;

namespace {

// The peers: the plainest Qt program that polls the pointer twenty times a second, and one
// whose timer does nothing at all (the floor of any 20 Hz poll on this machine).
int runPeer(int argc, char *argv[], bool queryPointer)
{
    QGuiApplication app(argc, argv);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [queryPointer] {
        if (queryPointer)
            QCursor::pos();
    });
    poll.start(50);
    return app.exec();
}

double elapsedSeconds(const QElapsedTimer &timer)
{
    return timer.elapsed() / 1000.0;
}

double cpuPercent(qint64 ticks, double seconds)
{
    return 100.0 * ticks / sysconf(_SC_CLK_TCK) / seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--naive-poll") == 0)
        return runPeer(argc, argv, true);
    if (argc > 1 && qstrcmp(argv[1], "--empty-timer") == 0)
        return runPeer(argc, argv, false);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const double seconds = qEnvironmentVariable("TAVELIN_BENCH_SECONDS", QStringLiteral("30")).toDouble();
    const QString binary = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tavelin");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        out << "idle: needs a display; run it through 'make bench'\n";
        return 1;
    }

    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("700")});

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("CODEX_HOME"), home.filePath(QStringLiteral("codex")));
    environment.insert(QStringLiteral("TAVELIN_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    QProcess tavelin;
    tavelin.setProcessEnvironment(environment);
    QElapsedTimer sinceStart;
    sinceStart.start();
    tavelin.start(binary, {});
    if (!tavelin.waitForStarted()) {
        out << "idle: could not start " << binary << '\n';
        return 1;
    }
    qint64 firstPaint = -1;
    while (firstPaint < 0 && sinceStart.elapsed() < 10000 && tavelin.state() == QProcess::Running) {
        if (tavelin.waitForReadyRead(100) || tavelin.canReadLine()) {
            if (tavelin.readAll().contains("first-paint"))
                firstPaint = sinceStart.elapsed();
        }
    }

    QProcess peer;
    peer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--naive-poll")});
    peer.waitForStarted();
    QProcess floor;
    floor.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--empty-timer")});
    floor.waitForStarted();

    QThread::sleep(3); // let start-up work settle
    const qint64 pid = tavelin.processId();
    const qint64 peerBefore = cpuTicks(peer.processId());
    const qint64 nsBefore = cpuNanoseconds(pid);
    const qint64 peerNsBefore = cpuNanoseconds(peer.processId());
    const qint64 floorNsBefore = cpuNanoseconds(floor.processId());
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const QList<qint64> helpers = descendants(pid);
    QList<qint64> helperTicks;
    for (qint64 helper : helpers)
        helperTicks.append(cpuTicks(helper));
    const qint64 before = cpuTicks(pid);
    QElapsedTimer window;
    window.start();
    QThread::msleep(qint64(seconds * 1000));
    const double elapsed = window.elapsed() / 1000.0;
    const qint64 after = cpuTicks(pid);
    const qint64 peerAfter = cpuTicks(peer.processId());
    const double nsToPercent = 100.0 / 1e9;
    const double ours = (cpuNanoseconds(pid) - nsBefore) * nsToPercent / elapsedSeconds(window);
    const double naive = (cpuNanoseconds(peer.processId()) - peerNsBefore) * nsToPercent / elapsedSeconds(window);
    const double empty = (cpuNanoseconds(floor.processId()) - floorNsBefore) * nsToPercent / elapsedSeconds(window);
    qint64 helperDelta = 0;
    for (int i = 0; i < helpers.size(); ++i)
        helperDelta += std::max<qint64>(0, cpuTicks(helpers[i]) - helperTicks[i]);
    const qint64 rss = residentKilobytes(pid);

    Q_UNUSED(ticksPerSecond)
    out << QStringLiteral("idle cpu: %1 % of one core over %2 s (%3 ticks; goal <= 0.1 %)\n")
               .arg(cpuPercent(after - before, elapsed), 0, 'f', 3)
               .arg(elapsed, 0, 'f', 1)
               .arg(after - before);
    out << QStringLiteral("peer, a bare Qt program polling the pointer at 20 Hz: %1 % of one core (%2 ticks)\n")
               .arg(cpuPercent(peerAfter - peerBefore, elapsed), 0, 'f', 3)
               .arg(peerAfter - peerBefore);
    out << QStringLiteral("measured on-CPU time (schedstat): tavelin %1 %, bare 20 Hz pointer poll %2 %, "
                          "empty 20 Hz Qt timer %3 %\n")
               .arg(ours, 0, 'f', 3)
               .arg(naive, 0, 'f', 3)
               .arg(empty, 0, 'f', 3);
    out << QStringLiteral("idle cpu of child processes (%1): %2 % of one core\n")
               .arg(helpers.size())
               .arg(cpuPercent(helperDelta, elapsed), 0, 'f', 3);
    out << QStringLiteral("resident memory: %1 MB (goal <= 50 MB)\n").arg(rss / 1024.0, 0, 'f', 1);
    out << QStringLiteral("start to first paint: %1 ms (goal <= 250 ms)\n").arg(firstPaint);
    out.flush();

    for (QProcess *process : {&peer, &floor}) {
        process->kill();
        process->waitForFinished();
    }
    tavelin.terminate();
    if (!tavelin.waitForFinished(5000))
        tavelin.kill();
    return 0;
}
