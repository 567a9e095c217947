#pragma once

#include "platform/FullScreenWatch.h"

#include <cstdint>

class QSocketNotifier;
struct xcb_connection_t;

namespace Tavelin {

// The active window's full-screen state from the window manager's own properties:
// `_NET_ACTIVE_WINDOW` on the root window and `_NET_WM_STATE` on the active window, both
// followed through PropertyNotify over a connection of its own that selects nothing else, so
// only a change of the active window or of its state wakes the app.
//
// The active window can be gone by the time it is asked about (a window manager may even name
// one that no longer exists): it then counts as no window.
class X11FullScreenWatch final : public FullScreenWatch
{
    Q_OBJECT
public:
    explicit X11FullScreenWatch(QObject *parent = nullptr);
    ~X11FullScreenWatch() override;

    X11FullScreenWatch(const X11FullScreenWatch &) = delete;
    X11FullScreenWatch &operator=(const X11FullScreenWatch &) = delete;

    // Starts following; false when X cannot be reached (nothing is then ever full screen).
    bool start();

    QString fullScreenScreen() const override { return m_screen; }

private:
    bool open();
    void close();
    void drain();
    void followActiveWindow();
    void evaluate();
    bool select(uint32_t window, uint32_t mask);
    QString screenOf(uint32_t window);
    void setScreen(const QString &screen);

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_root = 0;
    uint32_t m_active = 0;
    uint32_t m_activeAtom = 0;
    uint32_t m_stateAtom = 0;
    uint32_t m_fullScreenAtom = 0;
    QSocketNotifier *m_notifier = nullptr;
    QString m_screen;
};

} // namespace Tavelin
