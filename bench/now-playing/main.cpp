// now-playing benchmark. Runs on a private session bus (scripts/session.sh):
//  1. latency: the test player changes track; how long until UniversalMedia publishes the new
//     snapshot (goal: median within 170 ms, the adapter's 150 ms debounce plus 20 ms), and
//     until `playerctl --follow metadata` on the same player prints it;
//  2. idle CPU: clock ticks the adapter and playerctl use while the player sits idle for 30 s
//     (goal: 0 for the adapter).

#include "MprisAdapterProcesses.h"
#include "TestMprisPlayerProcess.h"
#include "media/UniversalMedia.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace Tavelin;

namespace {

// Rounds is the number of track changes timed; the latency goal is held against their median.
constexpr int Rounds = 30;
constexpr int IdleSeconds = 30;
constexpr double LatencyGoalMs = 170;

// Returns nothing, so callers recheck their own condition after it ends.
void waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void pause(int milliseconds)
{
    // Keeps the event loop turning for the whole wait, so snapshots and playerctl output are still
    // recorded.
    waitUntil([] { return false; }, milliseconds);
}

// utime + stime of a process, in clock ticks.
std::optional<qint64> cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A process that has exited has no stat file, which gives nullopt.
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // Parsing starts after the last ')' because the command name may contain spaces or brackets;
    // +2 skips ") ". The field after that is the state (field 3), so index 11 is utime (field 14)
    // and index 12 is stime (field 15).
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    return fields.at(11).toLongLong() + fields.at(12).toLongLong();
}

struct Figures
{
    double median = 0;
    double p90 = 0;
    int missed = 0;
};

Figures summarise(QList<double> samples, int expected)
{
    Figures figures;
    // Counts the rounds that produced no sample.
    figures.missed = expected - int(samples.size());
    if (samples.isEmpty())
        return figures;
    std::sort(samples.begin(), samples.end());
    // With 30 samples the median is index 15, the upper middle.
    figures.median = samples.at(samples.size() / 2);
    // For example, 30 samples give index 27 and 1 sample gives 0; the min keeps 10 samples at
    // index 9 rather than 9 itself.
    figures.p90 = samples.at(std::min<qsizetype>(samples.size() - 1, qsizetype(samples.size() * 0.9)));
    return figures;
}

// playerctl following the same player; remembers when each title was printed.
class Playerctl
{
public:
    Playerctl(const QString &player, const QElapsedTimer &clock)
    {
        // The clock is captured by reference, so it must outlive this object; in main it is
        // declared before playerctl.
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this, &clock] {
            while (m_process.canReadLine())
                m_seen.insert(QString::fromUtf8(m_process.readLine().trimmed()), clock.nsecsElapsed());
        });
        m_process.start(QStringLiteral("playerctl"), {QStringLiteral("--player=") + player, QStringLiteral("--follow"),
                                                      QStringLiteral("metadata"), QStringLiteral("--format"),
                                                      QStringLiteral("{{title}}")});
        // The result is not checked here; running() tells whether the process is up.
        m_process.waitForStarted();
    }
    ~Playerctl()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    // In the round loop the optional doubles as a boolean for whether the title appeared.
    std::optional<qint64> seenAt(const QString &title) const
    {
        if (!m_seen.contains(title))
            return std::nullopt;
        return m_seen.value(title);
    }

