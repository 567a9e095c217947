#pragma once

#include <QPoint>

#include <optional>

struct xcb_connection_t;

namespace Tavelin {

// Reads the global pointer position over a connection of its own. The pointer is polled many
// times a second; a private connection keeps those round trips away from the one Qt's event
// thread reads, where each query would also wake that thread.
class X11PointerQuery
{
public:
    X11PointerQuery();
    ~X11PointerQuery();

    X11PointerQuery(const X11PointerQuery &) = delete;
    X11PointerQuery &operator=(const X11PointerQuery &) = delete;

    // The pointer in device pixels of the root window; no value when X cannot be reached.
    std::optional<QPoint> position();

private:
    xcb_connection_t *m_connection = nullptr;
    uint32_t m_root = 0;
};

} // namespace Tavelin
