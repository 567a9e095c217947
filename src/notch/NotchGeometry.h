#pragma once

#include "platform/Screens.h"

#include <QRectF>
#include <QSizeF>

namespace Tavelin {

// Placement math for the notch panel, in screen coordinates (origin bottom left, y up).
namespace NotchGeometry {

inline constexpr QSizeF ExpandedPanelSize{700, 462};
inline constexpr QSizeF CardSize{620, 410};

// The widest camera housing whose collapsed bar (the housing, 8 points of margin and 104
// of strip) still fits on a screen of this width.
double largestCameraWidth(double screenWidth);

// A housing the user described through the camera-width preference: menu-bar areas on
// both sides of a gap of that width, and a top inset of the panel's thickness. A width the
// screen cannot hold is narrowed to the largest that fits; one that is not a positive
// number means no housing.
ScreenDescription withCameraHousing(const ScreenDescription &screen, double cameraWidth, double statusBarThickness);

// Width between the usable menu-bar areas beside the camera housing; 0 without one.
double cameraGap(const ScreenDescription &screen);
// Height of the collapsed bar: the housing's inset, else the top panel's thickness.
double barHeight(const ScreenDescription &screen, double statusBarThickness);
// The area the panel hangs from: its top edge is the panel's top and its centre the panel's
// centre. Over a camera housing that is the whole screen, over the top panel's strip if need
// be; without one it is the screen below the strip a top panel reserves, where the window
// manager keeps windows anyway.
QRectF placementArea(const ScreenDescription &screen, double nativeCameraWidth);
// The panel's frame, centred in the area with its top edge on the area's top edge. Where the
// window system would give the open panel's transparent margins clicks, it is only as large as
// the card (`CardSize`), without room for the card's shadow.
QRectF panelFrame(const QRectF &area, bool expanded, double compactWidth, double compactHeight,
                  QSizeF expandedSize = ExpandedPanelSize);
// The overflow group is hidden only for items that lie under the card.
double cardLeftEdge(const QRectF &screenFrame);

} // namespace NotchGeometry

} // namespace Tavelin
