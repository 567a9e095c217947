#pragma once

#include "platform/linux/AtspiAccessibility.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

namespace Tavelin::Bench {

// One repaint of the panel, as the app reports it.
struct Frame
{
    double at = 0;   // seconds since the app started
    qint64 area = 0; // repainted pixels
    bool expanded = false;
};

// What a stretch of time cost the app.
struct Window
{
    double seconds = 0;
    double cpuPercent = 0; // of one core, the app and its children
    QList<Frame> frames;
    QList<double> busyMs; // the main thread's stretches away from its event loop, over 4 ms

    double longestBusyMs() const;

    double framesPerSecond() const { return seconds > 0 ? frames.size() / seconds : 0; }
    double meanArea() const;
    double areaPerSecond() const;
};

// The real app, started with its frame reports on and its controls on the accessibility bus,
// driven with the pointer (xdotool) and by pressing controls by name.
class CardBench
{
public:
    static constexpr QRect Card{410, 0, 620, 410};
    static constexpr QPoint InsideCard{720, 220};

    CardBench();
    ~CardBench();

    // Starts the app with these stored preferences; false when it does not come up.
    bool start(const QJsonObject &preferences = {});
    void stop();
    qint64 processId() const { return m_process.processId(); }

    // Rests on the bar until the card opens and moves into it; the card's opening time in ms.
    std::optional<double> openCard();
    // Leaves the card and waits until the panel has shrunk.
    bool closeCard();
    // Presses the control with this accessible name.
    bool press(const QString &name);
    // Presses the control that shows `page`; the time from the change of page to its first frame.
    std::optional<double> showPage(const QString &control, const QString &page);
    bool hasControl(const QString &name);

    Window measure(double seconds);
    // Presses the control with this name and measures the `seconds` that follow the press.
    std::optional<Window> pressAndMeasure(const QString &name, double seconds);
    // Runs the event loop, so the app's reports keep being read.
    void pause(int milliseconds);
    qint64 residentKilobytes() const;

private:
    struct Mark
    {
        qsizetype frames;
        qsizetype busy;
        qint64 ticks;
        QElapsedTimer since;
    };
    Mark mark() const;
    Window since(const Mark &mark) const;
    void readReports();
    AccessibleElementPtr control(const QString &name);
    AccessibleElementPtr waitForControl(const QString &name);

    AtspiAccessibility m_accessibility;
    QTemporaryDir m_home;
    QProcess m_process;
    QElapsedTimer m_clock;
    QByteArray m_pending;
    QList<Frame> m_frames;
    QList<double> m_openings;
    QList<std::pair<QString, double>> m_pages;
    QList<double> m_busy;
};

// The value below which `fraction` of the sorted values lie.
double percentile(QList<double> values, double fraction);

} // namespace Tavelin::Bench
