#pragma once

#include <optional>

namespace Tavelin {

// The open and close delays of the hover controller, as a plain value. `inside` is whether the
// pointer is on the panel's region that takes clicks: the bar, or the card's outline while open.
struct NotchHoverState
{
    enum class Action { None, Expand, Collapse };

    static constexpr double openDelay = 0.5;
    static constexpr double closeDelay = 0.4;

    std::optional<double> enteredAt;
    std::optional<double> leftAt;
    bool hasEnteredExpanded = false;

    // One evaluation at monotonic time `now`; returns what the panel should do.
    Action step(bool expanded, bool inside, bool blocked, double now);
};

} // namespace Tavelin
