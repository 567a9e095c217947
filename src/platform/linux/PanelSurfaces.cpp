/*
 * Chooses the surface by Qt's platform name: only "wayland" gets a Wayland surface, and every
 * other platform has its window prepared for X11 before the X11 surface is built on it.
 */
#include "platform/linux/PanelSurfaces.h"

#include "platform/linux/X11PanelSurface.h"
#include "platform/linux/wayland/WaylandPanelSurface.h"

#include <QGuiApplication>
#include <QWidget>

namespace Tavelin::PanelSurfaces {

PanelSurface *create(QWidget *window)
{
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        return new WaylandPanelSurface(window);
    X11PanelSurface::prepareWindow(window);
    return new X11PanelSurface(window);
}

} // namespace Tavelin::PanelSurfaces
