/*
 * Tracks whether the blur property exists on the root window. It lists the root's properties once
 * at start, then follows PropertyNotify events for that atom through a native event filter.
 * Without an X connection nothing is set up and the availability is left untouched.
 */
#include "platform/linux/X11BlurSupport.h"

#include "platform/linux/X11Connection.h"

#include <QCoreApplication>

#include <cstdlib>

namespace Tavelin {

X11BlurSupport::X11BlurSupport(QObject *parent)
    : BlurSupport(parent)
{
    xcb_connection_t *c = X11::connection();
    if (!c)
        return;
    m_atom = X11::atom(PropertyName);
    m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Qt already listens for property changes on the root window; asking again keeps any
    // other events it selected.
    const xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, m_root), nullptr);
    // If the attributes cannot be read, only property changes are selected.
    const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    std::free(const_cast<xcb_get_window_attributes_reply_t *>(attributes));
    xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    setAvailable(readAvailable());
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11BlurSupport::~X11BlurSupport()
{
    // m_root is set only on the path that installs the filter, so it tells whether there is a
    // filter to remove.
    if (m_root)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11BlurSupport::readAvailable() const
{
    xcb_connection_t *c = X11::connection();
    if (!c || !m_atom)
        return false;
    xcb_list_properties_reply_t *reply = xcb_list_properties_reply(c, xcb_list_properties(c, m_root), nullptr);
    if (!reply)
        return false;
    const xcb_atom_t *atoms = xcb_list_properties_atoms(reply);
    const int count = xcb_list_properties_atoms_length(reply);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = atoms[i] == m_atom;
    std::free(reply);
    return found;
}

bool X11BlurSupport::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<xcb_generic_event_t *>(message);
    // The high bit marks events sent by another client; masking it off keeps those events too.
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
    if (notify->window != m_root || notify->atom != m_atom)
        return false;
    // NewValue means the property was set or changed; a deleted property turns blur off.
    setAvailable(notify->state == XCB_PROPERTY_NEW_VALUE);
    return false;
}

} // namespace Tavelin
