#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>

namespace Tavelin {

// The open and close delays of the hover controller, as a plain value.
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

    // The hot area in its own coordinates (origin top left, y down), for the given size, at the
    // top centre of the area the panel is placed in.
    static QPointF toHotArea(QPointF pointer, const QRectF &area, double width);
    // Whether a point of the hot area counts as inside: the half-open rectangle, and when
    // expanded the card's outline too.
    static bool contains(QPointF point, double width, double height, bool expanded);
};

} // namespace Tavelin
