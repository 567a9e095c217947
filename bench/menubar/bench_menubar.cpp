// Discovery over AT-SPI, timed as the app runs it: the wall time of one full pass and the
// longest stall of the main thread during it, with the number of tree nodes the walk read.
// Two desktops: a synthetic one of 20 applications with 50 accessible elements each (a strip
// window and 49 buttons) on the test session's screen, and a real top panel with five GTK
// and Qt applications on a screen of its own. Run it inside scripts/session.sh.
#include "DiscoveryPass.h"
#include "TopPanelPass.h"
#include "overflow/OverflowItem.h"
#include "platform/Screens.h"
#include "platform/linux/AtspiAccessibility.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTextStream>

#include <cstring>
#include <memory>
#include <vector>

using namespace Tavelin;
using namespace Tavelin::Bench;

namespace {

constexpr int ApplicationCount = 20;
constexpr int ButtonsPerApplication = 49;
constexpr int Passes = 7;
constexpr int TopPanelTimeoutMs = 240000;

class BenchScreens final : public Screens
{
public:
    QList<ScreenDescription> screens() const override { return {ScreenDescription{QRectF(0, 0, 1440, 900), 0, std::nullopt, std::nullopt}}; }
    std::optional<ScreenDescription> mainScreen() const override { return screens().first(); }
    double statusBarThickness() const override { return 32; }
};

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

void stopApplications(const std::vector<std::unique_ptr<QProcess>> &processes)
{
    for (const auto &process : processes) {
        process->kill();
        process->waitForFinished(5000);
    }
}

int applicationsFound(const QList<OverflowItem> &items)
{
    QSet<QString> owners;
    for (const OverflowItem &item : items)
        owners.insert(item.id.section(QLatin1Char('-'), 0, 0));
    return int(owners.size());
}

// The synthetic desktop, on the session's screen and bus.
int runSyntheticPass(QTextStream &out)
{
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
    const DiscoveryRun run = DiscoveryRun::measure(accessibility, screens, Passes, [](const QList<OverflowItem> &items) {
        return applicationsFound(items) == ApplicationCount;
    });
    stopApplications(applications);
    if (!run.summary) {
        out << "menubar: only " << applicationsFound(run.items) << " of " << ApplicationCount
            << " applications were found\n";
        return 1;
    }
    run.summary->print(out, QStringLiteral("%1 apps x %2 elements").arg(ApplicationCount).arg(ButtonsPerApplication + 1));
    return run.summary->meetsGoals() ? 0 : 1;
}

// The real panel, in a child process that starts its own desktop.
int runTopPanelPassApart(QTextStream &out)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(TopPanelArgument)});
    if (!child.waitForStarted() || !child.waitForFinished(TopPanelTimeoutMs)) {
        out << "menubar top panel: the pass did not finish\n";
        child.kill();
        child.waitForFinished(5000);
        return 1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], TopPanelArgument) == 0)
        return runTopPanelPass(argc, argv);

    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        out << "menubar: skipped, needs the test session (scripts/session.sh)\n";
        return 0;
    }
    const int synthetic = runSyntheticPass(out);
    out.flush();
    const int topPanel = runTopPanelPassApart(out);
    return synthetic == 0 && topPanel == 0 ? 0 : 1;
}
