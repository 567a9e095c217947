#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <optional>
#include <xcb/xcb.h>

namespace Tavelin {

// The last XdndPosition a drag source sent to one window, kept so that it can be delivered to
// that window once more. Qt reads a drag's data only with the timestamp of the position it is
// handling, which a Qt drag source insists on; a position delivered again lets the data be read
// after the source already has its answer, while the hand rests and sends no new position.
class X11DragPositionReplay final : public QAbstractNativeEventFilter
{
public:
    X11DragPositionReplay();
    ~X11DragPositionReplay() override;

    X11DragPositionReplay(const X11DragPositionReplay &) = delete;
    X11DragPositionReplay &operator=(const X11DragPositionReplay &) = delete;

    void follow(uint32_t window) { m_window = window; }
    // Sends the drag's last position to the window again; false when no drag is over it.
    bool replay();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    uint32_t m_window = 0;
    xcb_atom_t m_enterAtom = XCB_ATOM_NONE;
    xcb_atom_t m_positionAtom = XCB_ATOM_NONE;
    xcb_atom_t m_leaveAtom = XCB_ATOM_NONE;
    xcb_atom_t m_dropAtom = XCB_ATOM_NONE;
    // The last position of the drag over the window, from its enter to its leave or drop.
    std::optional<xcb_client_message_event_t> m_position;
    bool m_dragOver = false;
};

} // namespace Tavelin
