#pragma once

#include <QHash>
#include <QProcess>
#include <QRectF>
#include <QStringList>

namespace Tavelin::Testing {

// The strip application (accessible-strip-app) as a child process: a frameless row of push
// buttons at the top left of the X screen, reachable over the accessibility bus. It reports
// each button's frame when ready and every press on its output.
class StripApplication
{
public:
    ~StripApplication() { stop(); }

    // Starts it with buttons of these names (Alpha and Beta when none) and waits until ready.
    // `program` is the application's path; empty means beside the running test.
    bool start(const QStringList &names = {}, const QString &program = {});
    // Waits until the application has printed `wanted` as a whole line.
    bool waitForLine(const QString &wanted, int timeoutMs = 10000);
    qint64 processId() const { return process.processId(); }
    void signal(int number);
    void stop();

    QProcess process;
    QStringList lines;
    QHash<QString, QRectF> frames;
};

} // namespace Tavelin::Testing
