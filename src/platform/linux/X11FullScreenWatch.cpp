/*
 * Reports the name of the screen on which the active window is full screen, or an empty name when
 * none is. start() opens a private xcb connection that selects PropertyNotify on the root, and a
 * socket notifier calls drain(), which reads the queued events and either follows a new active
 * window or reads the current one's state again. evaluate() looks for the full-screen atom in
 * _NET_WM_STATE, screenOf() maps the window's centre to a QScreen, and setScreen() emits changed()
 * only when the name differs. A broken connection closes everything and clears the screen.
 */
#include "platform/linux/X11FullScreenWatch.h"

#include "platform/linux/X11Connection.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace Tavelin {

namespace {

// Frees xcb replies and events, which libxcb allocates with malloc.
struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};
template<typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

} // namespace

X11FullScreenWatch::X11FullScreenWatch(QObject *parent)
    : FullScreenWatch(parent)
{
}

X11FullScreenWatch::~X11FullScreenWatch()
{
    close();
}

bool X11FullScreenWatch::start()
{
    // A second start() keeps the open connection and only reads the active window again.
    if (!m_connection && !open())
        return false;
    followActiveWindow();
    // The round trips may have read events into xcb's queue, where the notifier does not see them.
    QMetaObject::invokeMethod(this, &X11FullScreenWatch::drain, Qt::QueuedConnection);
    return true;
}

bool X11FullScreenWatch::open()
{
    // Only where the app itself runs on X11.
    if (!X11::connection())
        return false;
    const X11::PrivateConnection own = X11::connectPrivately();
    if (!own.connection)
        return false;
    m_connection = own.connection;
    m_root = own.root;
    // Atoms are the server's: the app's connection has them already.
    m_activeAtom = X11::atom("_NET_ACTIVE_WINDOW");
    m_stateAtom = X11::atom("_NET_WM_STATE");
    m_fullScreenAtom = X11::atom("_NET_WM_STATE_FULLSCREEN");
    // Without the root's property changes no change would ever arrive, so the connection is closed
    // and start() fails.
    if (!select(m_root, XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        close();
        return false;
    }
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11FullScreenWatch::drain);
    return true;
}

void X11FullScreenWatch::close()
{
    // Called from the destructor, from a failed open() and from drain() on a broken connection;
    // clearing m_active makes a later start() select on the active window anew.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
    m_active = 0;
}

bool X11FullScreenWatch::select(uint32_t window, uint32_t mask)
{
    const xcb_void_cookie_t cookie =
        xcb_change_window_attributes_checked(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    // The checked request followed by xcb_request_check is a round trip, so a destroyed window or
    // a refused mask yields false here.
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
    return !error;
}

void X11FullScreenWatch::drain()
{
    // Asking about the active window reads the events that came meanwhile into xcb's queue, where
    // the notifier does not see them: go on until a pass finds none.
    while (m_connection) {
        bool any = false;
        bool activeChanged = false;
        bool stateChanged = false;
        while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
            any = true;
            // Masking off the top bit treats events sent by other clients like the server's own.
            switch (event->response_type & 0x7f) {
            case XCB_PROPERTY_NOTIFY: {
                const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
                if (property->window == m_root && property->atom == m_activeAtom)
                    activeChanged = true;
                else if (property->window == m_active && property->atom == m_stateAtom)
                    stateChanged = true;
                break;
            }
            // A window that moves, closes or hides may leave or end full screen, so its state is
            // read again.
            case XCB_CONFIGURE_NOTIFY: // moved to another screen
            case XCB_DESTROY_NOTIFY:
            case XCB_UNMAP_NOTIFY:
                stateChanged = true;
                break;
            default: // errors of requests about a window that has gone away
                break;
            }
        }
        if (xcb_connection_has_error(m_connection)) {
            // A broken connection stays readable: close it, or the notifier would spin.
            close();
            setScreen({});
            return;
        }
        if (!any)
            return;
        // A new active window takes precedence over a pending state change, since
        // followActiveWindow() ends in evaluate().
        if (activeChanged)
            followActiveWindow();
        else if (stateChanged)
            evaluate();
    }
}

void X11FullScreenWatch::followActiveWindow()
{
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, m_activeAtom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    uint32_t active = 0;
    // Anything but one 32-bit window id, such as a missing property, counts as no active window.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4)
        active = *static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    if (active != m_active) {
        // The previous window may be gone: the error that answers is dropped with the events.
        if (m_active)
            xcb_change_window_attributes(m_connection, m_active, XCB_CW_EVENT_MASK,
                                         std::array<uint32_t, 1>{XCB_EVENT_MASK_NO_EVENT}.data());
        m_active = 0;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // The root itself, or a window that cannot be selected on, leaves m_active at 0, which
        // evaluate() treats as not full screen.
        if (active && active != m_root && select(active, mask))
            m_active = active;
        // Emitted on each change of the followed window, including a change to none.
        Q_EMIT activeWindowChanged();
    }
    evaluate();
}

void X11FullScreenWatch::evaluate()
{
    if (!m_active) {
        setScreen({});
        return;
    }
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_active, m_stateAtom, XCB_ATOM_ATOM, 0, 64), nullptr));
    bool fullScreen = false;
    if (reply && reply->format == 32) {
        const auto *states = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
        // The value length is in bytes: 12 bytes hold 3 atoms.
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        for (int i = 0; i < count && !fullScreen; ++i)
            fullScreen = states[i] == m_fullScreenAtom;
    }
    setScreen(fullScreen ? screenOf(m_active) : QString());
}

QString X11FullScreenWatch::screenOf(uint32_t window)
{
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    const XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    // A window at root (1920, 0) sized 1920×1080 has its centre at (2880, 540).
    const QPoint centre(origin->dst_x + geometry->width / 2, origin->dst_y + geometry->height / 2);
    // Qt keeps a screen's top left in device pixels and scales only its size.
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        const QRect logical = screen->geometry();
        // A screen at (1920, 0) with logical size 1280×720 and ratio 1.5 covers device x 1920 to
        // 3839 and y 0 to 1079, so it contains (2880, 540).
        const QRect device(logical.topLeft(), logical.size() * screen->devicePixelRatio());
        if (device.contains(centre))
            return screen->name();
    }
    return {};
}

void X11FullScreenWatch::setScreen(const QString &screen)
{
    // With TAVELIN_DEBUG_FULLSCREEN=1, every evaluation is logged, including ones that change
    // nothing.
    if (qEnvironmentVariableIntValue("TAVELIN_DEBUG_FULLSCREEN") == 1)
        std::fprintf(stderr, "full screen: active 0x%x on '%s'\n", m_active, qPrintable(screen));
    if (screen == m_screen)
        return;
    m_screen = screen;
    Q_EMIT changed();
}

} // namespace Tavelin
