#pragma once

class QWidget;

namespace Tavelin {

class PanelSurface;
class PointerMotionMonitor;

namespace PanelSurfaces {

// The panel window's surface for the platform Qt runs on, made before the window is first
// shown: a layer surface in a native Wayland session (whose pointer monitor then follows the
// window), the X11 window everywhere else.
PanelSurface *create(QWidget *window, PointerMotionMonitor *motion);

} // namespace PanelSurfaces
} // namespace Tavelin
