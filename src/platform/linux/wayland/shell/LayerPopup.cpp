/*
 * Turns a menu or tooltip opened from the panel, or from another such menu, into an xdg popup
 * placed relative to its parent window. The constructor creates the xdg surface, a positioner and
 * the popup, hands a popup whose parent is the panel to the layer surface, takes the input grab
 * for menus, and commits once with no buffer. The compositor then sends a popup configure, which
 * only stores the position and size, and a surface configure. The surface configure applies them,
 * at once the first time and through Qt's deferred applyConfigure afterwards. When the compositor
 * dismisses the popup, Qt gets a close event.
 */
#include "platform/linux/wayland/shell/LayerPopup.h"

#include "platform/linux/wayland/shell/LayerShellIntegration.h"
#include "platform/linux/wayland/shell/LayerSurface.h"

#include "wayland-xdg-shell-client-protocol.h"

#include <QtWaylandClient/private/qwaylanddisplay_p.h>
#include <QtWaylandClient/private/qwaylandinputdevice_p.h>
#include <QtWaylandClient/private/qwaylandsurface_p.h>
#include <QtWaylandClient/private/qwaylandwindow_p.h>

#include <qpa/qwindowsysteminterface.h>

#include <QWindow>

#include <algorithm>

namespace Tavelin {

namespace {

// Shared by every popup: each passes itself as the listener data, so the static callbacks find
// their object.
const xdg_surface_listener surfaceListener = {
    .configure = &LayerPopup::surfaceConfigure,
};

} // namespace

LayerPopup::LayerPopup(LayerShellIntegration *shell, QtWaylandClient::QWaylandWindow *window,
                       QtWaylandClient::QWaylandWindow *parent)
    : QWaylandShellSurface(window)
    , m_parent(parent)
{
    // Nothing here asks the compositor to reposition a popup, so the repositioned event is
    // ignored.
    static const xdg_popup_listener popupListener = {
        .configure = &LayerPopup::popupConfigure,
        .popup_done = &LayerPopup::popupDone,
        .repositioned = [](void *, xdg_popup *, uint32_t) {},
    };

    m_xdgSurface = xdg_wm_base_get_xdg_surface(shell->wmBase(), window->wlSurface());
    xdg_surface_add_listener(m_xdgSurface, &surfaceListener, this);

    // Qt places popups in global coordinates; the compositor wants them relative to the
    // parent and keeps them on screen itself (slide, then flip).
    const QPoint offset = window->geometry().topLeft() - parent->geometry().topLeft();
    const QSize size = window->windowContentGeometry().size();
    xdg_positioner *positioner = xdg_wm_base_create_positioner(shell->wmBase());
    // A positioner size of zero is a protocol error, so a window not yet laid out (0x0) is sent as
    // 1x1.
    xdg_positioner_set_size(positioner, std::max(size.width(), 1), std::max(size.height(), 1));
    // A 1x1 anchor rectangle at the offset, anchored at its top-left corner with bottom-right
    // gravity, puts the popup's corner on the offset. For example, a popup at global (500,40) over
    // a parent at (400,0) goes to (100,40) unless the compositor moves it.
    xdg_positioner_set_anchor_rect(positioner, offset.x(), offset.y(), 1, 1);
    xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    xdg_positioner_set_constraint_adjustment(positioner, XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X
                                                             | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y
                                                             | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_X
                                                             | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y);

    // For a submenu the parent is another LayerPopup. For a menu of the panel it is a
    // LayerSurface, so the popup is created without a parent xdg surface and gets its parent
    // through adoptPopup below, before the commit at the end.
    auto *parentPopup = qobject_cast<LayerPopup *>(parent->shellSurface());
    m_popup = xdg_surface_get_popup(m_xdgSurface, parentPopup ? parentPopup->xdgSurface() : nullptr, positioner);
    // The popup keeps what the positioner described, so the positioner is not needed after this
    // point.
    xdg_positioner_destroy(positioner);
    xdg_popup_add_listener(m_popup, &popupListener, this);
    if (auto *layer = qobject_cast<LayerSurface *>(parent->shellSurface()))
        layer->adoptPopup(m_popup);

    // Menus take the grab of the input that opened them; tooltips never do.
    QtWaylandClient::QWaylandDisplay *display = window->display();
    // A grab needs a seat and the serial of an input event, so no grab is taken if no input device
    // has been seen.
    if (window->window()->type() == Qt::Popup && display->lastInputDevice())
        xdg_popup_grab(m_popup, display->lastInputDevice()->wl_seat(), display->lastInputSerial());

    // The destructor removes the popup from its parent again.
    parent->addChildPopup(window);
    // isExposed stays false until the compositor answers this commit with a configure.
    window->waylandSurface()->commit();
}

// m_parent is a QPointer, so a parent window that is already gone is skipped. The popup is
// destroyed before the xdg surface it was made from.
LayerPopup::~LayerPopup()
{
    if (m_parent)
        m_parent->removeChildPopup(window());
    if (m_popup)
        xdg_popup_destroy(m_popup);
    if (m_xdgSurface)
        xdg_surface_destroy(m_xdgSurface);
}

// This event comes before the surface configure that confirms it, so the values are only stored
// here. The position is relative to the parent.
void LayerPopup::popupConfigure(void *data, xdg_popup *, int32_t x, int32_t y, int32_t width, int32_t height)
{
    auto *self = static_cast<LayerPopup *>(data);
    self->m_pendingPosition = QPoint(x, y);
    self->m_pendingSize = QSize(width, height);
}

// The configure is acknowledged at once. The first one also sizes, places and exposes the whole
// window so it can paint; later ones wait until Qt can apply them.
void LayerPopup::surfaceConfigure(void *data, xdg_surface *surface, uint32_t serial)
{
    auto *self = static_cast<LayerPopup *>(data);
    xdg_surface_ack_configure(surface, serial);
    self->m_pendingSerial = serial;
    if (!self->m_configured) {
        self->m_configured = true;
        self->applyConfigure();
        self->window()->handleExpose(QRect(QPoint(), self->window()->geometry().size()));
    } else {
        self->window()->applyConfigureWhenPossible();
    }
}

void LayerPopup::applyConfigure()
{
    // Where the compositor put the popup, so that submenus open beside it.
    const QPoint parentPosition = m_parent ? m_parent->geometry().topLeft() : QPoint();
    // A size of zero means the client chooses, so the window keeps its current size. For example,
    // (100,40) under a parent at global (400,0) gives a top-left corner of (500,40).
    const QSize size = m_pendingSize.isValid() && !m_pendingSize.isEmpty() ? m_pendingSize
                                                                             : window()->geometry().size();
    window()->setGeometryFromApplyConfigure(parentPosition + m_pendingPosition, size);
}

void LayerPopup::popupDone(void *data, xdg_popup *)
{
    // The compositor dismissed the popup (a click elsewhere): close it as the toolkit would.
    auto *self = static_cast<LayerPopup *>(data);
    // The close goes through Qt's window-system queue, so the window closes as it would after a
    // click elsewhere.
    QWindowSystemInterface::handleCloseEvent(self->window()->window());
}

} // namespace Tavelin
