// The idle app: collapsed, nothing playing. Prints its CPU use and wake-ups while the pointer
// rests away from the bar and while it moves elsewhere on the screen, beside peers measured in
// the same windows: the plainest Qt program polling the pointer twenty times a second, one whose
// 20 Hz timer does nothing at all, and one whose timer does nothing every 2 s (what a periodic
// wake-up would cost; the idle app keeps none: with the pointer still nothing wakes it). Then
// its resident memory, the time from process start to the panel's first paint and from the
// pointer coming onto the bar to the open card's first frame, and the load average. Exits 1
// when a goal is not met. Run inside the test session (make bench).
//
// TAVELIN_BENCH_SECONDS sets each window (default 30); TAVELIN_BENCH_BINARY measures another
// build of the app. Under a window manager on X11 it also times how fast the bar gives way to a
// full-screen window, and measures the app while one is active and while the bar is hidden.
// Inside a headless sway (scripts/sway-session.sh) it measures the app as a
// native Wayland client, moving the pointer through the virtual-pointer client of the tests.
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include "../support/ProcessStats.h"
#include "FullScreenProbe.h"

#include <algorithm>
#include <functional>
#include <optional>

using namespace Tavelin::Bench;

namespace {

// The peers: the plainest Qt program that polls the pointer twenty times a second, and ones
// whose timer does nothing at all (the floor of any poll at that rate on this machine).
int runPeer(int argc, char *argv[], bool queryPointer, int intervalMs)
{
    QGuiApplication app(argc, argv);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [queryPointer] {
        if (queryPointer)
            QCursor::pos();
    });
    poll.start(intervalMs);
    return app.exec();
}

struct Usage
{
    double cpuPercent = 0;
    double wakeUpsPerSecond = 0;
    double mainThreadWakeUpsPerSecond = 0;
};

struct Counters
{
    qint64 nanoseconds = 0;
    qint64 wakeUps = 0;
    qint64 mainThreadWakeUps = 0;

    static Counters of(const QList<qint64> &pids)
    {
        Counters counters;
        for (qint64 pid : pids) {
            counters.nanoseconds += cpuNanoseconds(pid);
            counters.wakeUps += Tavelin::Bench::wakeUps(pid);
            counters.mainThreadWakeUps += Tavelin::Bench::wakeUps(pid, true);
        }
        return counters;
    }
};

// Measures every group of processes over the same window, while `during` runs (or the bench sleeps).
QList<Usage> measure(const QList<QList<qint64>> &groups, double seconds, const std::function<void(double)> &during)
{
    QList<Counters> before;
    for (const QList<qint64> &group : groups)
        before.append(Counters::of(group));
    QElapsedTimer window;
    window.start();
    during(seconds);
    const double elapsed = window.elapsed() / 1000.0;
    QList<Usage> usage;
    for (int i = 0; i < groups.size(); ++i) {
        const Counters after = Counters::of(groups[i]);
        usage.append(Usage{(after.nanoseconds - before[i].nanoseconds) / 1e7 / elapsed,
                           (after.wakeUps - before[i].wakeUps) / elapsed,
                           (after.mainThreadWakeUps - before[i].mainThreadWakeUps) / elapsed});
    }
    return usage;
}

void rest(double seconds)
{
    QThread::msleep(qint64(seconds * 1000));
}

// Moves the pointer a hundred times a second to and fro over the lower left of the screen, far
// from the bar, through xdotool (one process per hundred moves). The moves are relative ones,
// made through XTest as a mouse's are: an absolute xdotool move warps the pointer, which no
// device reports as motion. Returns the moves made.
int moveAround(double seconds)
{
    QElapsedTimer clock;
    clock.start();
    int moves = 0;
    while (clock.elapsed() < seconds * 1000) {
        QStringList arguments;
        for (int i = 0; i < 100; ++i) {
            arguments << QStringLiteral("mousemove_relative") << QStringLiteral("--")
                      << QString::number(i < 50 ? 4 : -4) << QStringLiteral("0") << QStringLiteral("sleep")
                      << QStringLiteral("0.01");
        }
        QProcess::execute(QStringLiteral("xdotool"), arguments);
        moves += 100;
    }
    return moves;
}

