// The whole app while the collapsed bar shows a playing track: its CPU over a window of seconds
// (goal: at most 3 % of one core) and the frames the compact strip draws per second (at most
// 30); then the same with the track paused (goal: no frame at all). Then, on the private audio
// server that make bench starts, the live spectrum: the app's CPU plus the audio server's extra
// CPU for its stream while a tone plays (goal: at most 3.5 % of one core together), none of
// either while paused, and the delay from a tone's first samples reaching the audio server to
// the strip's bands rising (goal: at most 100 ms). Run inside the test session (make bench),
// which provides the display and a private session bus.

#include "TestMprisPlayerProcess.h"
#include "../support/AudioServer.h"
#include "../support/ProcessStats.h"
#include "../support/ToneStream.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <memory>

#include <unistd.h>

using namespace Tavelin;
using Tavelin::Bench::cpuTicks;
using Tavelin::Bench::SpectrumReports;

namespace {

// Runs the event loop for `milliseconds`, so the app's output keeps being read.
void pause(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// Counts the frames the app reports drawing, and follows its live-spectrum reports.
class FrameCounter
{
public:
    explicit FrameCounter(QProcess &process)
        : m_process(process)
    {
        QObject::connect(&process, &QProcess::readyReadStandardError, &process, [this] {
            const QByteArray chunk = m_process.readAllStandardError();
            m_frames += int(chunk.count("compact-frame"));
            spectrum.read(chunk);
        });
    }
    int frames() const { return m_frames; }
    SpectrumReports spectrum;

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

bool waitUntil(const std::function<bool()> &condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return condition();
}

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


struct AudioWindow
{
    Window app;
    double serverPercent;
};

AudioWindow measureWithServer(qint64 pid, const FrameCounter &counter, double seconds)
{
    const qint64 server = Tavelin::Bench::audioServerPid();
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const qint64 before = cpuTicks(server);
    QElapsedTimer window;
    window.start();
    const Window app = measure(pid, counter, seconds);
    return {app, 100.0 * (cpuTicks(server) - before) / ticksPerSecond / (window.elapsed() / 1000.0)};
}

bool setLiveSpectrum(const QProcessEnvironment &environment, bool on)
{
    QProcess ctl;
    ctl.setProcessEnvironment(environment);
    ctl.start(QStringLiteral(TAVELIN_BUILD_DIR "/bin/tavelinctl"),
              {QStringLiteral("prefs"), QStringLiteral("set"), QStringLiteral("liveSpectrum"),
               on ? QStringLiteral("true") : QStringLiteral("false")});
    return ctl.waitForFinished(10000) && ctl.exitCode() == 0;
}

// The strip playing a tone it listens to, against the same without listening; then the delay
// from a tone's start to the bands rising.
bool liveSpectrum(QProcess &tavelin, const QProcessEnvironment &environment, FrameCounter &counter, double seconds,
                  QTextStream &out)
{
    if (!waitUntil([&] { return counter.spectrum.listening; }, 10000)) {
        out << "compact bar live spectrum: the app never listened\n";
        return false;
    }
    Tavelin::Bench::Tone tone;
    tone.start();
    if (!waitUntil([&] { return counter.spectrum.loudest > 0.5; }, 10000)) {
        out << "compact bar live spectrum: the bands never rose\n";
        return false;
    }
    pause(2000);
    const AudioWindow live = measureWithServer(tavelin.processId(), counter, seconds);

    setLiveSpectrum(environment, false);
    waitUntil([&] { return !counter.spectrum.listening; }, 10000);
    pause(2000);
    const AudioWindow without = measureWithServer(tavelin.processId(), counter, seconds);
    const double serverShare = std::max(0.0, live.serverPercent - without.serverPercent);
    const double together = live.app.cpuPercent + serverShare;
    out << QStringLiteral("compact bar live spectrum: app cpu %1 % of one core (%2 % without listening), audio "
                          "server +%3 % for the stream (%4 % vs %5 %), together %6 % over %7 s, %8 frames/s "
                          "(goal: together <= 3.5 %)\n")
               .arg(live.app.cpuPercent, 0, 'f', 2)
               .arg(without.app.cpuPercent, 0, 'f', 2)
               .arg(serverShare, 0, 'f', 2)
               .arg(live.serverPercent, 0, 'f', 2)
               .arg(without.serverPercent, 0, 'f', 2)
               .arg(together, 0, 'f', 2)
               .arg(seconds)
               .arg(live.app.framesPerSecond, 0, 'f', 1);
    out.flush();

    // Delay: the capture runs on silence; a tone starts; when do the bands rise? Counted from
    // the moment the tone's first samples reach the audio server, so no player's start-up is in it.
    setLiveSpectrum(environment, true);
    tone.stop();
    Tavelin::Bench::ToneStream stream;
    if (!stream.open() || !waitUntil([&] { return stream.isFlowing(); }, 10000)) {
        out << "compact bar live spectrum: could not play a tone of our own\n";
        return false;
    }
    waitUntil([&] { return counter.spectrum.listening; }, 10000);
    QList<double> delays;
    for (int attempt = 0; attempt < 9; ++attempt) {
        waitUntil([&] { return counter.spectrum.reports > 0 && counter.spectrum.loudest < 0.05; }, 10000);
        pause(500);
        stream.setSounding(true);
        if (waitUntil([&] { return counter.spectrum.loudest > 0.3; }, 5000) && stream.firstSoundAt() > 0)
            delays.append((Tavelin::Bench::ToneStream::now() - stream.firstSoundAt()) / 1e6);
        stream.setSounding(false);
    }
    std::sort(delays.begin(), delays.end());
    const double median = delays.isEmpty() ? -1 : delays.at(delays.size() / 2);
    out << QStringLiteral("compact bar live spectrum: tone's first samples at the audio server to bands rising %1 ms "
                          "median, %2 ms worst of %3 (quantum %4 frames; goal <= 100 ms)\n")
               .arg(median, 0, 'f', 1)
               .arg(delays.isEmpty() ? -1 : delays.last(), 0, 'f', 1)
               .arg(delays.size())
               .arg(stream.framesPerBuffer());
    out.flush();
    return together <= 3.5 && !delays.isEmpty() && median <= 100;
}

// Paused while sound keeps playing: no stream, no frames, nothing for the audio server to do
// for the app.
bool pausedWithSound(QProcess &tavelin, FrameCounter &counter, double seconds, QTextStream &out)
{
    Tavelin::Bench::Tone tone;
    tone.start();
    waitUntil([&] { return !counter.spectrum.listening; }, 10000);
    pause(2000);
    const bool streamListed = Tavelin::Bench::appIsCapturing();
    const AudioWindow paused = measureWithServer(tavelin.processId(), counter, seconds);
    out << QStringLiteral("compact bar live spectrum paused: stream %1, %2 frames, app cpu %3 % of one core, audio "
                          "server %4 % playing the tone alone (goal: no stream, no frame)\n")
               .arg(streamListed ? QStringLiteral("still listed") : QStringLiteral("gone"))
               .arg(paused.app.frames)
               .arg(paused.app.cpuPercent, 0, 'f', 2)
               .arg(paused.serverPercent, 0, 'f', 2);
    out.flush();
    return !streamListed && paused.app.frames == 0;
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
    environment.insert(QStringLiteral("TAVELIN_DEBUG_SPECTRUM"), QStringLiteral("1"));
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

    bool liveMet = true;
    if (Tavelin::Bench::audioServerPid() > 0) {
        player.command(QStringLiteral("play"));
        liveMet = liveSpectrum(tavelin, environment, counter, seconds, out);
        player.command(QStringLiteral("pause"));
        liveMet = pausedWithSound(tavelin, counter, std::min(seconds, 10.0), out) && liveMet;
    } else {
        out << "compact bar live spectrum: no audio server in this session (make bench starts one)\n";
    }

    tavelin.terminate();
    if (!tavelin.waitForFinished(5000))
        tavelin.kill();
    player.quit();
    return playing.cpuPercent <= 3 && paused.frames == 0 && liveMet ? 0 : 1;
}
