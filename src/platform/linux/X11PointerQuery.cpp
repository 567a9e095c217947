/*
 * Opens a second X connection of its own at construction, only when the app already runs on X11,
 * and finds the root window of its default screen. position() then asks the server for the pointer
 * on each call and gives no value whenever the connection or root is missing. The destructor
 * closes that connection.
 */
#include "platform/linux/X11PointerQuery.h"

#include "platform/linux/X11Connection.h"

#include <cstdlib>
#include <xcb/xcb.h>

namespace Tavelin {

X11PointerQuery::X11PointerQuery()
{
    // Only where the app itself runs on X11.
    if (!X11::connection())
        return;
    int screenNumber = 0;
    // With no display name, xcb reads DISPLAY and writes the default screen's index into
    // screenNumber.
    m_connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect hands back a connection object even on failure, so it still has to be
    // disconnected.
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // This walks to the default screen and stops early if the server lists fewer screens.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    // A root of 0 makes position() answer nothing.
    m_root = screens.data ? screens.data->root : 0;
}

X11PointerQuery::~X11PointerQuery()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::optional<QPoint> X11PointerQuery::position()
{
    if (!m_connection || !m_root)
        return std::nullopt;
    // This is a blocking round trip. Errors are not collected, so a failed query yields a null
    // reply.
    xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
    if (!reply)
        return std::nullopt;
    const QPoint position(reply->root_x, reply->root_y);
    // The reply is malloc'ed by xcb.
    std::free(reply);
    return position;
}

} // namespace Tavelin
