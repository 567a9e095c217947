// Time to draw one frame of each animated picture at device pixel ratio 2, against the
// 4 ms a frame may take (the whole budget at 30 frames a second is 33 ms).
//
// Two clocks: wall time, and the CPU time of the whole process (Qt hands large fills to worker
// threads, whose work counts too). On a busy machine wall time mostly measures the wait for a
// core, so the goal is checked against CPU time; the load average is printed alongside.

#include "../support/ProcessStats.h"
#include "theme/NotchTheme.h"
#include "ui/visuals/CompactMusicFrame.h"
#include "ui/visuals/GlassSurface.h"
#include "ui/visuals/MusicVisualFrame.h"
#include "ui/visuals/MusicVisualLayers.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

using namespace Tavelin;
using Tavelin::Bench::cpuMilliseconds;
using Tavelin::Bench::loadAverage;

namespace {

constexpr double ratio = 2;
constexpr int warmUp = 10;
constexpr int frames = 300;
constexpr double goalMs = 4;

struct Figures
{
    double median;
    double worst;
    double cpuMedian;
    double cpuWorst;
};

// Draws `frames` successive frames 1/30 s of phase apart into a fresh transparent image each,
// as a widget's backing store would be.
Figures measure(const QSizeF &size, const std::function<void(QPainter &, double phase)> &draw)
{
    QImage image(int(size.width() * ratio), int(size.height() * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    std::vector<double> times;
    std::vector<double> cpuTimes;
    for (int i = 0; i < warmUp + frames; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        draw(painter, 100 + i / 30.0);
        painter.end();
        if (i >= warmUp) {
            times.push_back(timer.nsecsElapsed() / 1e6);
            cpuTimes.push_back(cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart);
        }
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    return {times[times.size() / 2], times.back(), cpuTimes[cpuTimes.size() / 2], cpuTimes.back()};
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const NotchTheme &theme = NotchTheme::lookup(QStringLiteral("prism"));
    bool withinGoal = true;
    // An optional argument picks one picture by name, for profiling.
    const QString only = app.arguments().value(1);
    out << "load average " << loadAverage() << " on " << QThread::idealThreadCount() << " cores\n";

    auto report = [&](const QString &name, const QSizeF &size, const std::function<Figures()> &run) {
        if (!only.isEmpty() && name.compare(only, Qt::CaseInsensitive) != 0)
            return;
        const Figures figures = run();
        const bool ok = figures.cpuMedian <= goalMs;
        withinGoal &= ok;
        out << QStringLiteral("%1 %2x%3 @%4x: CPU median %5 ms, worst %6 ms; wall median %7 ms, worst %8 ms "
                              "(goal: median <= %9 ms) %10\n")
                   .arg(name, -12)
                   .arg(size.width())
                   .arg(size.height())
                   .arg(ratio)
                   .arg(figures.cpuMedian, 0, 'f', 2)
                   .arg(figures.cpuWorst, 0, 'f', 2)
                   .arg(figures.median, 0, 'f', 2)
                   .arg(figures.worst, 0, 'f', 2)
                   .arg(goalMs)
                   .arg(ok ? QStringLiteral("ok") : QStringLiteral("OVER"));
        out.flush();
    };

    for (const QString &style : {QStringLiteral("Vinyl"), QStringLiteral("CD"), QStringLiteral("Cassette"),
                                 QStringLiteral("Cover"), QStringLiteral("Studio")}) {
        const QSizeF size(MusicVisualFrame::side, MusicVisualFrame::side);
        report(style, size, [&] {
            // Kept between frames, as the widget keeps them.
            MusicVisualLayers layers;
            return measure(size, [&](QPainter &painter, double phase) {
                MusicVisualFrame{style, QImage(), theme.primary, true, true, phase, {}}.paint(painter, layers);
            });
        });
    }

    const CompactMusicLayout layout = CompactMusicLayout::forCamera(200, 38);
    const QSizeF bar(layout.width(), layout.height);
    report(QStringLiteral("compact bar"), bar, [&] {
        return measure(bar, [&](QPainter &painter, double phase) {
            CompactMusicFrame{QImage(), true, theme.primary, theme.secondary, layout, phase, std::nullopt, {}}.paint(painter);
        });
    });

    const QSizeF card(620, 410);
    report(QStringLiteral("glass"), card, [&] {
        GlassLayers kept;
        return measure(card, [&](QPainter &painter, double phase) {
            GlassSurface{theme, true, 0.3, true, false}.paint(painter, QRectF(QPointF(0, 0), card), phase * 1000, kept);
        });
    });

    return withinGoal ? 0 : 1;
}
