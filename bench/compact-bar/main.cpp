// The whole app while the collapsed bar shows a playing track: its CPU over a window of seconds
// (goal: at most 3 % of one core) and the frames the compact strip draws per second (at most
// 30); then the same with the track paused (goal: no frame at all). Run inside the test session
// (make bench), which provides the display and a private session bus.

#include "TestMprisPlayerProcess.h"
#include "../support/ProcessStats.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <unistd.h>

using namespace Tavelin;
using Tavelin::Bench::cpuTicks;

namespace {

// Runs the event loop for `milliseconds`, so the app's output keeps being read.
void pause(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// Counts the frames the app reports drawing.
class FrameCounter
{
public:
    explicit FrameCounter(QProcess &process)
        : m_process(process)
    {
        QObject::connect(&process, &QProcess::readyReadStandardError, &process, [this] {
            m_frames += int(m_process.readAllStandardError().count("compact-frame"));
        });
    }
    int frames() const { return m_frames; }

private:
    QProcess &m_process;
    int m_frames = 0;
};

struct Window
{
    double cpuPercent;
    double framesPerSecond;
    int frames;
};

Window measure(qint64 pid, const FrameCounter &counter, double seconds)
{
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const qint64 before = cpuTicks(pid);
    const int framesBefore = counter.frames();
    QElapsedTimer window;
    window.start();
    pause(int(seconds * 1000));
    const double elapsed = window.elapsed() / 1000.0;
    const int frames = counter.frames() - framesBefore;
    return {100.0 * (cpuTicks(pid) - before) / ticksPerSecond / elapsed, frames / elapsed, frames};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        out << "compact-bar: needs a display and a session bus; run it through 'make bench'\n";
        return 1;
    }
    qputenv("TAVELIN_BUILD_DIR", TAVELIN_BUILD_DIR);
    const double seconds = qEnvironmentVariable("TAVELIN_BENCH_SECONDS", QStringLiteral("30")).toDouble();

    Testing::TestMprisPlayerProcess player;
    if (!player.start(QStringLiteral("benchbar"), QStringLiteral("org.tavelin.BenchBar"))
        || !player.command(QStringLiteral("track Strip\tBench\t600")) || !player.command(QStringLiteral("play"))) {
        out << "compact-bar: the test player did not start\n";
        return 1;
    }

    // Keep the pointer off the notch so the card stays collapsed.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("700")});
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("CODEX_HOME"), home.filePath(QStringLiteral("codex")));
    environment.insert(QStringLiteral("TAVELIN_DEBUG_FRAMES"), QStringLiteral("1"));
    QProcess tavelin;
    tavelin.setProcessEnvironment(environment);
    FrameCounter counter(tavelin);
    tavelin.start(QStringLiteral(TAVELIN_BUILD_DIR "/bin/tavelin"), {});
    if (!tavelin.waitForStarted()) {
        out << "compact-bar: could not start the app\n";
        return 1;
    }

    // Wait for the strip to start animating, then let start-up work settle.
    const QDeadlineTimer showing(15000);
    while (counter.frames() < 30 && !showing.hasExpired() && tavelin.state() == QProcess::Running)
        pause(100);
    if (counter.frames() < 30) {
        out << "compact-bar: the strip never animated (" << counter.frames() << " frames)\n";
        tavelin.kill();
        return 1;
    }
    pause(2000);

    const Window playing = measure(tavelin.processId(), counter, seconds);
    out << QStringLiteral("compact bar playing: app cpu %1 % of one core over %2 s, %3 frames/s "
                          "(goal: cpu <= 3 %, frames <= 30/s)\n")
               .arg(playing.cpuPercent, 0, 'f', 2)
               .arg(seconds)
               .arg(playing.framesPerSecond, 0, 'f', 1);
    out.flush();

    player.command(QStringLiteral("pause"));
    pause(2000);
    const Window paused = measure(tavelin.processId(), counter, std::min(seconds, 10.0));
    out << QStringLiteral("compact bar paused: %1 frames drawn in %2 s (goal: 0), app cpu %3 % of one core\n")
               .arg(paused.frames)
               .arg(std::min(seconds, 10.0))
               .arg(paused.cpuPercent, 0, 'f', 2);
    out.flush();

    tavelin.terminate();
    if (!tavelin.waitForFinished(5000))
        tavelin.kill();
    player.quit();
    return playing.cpuPercent <= 3 && paused.frames == 0 ? 0 : 1;
}
