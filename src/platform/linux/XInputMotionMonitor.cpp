#include "platform/linux/XInputMotionMonitor.h"

#include "platform/linux/X11Connection.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace Tavelin {

namespace {

struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};
template<typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

// Raw touch events came with XInput 2.2; a touch screen's pointer moves without raw motion.
constexpr uint16_t TouchMinorVersion = 2;

bool isMotion(const xcb_generic_event_t &event, uint8_t opcode)
{
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC)
        return false;
    const auto &generic = reinterpret_cast<const xcb_ge_generic_event_t &>(event);
    if (generic.extension != opcode)
        return false;
    switch (generic.event_type) {
    case XCB_INPUT_RAW_MOTION:
    case XCB_INPUT_RAW_TOUCH_BEGIN:
    case XCB_INPUT_RAW_TOUCH_UPDATE:
        return true;
    default:
        return false;
    }
}

} // namespace

XInputMotionMonitor::XInputMotionMonitor(QObject *parent)
    : PointerMotionMonitor(parent)
{
    open();
}

XInputMotionMonitor::~XInputMotionMonitor()
{
    close();
}

void XInputMotionMonitor::open()
{
    // Only where the app itself runs on X11.
    if (!X11::connection())
        return;
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        close();
        return;
    }
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &xcb_input_id);
    if (!extension || !extension->present) {
        close();
        return;
    }
    m_opcode = extension->major_opcode;
    // The server delivers XInput 2 events only to a client that announced its version.
    const XcbReply<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
        m_connection, xcb_input_xi_query_version(m_connection, 2, TouchMinorVersion), nullptr));
    if (!version || version->major_version < 2) {
        close();
        return;
    }
    m_touch = version->major_version > 2 || version->minor_version >= TouchMinorVersion;

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.data) {
        close();
        return;
    }
    m_root = screens.data->root;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XInputMotionMonitor::drain);
}

void XInputMotionMonitor::close()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
    m_watching = false;
}

bool XInputMotionMonitor::watch()
{
    if (!m_connection)
        return false;
    if (m_watching)
        return true;
    // A round trip: once it returns, the server reports every later motion.
    if (!select(true)) {
        close();
        return false;
    }
    m_watching = true;
    // The round trip may have read events into xcb's queue, where the notifier does not see them.
    QMetaObject::invokeMethod(this, &XInputMotionMonitor::drain, Qt::QueuedConnection);
    return true;
}

void XInputMotionMonitor::unwatch()
{
    if (!m_watching)
        return;
    m_watching = false;
    select(false);
}

bool XInputMotionMonitor::select(bool watched)
{
    struct
    {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, 0};
    if (watched) {
        mask.bits = XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
        if (m_touch)
            mask.bits |= XCB_INPUT_XI_EVENT_MASK_RAW_TOUCH_BEGIN | XCB_INPUT_XI_EVENT_MASK_RAW_TOUCH_UPDATE;
        const xcb_void_cookie_t cookie = xcb_input_xi_select_events_checked(m_connection, m_root, 1, &mask.head);
        const XcbReply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
        return !error && !xcb_connection_has_error(m_connection);
    }
    // Motion already sent is dropped by drain(); an error here arrives there too.
    xcb_input_xi_select_events(m_connection, m_root, 1, &mask.head);
    xcb_flush(m_connection);
    return true;
}

void XInputMotionMonitor::drain()
{
    if (!m_connection)
        return;
    bool moved = false;
    bool failed = false;
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
        if (event->response_type == 0)
            failed = true;
        else if (isMotion(*event, m_opcode))
            moved = true;
    }
    if (failed || xcb_connection_has_error(m_connection)) {
        fail();
        return;
    }
    if (moved && m_watching) {
        unwatch();
        Q_EMIT this->moved();
    }
}

void XInputMotionMonitor::fail()
{
    // A broken connection stays readable: close it, or the notifier would spin.
    close();
    Q_EMIT lost();
}

} // namespace Tavelin
