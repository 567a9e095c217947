// The open card, measured on the real app under Xvfb with a compositor at a device pixel ratio
// of 1, each figure printed beside its goal:
//   Focus page with the animated glow: the app's CPU over 30 s (goal <= 5 % of one core) and the
//   share of the card each frame repaints;
//   nothing moving (timer stopped, ambient motion off): frames drawn in 10 s (goal 0);
//   a running timer: only the ring and the countdown repaint, and only as often as their
//   pixels change;
//   setExpanded(true) to the card's first frame (goal: 90th percentile <= 50 ms);
//   resident memory after visiting every page (goal <= 70 MB);
//   Music page with a test player playing, Vinyl, glow moving: the app's CPU over 30 s (goal
//   <= 6 % of one core) and what it repaints a second: the visual at 30 frames a second, the
//   glow, the progress once a second, never the whole card 30 times a second; paused, only the
//   glow moves;
//   Music page with the "Live" visual listening to a tone on the private audio server: the app's
//   CPU plus the audio server's extra share for the stream, against Vinyl (goal: together <= 8.5 %
//   of one core, the Music page's budget plus the strip's half a percent for listening); paused,
//   no stream;
//   the theme gallery with its ten previews, from the change of page to its first frame (goal:
//   <= 30 ms the first time, <= 5 ms again);
//   the Bar page shown with 51 controls of three other applications to discover: the main
//   thread's longest stretch away from its event loop (goal <= 8 ms).
// Run inside the test session (make bench).

#include "CardBench.h"
#include "../support/AudioServer.h"
#include "../support/ProcessStats.h"
#include "StripApplication.h"
#include "TestMprisPlayerProcess.h"
#include "../support/ProcessStats.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace Tavelin::Bench;

