#include "platform/linux/X11PointerCrossings.h"

#include "platform/linux/X11Connection.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace Tavelin {

namespace {


// Top-level windows sit at most a window manager's frame or two below the root.
constexpr int MaxDepth = 8;

} // namespace

X11PointerCrossings::X11PointerCrossings(QObject *parent)
    : QObject(parent)
{
}

X11PointerCrossings::~X11PointerCrossings()
{
    close();
}

bool X11PointerCrossings::open()
{
    // Only where the app itself runs on X11.
    if (!X11::connection())
        return false;
    const X11::PrivateConnection own = X11::connectPrivately();
    if (!own.connection)
        return false;
    m_connection = own.connection;
    m_root = own.root;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11PointerCrossings::drain);
    return true;
}

void X11PointerCrossings::close()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
}

bool X11PointerCrossings::follow(uint32_t window)
{
    if (!m_connection && !open())
        return false;
    // Qt sent the window's creation over its own connection: it must reach the server first.
    if (xcb_connection_t *qt = X11::connection())
        std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
    m_window = window;
    const uint32_t mask = XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
    const xcb_void_cookie_t cookie =
        xcb_change_window_attributes_checked(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    const X11::Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
    if (error || xcb_connection_has_error(m_connection)) {
        close();
        setInside(false);
        return false;
    }
    // Every crossing from now on is reported; the one state before is asked for once.
    setInside(pointerOnWindow());
    // The round trips may have read events into xcb's queue, where the notifier does not see them.
    QMetaObject::invokeMethod(this, &X11PointerCrossings::drain, Qt::QueuedConnection);
    return true;
}

bool X11PointerCrossings::pointerOnWindow()
{
    // The server's answer names the child of each window that holds the pointer, by the input
    // shapes; following it from the root either reaches the window or ends elsewhere.
    uint32_t parent = m_root;
    for (int depth = 0; depth < MaxDepth; ++depth) {
        const X11::Reply<xcb_query_pointer_reply_t> reply(
            xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, parent), nullptr));
        if (!reply || !reply->same_screen || reply->child == XCB_NONE)
            return false;
        if (reply->child == m_window)
            return true;
        parent = reply->child;
    }
    return false;
}

void X11PointerCrossings::drain()
{
    if (!m_connection)
        return;
    while (const X11::Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
        switch (event->response_type & 0x7f) {
        case XCB_ENTER_NOTIFY: {
            const auto *enter = reinterpret_cast<const xcb_enter_notify_event_t *>(event.get());
            if (enter->event == m_window)
                setInside(true);
            break;
        }
        case XCB_LEAVE_NOTIFY: {
            // Into a child window of ours is still on the window.
            const auto *leave = reinterpret_cast<const xcb_leave_notify_event_t *>(event.get());
            if (leave->event == m_window && leave->detail != XCB_NOTIFY_DETAIL_INFERIOR)
                setInside(false);
            break;
        }
        default:
            break;
        }
    }
    // A stray error (the window going away at exit) is no reason to stop.
    if (xcb_connection_has_error(m_connection)) {
        // A broken connection stays readable: close it, or the notifier would spin.
        close();
        setInside(false);
    }
}

void X11PointerCrossings::setInside(bool inside)
{
    if (m_inside == inside)
        return;
    m_inside = inside;
    Q_EMIT insideChanged(inside);
}

} // namespace Tavelin
