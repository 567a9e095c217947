#include "platform/linux/wayland/shell/LayerSurface.h"

#include "platform/linux/wayland/PanelWindowProperties.h"
#include "platform/linux/wayland/shell/LayerShellIntegration.h"

#include "wayland-blur-client-protocol.h"
#include "wayland-wlr-layer-shell-unstable-v1-client-protocol.h"

#include <QtWaylandClient/private/qwaylanddisplay_p.h>
#include <QtWaylandClient/private/qwaylandscreen_p.h>
#include <QtWaylandClient/private/qwaylandsurface_p.h>
#include <QtWaylandClient/private/qwaylandwindow_p.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <algorithm>

namespace Tavelin {

namespace {

const zwlr_layer_surface_v1_listener surfaceListener = {
    .configure = &LayerSurface::configure,
    .closed = &LayerSurface::closed,
};

// Layer surfaces must have a size; a window not yet laid out gets the smallest one.
QSize validSize(QSize size)
{
    return QSize(std::max(size.width(), 1), std::max(size.height(), 1));
}

} // namespace

LayerSurface::LayerSurface(LayerShellIntegration *shell, QtWaylandClient::QWaylandWindow *window)
    : QWaylandShellSurface(window)
    , m_shell(shell)
{
    QtWaylandClient::QWaylandScreen *screen = window->waylandScreen();
    wl_output *output = screen && !screen->isPlaceholder() ? screen->output() : nullptr;
    m_layer = requestedLayer();
    m_surface = zwlr_layer_shell_v1_get_layer_surface(shell->layerShell(), window->wlSurface(), output, m_layer,
                                                      "tavelin");
    zwlr_layer_surface_v1_add_listener(m_surface, &surfaceListener, this);
    // Anchored to the top edge only: the compositor centres the surface on it.
    zwlr_layer_surface_v1_set_anchor(m_surface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP);
    m_requestedSize = validSize(window->windowContentGeometry().size());
    zwlr_layer_surface_v1_set_size(m_surface, m_requestedSize.width(), m_requestedSize.height());

    QWindow *qwindow = window->window();
    qwindow->installEventFilter(this);
    // After Qt has taken the scale of the output the surface entered. By name: Qt does not
    // export the surface class's meta-object.
    connect(static_cast<QObject *>(window->waylandSurface()), SIGNAL(screensChanged()), this,
            SLOT(reportBufferScale()), Qt::QueuedConnection);
    // The compositor may start or stop blurring at any time.
    QCoreApplication::instance()->installEventFilter(this);
    applyExclusiveZone();
    applyKeyboardInteractivity();
    applyInputRegion();
    applyBlurRegion();
    // The first commit carries no buffer; the compositor answers with a configure.
    window->waylandSurface()->commit();
}

LayerSurface::~LayerSurface()
{
    if (QWindow *qwindow = window() ? window()->window() : nullptr)
        qwindow->removeEventFilter(this);
    if (m_blur)
        org_kde_kwin_blur_release(m_blur);
    if (m_surface)
        zwlr_layer_surface_v1_destroy(m_surface);
}

void LayerSurface::configure(void *data, zwlr_layer_surface_v1 *surface, uint32_t serial, uint32_t width,
                             uint32_t height)
{
    auto *self = static_cast<LayerSurface *>(data);
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    // Zero leaves the dimension to us.
    const QSize current = self->m_requestedSize;
    self->m_pendingSize = validSize(QSize(width ? int(width) : current.width(), height ? int(height) : current.height()));
    if (!self->m_configured) {
        self->m_configured = true;
        self->window()->resizeFromApplyConfigure(self->m_pendingSize);
        self->window()->handleExpose(QRect(QPoint(), self->m_pendingSize));
    } else {
        // Later configures may resize: apply them when the window is not painting.
        self->window()->applyConfigureWhenPossible();
    }
}

void LayerSurface::closed(void *data, zwlr_layer_surface_v1 *)
{
    // The output went away or the compositor took the surface back: the app places the window
    // anew, which destroys this surface and makes another.
    auto *self = static_cast<LayerSurface *>(data);
    if (QWindow *qwindow = self->window()->window())
        qwindow->setProperty(PanelWindowProperties::Closed, true);
}

void LayerSurface::applyConfigure()
{
    if (m_pendingSize.isValid())
        window()->resizeFromApplyConfigure(m_pendingSize);
}

void LayerSurface::setWindowGeometry(const QRect &rect)
{
    const QSize size = validSize(rect.size());
    if (size == m_requestedSize)
        return;
    m_requestedSize = size;
    // Applied with the next buffer, which has the new size.
    zwlr_layer_surface_v1_set_size(m_surface, size.width(), size.height());
}

void LayerSurface::adoptPopup(xdg_popup *popup)
{
    zwlr_layer_surface_v1_get_popup(m_surface, popup);
}

bool LayerSurface::eventFilter(QObject *watched, QEvent *event)
{
    // Qt tells the shell of a new size only while the window counts as exposed, and a surface
    // the compositor hides (under a full-screen window) stops counting after a while: the size
    // is then sent as the window takes it, or the surface would keep its old one on return.
    if (event->type() == QEvent::Resize && watched == window()->window())
        setWindowGeometry(window()->windowContentGeometry());
    if (event->type() == QEvent::DynamicPropertyChange) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName();
        if (name == PanelWindowProperties::ExclusiveZone)
            applyExclusiveZone();
        else if (name == PanelWindowProperties::Overlay)
            applyLayer();
        else if (name == PanelWindowProperties::KeyboardInteractive || name == PanelWindowProperties::KeyboardExclusive)
            applyKeyboardInteractivity();
        else if (name == PanelWindowProperties::InputRegion)
            applyInputRegion();
        else if (name == PanelWindowProperties::BlurRegion || name == PanelWindowProperties::BlurAvailable)
            applyBlurRegion();
    }
    return QWaylandShellSurface::eventFilter(watched, event);
}