namespace {

constexpr double CardArea = 620.0 * 410.0;
constexpr double RingArea = 155.0 * 155.0;
constexpr double VisualArea = 180.0 * 180.0;
// The music page's progress bar with its two times, across the details column.
constexpr double ProgressArea = 347.0 * 30.0;
// A repaint this large is the glow's: the whole card.
constexpr double WholeCard = 0.9 * CardArea;
// The glow's 24 frames a second, with room for a late timer catching up.
constexpr double GlowRate = 24 * 1.1;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void line(const QString &text)
{
    out() << text << '\n';
    out().flush();
}

bool focusWithGlow(CardBench &bench, double seconds)
{
    if (!bench.start(QJsonObject{{QStringLiteral("enabledModules"), QJsonArray{QStringLiteral("Focus")}}})
        || !bench.openCard()) {
        line(QStringLiteral("card: the app or its card did not come up"));
        return false;
    }
    const Window window = bench.measure(seconds);
    line(QStringLiteral("focus page, glow moving: app cpu %1 % of one core over %2 s (goal <= 5 %), "
                        "%3 frames/s, each repainting %4 % of the card")
             .arg(window.cpuPercent, 0, 'f', 2)
             .arg(window.seconds, 0, 'f', 0)
             .arg(window.framesPerSecond(), 0, 'f', 1)
             .arg(100 * window.meanArea() / CardArea, 0, 'f', 1));
    return window.cpuPercent <= 5;
}

bool stillAndRunningTimer(CardBench &bench, double seconds)
{
    const QJsonObject still{{QStringLiteral("enabledModules"), QJsonArray{QStringLiteral("Focus")}},
                            {QStringLiteral("ambientMotion"), false}};
    if (!bench.start(still) || !bench.openCard()) {
        line(QStringLiteral("card: the app or its card did not come up"));
        return false;
    }
    const Window quiet = bench.measure(std::min(seconds, 10.0));
    line(QStringLiteral("focus page, nothing moving: %1 frames in %2 s (goal 0), app cpu %3 % of one core")
             .arg(quiet.frames.size())
             .arg(quiet.seconds, 0, 'f', 0)
             .arg(quiet.cpuPercent, 0, 'f', 2));

    if (!bench.press(QStringLiteral("Start session"))) {
        line(QStringLiteral("card: could not press \"Start session\""));
        return false;
    }
    bench.pause(1500); // past the button's own repaint
    const Window running = bench.measure(std::min(seconds, 10.0));
    qint64 largest = 0;
    for (const Frame &frame : running.frames)
        largest = std::max(largest, frame.area);
    line(QStringLiteral("focus page, timer running: %1 frames/s (goal: no more than the countdown and the arc's "
                        "visible steps, <= 3/s), largest repaint %2 px (goal <= the ring, %3 px), app cpu %4 %")
             .arg(running.framesPerSecond(), 0, 'f', 2)
             .arg(largest)
             .arg(qint64(RingArea))
             .arg(running.cpuPercent, 0, 'f', 2));
    return quiet.frames.isEmpty() && running.framesPerSecond() <= 3 && largest <= RingArea * 1.1;
}

bool openingTime(CardBench &bench, int openings)
{
    if (!bench.start(QJsonObject{})) {
        line(QStringLiteral("card: the app did not come up"));
        return false;
    }
    QList<double> times;
    for (int i = 0; i < openings; ++i) {
        if (const std::optional<double> opened = bench.openCard())
            times.append(*opened);
        bench.closeCard();
    }
    line(QStringLiteral("opening: setExpanded(true) to the first frame, %1 openings: median %2 ms, "
                        "90th percentile %3 ms (goal <= 50 ms)")
             .arg(times.size())
             .arg(percentile(times, 0.5), 0, 'f', 1)
             .arg(percentile(times, 0.9), 0, 'f', 1));
    return times.size() == openings && percentile(times, 0.9) <= 50;
}

bool memoryAfterEveryPage(CardBench &bench)
{
    if (!bench.start(QJsonObject{}) || !bench.openCard()) {
        line(QStringLiteral("card: the app or its card did not come up"));
        return false;
    }
    const QStringList controls = {QStringLiteral("Music"), QStringLiteral("Focus"), QStringLiteral("Projects"),
                                  QStringLiteral("Shelf"),  QStringLiteral("Bar"),   QStringLiteral("Theme gallery"),
                                  QStringLiteral("Modules & settings")};
    QStringList missed;
    for (const QString &control : controls) {
        if (!bench.press(control))
            missed.append(control);
        bench.pause(500);
    }
    const double megabytes = bench.residentKilobytes() / 1024.0;
    line(QStringLiteral("memory after visiting every page: %1 MB resident (goal <= 70 MB)%2")
             .arg(megabytes, 0, 'f', 1)
             .arg(missed.isEmpty() ? QString() : QStringLiteral("; could not press: ") + missed.join(QStringLiteral(", "))));
    return missed.isEmpty() && megabytes <= 70;
}

// Repaints of the whole card (the glow's) and of parts of it, per second.
struct Repaints
{
    double whole = 0;
    double parts = 0;
    qint64 largestPart = 0;
    double areaPerSecond = 0;
};

Repaints repaints(const Window &window)
{
    Repaints result;
    int whole = 0;
    int parts = 0;
    for (const Frame &frame : window.frames) {
        if (frame.area >= WholeCard) {
            ++whole;
        } else {
            ++parts;
            result.largestPart = std::max(result.largestPart, frame.area);
        }
    }
    result.whole = window.seconds > 0 ? whole / window.seconds : 0;
    result.parts = window.seconds > 0 ? parts / window.seconds : 0;
    result.areaPerSecond = window.areaPerSecond();
    return result;
}

bool musicPage(CardBench &bench, double seconds)
{
    qputenv("TAVELIN_BUILD_DIR", TAVELIN_BUILD_DIR);
    Tavelin::Testing::TestMprisPlayerProcess player;
    if (!player.start(QStringLiteral("benchcard"), QStringLiteral("org.tavelin.BenchCard"))
        || !player.command(QStringLiteral("track Card Bench\tBench\t600")) || !player.command(QStringLiteral("play"))) {
        line(QStringLiteral("card: the test player did not start"));
        return false;
    }
    // No online artwork: the benchmark measures drawing, not a lookup over the network.
    const QJsonObject preferences{{QStringLiteral("enabledModules"), QJsonArray{QStringLiteral("Music")}},
                                  {QStringLiteral("musicStyle"), QStringLiteral("Vinyl")},
                                  {QStringLiteral("ambientMotion"), true},
                                  {QStringLiteral("onlineArtworkEnabled"), false}};
    if (!bench.start(preferences) || !bench.openCard()) {
        line(QStringLiteral("card: the app or its card did not come up"));
        return false;
    }
    // A playing track brings the card up on the Music page by itself.
    const auto showsTrack = [&bench] {
        for (int tries = 0; tries < 20; ++tries) {
            if (bench.hasControl(QStringLiteral("Pause")))
                return true;
            bench.pause(500);
        }
        return false;
    };
    if (!showsTrack() && !(bench.press(QStringLiteral("Music")) && showsTrack())) {
        line(QStringLiteral("card: the Music page does not show the playing track"));
        return false;
    }
    const Window playingWindow = bench.measure(seconds);
    const Repaints playing = repaints(playingWindow);
    const double partBudget = VisualArea + ProgressArea;
    line(QStringLiteral("music page playing, Vinyl, glow moving: app cpu %1 % of one core over %2 s (goal <= 6 %); "
                        "whole card %3 times/s (goal: the glow's 24 at most, never 30); other repaints %4/s "
                        "(goal <= 31: the visual's 30 and the progress once), largest %5 px (goal <= the visual "
                        "and the progress, %6 px); %7 Mpx repainted a second")
             .arg(playingWindow.cpuPercent, 0, 'f', 2)
             .arg(playingWindow.seconds, 0, 'f', 0)
             .arg(playing.whole, 0, 'f', 1)
             .arg(playing.parts, 0, 'f', 1)
             .arg(playing.largestPart)
             .arg(qint64(partBudget))
             .arg(playing.areaPerSecond / 1e6, 0, 'f', 2));

    player.command(QStringLiteral("pause"));
    bench.pause(1500);
    const Window pausedWindow = bench.measure(std::min(seconds, 10.0));
    const Repaints paused = repaints(pausedWindow);
    line(QStringLiteral("music page paused: other repaints than the glow's %1 in %2 s (goal 0); whole card %3 "
                        "times/s (goal <= 24); app cpu %4 % of one core")
             .arg(qRound(paused.parts * pausedWindow.seconds))
             .arg(pausedWindow.seconds, 0, 'f', 0)
             .arg(paused.whole, 0, 'f', 1)
             .arg(pausedWindow.cpuPercent, 0, 'f', 2));
    player.quit();
    return playingWindow.cpuPercent <= 6 && playing.whole <= GlowRate && playing.parts <= 31.5
        && playing.largestPart <= partBudget && paused.parts == 0 && paused.whole <= GlowRate;
}

bool themeGallery(CardBench &bench)
{
    const QJsonObject modules{{QStringLiteral("enabledModules"), QJsonArray{QStringLiteral("Focus")}}};
    if (!bench.start(modules) || !bench.openCard()) {
        line(QStringLiteral("card: the app or its card did not come up"));
        return false;
    }
    const std::optional<double> first = bench.showPage(QStringLiteral("Theme gallery"), QStringLiteral("Themes"));
    bench.showPage(QStringLiteral("Focus"), QStringLiteral("Focus"));
    const std::optional<double> again = bench.showPage(QStringLiteral("Theme gallery"), QStringLiteral("Themes"));
    if (!first || !again) {
        line(QStringLiteral("themes page: the page did not show"));
        return false;
    }
    line(QStringLiteral("themes page, ten previews: change of page to its first frame %1 ms the first time "
                        "(goal <= 30 ms), %2 ms again (goal <= 5 ms)")
             .arg(*first, 0, 'f', 1)
             .arg(*again, 0, 'f', 1));
    return *first <= 30 && *again <= 5;
}

bool barPageDiscovering(CardBench &bench)
{
    // Three strip applications of 17 buttons each, all within the screen's width.
    QStringList names;
    for (int index = 1; index <= 17; ++index)
        names.append(QStringLiteral("C%1").arg(index));
    std::vector<std::unique_ptr<Tavelin::Testing::StripApplication>> strips;
    for (int index = 0; index < 3; ++index) {
        strips.push_back(std::make_unique<Tavelin::Testing::StripApplication>());
        if (!strips.back()->start(names, QStringLiteral(TAVELIN_BUILD_DIR "/tests/accessible-strip-app"))) {
            line(QStringLiteral("bar page: the strip applications did not come up"));
            return false;
        }
    }
    const QJsonObject modules{{QStringLiteral("enabledModules"), QJsonArray{QStringLiteral("Focus"), QStringLiteral("Bar")}}};
    if (!bench.start(modules) || !bench.openCard()) {
        line(QStringLiteral("card: the app or its card did not come up"));
        return false;
    }
    const std::optional<Window> window = bench.pressAndMeasure(QStringLiteral("Bar"), 3);
    const bool listed = bench.hasControl(QStringLiteral("C17"));
    if (!window || !listed) {
        line(QStringLiteral("bar page: the page or its controls did not show"));
        return false;
    }
    line(QStringLiteral("bar page shown, 51 controls discovered and drawn: longest main-thread stretch %1 ms "
                        "(goal <= 8 ms), %2 stretches over 4 ms")
             .arg(window->longestBusyMs(), 0, 'f', 1)
             .arg(window->busyMs.size()));
    return window->longestBusyMs() <= 8;
}

} // namespace

