/*
 * Provides the app's shell integration. It binds layer-shell, xdg_wm_base and KWin's blur manager
 * from the registry and publishes on the application object whether the layer can change and
 * whether blur is available. It also creates Qt's own xdg-shell integration for the windows it
 * does not handle. createShellSurface gives the panel window a LayerSurface, gives popups and
 * tooltips whose parent is one of these surfaces a LayerPopup, and forwards everything else. The
 * blur manager can be withdrawn and offered again; setBlurManager replaces it, and surfaces tell
 * managers apart by their global name.
 */
#include "platform/linux/wayland/shell/LayerShellIntegration.h"

#include "platform/linux/wayland/PanelWindowProperties.h"
#include "platform/linux/wayland/shell/LayerPopup.h"
#include "platform/linux/wayland/shell/LayerSurface.h"

#include "wayland-blur-client-protocol.h"
#include "wayland-wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wayland-xdg-shell-client-protocol.h"

#include <QtWaylandClient/private/qwaylanddisplay_p.h>
#include <QtWaylandClient/private/qwaylandshellintegrationfactory_p.h>
#include <QtWaylandClient/private/qwaylandwindow_p.h>

#include <QCoreApplication>
#include <QWindow>

#include <algorithm>

#include <dlfcn.h>

namespace Tavelin {

namespace {

// Below version 4 keyboard focus cannot be asked for on demand.
constexpr uint32_t LayerShellVersion = 4;
// The bind uses the lower of this and what the compositor offers.
constexpr uint32_t WmBaseVersion = 2;

// Answering each ping keeps the compositor from treating the app as unresponsive.
const xdg_wm_base_listener wmBaseListener = {
    .ping = [](void *, xdg_wm_base *base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

// Windows keep the position the app gives them, so that pointer positions and popups opened
// from the panel are where the panel really is (Qt would otherwise move every window to the
// screen's corner). The switch is an inline variable: this plugin holds a copy of its own, so
// Qt's is found in Qt's library.
void keepWindowPositions()
{
    // This sets the plugin's own copy of the variable. RTLD_NOLOAD only returns a handle if Qt's
    // library is already loaded and never loads it.
    QtWaylandClient::QWaylandWindow::fixedToplevelPositions = false;
    void *library = dlopen("libQt6WaylandClient.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return;
    // If the symbol is not found, only the plugin's copy has changed. dlclose drops the reference
    // this dlopen took.
    if (auto *fixed = static_cast<bool *>(dlsym(library, "_ZN15QtWaylandClient14QWaylandWindow22fixedToplevelPositionsE")))
        *fixed = false;
    dlclose(library);
}

} // namespace

LayerShellIntegration::LayerShellIntegration() = default;

// The registry listener is removed so the display does not call back into a destroyed object.
LayerShellIntegration::~LayerShellIntegration()
{
    if (m_display)
        m_display->removeListener(&LayerShellIntegration::registryGlobal, this);
    if (m_layerShell) {
        // zwlr_layer_shell_v1 gains a destroy request in version 3; an older bind only frees the
        // client-side proxy.
        if (m_layerShellVersion >= 3)
            zwlr_layer_shell_v1_destroy(m_layerShell);
        else
            wl_proxy_destroy(reinterpret_cast<wl_proxy *>(m_layerShell));
    }
    if (m_wmBase)
        xdg_wm_base_destroy(m_wmBase);
    // This also sets BlurAvailable to false on the application object.
    setBlurManager(nullptr, 0);
}

bool LayerShellIntegration::initialize(QtWaylandClient::QWaylandDisplay *display)
{
    // popupParent and the destructor need the display later.
    m_display = display;
    keepWindowPositions();
    // Globals already announced are reported at once.
    display->addRegistryListener(&LayerShellIntegration::registryGlobal, this);
    // KWin withdraws the blur manager when its blur effect is unloaded.
    QObject::connect(display, &QtWaylandClient::QWaylandDisplay::globalRemoved, display,
                     [this](const QtWaylandClient::QWaylandDisplay::RegistryGlobal &global) {
                         // Only the removal of the global that was bound drops the manager; other
                         // globals are ignored.
                         if (m_blurManager && global.id == m_blurManagerId)
                             setBlurManager(nullptr, 0);
                     });
    // Windows that are neither the panel nor its popups use this integration. If it cannot be
    // created, createShellSurface returns null for them.
    m_xdgShell.reset(QtWaylandClient::QWaylandShellIntegrationFactory::create(QStringLiteral("xdg-shell"), display));
    // The integration succeeds only if the compositor offered both layer-shell and xdg_wm_base;
    // blur is optional.
    return m_layerShell && m_wmBase;
}

void LayerShellIntegration::registryGlobal(void *data, struct ::wl_registry *registry, uint32_t id,
                                           const QString &interface, uint32_t version)
{
    auto *self = static_cast<LayerShellIntegration *>(data);
    // Only the first layer-shell and wm_base announcements are bound. The version is capped: an
    // offer of 5 binds 4, and an offer of 1 binds 1, which leaves LayerChangeable false.
    if (interface == QLatin1String(zwlr_layer_shell_v1_interface.name) && !self->m_layerShell) {
        self->m_layerShellVersion = std::min(version, LayerShellVersion);
        self->m_layerShell = static_cast<zwlr_layer_shell_v1 *>(
            wl_registry_bind(registry, id, &zwlr_layer_shell_v1_interface, self->m_layerShellVersion));
        // The property is skipped while no application object exists.
        if (QCoreApplication *application = QCoreApplication::instance())
            application->setProperty(PanelWindowProperties::LayerChangeable,
                                     self->m_layerShellVersion >= ZWLR_LAYER_SURFACE_V1_SET_LAYER_SINCE_VERSION);
    } else if (interface == QLatin1String(xdg_wm_base_interface.name) && !self->m_wmBase) {
        self->m_wmBase = static_cast<xdg_wm_base *>(
            wl_registry_bind(registry, id, &xdg_wm_base_interface, std::min(version, WmBaseVersion)));
        xdg_wm_base_add_listener(self->m_wmBase, &wmBaseListener, self);
    } else if (interface == QLatin1String(org_kde_kwin_blur_manager_interface.name)) {
        self->setBlurManager(static_cast<org_kde_kwin_blur_manager *>(
                                 wl_registry_bind(registry, id, &org_kde_kwin_blur_manager_interface, 1)),
                             id);
    }
}

void LayerShellIntegration::setBlurManager(org_kde_kwin_blur_manager *manager, uint32_t id)
{
    // Version 1 has no destructor request.
    if (m_blurManager)
        wl_proxy_destroy(reinterpret_cast<wl_proxy *>(m_blurManager));
    m_blurManager = manager;
    m_blurManagerId = id;
    // LayerSurface filters the application's events, so this property change makes every panel
    // surface resend its blur region.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->setProperty(PanelWindowProperties::BlurAvailable, manager != nullptr);
}

QtWaylandClient::QWaylandShellSurface *LayerShellIntegration::createShellSurface(QtWaylandClient::QWaylandWindow *window)
{
    // The panel property is checked before the popup rules, so a panel window never becomes a
    // popup.
    if (window->window()->property(PanelWindowProperties::LayerSurface).toBool())
        return new LayerSurface(this, window);
    if (QtWaylandClient::QWaylandWindow *parent = popupParent(window))
        return new LayerPopup(this, window, parent);
    return m_xdgShell ? m_xdgShell->createShellSurface(window) : nullptr;
}

QtWaylandClient::QWaylandWindow *LayerShellIntegration::popupParent(QtWaylandClient::QWaylandWindow *window) const
{
    // Only menus and tooltips can become LayerPopups.
    const Qt::WindowType type = window->window()->type();
    if (type != Qt::Popup && type != Qt::ToolTip)
        return nullptr;
    QtWaylandClient::QWaylandWindow *parent = window->transientParent();
    // Without a transient parent, the window that last received input is taken as the parent.
    if (!parent)
        parent = m_display->lastInputWindow();
    if (!parent)
        return nullptr;
    QtWaylandClient::QWaylandShellSurface *shell = parent->shellSurface();
    // Popups of windows handled by Qt's xdg-shell, such as the file dialog, return null here and
    // go to Qt.
    const bool ours = qobject_cast<LayerSurface *>(shell) || qobject_cast<LayerPopup *>(shell);
    return ours ? parent : nullptr;
}

void *LayerShellIntegration::nativeResourceForWindow(const QByteArray &resource, QWindow *window)
{
    return m_xdgShell ? m_xdgShell->nativeResourceForWindow(resource, window) : nullptr;
}

} // namespace Tavelin
