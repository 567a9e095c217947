#include "notch/NotchHoverState.h"

#include "notch/NotchGeometry.h"
#include "notch/NotchShape.h"

namespace Tavelin {

NotchHoverState::Action NotchHoverState::step(bool expanded, bool inside, bool blocked, double now)
{
    if (blocked) {
        // Both delays start from zero once the menu or modal window is gone.
        enteredAt.reset();
        leftAt.reset();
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
        if (now - *leftAt >= closeDelay) {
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
    if (now - *enteredAt >= openDelay) {
        enteredAt.reset();
        return Action::Expand;
    }
    return Action::None;
}

QPointF NotchHoverState::toHotArea(QPointF pointer, const QRectF &screenFrame, double width)
{
    // Screen frames are y-up, so QRectF::bottom() is the top edge of the screen.
    return {pointer.x() - (screenFrame.center().x() - width / 2), screenFrame.bottom() - pointer.y()};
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
