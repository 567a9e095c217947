#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <xcb/xcb.h>

// A window of the bench's own on the X display, made full screen through the window manager,
// and the app's panel window watched over the same connection: the time between the window
// manager's change of `_NET_WM_STATE` and the panel being unmapped (or mapped again) is how long
// the app took to get out of the way (or back).
class FullScreenProbe
{
public:
    FullScreenProbe();
    ~FullScreenProbe();

    // False without an X display or a window manager that understands full screen.
    bool open(QString *why);
    // Watches the app's panel window, by its X id.
    bool watchPanel(uint32_t window);
    // Full screen on or off; the milliseconds until the panel followed, or none after 2 s.
    std::optional<double> setFullScreen(bool on);

private:
    void sendState(bool on);
    // Reads events until one is wanted (true) or the time is up (false).
    bool waitFor(const std::function<bool(xcb_generic_event_t *)> &wanted, int timeoutMs);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    xcb_window_t m_panel = 0;
    xcb_atom_t m_state = 0;
    xcb_atom_t m_fullScreen = 0;
    xcb_atom_t m_active = 0;
};
