/*
 * Qt's plugin entry point: whenever Qt loads this shell integration, the plugin returns a new
 * LayerShellIntegration.
 */
#include "platform/linux/wayland/shell/LayerShellIntegration.h"

#include <QtWaylandClient/private/qwaylandshellintegrationplugin_p.h>

namespace Tavelin {

class LayerShellPlugin : public QtWaylandClient::QWaylandShellIntegrationPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QWaylandShellIntegrationFactoryInterface_iid FILE "tavelin-layer-shell.json")
public:
    // The key and parameters are ignored: every request creates the same integration.
    QtWaylandClient::QWaylandShellIntegration *create(const QString &key, const QStringList &paramList) override
    {
        Q_UNUSED(key);
        Q_UNUSED(paramList);
        return new LayerShellIntegration;
    }
};

} // namespace Tavelin

#include "LayerShellPlugin.moc"
