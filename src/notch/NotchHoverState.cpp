#include "notch/NotchHoverState.h"

namespace Tavelin {

namespace {

// Uptime readings are doubles: a timer due 0.5 s later must not miss by a rounding error.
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

} // namespace Tavelin
