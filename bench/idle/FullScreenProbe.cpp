/*
 * Times how long the app's panel takes to follow a full-screen change. open() connects to X,
 * checks that a window manager is running, then maps and activates a probe window. watchPanel()
 * subscribes the same connection to the panel's map and unmap events. setFullScreen() sends the
 * EWMH state request and uses waitFor() to read events until the panel follows. The clock starts
 * at the window manager's _NET_WM_STATE change on the probe window, not when the request is sent.
 * Every call after open() relies on the connection, atoms and window it stored.
 */
#include "FullScreenProbe.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace {

xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    // A missing reply yields atom 0, and the caller still continues with it.
    const xcb_atom_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

} // namespace

FullScreenProbe::FullScreenProbe() = default;

FullScreenProbe::~FullScreenProbe()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool FullScreenProbe::open(QString *why)
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect hands back a connection object even when it fails, so the error flag is the test
    // rather than a null pointer.
    if (xcb_connection_has_error(m_connection)) {
        *why = QStringLiteral("no X display");
        return false;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_root = screen->root;
    m_state = intern(m_connection, "_NET_WM_STATE");
    m_fullScreen = intern(m_connection, "_NET_WM_STATE_FULLSCREEN");
    m_active = intern(m_connection, "_NET_ACTIVE_WINDOW");
    const xcb_atom_t check = intern(m_connection, "_NET_SUPPORTING_WM_CHECK");
    xcb_get_property_reply_t *wm = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    // The property must hold at least one 32-bit window id for a window manager to count as
    // present.
    const bool hasWindowManager = wm && xcb_get_property_value_length(wm) >= 4;
    std::free(wm);
    if (!hasWindowManager) {
        *why = QStringLiteral("no window manager (run it under scripts/session.sh --wm)");
        return false;
    }

    m_window = xcb_generate_id(m_connection);
    // The values must follow the bit order of the mask: the back pixel, then the event mask.
    // Property-change events let setFullScreen see the manager rewrite _NET_WM_STATE.
    // Structure-notify events deliver the probe window's own MapNotify.
    const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 100, 100, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char title[] = "Film";
    // The length excludes the string's terminating zero.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    xcb_map_window(m_connection, m_window);
    xcb_flush(m_connection);
    if (!waitFor([this](xcb_generic_event_t *event) {
            // Clearing the top bit also matches events that arrived through SendEvent.
            return (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                   && reinterpret_cast<xcb_map_notify_event_t *>(event)->window == m_window;
        }, 3000)) {
        *why = QStringLiteral("the window manager did not map the window");
        return false;
    }
    // Active, as a pager would make it.
    xcb_client_message_event_t activate{};
    activate.response_type = XCB_CLIENT_MESSAGE;
    activate.format = 32;
    activate.window = m_window;
    activate.type = m_active;
    activate.data.data32[0] = 2;
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&activate));
    xcb_flush(m_connection);
    return true;
}

bool FullScreenProbe::watchPanel(uint32_t window)
{
    m_panel = window;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Structure-notify on the panel delivers its MapNotify and UnmapNotify events to this
    // connection, where waitFor reads them.
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    return true;
}

void FullScreenProbe::sendState(bool on)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_window;
    message.type = m_state;
    // Per EWMH, 1 adds and 0 removes the state named in slot 1. Slot 3 sets the source indication
    // to 2, the same value the activation message uses.
    message.data.data32[0] = on ? 1 : 0;
    message.data.data32[1] = m_fullScreen;
    message.data.data32[3] = 2;
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(m_connection);
}

std::optional<double> FullScreenProbe::setFullScreen(bool on)
{
    sendState(on);
    QElapsedTimer clock;
    std::optional<double> changedAt;
    const auto panelFollowed = [&](xcb_generic_event_t *event) {
        const uint8_t type = event->response_type & 0x7f;
        // Only the first matching state change starts the clock, so later rewrites of the property
        // do not restart it.
        if (type == XCB_PROPERTY_NOTIFY && !changedAt) {
            const auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (property->window == m_window && property->atom == m_state) {
                clock.start();
                changedAt = 0;
            }
        }
        // Going full screen waits for the panel to unmap; leaving full screen waits for it to map
        // again.
        if (on && type == XCB_UNMAP_NOTIFY)
            return reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window == m_panel;
        if (!on && type == XCB_MAP_NOTIFY)
            return reinterpret_cast<xcb_map_notify_event_t *>(event)->window == m_panel;
        return false;
    };
    // None is returned on timeout, and also when the panel moved before any state change was seen.
    if (!waitFor(panelFollowed, 2000) || !changedAt)
        return std::nullopt;
    return clock.nsecsElapsed() / 1e6;
}

bool FullScreenProbe::waitFor(const std::function<bool(xcb_generic_event_t *)> &wanted, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // Queued events are drained first. Each one is freed after the predicate sees it, so
        // unwanted events are dropped for good.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const bool found = wanted(event);
            std::free(event);
            if (found)
                return true;
        }
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&descriptor, 1, int(std::max<qint64>(1, timeoutMs - clock.elapsed())));
    }
    return false;
}