// The Music page's "Live" visual listening to a tone, against the Vinyl record with the same
// tone; paused, the stream must be gone.
bool musicPageLive(CardBench &bench, double seconds)
{
    const qint64 server = audioServerPid();
    if (server <= 0) {
        line(QStringLiteral("music page live: no audio server in this session (make bench starts one)"));
        return true;
    }
    qputenv("TAVELIN_BUILD_DIR", TAVELIN_BUILD_DIR);
    Tavelin::Testing::TestMprisPlayerProcess player;
    if (!player.start(QStringLiteral("benchlive"), QStringLiteral("org.tavelin.BenchLive"))
        || !player.command(QStringLiteral("track Live Bench\tBench\t600")) || !player.command(QStringLiteral("play"))) {
        line(QStringLiteral("music page live: the test player did not start"));
        return false;
    }
    const QJsonObject preferences{{QStringLiteral("enabledModules"), QJsonArray{QStringLiteral("Music")}},
                                  {QStringLiteral("musicStyle"), QStringLiteral("Live")},
                                  {QStringLiteral("ambientMotion"), true},
                                  {QStringLiteral("onlineArtworkEnabled"), false}};
    if (!bench.start(preferences) || !bench.openCard()) {
        line(QStringLiteral("music page live: the app or its card did not come up"));
        return false;
    }
    for (int tries = 0; tries < 20 && !bench.hasControl(QStringLiteral("Pause")); ++tries)
        bench.pause(500);
    Tone tone;
    tone.start();
    for (int tries = 0; tries < 20 && !appIsCapturing(); ++tries)
        bench.pause(500);
    if (!appIsCapturing()) {
        line(QStringLiteral("music page live: the app never listened"));
        return false;
    }
    bench.pause(2000);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const auto measureWithServer = [&](Window &window) {
        const qint64 before = cpuTicks(server);
        window = bench.measure(seconds);
        return 100.0 * (cpuTicks(server) - before) / ticksPerSecond / window.seconds;
    };
    Window live;
    const double liveServer = measureWithServer(live);

    bench.press(QStringLiteral("Vinyl"));
    for (int tries = 0; tries < 20 && appIsCapturing(); ++tries)
        bench.pause(500);
    bench.pause(2000);
    Window vinyl;
    const double vinylServer = measureWithServer(vinyl);
    const double serverShare = std::max(0.0, liveServer - vinylServer);
    const double together = live.cpuPercent + serverShare;
    line(QStringLiteral("music page playing, Live, listening: app cpu %1 % of one core (Vinyl %2 %), audio server +%3 % "
                        "for the stream, together %4 % over %5 s, %6 frames/s (goal: together <= 8.5 %)")
             .arg(live.cpuPercent, 0, 'f', 2)
             .arg(vinyl.cpuPercent, 0, 'f', 2)
             .arg(serverShare, 0, 'f', 2)
             .arg(together, 0, 'f', 2)
             .arg(live.seconds, 0, 'f', 0)
             .arg(live.framesPerSecond(), 0, 'f', 1));

    bench.press(QStringLiteral("Live"));
    for (int tries = 0; tries < 20 && !appIsCapturing(); ++tries)
        bench.pause(500);
    player.command(QStringLiteral("pause"));
    bench.pause(2000);
    const bool listed = appIsCapturing();
    line(QStringLiteral("music page live paused: stream %1 (goal: gone)")
             .arg(listed ? QStringLiteral("still listed") : QStringLiteral("gone")));
    tone.stop();
    player.quit();
    return together <= 8.5 && !listed;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        line(QStringLiteral("card: needs a display and a session bus; run it through 'make bench'"));
        return 1;
    }
    const double seconds = qEnvironmentVariable("TAVELIN_BENCH_SECONDS", QStringLiteral("30")).toDouble();
    // Arguments name the parts to run (focus, still, opening, memory, music, live, themes, bar); none
    // runs them all.
    const QStringList chosen = app.arguments().mid(1);
    const auto wanted = [&chosen](const char *part) { return chosen.isEmpty() || chosen.contains(QLatin1String(part)); };
    line(QStringLiteral("load average %1").arg(loadAverage()));
    CardBench bench;
    bool met = true;
    if (wanted("focus"))
        met = focusWithGlow(bench, seconds) && met;
    if (wanted("still"))
        met = stillAndRunningTimer(bench, seconds) && met;
    if (wanted("opening"))
        met = openingTime(bench, 20) && met;
    if (wanted("memory"))
        met = memoryAfterEveryPage(bench) && met;
    if (wanted("music"))
        met = musicPage(bench, seconds) && met;
    if (wanted("live"))
        met = musicPageLive(bench, seconds) && met;
    if (wanted("themes"))
        met = themeGallery(bench) && met;
    if (wanted("bar"))
        met = barPageDiscovering(bench) && met;
    bench.stop();
    line(QStringLiteral("load average at the end %1").arg(loadAverage()));
    return met ? 0 : 1;
}
