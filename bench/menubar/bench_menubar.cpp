// Discovery over AT-SPI: the wall time of one full pass over 20 applications with 50
// accessible elements each (a strip window and 49 buttons), and the longest stall of the
// main thread during the pass. Run it inside scripts/session.sh.
//
// The stall is the longest time the main thread spent away from its event loop (from
// waking up to blocking again), which is what a pass could add to the app's latency; the
// thread's own CPU time in that interval shows how much of it was our work. The
// largest gap between the ticks of a 1 ms timer is printed beside it: it also counts the
// time the thread waited for a core on a loaded machine, so it is an upper bound.
#include "../support/ProcessStats.h"
#include "overflow/MenuOverflow.h"
#include "platform/Clock.h"
#include "platform/Screens.h"
#include "platform/linux/AtspiAccessibility.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

using namespace Tavelin;
using Tavelin::Bench::cpuMilliseconds;

namespace {

constexpr int ApplicationCount = 20;
constexpr int ButtonsPerApplication = 49;
constexpr int Passes = 7;
constexpr double WallGoalMs = 150;
constexpr double StallGoalMs = 5;

class BenchScreens final : public Screens
{
public:
    QList<ScreenDescription> screens() const override { return {ScreenDescription{QRectF(0, 0, 1440, 900), 0, std::nullopt, std::nullopt}}; }
    std::optional<ScreenDescription> mainScreen() const override { return screens().first(); }
    double statusBarThickness() const override { return 32; }
    QPointF pointerLocation() const override { return {}; }
};

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

std::vector<std::unique_ptr<QProcess>> startApplications()
{
    QStringList names;
    for (int index = 1; index <= ButtonsPerApplication; ++index)
        names.append(QStringLiteral("B%1").arg(index));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/accessible-strip-app");

    std::vector<std::unique_ptr<QProcess>> processes;
    for (int index = 0; index < ApplicationCount; ++index) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(program, names);
        processes.push_back(std::move(process));
    }
    for (auto &process : processes) {
        if (!waitUntil([&] { return process->readAll().contains("ready"); }, 30000))
            return {};
    }
    return processes;
}

int applicationsFound(const QList<OverflowItem> &items)
{
    QSet<QString> owners;
    for (const OverflowItem &item : items)
        owners.insert(item.id.section(QLatin1Char('-'), 0, 0));
    return int(owners.size());
}

struct Pass
{
    double wallMs;
    double busyMs;
    double busyCpuMs;
    double tickGapMs;
    qsizetype items;
};

Pass measurePass(MenuOverflow &overflow)
{
    QElapsedTimer sinceTick;
    double longestGap = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
        longestGap = std::max(longestGap, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    probe.start(1);
    QCoreApplication::processEvents();

    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    QElapsedTimer sinceWake;
    sinceWake.start();
    double longestBusy = 0;
    double cpuAtWake = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
    double longestBusyCpu = 0;
    const QMetaObject::Connection awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &probe, [&] {
        sinceWake.restart();
        cpuAtWake = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
    });
    const QMetaObject::Connection blocking = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &probe, [&] {
        longestBusy = std::max(longestBusy, sinceWake.nsecsElapsed() / 1e6);
        longestBusyCpu = std::max(longestBusyCpu, cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - cpuAtWake);
    });

    QElapsedTimer wall;
    sinceTick.start();
    sinceWake.restart();
    cpuAtWake = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
    wall.start();
    overflow.refresh();
    while (overflow.isScanning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double wallMs = wall.nsecsElapsed() / 1e6;
    probe.stop();
    QObject::disconnect(awake);
    QObject::disconnect(blocking);
    // The probe fires every millisecond; anything beyond that is time the loop was busy
    // or waiting for a core.
    return {wallMs, longestBusy, longestBusyCpu, std::max(0.0, longestGap - 1), overflow.items().size()};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        out << "menubar: skipped, needs the test session (scripts/session.sh)\n";
        return 0;
    }

    AtspiAccessibility accessibility;
    accessibility.promptForTrust();
    if (!waitUntil([&] { return accessibility.isTrusted(); }, 10000)) {
        out << "menubar: the accessibility bus could not be enabled\n";
        return 1;
    }
    const std::vector<std::unique_ptr<QProcess>> applications = startApplications();
    if (applications.empty()) {
        out << "menubar: the test applications did not start\n";
        return 1;
    }

    BenchScreens screens;
    PlatformContext context;
    context.clock = &SystemClock::instance();
    context.screens = &screens;
    context.accessibility = &accessibility;
    MenuOverflow overflow(context);

    // Applications register with the bus a moment after they appear.
    const bool allFound = waitUntil(
        [&] {
            overflow.refresh();
            waitUntil([&] { return !overflow.isScanning(); }, 30000);
            return applicationsFound(overflow.items()) == ApplicationCount;
        },
        60000);
    if (!allFound) {
        out << "menubar: only " << applicationsFound(overflow.items()) << " of " << ApplicationCount
            << " applications were found\n";
        return 1;
    }

    std::vector<Pass> passes;
    for (int index = 0; index < Passes; ++index)
        passes.push_back(measurePass(overflow));
    std::vector<double> walls;
    double longestStall = 0;
    double longestStallCpu = 0;
    double longestGap = 0;
    for (const Pass &pass : passes) {
        walls.push_back(pass.wallMs);
        longestStall = std::max(longestStall, pass.busyMs);
        longestStallCpu = std::max(longestStallCpu, pass.busyCpuMs);
        longestGap = std::max(longestGap, pass.tickGapMs);
    }
    std::sort(walls.begin(), walls.end());
    const double median = walls.at(walls.size() / 2);

    out << Qt::fixed << qSetRealNumberPrecision(1);
    out << "menubar discovery, " << ApplicationCount << " apps x " << (ButtonsPerApplication + 1)
        << " elements (" << passes.front().items << " controls in the strip): median " << median << " ms, worst "
        << walls.back() << " ms over " << Passes << " passes (goal < " << WallGoalMs << " ms)\n";
    out << "menubar longest main-thread stall during a pass: " << longestStall << " ms (goal < " << StallGoalMs
        << " ms), of which on the CPU " << longestStallCpu << " ms; longest 1 ms timer gap, including waits for a core: "
        << longestGap << " ms\n";

    for (const auto &process : applications) {
        process->kill();
        process->waitForFinished(5000);
    }
    return median < WallGoalMs && longestStall < StallGoalMs ? 0 : 1;
}
