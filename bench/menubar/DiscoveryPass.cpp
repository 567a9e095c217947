/*
 * Times discovery passes of the menu overflow and reduces them to one summary.
 * DiscoveryRun::measure wraps the desktop's accessibility in a CountingAccessibility and builds a
 * MenuOverflow on it. It refreshes until the caller's check accepts the items, and only then runs
 * the requested number of DiscoveryPass::measure calls. Each pass hooks a 1 ms timer and the event
 * dispatcher's awake and aboutToBlock signals to its own stack variables for one refresh, and it
 * reads the counting layer's tallies after resetting them. DiscoverySummary::of keeps the worst of
 * each figure across passes, plus the median wall time.
 */
#include "DiscoveryPass.h"

#include "../support/ProcessStats.h"
#include "CountingAccessibility.h"
#include "overflow/MenuOverflow.h"
#include "platform/Clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <vector>

namespace Tavelin::Bench {

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    // The condition is checked before the deadline, so one that already holds returns true even
    // when timeoutMs is 0.
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Without WaitForMoreEvents this does not block, so the loop keeps polling the condition
        // while no events arrive.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

DiscoveryPass DiscoveryPass::measure(MenuOverflow &overflow, CountingAccessibility &counting)
{
    QElapsedTimer sinceTick;
    double longestGap = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
        // Converts nanoseconds to milliseconds and keeps the largest interval between consecutive
        // ticks.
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
    // Each stretch runs from waking to blocking again: awake restarts both the wall clock and the
    // CPU baseline, and aboutToBlock records that stretch.
    const QMetaObject::Connection awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &probe, [&] {
        sinceWake.restart();
        cpuAtWake = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
    });
    const QMetaObject::Connection blocking = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &probe, [&] {
        longestBusy = std::max(longestBusy, sinceWake.nsecsElapsed() / 1e6);
        longestBusyCpu = std::max(longestBusyCpu, cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - cpuAtWake);
    });

    // The tallies are zeroed so that the node and query counts cover this refresh alone.
    counting.reset();
    QElapsedTimer wall;
    // All clocks are restarted together just before the refresh, so that setup work is not counted
    // as the first gap or stretch.
    sinceTick.start();
    sinceWake.restart();
    cpuAtWake = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
    wall.start();
    overflow.refresh();
    while (overflow.isScanning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    DiscoveryPass pass;
    pass.wallMs = wall.nsecsElapsed() / 1e6;
    probe.stop();
    // Disconnecting here keeps stretches after the pass out of the figures.
    QObject::disconnect(awake);
    QObject::disconnect(blocking);
    pass.busyMs = longestBusy;
    pass.busyCpuMs = longestBusyCpu;
    // The probe fires every millisecond; anything beyond that is time the loop was busy
    // or waiting for a core.
    pass.tickGapMs = std::max(0.0, longestGap - 1);
    pass.items = overflow.items().size();
    pass.nodes = counting.nodesRead();
    pass.queries = counting.queries();
    return pass;
}

DiscoverySummary DiscoverySummary::of(const QList<DiscoveryPass> &passes)
{
    DiscoverySummary summary;
    // An empty list yields an all-zero summary with passes 0.
    if (passes.isEmpty())
        return summary;
    std::vector<double> walls;
    // The minimum is seeded from a real pass because the field's default of 0 would always win it.
    summary.fewestItems = passes.front().items;
    for (const DiscoveryPass &pass : passes) {
        summary.fewestItems = std::min(summary.fewestItems, pass.items);
        summary.mostItems = std::max(summary.mostItems, pass.items);
        walls.push_back(pass.wallMs);
        summary.longestStallMs = std::max(summary.longestStallMs, pass.busyMs);
        summary.longestStallCpuMs = std::max(summary.longestStallCpuMs, pass.busyCpuMs);
        summary.longestGapMs = std::max(summary.longestGapMs, pass.tickGapMs);
        summary.nodes = std::max(summary.nodes, pass.nodes);
        summary.queries = std::max(summary.queries, pass.queries);
    }
    std::sort(walls.begin(), walls.end());
    // For an even count this takes the upper middle value, e.g. [10, 12, 15, 20] gives 15; with 7
    // passes it is index 3.
    summary.medianWallMs = walls.at(walls.size() / 2);
    summary.worstWallMs = walls.back();
    summary.passes = passes.size();
    return summary;
}

void DiscoverySummary::print(QTextStream &out, const QString &desktop) const
{
    out << Qt::fixed << qSetRealNumberPrecision(1);
    out << "menubar discovery, " << desktop << " (";
    // A single count is printed when every pass listed the same number of items; otherwise the
    // range is printed.
    if (fewestItems == mostItems)
        out << mostItems;
    else
        out << fewestItems << " to " << mostItems;
    out << " controls listed, " << nodes
        << " nodes walked, " << queries << " queries): median " << medianWallMs << " ms, worst " << worstWallMs
        << " ms over " << passes << " passes (goal < " << WallGoalMs << " ms)\n";
    out << "menubar longest main-thread stall during a pass, " << desktop << ": " << longestStallMs << " ms (goal < "
        << StallGoalMs << " ms), of which on the CPU " << longestStallCpuMs
        << " ms; longest 1 ms timer gap, including waits for a core: " << longestGapMs << " ms\n";
    out.flush();
}

DiscoveryRun DiscoveryRun::measure(Accessibility &desktop, Screens &screens, int passes,
                                   const std::function<bool(const QList<OverflowItem> &)> &complete)
{
    CountingAccessibility counting(desktop);
    PlatformContext context;
    context.clock = &SystemClock::instance();
    context.screens = &screens;
    context.accessibility = &counting;
    MenuOverflow overflow(context);

    DiscoveryRun run;
    // Each attempt refreshes, waits up to 30 s for the scan and asks the caller. The 60 s deadline
    // is checked only between attempts, so one attempt can run past it.
    const bool allIn = waitUntil(
        [&] {
            overflow.refresh();
            waitUntil([&] { return !overflow.isScanning(); }, 30000);
            return complete(overflow.items());
        },
        60000);
    // The items are kept even on failure so that the caller can report what was found.
    run.items = overflow.items();
    if (!allIn)
        return run;
    QList<DiscoveryPass> measured;
    // With passes at 0 or below, the list is empty and the summary is present but all zero.
    for (int index = 0; index < passes; ++index)
        measured.append(DiscoveryPass::measure(overflow, counting));
    run.summary = DiscoverySummary::of(measured);
    return run;
}

} // namespace Tavelin::Bench
