#pragma once

#include <QElapsedTimer>
#include <QObject>

namespace Tavelin {

// For benchmarks: writes every stretch the main thread spends away from its event loop longer
// than a few milliseconds to standard error ("card-busy MS"), which is how long the app could
// not answer the pointer, a repaint or the desktop. Costs nothing between events.
class BusyReport : public QObject
{
    Q_OBJECT
public:
    static constexpr double ThresholdMs = 4;

    explicit BusyReport(QObject *parent = nullptr);

private:
    QElapsedTimer m_sinceWake;
};

} // namespace Tavelin
