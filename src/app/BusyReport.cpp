/*
 * Measures how long the event loop stays busy on each wake-up: awake starts a timer, and
 * aboutToBlock reads it in milliseconds and invalidates it. Spans of at least ThresholdMs are
 * printed to stderr as "card-busy" lines. Without an event dispatcher, nothing is measured.
 */
#include "app/BusyReport.h"

#include <QAbstractEventDispatcher>

#include <cstdio>

namespace Tavelin {

BusyReport::BusyReport(QObject *parent)
    : QObject(parent)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { m_sinceWake.start(); });
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        // An aboutToBlock with no preceding awake has no span to report.
        if (!m_sinceWake.isValid())
            return;
        const double busy = m_sinceWake.nsecsElapsed() / 1e6;
        m_sinceWake.invalidate();
        if (busy >= ThresholdMs) {
            std::fprintf(stderr, "card-busy %.2f\n", busy);
            std::fflush(stderr);
        }
    });
}

} // namespace Tavelin
