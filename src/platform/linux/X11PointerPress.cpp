#include "platform/linux/X11PointerPress.h"

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11Desktop.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Tavelin {

namespace {

// Deeper than any window tree; bounds the walk up from a panel to the root.
constexpr int MaximumDepth = 64;

template<typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply *reply)
{
    return {reply, &std::free};
}

struct Pointer
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
};

// Opened once for the process; xcb connections may be used from any thread. None without an X
// server or without XTest.
const Pointer &pointer()
{
    static const Pointer opened = [] {
        const X11::PrivateConnection own = X11::connectPrivately();
        if (!own.connection)
            return Pointer();
        const xcb_query_extension_reply_t *test = xcb_get_extension_data(own.connection, &xcb_test_id);
        if (!test || !test->present) {
            xcb_disconnect(own.connection);
            return Pointer();
        }
        Pointer result;
        result.connection = own.connection;
        result.root = own.root;
        return result;
    }();
    return opened;
}

// Whether a panel window holds the point.
bool panelAt(const QPoint &point)
{
    const QList<X11Desktop::Window> windows = X11Desktop::windows();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [&](const X11Desktop::Window &window) { return window.dock && window.frame.contains(point); });
}

// The child of the root that holds the window: itself, or the frame a window manager put it in.
xcb_window_t topLevelOf(const Pointer &x, xcb_window_t window)
{
    for (int depth = 0; depth < MaximumDepth; ++depth) {
        auto tree = owned(xcb_query_tree_reply(x.connection, xcb_query_tree(x.connection, window), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == x.root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

// The topmost child of the root that takes the pointer at the point (input shapes count).
xcb_window_t topLevelAt(const Pointer &x, const QPoint &point)
{
    auto reply = owned(xcb_translate_coordinates_reply(
        x.connection, xcb_translate_coordinates(x.connection, x.root, x.root, int16_t(point.x()), int16_t(point.y())),
        nullptr));
    return reply ? reply->child : xcb_window_t(XCB_WINDOW_NONE);
}

void fake(const Pointer &x, uint8_t type, uint8_t detail, const QPoint &point = {})
{
    xcb_test_fake_input(x.connection, type, detail, XCB_CURRENT_TIME, x.root, int16_t(point.x()), int16_t(point.y()), 0);
}

} // namespace

bool X11PointerPress::onPanel(const QRect &control)
{
    return control.isValid() && panelAt(control.center());
}

bool X11PointerPress::click(const QRect &control)
{
    const Pointer &x = pointer();
    if (!x.connection || !control.isValid())
        return false;
    const QPoint centre = control.center();
    // The window that would take the click must be a panel (panels may overlap, a tool bar
    // docked over a full-width panel); a menu or a window above the panel there is not.
    const xcb_window_t top = topLevelAt(x, centre);
    const QList<X11Desktop::Window> windows = X11Desktop::windows();
    const bool onPanelThere = top != XCB_WINDOW_NONE && std::any_of(windows.cbegin(), windows.cend(), [&](const X11Desktop::Window &window) {
        return window.dock && window.frame.contains(centre) && topLevelOf(x, window.id) == top;
    });
    if (!onPanelThere)
        return false;
    fake(x, XCB_MOTION_NOTIFY, 0, centre);
    fake(x, XCB_BUTTON_PRESS, XCB_BUTTON_INDEX_1);
    fake(x, XCB_BUTTON_RELEASE, XCB_BUTTON_INDEX_1);
    // A round trip: the server has handled the click when this returns.
    auto focus = owned(xcb_get_input_focus_reply(x.connection, xcb_get_input_focus(x.connection), nullptr));
    return focus != nullptr;
}

} // namespace Tavelin
