#pragma once

#include <QtWaylandClient/private/qwaylandshellintegration_p.h>

#include <memory>

struct zwlr_layer_shell_v1;
struct xdg_wm_base;
struct org_kde_kwin_blur_manager;

namespace Tavelin {

// Qt's shell integration for the whole app: the panel window becomes a layer surface, popups
// and tooltips opened from it become xdg popups parented to it, and every other window (the
// file dialog, popups of that dialog) is handed to Qt's own xdg-shell integration.
class LayerShellIntegration final : public QtWaylandClient::QWaylandShellIntegration
{
public:
    LayerShellIntegration();
    ~LayerShellIntegration() override;

    bool initialize(QtWaylandClient::QWaylandDisplay *display) override;
    QtWaylandClient::QWaylandShellSurface *createShellSurface(QtWaylandClient::QWaylandWindow *window) override;
    void *nativeResourceForWindow(const QByteArray &resource, QWindow *window) override;

    zwlr_layer_shell_v1 *layerShell() const { return m_layerShell; }
    uint32_t layerShellVersion() const { return m_layerShellVersion; }
    xdg_wm_base *wmBase() const { return m_wmBase; }
    // While the compositor blurs behind surfaces that ask (KWin with its blur effect loaded).
    org_kde_kwin_blur_manager *blurManager() const { return m_blurManager; }
    // The manager's global name: a manager withdrawn and offered again has a new one.
    uint32_t blurManagerId() const { return m_blurManagerId; }
    QtWaylandClient::QWaylandDisplay *display() const { return m_display; }

private:
    static void registryGlobal(void *data, struct ::wl_registry *registry, uint32_t id, const QString &interface,
                               uint32_t version);
    QtWaylandClient::QWaylandWindow *popupParent(QtWaylandClient::QWaylandWindow *window) const;
    void setBlurManager(org_kde_kwin_blur_manager *manager, uint32_t id);

    QtWaylandClient::QWaylandDisplay *m_display = nullptr;
    zwlr_layer_shell_v1 *m_layerShell = nullptr;
    uint32_t m_layerShellVersion = 0;
    xdg_wm_base *m_wmBase = nullptr;
    org_kde_kwin_blur_manager *m_blurManager = nullptr;
    uint32_t m_blurManagerId = 0;
    std::unique_ptr<QtWaylandClient::QWaylandShellIntegration> m_xdgShell;
};

} // namespace Tavelin
