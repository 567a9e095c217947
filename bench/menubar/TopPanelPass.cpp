/*
 * Runs the top-panel benchmark in a process of its own. It starts a TopPanelDesktop with a
 * 48-pixel panel, retrying once, and points this process at it before any QApplication exists. It
 * then launches five helper applications, waits until each prints ready, and waits for the
 * accessibility bus. Discovery is handed to DiscoveryRun::measure with a check that every expected
 * title is listed. Each failure prints one line and returns 1; the exit code is 0 only when the
 * summary meets its goals.
 */
#include "TopPanelPass.h"

#include "DiscoveryPass.h"
#include "TopPanelDesktop.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/LinuxScreens.h"

#include <QApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Tavelin::Bench {

using Testing::TopPanelDesktop;

namespace {

constexpr int PanelHeight = 48;
constexpr int Passes = 7;

struct Application
{
    QString program;
    QStringList arguments;
};

// The applications beside the panel: each puts controls in the strip or an icon in the tray.
QList<Application> applications()
{
    // The scripts are taken from the source tree through a compile-time path, and the compiled
    // helpers relative to this executable's directory.
    const QString source = QStringLiteral(TAVELIN_SOURCE_DIR "/tests/support/");
    const QString tests = QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/");
    const QString python = QStringLiteral("/usr/bin/python3");
    return {
        {python, {source + QStringLiteral("gtk3_toolbar_app.py"), QStringLiteral("600")}},
        {python, {source + QStringLiteral("gtk4_strip_app.py"), QStringLiteral("1060"), QStringLiteral("Play"),
                  QStringLiteral("Stop")}},
        {tests + QStringLiteral("accessible-strip-app"),
         {QStringLiteral("--x=300"), QStringLiteral("Mail"), QStringLiteral("Sync")}},
        {tests + QStringLiteral("tray-item-app"), {QStringLiteral("Weather Tray")}},
        {tests + QStringLiteral("tray-item-app"), {QStringLiteral("Clock Tray")}},
    };
}

// What discovery lists on that desktop once every application is up.
const QStringList &expectedTitles()
{
    // The completeness check needs these titles; order does not matter and extra titles are
    // ignored.
    static const QStringList titles{QStringLiteral("Marker Tool"), QStringLiteral("Mail"), QStringLiteral("Sync"),
                                    QStringLiteral("Back"), QStringLiteral("Forward"), QStringLiteral("Play"),
                                    QStringLiteral("Stop"), QStringLiteral("Show Desktop"), QStringLiteral("Weather Tray"),
                                    QStringLiteral("Clock Tray")};
    return titles;
}

bool startApplications(TopPanelDesktop &desktop)
{
    QList<QProcess *> started;
    for (const Application &application : applications()) {
        // Each application must report started before the next is launched; the first failure
        // aborts.
        QProcess *process = desktop.launch(application.program, application.arguments);
        if (!process->waitForStarted())
            return false;
        started.append(process);
    }
    // Reading starts only after every application is launched, so they come up side by side. Each
    // gets its own 30 s.
    for (QProcess *process : std::as_const(started)) {
        QByteArray output;
        // The output accumulates across reads because "ready" may arrive split over several
        // chunks.
        if (!waitUntil([&] { return (output += process->readAllStandardOutput()).contains("ready"); }, 30000))
            return false;
    }
    return true;
}

// Only presence counts: a title listed twice counts once, and titles not in the expected list are
// ignored.
QStringList missingTitles(const QList<OverflowItem> &items)
{
    QStringList listed;
    for (const OverflowItem &item : items)
        listed.append(item.title);
    QStringList missing;
    for (const QString &title : expectedTitles()) {
        if (!listed.contains(title))
            missing.append(title);
    }
    return missing;
}

} // namespace

int runTopPanelPass(int argc, char *argv[])
{
    // On a loaded machine the window manager may be slow to take the screen: one more try.
    auto desktop = std::make_unique<TopPanelDesktop>();
    // The second try uses a fresh desktop; the assignment destroys the first one.
    if (!desktop->start(PanelHeight)) {
        desktop = std::make_unique<TopPanelDesktop>();
        if (!desktop->start(PanelHeight)) {
            std::fprintf(stdout, "menubar top panel: the desktop did not start: %s\n", qPrintable(desktop->error()));
            return 1;
        }
    }
    // Both this call and the platform setting must come before the QApplication, which reads
    // QT_QPA_PLATFORM when it is constructed.
    desktop->useInThisProcess();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!startApplications(*desktop)) {
        out << "menubar top panel: the applications did not start\n";
        return 1;
    }

    AtspiAccessibility accessibility;
    // Waits up to 10 s for the bus.
    if (!waitUntil([&] { return accessibility.isTrusted(); }, 10000)) {
        out << "menubar top panel: the accessibility bus is not on\n";
        return 1;
    }
    LinuxScreens screens;
    const DiscoveryRun run = DiscoveryRun::measure(accessibility, screens, Passes, [](const QList<OverflowItem> &items) {
        return missingTitles(items).isEmpty();
    });
    if (!run.summary) {
        // On failure, names the titles missing from the last scan.
        out << "menubar top panel: not listed: " << missingTitles(run.items).join(QStringLiteral(", ")) << "\n";
        return 1;
    }
    run.summary->print(out, QStringLiteral("a real %1 px top panel with 5 GTK and Qt applications").arg(PanelHeight));
    // Returns 0 only when the median wall time and the longest stall are under their goals.
    return run.summary->meetsGoals() ? 0 : 1;
}

} // namespace Tavelin::Bench
