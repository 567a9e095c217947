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

#include <unistd.h>

namespace {

// User plus system CPU ticks of one process.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

// Nanoseconds the process's threads have run on a CPU, summed over its threads.
qint64 cpuNanoseconds(qint64 pid)
{
    qint64 total = 0;
    const QStringList tasks = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile file(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(task));
        if (file.open(QIODevice::ReadOnly))
            total += file.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

qint64 residentKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QList<qint64> children(qint64 pid)
{
    QList<qint64> result;
    const QStringList tasks = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile file(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(task));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : file.readAll().split(' ')) {
            if (!child.trimmed().isEmpty())
                result.append(child.trimmed().toLongLong());
        }
    }
    for (qint64 child : QList<qint64>(result))
        result += children(child);
    return result;
}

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
    const QList<qint64> helpers = children(pid);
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
