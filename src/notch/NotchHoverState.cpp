#include "notch/NotchHoverState.h"

#include "notch/NotchGeometry.h"
#include "notch/NotchShape.h"

namespace Tavelin {

namespace {

// Uptime readings are doubles: a tick 0.5 s after another must not miss by a rounding error.
bool hasElapsed(double since, double now, double delay)
{
    return now - since >= delay - 1e-9;
}

} // namespace

NotchHoverState::Action NotchHoverState::step(bool expanded, bool inside, bool blocked, double now)
{
    if (blocked) {
        // Both delays start from zero once the menu or modal window is gone. The card's menus
        // and dialogs belong to it, wherever they lie: one closed with the pointer beside the
        // card (a choice in a submenu) must not close the card, so it stays until the pointer
        // has been in it again.
        enteredAt.reset();
        leftAt.reset();
        if (expanded)
            hasEnteredExpanded = false;
        return Action::None;
    }

    if (expanded) {
        enteredAt.reset();
        if (inside) {
            leftAt.reset();
            hasEnteredExpanded = true;
            return Action::None;
        }
        // A card opened from elsewhere stays until the pointer has been in it once.
        if (!hasEnteredExpanded)
            return Action::None;
        if (!leftAt)
            leftAt = now;
        if (hasElapsed(*leftAt, now, closeDelay)) {
            leftAt.reset();
            hasEnteredExpanded = false;
            return Action::Collapse;
        }
        return Action::None;
    }

    leftAt.reset();
    hasEnteredExpanded = false;
    if (!inside) {
        enteredAt.reset();
        return Action::None;
    }
    if (!enteredAt)
        enteredAt = now;
    if (hasElapsed(*enteredAt, now, openDelay)) {
        enteredAt.reset();
        return Action::Expand;
    }
    return Action::None;
}

QPointF NotchHoverState::toHotArea(QPointF pointer, const QRectF &area, double width)
{
    // Screen coordinates are y-up, so QRectF::bottom() is the area's top edge.
    return {pointer.x() - (area.center().x() - width / 2), area.bottom() - pointer.y()};
}

bool NotchHoverState::contains(QPointF point, double width, double height, bool expanded)
{
    const bool inRectangle = point.x() >= 0 && point.y() >= 0 && point.x() < width && point.y() < height;
    if (!inRectangle || !expanded)
        return inRectangle;
    // Only built once the pointer is already within the card's rectangle.
    return NotchShape::path(QRectF(QPointF(0, 0), NotchGeometry::CardSize)).contains(point);
}

} // namespace Tavelin
