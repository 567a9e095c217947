// The open card, measured on the real app under Xvfb with a compositor at a device pixel ratio
// of 1, each figure printed beside its goal:
//   Focus page with the animated glow: the app's CPU over 30 s (goal <= 5 % of one core) and the
//   share of the card each frame repaints;
//   nothing moving (timer stopped, ambient motion off): frames drawn in 10 s (goal 0);
//   a running timer: only the ring and the countdown repaint, and only as often as their
//   pixels change;
//   setExpanded(true) to the card's first frame (goal: 90th percentile <= 50 ms);
//   resident memory after visiting every page (goal <= 70 MB).
// Run inside the test session (make bench).

#include "CardBench.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTextStream>

using namespace Tavelin::Bench;

namespace {

constexpr double CardArea = 620.0 * 410.0;
constexpr double RingArea = 155.0 * 155.0;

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        line(QStringLiteral("card: needs a display and a session bus; run it through 'make bench'"));
        return 1;
    }
    const double seconds = qEnvironmentVariable("TAVELIN_BENCH_SECONDS", QStringLiteral("30")).toDouble();
    CardBench bench;
    bool met = focusWithGlow(bench, seconds);
    met = stillAndRunningTimer(bench, seconds) && met;
    met = openingTime(bench, 20) && met;
    met = memoryAfterEveryPage(bench) && met;
    bench.stop();
    return met ? 0 : 1;
}
