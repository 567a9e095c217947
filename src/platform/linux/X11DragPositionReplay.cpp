/*
 * Watches the app's own X events through a native event filter and keeps the last XdndPosition
 * client message sent to the followed window, so that a copy can be sent back to that window on
 * request. XdndEnter opens the span in which positions are kept; XdndLeave or XdndDrop closes it
 * and forgets the kept position. follow() must name a window first: while m_window is 0, the
 * filter passes every event through untouched.
 */
#include "platform/linux/X11DragPositionReplay.h"

#include "platform/linux/X11Connection.h"

#include <QCoreApplication>

namespace Tavelin {

X11DragPositionReplay::X11DragPositionReplay()
{
    // Without an X connection no atom is looked up and no filter is installed, so m_position stays
    // empty and replay() always returns false.
    if (!X11::connection())
        return;
    m_enterAtom = X11::atom("XdndEnter");
    m_positionAtom = X11::atom("XdndPosition");
    m_leaveAtom = X11::atom("XdndLeave");
    m_dropAtom = X11::atom("XdndDrop");
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11DragPositionReplay::~X11DragPositionReplay()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool X11DragPositionReplay::replay()
{
    xcb_connection_t *c = X11::connection();
    if (!c || !m_position)
        return false;
    // With no event mask, X delivers the copy to the client that created the window.
    xcb_send_event(c, false, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&*m_position));
    xcb_flush(c);
    return true;
}

bool X11DragPositionReplay::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    Q_UNUSED(result);
    if (eventType != "xcb_generic_event_t" || !m_window)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Masking off the top bit accepts events another client sent with SendEvent, which is how a
    // drag source's messages arrive.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
    if (client->window != m_window || client->format != 32)
        return false;
    if (client->type == m_enterAtom) {
        m_dragOver = true;
    } else if (client->type == m_positionAtom) {
        // A position sent again that arrives after the drop or leave would start a drag anew,
        // one that never ends: it is dropped.
        if (!m_dragOver)
            return true;
        m_position = *client;
        // The stored copy gets a plain client-message type, without the sent bit of the original.
        m_position->response_type = XCB_CLIENT_MESSAGE;
    } else if (client->type == m_leaveAtom || client->type == m_dropAtom) {
        m_dragOver = false;
        m_position.reset();
    }
    // Returning false lets Qt handle every Xdnd message as well.
    return false;
}

} // namespace Tavelin
