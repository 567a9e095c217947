#pragma once

#include "platform/Screens.h"

#include <QRectF>
#include <QSizeF>

namespace Tavelin {

// Placement math for the notch panel, in screen coordinates (origin bottom left, y up).
namespace NotchGeometry {

inline constexpr QSizeF ExpandedPanelSize{700, 462};
inline constexpr QSizeF CardSize{620, 410};

// A housing the user described through the camera-width preference: menu-bar areas on
// both sides of a gap of that width, and a top inset of the panel's thickness.
ScreenDescription withCameraHousing(const ScreenDescription &screen, double cameraWidth, double statusBarThickness);

// Width between the usable menu-bar areas beside the camera housing; 0 without one.
double cameraGap(const ScreenDescription &screen);
// Height of the collapsed bar: the housing's inset, else the top panel's thickness.
double barHeight(const ScreenDescription &screen, double statusBarThickness);
// The panel's frame, centred on the screen with its top edge on the screen's top edge.
QRectF panelFrame(const QRectF &screenFrame, bool expanded, double compactWidth, double compactHeight);
// The overflow group is hidden only for items that lie under the card.
double cardLeftEdge(const QRectF &screenFrame);

} // namespace NotchGeometry

} // namespace Tavelin