private:
    QProcess m_process;
    QHash<QString, qint64> m_seen;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fputs("now-playing: run inside scripts/session.sh (needs a private session bus)\n", stderr);
        return 1;
    }
    // Set in this process's environment, which processes started later inherit by default.
    qputenv("TAVELIN_BUILD_DIR", TAVELIN_BUILD_DIR);

    Testing::TestMprisPlayerProcess player;
    // Starts the player, loads a warm-up track and plays it, in that order; any step failing ends
    // the run.
    if (!player.start(QStringLiteral("benchplayer"), QStringLiteral("org.tavelin.BenchPlayer"))
        || !player.command(QStringLiteral("track Warm up\tBench\t300")) || !player.command(QStringLiteral("play"))) {
        std::fputs("now-playing: the test player did not start\n", stderr);
        return 1;
    }

    PlatformContext context;
    context.clock = &SystemClock::instance();
    context.resourceDirectory = QStringLiteral(TAVELIN_BUILD_DIR "/share/tavelin");
    UniversalMedia media(context, nullptr);
    QElapsedTimer clock;
    clock.start();
    QHash<QString, qint64> published;
    QObject receiver;
    QObject::connect(&media, &UniversalMedia::snapshotChanged, &receiver, [&] {
        // Only the first publication of each title is timed; later snapshots with the same title
        // are ignored.
        if (media.snapshot() && !published.contains(media.snapshot()->title))
            published.insert(media.snapshot()->title, clock.nsecsElapsed());
    });
    media.start();
    Playerctl playerctl(QStringLiteral("benchplayer"), clock);
    // The result of this wait is not checked; media.connected() below decides whether to go on.
    waitUntil([&] { return published.contains(QStringLiteral("Warm up")); }, 5000);
    pause(500);
    if (!media.connected()) {
        std::fputs("now-playing: the adapter is not running\n", stderr);
        return 1;
    }

    QList<double> ours;
    QList<double> peer;
    for (int round = 0; round < Rounds; ++round) {
        const QString title = QStringLiteral("Track %1").arg(round);
        // Taken before the command is sent, so each latency includes delivering the command to the
        // player.
        const qint64 changedAt = clock.nsecsElapsed();
        player.command(QStringLiteral("track %1\tBench\t300").arg(title));
        // Each round waits up to 3 s for both the adapter and playerctl; a round that either one
        // misses lacks that sample.
        waitUntil([&] { return published.contains(title) && playerctl.seenAt(title); }, 3000);
        if (published.contains(title))
            ours.append(double(published.value(title) - changedAt) / 1e6);
        if (const std::optional<qint64> seen = playerctl.seenAt(title))
            peer.append(double(*seen - changedAt) / 1e6);
        pause(350); // beyond the debounce, so every round is a fresh change
    }

    const Figures oursFigures = summarise(ours, Rounds);
    const Figures peerFigures = summarise(peer, Rounds);
    std::printf("track change to published snapshot: median %.1f ms, p90 %.1f ms, %d missed (goal: median <= %.0f ms)"
                "  |  playerctl --follow metadata: median %.1f ms, p90 %.1f ms, %d missed\n",
                oursFigures.median, oursFigures.p90, oursFigures.missed, LatencyGoalMs, peerFigures.median,
                peerFigures.p90, peerFigures.missed);

    const QList<qint64> adapters = Testing::mprisAdapterChildren();
    // Only the first adapter child is measured; with none, the CPU check below fails the run.
    const std::optional<qint64> adapter = adapters.isEmpty() ? std::nullopt : std::optional(adapters.first());
    const std::optional<qint64> adapterBefore = adapter ? cpuTicks(*adapter) : std::nullopt;
    const std::optional<qint64> peerBefore = cpuTicks(playerctl.pid());
    pause(IdleSeconds * 1000);
    const std::optional<qint64> adapterAfter = adapter ? cpuTicks(*adapter) : std::nullopt;
    const std::optional<qint64> peerAfter = cpuTicks(playerctl.pid());
    if (!adapterBefore || !adapterAfter) {
        std::fputs("now-playing: cannot read the adapter's CPU time\n", stderr);
        return 1;
    }
    const qint64 adapterTicks = *adapterAfter - *adapterBefore;
    // playerctl's ticks are -1 when either reading failed; they are printed but never part of the
    // goal.
    const qint64 peerTicks = peerBefore && peerAfter ? *peerAfter - *peerBefore : -1;
    std::printf("adapter CPU following an idle player for %d s: %lld ticks (goal: 0)  |  playerctl: %lld ticks\n",
                IdleSeconds, static_cast<long long>(adapterTicks), static_cast<long long>(peerTicks));

    // The goal needs no missed rounds, a median within 170 ms and zero adapter ticks; the
    // playerctl figures are only printed.
    const bool met = oursFigures.missed == 0 && oursFigures.median <= LatencyGoalMs && adapterTicks == 0;
    std::printf("goals %s\n", met ? "met" : "missed");
    media.stop();
    return met ? 0 : 1;
}