bool onWayland()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("DISPLAY");
}

// The seat's pointer on a wlroots compositor: each move returns once the compositor has it.
class WaylandPointer
{
public:
    WaylandPointer()
    {
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/tavelin-wl-driver"),
                        {QStringLiteral("1440"), QStringLiteral("900")});
        m_process.waitForStarted();
    }
    ~WaylandPointer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }
    void moveTo(int x, int y)
    {
        m_process.write("move " + QByteArray::number(x) + ' ' + QByteArray::number(y) + '\n');
        while (!m_process.canReadLine() && m_process.waitForReadyRead(2000)) {
        }
        m_process.readLine();
    }

private:
    QProcess m_process;
};

// The same on Wayland: a hundred absolute moves a second over the lower left of the output.
int moveAroundOnWayland(WaylandPointer &pointer, double seconds)
{
    QElapsedTimer clock;
    clock.start();
    int moves = 0;
    while (clock.elapsed() < seconds * 1000) {
        const int step = moves % 100;
        pointer.moveTo(100 + 4 * (step < 50 ? step : 100 - step), 700);
        ++moves;
        const qint64 due = qint64(moves) * 10;
        if (clock.elapsed() < due)
            QThread::msleep(due - clock.elapsed());
    }
    return moves;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

QString milliseconds(const QList<double> &values)
{
    if (values.isEmpty())
        return QStringLiteral("never");
    return QStringLiteral("median %1 ms, slowest %2 ms (%3 changes)")
        .arg(median(values), 0, 'f', 1)
        .arg(*std::max_element(values.cbegin(), values.cend()), 0, 'f', 1)
        .arg(values.size());
}

QString percent(double value)
{
    return QString::number(value, 'f', 3) + QStringLiteral(" %");
}

QString perSecond(double value)
{
    return QString::number(value, 'f', 1) + QStringLiteral("/s");
}

void printUsage(QTextStream &out, const QString &what, const Usage &usage, const Usage &collapsed)
{
    out << QStringLiteral("%1: tavelin %2 of one core, %3 wake-ups (goal: no more than collapsed and still, %4, %5)\n")
               .arg(what, percent(usage.cpuPercent), perSecond(usage.wakeUpsPerSecond), percent(collapsed.cpuPercent),
                    perSecond(collapsed.wakeUpsPerSecond));
}

// Out of the way: how fast the bar gives way to a full-screen window and comes back, and what the
// app costs while a full-screen window is active and while the bar is hidden on demand.
void measureOutOfTheWay(QTextStream &out, const QList<QList<qint64>> &groups, double seconds,
                        const QProcessEnvironment &environment)
{
    FullScreenProbe probe;
    QString why;
    if (!probe.open(&why)) {
        out << "full screen: not measured: " << why << '\n';
        return;
    }
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QStringLiteral("^Tavelin$")});
    search.waitForFinished();
    const QString panel = QString::fromUtf8(search.readAllStandardOutput()).split(u'\n').value(0);
    if (panel.isEmpty()) {
        out << "full screen: not measured: the bar's window was not found\n";
        return;
    }
    probe.watchPanel(panel.toUInt());
    rest(0.5); // the probe's window becomes the active one

    const QList<Usage> still = measure(groups, seconds, rest);
    QList<double> hiding;
    QList<double> returning;
    for (int i = 0; i < 10; ++i) {
        if (const std::optional<double> hidden = probe.setFullScreen(true))
            hiding.append(*hidden);
        if (const std::optional<double> shown = probe.setFullScreen(false))
            returning.append(*shown);
    }
    out << "full-screen change to the bar hidden: " << milliseconds(hiding) << " (goal <= 100 ms)\n";
    out << "leaving full screen to the bar shown: " << milliseconds(returning) << '\n';

    probe.setFullScreen(true);
    printUsage(out, QStringLiteral("full-screen window active (%1 s)").arg(seconds, 0, 'f', 1),
               measure(groups, seconds, rest).at(0), still.at(0));
    probe.setFullScreen(false);

    QProcess ctl;
    ctl.setProcessEnvironment(environment);
    const QString tavelinctl = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tavelinctl");
    ctl.start(tavelinctl, {QStringLiteral("hide")});
    ctl.waitForFinished();
    rest(0.5);
    printUsage(out, QStringLiteral("hidden on demand (%1 s)").arg(seconds, 0, 'f', 1),
               measure(groups, seconds, rest).at(0), still.at(0));
    ctl.start(tavelinctl, {QStringLiteral("show")});
    ctl.waitForFinished();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--naive-poll") == 0)
        return runPeer(argc, argv, true, 50);
    if (argc > 1 && qstrcmp(argv[1], "--empty-timer") == 0)
        return runPeer(argc, argv, false, 50);
    if (argc > 1 && qstrcmp(argv[1], "--slow-timer") == 0)
        return runPeer(argc, argv, false, 2000);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const double seconds = qEnvironmentVariable("TAVELIN_BENCH_SECONDS", QStringLiteral("30")).toDouble();
    const QString binary = qEnvironmentVariable("TAVELIN_BENCH_BINARY",
                                                QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tavelin"));
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        out << "idle: needs a display; run it through 'make bench'\n";
        return 1;
    }

    const bool wayland = onWayland();
    std::optional<WaylandPointer> waylandPointer;
    if (wayland) {
        waylandPointer.emplace();
        waylandPointer->moveTo(100, 700);
    } else {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("700")});
    }
    out << (wayland ? "native Wayland (layer surface):\n" : "X11:\n");

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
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

    QProcess naive;
    naive.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--naive-poll")});
    naive.waitForStarted();
    QProcess empty;
    empty.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--empty-timer")});
    empty.waitForStarted();
    QProcess slow;
    slow.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--slow-timer")});
    slow.waitForStarted();

    QThread::sleep(3); // let start-up work settle
    const qint64 pid = tavelin.processId();
    const QList<QList<qint64>> groups = {{pid}, {naive.processId()}, {empty.processId()}, {slow.processId()},
                                         descendants(pid)};

    const QList<Usage> still = measure(groups, seconds, rest);
    int moves = 0;
    double movedFor = seconds;
    const QList<Usage> moving = measure(groups, seconds, [&](double window) {
        QElapsedTimer clock;
        clock.start();
        moves = wayland ? moveAroundOnWayland(*waylandPointer, window) : moveAround(window);
        movedFor = clock.elapsed() / 1000.0;
    });
    const qint64 rss = residentKilobytes(pid);

    // Nothing wakes the still, collapsed app: what is left is the kernel's and the display
    // server's own doing, a wake-up every few seconds at most.
    constexpr double StillCpuGoal = 0.01;
    constexpr double StillWakeUpGoal = 0.2;
    out << "load average " << loadAverage() << '\n';

    // Onto the bar (at the top centre, under sway's 24-point bar on Wayland, at the very top on
    // X11 where the bench session has no panel) and away again, a few times.
    const int barY = wayland ? 30 : 10;
    const auto moveTo = [&](int x, int y) {
        if (wayland)
            waylandPointer->moveTo(x, y);
        else
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    };
    QList<qint64> opens;
    tavelin.readAllStandardOutput();
    for (int run = 0; run < 5; ++run) {
        moveTo(100, 700);
        QThread::msleep(1500); // the card closes 0.4 s after leaving, and shrinks 0.6 s later
        tavelin.readAllStandardOutput();
        QElapsedTimer sinceEntering;
        moveTo(720, barY);
        sinceEntering.start();
        QByteArray seen;
        while (!seen.contains("card-paint") && sinceEntering.elapsed() < 5000 && tavelin.waitForReadyRead(5000))
            seen += tavelin.readAllStandardOutput();
        if (seen.contains("card-paint"))
            opens << sinceEntering.elapsed();
    }
    moveTo(100, 700);
    std::sort(opens.begin(), opens.end());

    out << QStringLiteral("pointer still, collapsed, nothing playing (%1 s):\n").arg(seconds, 0, 'f', 1);
    out << QStringLiteral("  tavelin: %1 of one core (goal <= %2 %), %3 wake-ups (goal <= %4/s; main thread %5)\n")
               .arg(percent(still[0].cpuPercent))
               .arg(StillCpuGoal)
               .arg(QString::number(still[0].wakeUpsPerSecond, 'f', 2))
               .arg(StillWakeUpGoal)
               .arg(QString::number(still[0].mainThreadWakeUpsPerSecond, 'f', 2));
    out << QStringLiteral("  bare 20 Hz pointer poll: %1, %2 wake-ups\n")
               .arg(percent(still[1].cpuPercent), perSecond(still[1].wakeUpsPerSecond));
    out << QStringLiteral("  empty 20 Hz Qt timer: %1, %2 wake-ups\n")
               .arg(percent(still[2].cpuPercent), perSecond(still[2].wakeUpsPerSecond));
    out << QStringLiteral("  empty Qt timer every 2 s: %1, %2 wake-ups\n")
               .arg(percent(still[3].cpuPercent), perSecond(still[3].wakeUpsPerSecond));
    out << QStringLiteral("  child processes (%1): %2, %3 wake-ups\n")
               .arg(groups[4].size())
               .arg(percent(still[4].cpuPercent), perSecond(still[4].wakeUpsPerSecond));

    out << QStringLiteral("pointer moving elsewhere, %1 moves a second (%2 s):\n")
               .arg(moves / movedFor, 0, 'f', 0)
               .arg(movedFor, 0, 'f', 1);
    out << QStringLiteral("  tavelin: %1 of one core (goal <= the bare 20 Hz pointer poll), %2 wake-ups\n")
               .arg(percent(moving[0].cpuPercent), perSecond(moving[0].wakeUpsPerSecond));
    out << QStringLiteral("  bare 20 Hz pointer poll: %1, %2 wake-ups\n")
               .arg(percent(moving[1].cpuPercent), perSecond(moving[1].wakeUpsPerSecond));
    out << QStringLiteral("  empty 20 Hz Qt timer: %1, %2 wake-ups\n")
               .arg(percent(moving[2].cpuPercent), perSecond(moving[2].wakeUpsPerSecond));

    if (!wayland)
        measureOutOfTheWay(out, groups, seconds, environment);

    out << QStringLiteral("resident memory: %1 MB (goal <= 50 MB)\n").arg(rss / 1024.0, 0, 'f', 1);
    out << QStringLiteral("start to first paint: %1 ms (goal <= 250 ms)\n").arg(firstPaint);
    if (opens.isEmpty())
        out << "pointer onto the bar to the open card's first frame: the card did not open\n";
    else
        out << QStringLiteral("pointer onto the bar to the open card's first frame: median %1 ms, slowest %2 ms of %3 (goal <= 550 ms)\n")
                   .arg(opens[opens.size() / 2])
                   .arg(opens.last())
                   .arg(opens.size());
    out << "load average at the end " << loadAverage() << '\n';
    constexpr qint64 OpenGoalMs = 550;
    const bool met = still[0].cpuPercent <= StillCpuGoal && still[0].wakeUpsPerSecond <= StillWakeUpGoal
        && moving[0].cpuPercent <= std::max(moving[1].cpuPercent, 0.0) + StillCpuGoal && rss <= 50 * 1024
        && firstPaint >= 0 && firstPaint <= 250 && !opens.isEmpty() && opens[opens.size() / 2] <= OpenGoalMs;
    out << (met ? "idle: every goal met\n" : "idle: a goal is not met\n");
    out.flush();

    for (QProcess *process : {&naive, &empty, &slow}) {
        process->kill();
        process->waitForFinished();
    }
    tavelin.terminate();
    if (!tavelin.waitForFinished(5000))
        tavelin.kill();
    return met ? 0 : 1;
}
