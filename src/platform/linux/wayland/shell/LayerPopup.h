#pragma once

#include <QtWaylandClient/private/qwaylandshellsurface_p.h>

#include <QPoint>
#include <QPointer>
#include <QSize>

struct xdg_surface;
struct xdg_popup;

namespace Tavelin {

class LayerShellIntegration;

// A menu or tooltip opened from the panel or from another such popup: an xdg popup whose
// parent is the layer surface (set through layer-shell) or the parent popup. Menus take the
// pointer grab, so a click elsewhere dismisses them.
class LayerPopup final : public QtWaylandClient::QWaylandShellSurface
{
    Q_OBJECT
public:
    LayerPopup(LayerShellIntegration *shell, QtWaylandClient::QWaylandWindow *window,
               QtWaylandClient::QWaylandWindow *parent);
    ~LayerPopup() override;

    bool isExposed() const override { return m_configured; }
    void applyConfigure() override;

    xdg_surface *xdgSurface() const { return m_xdgSurface; }

    // Listeners of the popup's protocol objects.
    static void surfaceConfigure(void *data, xdg_surface *surface, uint32_t serial);
    static void popupConfigure(void *data, xdg_popup *popup, int32_t x, int32_t y, int32_t width, int32_t height);
    static void popupDone(void *data, xdg_popup *popup);

private:

    QPointer<QtWaylandClient::QWaylandWindow> m_parent;
    xdg_surface *m_xdgSurface = nullptr;
    xdg_popup *m_popup = nullptr;
    bool m_configured = false;
    uint32_t m_pendingSerial = 0;
    QPoint m_pendingPosition;
    QSize m_pendingSize;
};

} // namespace Tavelin
