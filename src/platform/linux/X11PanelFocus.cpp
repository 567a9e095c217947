#include "platform/linux/X11PanelFocus.h"

#include "platform/linux/X11Connection.h"

#include <QWidget>
#include <QWindow>

#include <memory>
#include <vector>

namespace Tavelin {

namespace {


xcb_window_t rootWindow(xcb_connection_t *c)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < X11::defaultScreen() && screens.rem; ++i)
        xcb_screen_next(&screens);
    return screens.data ? screens.data->root : XCB_NONE;
}

std::vector<uint32_t> windowProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    const X11::Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, false, window, property, type, 0, 64), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// The window manager's check window, when one runs that follows the EWMH.
bool windowManagerRuns(xcb_connection_t *c, xcb_window_t root)
{
    const std::vector<uint32_t> check =
        windowProperty(c, root, X11::atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.empty() || check.front() == XCB_NONE)
        return false;
    // A manager that has quit can leave its property behind: its window is gone with it.
    const X11::Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, check.front()), nullptr));
    return attributes != nullptr;
}

} // namespace

X11PanelFocus::X11PanelFocus(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
}

bool X11PanelFocus::acceptsFocus() const
{
    const QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    return handle && !handle->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

void X11PanelFocus::setAcceptsFocus(bool accepts)
{
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    xcb_connection_t *c = X11::connection();
    if (!handle || !c || acceptsFocus() == accepts)
        return;
    // Qt writes the input hint in place, on the mapped window; it writes the window type again
    // too, from the flags alone, so the type the panel was given is put back.
    const xcb_atom_t typeProperty = X11::atom("_NET_WM_WINDOW_TYPE");
    const std::vector<uint32_t> type = windowProperty(c, m_window->winId(), typeProperty, XCB_ATOM_ATOM);
    handle->setFlag(Qt::WindowDoesNotAcceptFocus, !accepts);
    if (!type.empty())
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window->winId(), typeProperty, XCB_ATOM_ATOM, 32,
                            uint32_t(type.size()), type.data());
    xcb_flush(c);
}

uint32_t X11PanelFocus::activeWindow() const
{
    xcb_connection_t *c = X11::connection();
    const xcb_window_t root = rootWindow(c);
    if (windowManagerRuns(c, root)) {
        const std::vector<uint32_t> active = windowProperty(c, root, X11::atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
        return active.empty() ? XCB_NONE : active.front();
    }
    const X11::Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return focus ? focus->focus : XCB_NONE;
}

bool X11PanelFocus::exists(uint32_t window) const
{
    xcb_connection_t *c = X11::connection();
    const X11::Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

void X11PanelFocus::activate(uint32_t window, uint32_t current) const
{
    xcb_connection_t *c = X11::connection();
    const xcb_window_t root = rootWindow(c);
    if (window == XCB_NONE || !windowManagerRuns(c, root)) {
        // Without a manager nobody else keeps the focus: set it. No window to give it to means
        // the window under the pointer gets the keys, as on a desktop nobody has clicked yet.
        const xcb_window_t target = window == XCB_NONE ? xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT) : window;
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, target, XCB_CURRENT_TIME);
        xcb_flush(c);
        return;
    }
    // Asked as a pager would: on the user's direct request, which managers do not second-guess.
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = X11::atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = current;
    xcb_send_event(c, false, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
}

bool X11PanelFocus::holds() const
{
    xcb_connection_t *c = X11::connection();
    if (!c || !m_window)
        return false;
    const X11::Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return focus && focus->focus == m_window->winId();
}

void X11PanelFocus::take()
{
    if (!X11::connection() || !m_window)
        return;
    const uint32_t panel = m_window->winId();
    const uint32_t active = activeWindow();
    if (active != panel)
        m_previous = active;
    m_taken = true;
    setAcceptsFocus(true);
    activate(panel, active);
}

void X11PanelFocus::giveBack()
{
    if (!m_taken || !X11::connection() || !m_window)
        return;
    m_taken = false;
    // The user may have clicked another window meanwhile: that one keeps the keyboard.
    if (holds()) {
        const uint32_t previous = m_previous != XCB_NONE && exists(m_previous) ? m_previous : XCB_NONE;
        activate(previous, m_window->winId());
    }
    m_previous = XCB_NONE;
    setAcceptsFocus(false);
}

} // namespace Tavelin
