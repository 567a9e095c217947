#pragma once

#include <QtWaylandClient/private/qwaylandshellsurface_p.h>

#include <QRegion>
#include <QSize>

#include <optional>

struct zwlr_layer_surface_v1;
struct xdg_popup;
struct org_kde_kwin_blur;

namespace Tavelin {

class LayerShellIntegration;

// The panel as a layer surface on the top layer (the overlay layer while asked), anchored to the top edge of its output and
// centred on it. What the app asks for through the window's properties (layer, exclusive zone,
// keyboard, input region, blur region where the compositor blurs) is sent when it changes.
class LayerSurface final : public QtWaylandClient::QWaylandShellSurface
{
    Q_OBJECT
public:
    LayerSurface(LayerShellIntegration *shell, QtWaylandClient::QWaylandWindow *window);
    ~LayerSurface() override;

    bool isExposed() const override { return m_configured; }
    void applyConfigure() override;
    void setWindowGeometry(const QRect &rect) override;

    // Makes this surface the parent of a popup created without one.
    void adoptPopup(xdg_popup *popup);

    // Listeners of the layer surface object.
    static void configure(void *data, zwlr_layer_surface_v1 *surface, uint32_t serial, uint32_t width,
                          uint32_t height);
    static void closed(void *data, zwlr_layer_surface_v1 *surface);

private Q_SLOTS:
    void reportBufferScale();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:

    uint32_t requestedLayer();
    void applyLayer();
    void applyExclusiveZone();
    void applyKeyboardInteractivity();
    void applyInputRegion();
    void applyBlurRegion();
    void commitState();

    LayerShellIntegration *m_shell;
    zwlr_layer_surface_v1 *m_surface = nullptr;
    bool m_configured = false;
    QSize m_pendingSize;
    QSize m_requestedSize;
    uint32_t m_layer = 0;
    std::optional<int> m_exclusiveZone;
    std::optional<uint32_t> m_keyboard;
    std::optional<QRegion> m_inputRegion;
    // The region asked for and the global name of the manager it was sent through (0: none).
    std::optional<QRegion> m_blurRegion;
    uint32_t m_blurManagerId = 0;
    org_kde_kwin_blur *m_blur = nullptr;
};

} // namespace Tavelin
