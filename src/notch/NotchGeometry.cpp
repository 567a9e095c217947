/*
 * Pure placement math for the notch panel in y-up screen coordinates, where a frame's bottom() (y
 * + height) is the screen's top edge. withCameraHousing builds a simulated camera housing from a
 * preferred width. cameraGap and barHeight read that housing back. placementArea and panelFrame
 * then turn the screen into the rectangle the panel occupies.
 */
#include "notch/NotchGeometry.h"

#include <algorithm>

namespace Tavelin::NotchGeometry {

double largestCameraWidth(double screenWidth)
{
    // Subtracts the 8-point margin and 104-point strip and floors the result at zero. For example,
    // a 1440-wide screen allows 1328, and a 100-wide screen allows 0.
    return std::max(0.0, screenWidth - 8 - 104);
}

ScreenDescription withCameraHousing(const ScreenDescription &screen, double requestedWidth, double statusBarThickness)
{
    // The width is capped to what fits; a width of zero, a negative width or NaN all fail the
    // check below, so the screen comes back without a housing.
    const double cameraWidth = std::min(requestedWidth, largestCameraWidth(screen.frame.width()));
    if (!(cameraWidth > 0))
        return screen;
    ScreenDescription housed = screen;
    const QRectF &frame = screen.frame;
    // For example, a frame (0, 0, 1440, 900) with thickness 32 and width 200 gives top 868,
    // leftEnd 620 and rightStart 820, so the two areas are 620 wide each.
    const double top = frame.bottom() - statusBarThickness; // QRectF::bottom() is the max y here
    const double leftEnd = frame.center().x() - cameraWidth / 2;
    const double rightStart = frame.center().x() + cameraWidth / 2;
    housed.topInset = statusBarThickness;
    housed.auxiliaryTopLeft = QRectF(frame.left(), top, leftEnd - frame.left(), statusBarThickness);
    housed.auxiliaryTopRight = QRectF(rightStart, top, frame.right() - rightStart, statusBarThickness);
    return housed;
}

double cameraGap(const ScreenDescription &screen)
{
    if (!(screen.topInset > 0) || !screen.auxiliaryTopLeft || !screen.auxiliaryTopRight)
        return 0;
    // Reads the housing back: with the example's areas, 820 − 620 gives 200. Overlapping areas
    // give 0 rather than a negative gap.
    const double gap = screen.auxiliaryTopRight->left() - screen.auxiliaryTopLeft->right();
    return gap >= 0 ? gap : 0;
}

double barHeight(const ScreenDescription &screen, double statusBarThickness)
{
    return screen.topInset > 0 ? screen.topInset : statusBarThickness;
}

QRectF placementArea(const ScreenDescription &screen, double nativeCameraWidth)
{
    // With a housing the panel may cover the top panel's strip, so the whole frame is used.
    if (nativeCameraWidth > 0 || !(screen.reservedTop > 0))
        return screen.frame;
    // A strip taller than the screen is nonsense from the desktop: keep the screen's top.
    if (!(screen.reservedTop < screen.frame.height()))
        return screen.frame;
    QRectF area = screen.frame;
    // setHeight keeps y, so in y-up coordinates only the top edge (y + height) moves down by the
    // reserved strip.
    area.setHeight(area.height() - screen.reservedTop); // y up: the top edge comes down
    return area;
}

QRectF panelFrame(const QRectF &area, bool expanded, double compactWidth, double compactHeight, QSizeF expandedSize)
{
    const QSizeF size = expanded ? expandedSize : QSizeF(compactWidth, compactHeight);
    // Screen frames are y-up: QRectF::bottom() (y + height) is the top edge of the screen.
    const double x = area.center().x() - size.width() / 2;
    // Hangs the panel from the area's top: its own top edge lands on area.bottom().
    const double y = area.bottom() - size.height();
    return QRectF(QPointF(x, y), size);
}

double cardLeftEdge(const QRectF &screenFrame)
{
    return screenFrame.center().x() - CardSize.width() / 2;
}

} // namespace Tavelin::NotchGeometry
