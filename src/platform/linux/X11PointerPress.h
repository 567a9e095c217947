#pragma once

#include <QRect>

namespace Tavelin {

// Presses a control the way a user does, with the pointer's first button, for controls that
// act on the button rather than on their accessible action. Panels are built so: xfce4-panel's
// launcher starts its program on the button's release, its menus and its clock open on the
// press, and each reports the accessible click done while doing nothing (the clock is left
// looking pressed). Works from any thread, over a connection of its own, through XTest.
class X11PointerPress
{
public:
    // Whether the control (root coordinates, device pixels) lies on a panel: a window of the
    // dock type holds its centre.
    static bool onPanel(const QRect &control);
    // Clicks the centre of the control, which must lie on a panel and not be covered there by
    // another window (a menu, a window above the panel). False when nothing was clicked: no X
    // server, no XTest, no panel there, or covered.
    static bool click(const QRect &control);
};

} // namespace Tavelin
