#pragma once

#include "overflow/OverflowItem.h"

#include <QList>
#include <QString>
#include <QTextStream>

#include <functional>
#include <optional>

namespace Tavelin {
class Accessibility;
class MenuOverflow;
class Screens;
}

namespace Tavelin::Bench {

class CountingAccessibility;

// Processes events until condition holds; false once timeoutMs have passed.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs);

// One full discovery pass as the app runs it (a refresh, until its result is in), timed.
//
// The stall is the longest time the main thread spent away from its event loop (from
// waking up to blocking again), which is what a pass could add to the app's latency; the
// thread's own CPU time in that interval shows how much of it was our work. The largest
// gap between the ticks of a 1 ms timer is kept beside it: it also counts the time the
// thread waited for a core on a loaded machine, so it is an upper bound.
struct DiscoveryPass
{
    double wallMs = 0;
    double busyMs = 0;
    double busyCpuMs = 0;
    double tickGapMs = 0;
    qsizetype items = 0;
    qsizetype nodes = 0;   // elements of the applications' trees the walk read
    qsizetype queries = 0; // questions it put to them

    static DiscoveryPass measure(MenuOverflow &overflow, CountingAccessibility &counting);
};

// Several passes over one desktop, reduced to what is held against the goals.
struct DiscoverySummary
{
    static constexpr double WallGoalMs = 150;
    static constexpr double StallGoalMs = 5;

    double medianWallMs = 0;
    double worstWallMs = 0;
    double longestStallMs = 0;
    double longestStallCpuMs = 0;
    double longestGapMs = 0;
    qsizetype fewestItems = 0; // a pass that lists fewer lost some to time-outs
    qsizetype mostItems = 0;
    qsizetype nodes = 0;
    qsizetype queries = 0;
    qsizetype passes = 0;

    static DiscoverySummary of(const QList<DiscoveryPass> &passes);
    bool meetsGoals() const { return medianWallMs < WallGoalMs && longestStallMs < StallGoalMs; }
    // Two lines, each figure beside its goal, under the given name of the desktop.
    void print(QTextStream &out, const QString &desktop) const;
};

// Discovery as the app runs it over the given desktop: scans until complete says every
// application is in (they register with the bus a moment after they appear), then measures
// the passes. No summary when they never all show up; the last scan's items say what was.
struct DiscoveryRun
{
    std::optional<DiscoverySummary> summary;
    QList<OverflowItem> items;

    static DiscoveryRun measure(Accessibility &desktop, Screens &screens, int passes,
                                const std::function<bool(const QList<OverflowItem> &)> &complete);
};

} // namespace Tavelin::Bench
