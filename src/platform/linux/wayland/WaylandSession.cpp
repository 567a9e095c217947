/*
 * Picks, before the application object exists, how the app reaches the display: untouched for
 * offscreen or minimal, plain X11 without a Wayland socket, native Wayland with the app's
 * layer-shell plugin, XWayland as a fallback, or none. choose() steers Qt by setting environment
 * variables, so it must run before Qt chooses its platform. It records its result and any fallback
 * reason in file-scope state that route() and fallbackReason() read. forgetShellIntegration()
 * restores the variables the native route replaced.
 */
#include "platform/linux/wayland/WaylandSession.h"

#include "platform/linux/wayland/PanelWindowProperties.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>

#include <wayland-client.h>

#include <cstdio>
#include <cstring>

namespace Tavelin::WaylandSession {

namespace {

// Stays AsAsked until choose() runs.
Route chosen = Route::AsAsked;
QString reason;
// These hold the values from before choose() overwrote them. An empty value stands for unset.
QByteArray inheritedShellIntegration;
QByteArray inheritedBufferIntegration;
// Lets forgetShellIntegration() restore the variables only after the native route set them, and
// only once.
bool shellIntegrationSet = false;

constexpr char PluginFile[] = "wayland-shell-integration/libtavelin-layer-shell.so";

// data is the bool owned by compositorOffersLayerShell(). Any global with this interface name sets
// it.
void onGlobal(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0)
        *static_cast<bool *>(data) = true;
}

// The listener needs this entry, but removals do not matter for a one-shot question.
void onGlobalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener = {.global = onGlobal, .global_remove = onGlobalRemove};

// Asks the compositor once, over a connection of our own closed at once, whether it offers
// layer-shell. No value: it cannot be reached.
std::optional<bool> compositorOffersLayerShell()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return std::nullopt;
    bool offered = false;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &offered);
    // One round trip is enough, because the server announces its globals before answering the
    // sync. A negative result means the connection failed.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered)
        return std::nullopt;
    return offered;
}

// The plugin must load with every symbol resolved and be built for exactly this Qt: its
// private interfaces change between releases.
QString pluginProblem(const QString &directory)
{
    // For example, a directory of /opt/t/lib/tavelin/plugins gives
    // /opt/t/lib/tavelin/plugins/wayland-shell-integration/libtavelin-layer-shell.so.
    const QString path = QDir(directory).filePath(QString::fromLatin1(PluginFile));
    if (!QFileInfo::exists(path))
        return QStringLiteral("the layer-shell plugin is not installed (%1)").arg(path);
    QPluginLoader loader(path);
    // With this hint, an unresolved symbol makes load() fail now instead of when Qt first calls
    // into the plugin.
    loader.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    // The metadata is read without loading the library. The versions are compared as whole
    // strings, so any differing patch release is refused.
    const QString built = loader.metaData()
                              .value(QLatin1String("MetaData"))
                              .toObject()
                              .value(QLatin1String("QtVersion"))
                              .toString();
    const QString running = QLibraryInfo::version().toString();
    if (built != running)
        return QStringLiteral("the layer-shell plugin was built for Qt %1, not %2").arg(built, running);
    // The plugin is loaded only once its Qt version matches.
    if (!loader.load())
        return QStringLiteral("the layer-shell plugin cannot load: %1").arg(loader.errorString());
    return {};
}

Route fallBack(const QString &why)
{
    reason = why;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "Tavelin: cannot show the bar: %s, and there is no X display for XWayland\n",
                     qPrintable(why));
        // QT_QPA_PLATFORM is left as it was, and the caller learns that no route shows the bar.
        return chosen = Route::None;
    }
    std::fprintf(stderr, "Tavelin: running through XWayland: %s\n", qPrintable(why));
    // This only works because Qt has not picked its platform yet.
    qputenv("QT_QPA_PLATFORM", "xcb");
    return chosen = Route::XWayland;
}

} // namespace

QString pluginDirectory()
{
    // The application object does not exist yet: find the executable through /proc.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // For example, /opt/t/bin/tavelin gives /opt/t/lib/tavelin/plugins. canonicalFilePath resolves
    // a symlinked launcher to the real binary first.
    return QDir(QFileInfo(executable).absolutePath()).absoluteFilePath(QStringLiteral("../lib/tavelin/plugins"));
}

Route choose()
{
    // The X11 and as-asked routes are not fallbacks, so they leave the reason empty.
    reason.clear();
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    // These platforms skip every check and have nothing set.
    if (asked == "offscreen" || asked == "minimal")
        return chosen = Route::AsAsked;
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return chosen = Route::X11;
    }
    // This opt-out is tested before the compositor is contacted.
    if (qgetenv("TAVELIN_NATIVE_WAYLAND") == "0")
        return fallBack(QStringLiteral("TAVELIN_NATIVE_WAYLAND=0"));
    if (asked == "xcb")
        return fallBack(QStringLiteral("QT_QPA_PLATFORM=xcb"));

    // The compositor is checked before the plugin, so the plugin is never loaded for a compositor
    // that could not use it.
    const std::optional<bool> layerShell = compositorOffersLayerShell();
    if (!layerShell)
        return fallBack(QStringLiteral("the Wayland compositor cannot be reached"));
    if (!*layerShell)
        return fallBack(QStringLiteral("the compositor offers no layer-shell (zwlr_layer_shell_v1)"));
    const QString directory = pluginDirectory();
    if (const QString problem = pluginProblem(directory); !problem.isEmpty())
        return fallBack(problem);

    // Qt then finds the plugin by its key under this directory's wayland-shell-integration folder.
    QCoreApplication::addLibraryPath(directory);
    qputenv("QT_QPA_PLATFORM", "wayland");
    inheritedShellIntegration = qgetenv("QT_WAYLAND_SHELL_INTEGRATION");
    qputenv("QT_WAYLAND_SHELL_INTEGRATION", PanelWindowProperties::ShellIntegrationKey);
    // Every window is drawn in memory: without this Qt loads EGL and the GPU driver (50 MB
    // resident) for windows that never use them.
    inheritedBufferIntegration = qgetenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION");
    qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
    shellIntegrationSet = true;
    return chosen = Route::Native;
}

Route route()
{
    return chosen;
}

QString fallbackReason()
{
    return reason;
}

void forgetShellIntegration()
{
    if (!shellIntegrationSet)
        return;
    shellIntegrationSet = false;
    // An inherited value that was empty comes back as unset.
    const auto restore = [](const char *name, const QByteArray &inherited) {
        if (inherited.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, inherited);
    };
    restore("QT_WAYLAND_SHELL_INTEGRATION", inheritedShellIntegration);
    restore("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", inheritedBufferIntegration);
}

} // namespace Tavelin::WaylandSession
