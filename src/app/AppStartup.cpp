#include "app/AppStartup.h"

#include "app/AppDelegate.h"
#include "app/AppIcon.h"
#include "app/BusyReport.h"
#include "app/ControlService.h"
#include "app/LinuxPlatform.h"
#include "app/QuitOnSignal.h"
#include "app/SingleInstance.h"
#include "app/ToggleShortcut.h"
#include "platform/linux/BusReading.h"
#include "platform/linux/wayland/WaylandSession.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Tavelin::AppStartup {

namespace {

// Nothing is logged unless asked for.
void quietMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const bool debug = qEnvironmentVariableIntValue("TAVELIN_DEBUG") == 1;
    if (debug || type == QtFatalMsg)
        qt_message_output(type, context, message);
}

// The exit below skips the leak check that AddressSanitizer builds run at exit: run it here.
void checkForLeaks()
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
}

// Covers and the card's layers are buffers of a megabyte or more that come and go with every
// track. Once the first of them is freed, glibc raises its mmap threshold above their size and
// carves the next ones out of the heap, which fragments and does not shrink over a day's use.
// A fixed threshold keeps every large buffer mapped on its own and returned whole when freed.
void keepLargeBuffersMapped()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

} // namespace

int run(int argc, char *argv[], const std::function<std::unique_ptr<AppDelegate>(LinuxPlatform &)> &makeDelegate,
        const std::function<void(AppDelegate &)> &afterLaunch)
{
    qInstallMessageHandler(quietMessageHandler);
    keepLargeBuffersMapped();
    // A layer surface where the Wayland compositor offers one, else X11 (XWayland in a Wayland
    // session). Screenshots and tests may ask for offscreen.
    if (WaylandSession::choose() == WaylandSession::Route::None)
        return 1;
    // Qt's own event dispatcher wakes up for less than GLib's, and the app runs all day.
    qputenv("QT_NO_GLIB", "1");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavelin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavelin"));
    QApplication::setApplicationVersion(QStringLiteral(TAVELIN_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("tavelin.org"));
    QApplication::setDesktopFileName(QStringLiteral("org.tavelin.app"));
    QApplication::setWindowIcon(appIcon());
    QApplication::setQuitOnLastWindowClosed(false);

    int status = 0;
    {
        QuitOnSignal quitOnSignal;
        std::optional<BusyReport> busyReport;
        if (qEnvironmentVariableIntValue("TAVELIN_DEBUG_FRAMES") == 1)
            busyReport.emplace();
        // The name first, before anything is built: of many launches at once, only the one
        // that gets it builds the app; the others hand over to it and end.
        const QDBusConnection bus = QDBusConnection::sessionBus();
        // One giant call from a neighbour must not leave the app deaf on the bus.
        BusReading::neverPause(bus);
        uint silentOwner = 0;
        switch (SingleInstance::claim(bus, SingleInstance::answerTimeoutMs(), &silentOwner)) {
        case SingleInstance::Outcome::First:
        case SingleInstance::Outcome::NoBus:
            break;
        case SingleInstance::Outcome::HandedOver:
            return 0;
        case SingleInstance::Outcome::OwnerSilent:
            std::fputs(SingleInstance::silentOwnerMessage(silentOwner).toLocal8Bit().constData(), stderr);
            return 1;
        }

        LinuxPlatform platform;
        const std::unique_ptr<AppDelegate> delegate = makeDelegate(platform);
        ToggleShortcut shortcut(platform.preferences());
        ControlService control(delegate.get(), &shortcut);
        // Calls that arrive while the app launches wait for its event loop.
        control.registerOn(bus);

        QObject::connect(&app, &QCoreApplication::aboutToQuit, delegate.get(), &AppDelegate::applicationWillTerminate);
        QObject::connect(&shortcut, &ToggleShortcut::triggered, delegate.get(), &AppDelegate::toggle);
        delegate->applicationDidFinishLaunching();
        WaylandSession::forgetShellIntegration();
        shortcut.start();
        if (afterLaunch)
            afterLaunch(*delegate);
        status = app.exec();
    }
    // Everything of the app is stopped, written and closed by now. Tearing the application
    // object down would wait for name lookups still running in Qt's pool: an artwork request's
    // lookup blocks for as long as the resolver takes, seconds on a poor network. The system
    // closes the display and bus connections just as well.
    checkForLeaks();
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace Tavelin::AppStartup
