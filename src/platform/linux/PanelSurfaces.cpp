#include "platform/linux/PanelSurfaces.h"

#include "platform/linux/X11PanelSurface.h"
#include "platform/linux/wayland/WaylandPanelSurface.h"
#include "platform/linux/wayland/WaylandPointer.h"

#include <QGuiApplication>
#include <QWidget>

namespace Tavelin::PanelSurfaces {

PanelSurface *create(QWidget *window, PointerMotionMonitor *motion)
{
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        auto *surface = new WaylandPanelSurface(window);
        if (auto *pointer = qobject_cast<WaylandPointer *>(motion))
            pointer->track(window->windowHandle());
        return surface;
    }
    X11PanelSurface::prepareWindow(window);
    return new X11PanelSurface(window);
}

} // namespace Tavelin::PanelSurfaces
