#pragma once

class QWidget;

namespace Tavelin {

class PanelSurface;

namespace PanelSurfaces {

// The panel window's surface for the platform Qt runs on, made before the window is first
// shown: a layer surface in a native Wayland session, the X11 window everywhere else.
PanelSurface *create(QWidget *window);

} // namespace PanelSurfaces
} // namespace Tavelin
