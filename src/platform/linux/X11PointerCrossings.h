#pragma once

#include <QObject>

#include <cstdint>

class QSocketNotifier;
struct xcb_connection_t;

namespace Tavelin {

// Whether the pointer is over one window's input shape, from the Enter and Leave events the X
// server sends for that window. They come over a connection of its own that selects nothing
// else, so a pointer moving anywhere else never wakes the app, and they come as the server sends
// them: Qt drops crossings while a button is held or a popup grabs the pointer.
//
// Under XWayland the server moves the pointer to the root window when it goes onto a native
// window, so leaving for one is a Leave here too, although the position the server reports
// stays where the pointer was last seen.
class X11PointerCrossings final : public QObject
{
    Q_OBJECT
public:
    explicit X11PointerCrossings(QObject *parent = nullptr);
    ~X11PointerCrossings() override;

    X11PointerCrossings(const X11PointerCrossings &) = delete;
    X11PointerCrossings &operator=(const X11PointerCrossings &) = delete;

    // Follows this window from now on, starting from where the pointer is now. False when X
    // cannot be reached; the pointer then never counts as inside.
    bool follow(uint32_t window);
    bool inside() const { return m_inside; }

Q_SIGNALS:
    void insideChanged(bool inside);

private:
    bool open();
    void close();
    bool pointerOnWindow();
    void drain();
    void setInside(bool inside);

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_root = 0;
    uint32_t m_window = 0;
    bool m_inside = false;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace Tavelin