void LayerSurface::applyExclusiveZone()
{
    const int zone = window()->window()->property(PanelWindowProperties::ExclusiveZone).toInt();
    if (m_exclusiveZone == zone)
        return;
    m_exclusiveZone = zone;
    zwlr_layer_surface_v1_set_exclusive_zone(m_surface, zone);
    commitState();
}

void LayerSurface::reportBufferScale()
{
    if (QWindow *qwindow = window()->window())
        qwindow->setProperty(PanelWindowProperties::BufferScale, int(window()->scale()));
}

uint32_t LayerSurface::requestedLayer()
{
    return window()->window()->property(PanelWindowProperties::Overlay).toBool() ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY
                                                                                 : ZWLR_LAYER_SHELL_V1_LAYER_TOP;
}

void LayerSurface::applyLayer()
{
    const uint32_t layer = requestedLayer();
    // Before version 2 the app makes the surface anew on the other layer.
    if (layer == m_layer || m_shell->layerShellVersion() < ZWLR_LAYER_SURFACE_V1_SET_LAYER_SINCE_VERSION)
        return;
    m_layer = layer;
    zwlr_layer_surface_v1_set_layer(m_surface, layer);
    commitState();
}

void LayerSurface::applyKeyboardInteractivity()
{
    const QWindow *qwindow = window()->window();
    const bool keyboard = qwindow->property(PanelWindowProperties::KeyboardInteractive).toBool();
    const bool exclusive = qwindow->property(PanelWindowProperties::KeyboardExclusive).toBool();
    // Before version 4 there is no "on demand": focus is then taken only while asked for.
    const uint32_t mode = !keyboard ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE
                          : exclusive || m_shell->layerShellVersion() < 4
                              ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                              : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND;
    if (m_keyboard == mode)
        return;
    m_keyboard = mode;
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_surface, mode);
    commitState();
}

void LayerSurface::applyInputRegion()
{
    const QVariant value = window()->window()->property(PanelWindowProperties::InputRegion);
    // Until the app says which part takes clicks, none does.
    const QRegion region = value.isValid() ? value.value<QRegion>() : QRegion();
    if (m_inputRegion == region)
        return;
    m_inputRegion = region;
    wl_region *wlRegion = m_shell->display()->createRegion(region);
    window()->waylandSurface()->set_input_region(wlRegion);
    wl_region_destroy(wlRegion);
    commitState();
}

void LayerSurface::applyBlurRegion()
{
    const QVariant value = window()->window()->property(PanelWindowProperties::BlurRegion);
    const std::optional<QRegion> region = value.isValid() ? std::optional(value.value<QRegion>()) : std::nullopt;
    const uint32_t managerId = region && m_shell->blurManager() ? m_shell->blurManagerId() : 0;
    if (m_blurManagerId == managerId && (!managerId || m_blurRegion == region))
        return;
    if (m_blur && m_blurManagerId != managerId) {
        // Asked no more, or through a manager the compositor withdrew (which dropped the blur).
        org_kde_kwin_blur_release(m_blur);
        m_blur = nullptr;
        if (m_blurManagerId == m_shell->blurManagerId())
            org_kde_kwin_blur_manager_unset(m_shell->blurManager(), window()->wlSurface());
    }
    m_blurManagerId = managerId;
    m_blurRegion = managerId ? region : std::nullopt;
    if (managerId) {
        if (!m_blur)
            m_blur = org_kde_kwin_blur_manager_create(m_shell->blurManager(), window()->wlSurface());
        wl_region *wlRegion = m_shell->display()->createRegion(*region);
        org_kde_kwin_blur_set_region(m_blur, wlRegion);
        wl_region_destroy(wlRegion);
        org_kde_kwin_blur_commit(m_blur);
    }
    commitState();
}

void LayerSurface::commitState()
{
    // Before the first configure the constructor's commit carries the state.
    if (m_configured)
        window()->commit();
}

} // namespace Tavelin
