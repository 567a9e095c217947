/*
 * Answers questions about the X desktop (root size, top-level windows, top panel height, pointer
 * position, presence of a system tray) over a private xcb connection that is opened once per
 * process and kept apart from Qt's. Queries pipeline their requests: all cookies are collected
 * first and the replies read afterwards, so a whole window list costs about one round trip. Every
 * reply is freed through a unique_ptr that calls std::free. Without an X server each query gives
 * its empty answer.
 */
#include "platform/linux/X11Desktop.h"

#include "platform/linux/X11Connection.h"

#include <QByteArray>
#include <QVarLengthArray>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Tavelin {

namespace {

// More windows than any desktop has; a bound on what one answer may cost.
constexpr uint32_t MaximumWindows = 4096;
// Title bytes read per window; get-property lengths count 32-bit units, so a quarter of this is
// asked for.
constexpr uint32_t MaximumTitleLength = 1024;

// The private connection, its root window and the atoms interned when it opened; an atom the
// server could not intern stays XCB_ATOM_NONE.
struct Connection
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t workArea = XCB_ATOM_NONE;
    xcb_atom_t currentDesktop = XCB_ATOM_NONE;
    xcb_atom_t processId = XCB_ATOM_NONE;
    xcb_atom_t name = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;
    xcb_atom_t windowType = XCB_ATOM_NONE;
    xcb_atom_t dockType = XCB_ATOM_NONE;
};

template<typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template<typename Reply>
ReplyPtr<Reply> owned(Reply *reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

const Connection &display()
{
    // Opened once for the process; xcb connections may be used from any thread.
    static const Connection opened = [] {
        // Callers that arrive during the first call wait for this lambda to return, as C++
        // requires of a local static's initialiser.
        Connection result;
        const X11::PrivateConnection own = X11::connectPrivately();
        // No X server: the Connection stays empty, and every query below checks for that and
        // returns its empty answer.
        if (!own.connection)
            return result;
        xcb_connection_t *connection = own.connection;
        result.connection = connection;
        result.root = own.root;
        const char *names[] = {"_NET_CLIENT_LIST", "_NET_WORKAREA", "_NET_CURRENT_DESKTOP", "_NET_WM_PID",
                               "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK"};
        xcb_atom_t *atoms[] = {&result.clientList, &result.workArea, &result.currentDesktop, &result.processId,
                               &result.name, &result.utf8, &result.windowType, &result.dockType};
        // All eight intern requests go out before any reply is awaited: one round trip for all the
        // names.
        xcb_intern_atom_cookie_t cookies[std::size(names)];
        for (size_t i = 0; i < std::size(names); ++i)
            cookies[i] = xcb_intern_atom(connection, false, uint16_t(qstrlen(names[i])), names[i]);
        for (size_t i = 0; i < std::size(names); ++i) {
            // A failed intern leaves that atom at XCB_ATOM_NONE.
            if (auto reply = owned(xcb_intern_atom_reply(connection, cookies[i], nullptr)))
                *atoms[i] = reply->atom;
        }
        return result;
    }();
    return opened;
}

xcb_get_property_cookie_t askProperty(const Connection &x, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                      uint32_t length)
{
    // Reads from offset 0; length counts 32-bit units, and a property of another type than the one
    // asked gives no value.
    return xcb_get_property(x.connection, false, window, property, type, 0, length);
}

// The 32-bit values of a property reply of the wanted format.
QList<uint32_t> values32(const Connection &x, xcb_get_property_cookie_t cookie)
{
    QList<uint32_t> values;
    auto reply = owned(xcb_get_property_reply(x.connection, cookie, nullptr));
    // A missing property comes back with format 0, so it yields an empty list just like a failed
    // reply.
    if (!reply || reply->format != 32)
        return values;
    const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    // The value length is in bytes; four bytes make one 32-bit value.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(data[i]);
    return values;
}

QString text(const Connection &x, xcb_get_property_cookie_t cookie, bool utf8)
{
    auto reply = owned(xcb_get_property_reply(x.connection, cookie, nullptr));
    if (!reply || reply->format != 8)
        return {};
    const QByteArray bytes(static_cast<const char *>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    // _NET_WM_NAME holds UTF-8; the older WM_NAME is read as Latin-1.
    return utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

QList<xcb_window_t> topLevels(const Connection &x)
{
    QList<xcb_window_t> windows;
    // At most MaximumWindows ids are read from the client list.
    for (const uint32_t id : values32(x, askProperty(x, x.root, x.clientList, XCB_ATOM_WINDOW, MaximumWindows)))
        windows.append(id);
    if (!windows.isEmpty())
        return windows;
    // No window manager lists its clients: the root's children are the top-level windows.
    auto tree = owned(xcb_query_tree_reply(x.connection, xcb_query_tree(x.connection, x.root), nullptr));
    if (!tree)
        return windows;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    // Capped at the same bound as the client list.
    const int count = std::min<int>(xcb_query_tree_children_length(tree.get()), int(MaximumWindows));
    for (int i = 0; i < count; ++i)
        windows.append(children[i]);
    return windows;
}

std::optional<QRect> workArea(const Connection &x)
{
    const QList<uint32_t> desktop = values32(x, askProperty(x, x.root, x.currentDesktop, XCB_ATOM_CARDINAL, 1));
    const QList<uint32_t> areas = values32(x, askProperty(x, x.root, x.workArea, XCB_ATOM_CARDINAL, 4 * 64));
    // A missing current-desktop property falls back to desktop 0.
    const qsizetype index = desktop.isEmpty() ? 0 : qsizetype(desktop.first());
    // Four cardinals per desktop (x, y, width, height), up to 64 desktops read: desktop 2 needs at
    // least 12 values and uses values 8 to 11.
    if (areas.size() < 4 * (index + 1))
        return std::nullopt;
    // Cardinals: a corrupt value above 2^31 must not wrap round to a negative position.
    const auto coordinate = [&](qsizetype at) { return int(std::min<uint32_t>(areas.at(4 * index + at), 1u << 30)); };
    return QRect(coordinate(0), coordinate(1), coordinate(2), coordinate(3));
}

bool overlapsHorizontally(const QRect &a, const QRect &b)
{
    // Inclusive edges, matching QRect's right().
    return a.left() <= b.right() && b.left() <= a.right();
}

} // namespace

std::optional<QSize> X11Desktop::rootSize()
{
    const Connection &x = display();
    if (!x.connection)
        return std::nullopt;
    // Asked every time: the desktop grows and shrinks as monitors come and go.
    auto geometry = owned(xcb_get_geometry_reply(x.connection, xcb_get_geometry(x.connection, x.root), nullptr));
    if (!geometry)
        return std::nullopt;
    return QSize(geometry->width, geometry->height);
}

QList<X11Desktop::Window> X11Desktop::windows()
{
    const Connection &x = display();
    QList<Window> result;
    if (!x.connection)
        return result;
    const QList<xcb_window_t> ids = topLevels(x);

    // All requests first, then the replies: one round trip for the whole list.
    struct Pending
    {
        // The cookies asked for one window, kept in the same order as ids.
        xcb_get_property_cookie_t processId, netName, name, type;
        xcb_get_geometry_cookie_t geometry;
        // Translating the window's (0, 0) to the root gives its position on the desktop, whatever
        // its parent is.
        xcb_translate_coordinates_cookie_t origin;
    };
    QList<Pending> pending;
    pending.reserve(ids.size());
    for (const xcb_window_t id : ids) {
        // Titles are capped at MaximumTitleLength bytes and window types at 16 atoms.
        pending.append({askProperty(x, id, x.processId, XCB_ATOM_CARDINAL, 1),
                        askProperty(x, id, x.name, x.utf8, MaximumTitleLength / 4),
                        askProperty(x, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, MaximumTitleLength / 4),
                        askProperty(x, id, x.windowType, XCB_ATOM_ATOM, 16), xcb_get_geometry(x.connection, id),
                        xcb_translate_coordinates(x.connection, id, x.root, 0, 0)});
    }
    for (qsizetype index = 0; index < ids.size(); ++index) {
        const Pending &asked = pending.at(index);
        Window window;
        window.id = ids.at(index);
        const QList<uint32_t> processId = values32(x, asked.processId);
        // 0 when the window has no _NET_WM_PID.
        window.processId = processId.isEmpty() ? 0 : qint64(processId.first());
        window.title = text(x, asked.netName, true);
        // Read even when the UTF-8 title is present, since an xcb reply that is never fetched
        // stays queued on the connection.
        const QString plainTitle = text(x, asked.name, false);
        if (window.title.isEmpty())
            window.title = plainTitle;
        // A window is a dock when any of its first 16 types is the dock type.
        window.dock = values32(x, asked.type).contains(x.dockType);
        auto geometry = owned(xcb_get_geometry_reply(x.connection, asked.geometry, nullptr));
        auto origin = owned(xcb_translate_coordinates_reply(x.connection, asked.origin, nullptr));
        if (!geometry || !origin)
            continue; // gone meanwhile
        // The root-relative origin with the window's own size.
        window.frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        result.append(window);
    }
    return result;
}

int X11Desktop::topPanelHeight(const QRect &screen)
{
    const Connection &x = display();
    if (!x.connection || !screen.isValid())
        return 0;
    // A strip of half the screen or more is no panel; the desktop reports nonsense.
    const int limit = screen.height() / 2;
    if (const std::optional<QRect> area = workArea(x); area && area->isValid() && overlapsHorizontally(*area, screen)) {
        // A screen at y 0 and 1080 high with a work area starting at y 32 has 32 reserved, under
        // the limit of 540, so the answer is 32.
        const int reserved = area->top() - screen.top();
        if (reserved > 0 && reserved < limit)
            return reserved;
    }
    // Fallback: the tallest dock that sits flush with the screen's top, is wider than tall and
    // stays under the limit; 0 if there is none.
    int tallest = 0;
    for (const Window &window : windows()) {
        const QRect &frame = window.frame;
        if (window.dock && frame.top() == screen.top() && frame.width() > frame.height()
            && overlapsHorizontally(frame, screen) && frame.height() < limit)
            tallest = std::max(tallest, frame.height());
    }
    return tallest;
}

std::optional<X11Desktop::Strip> X11Desktop::originStrip()
{
    const std::optional<QSize> size = rootSize();
    if (!size)
        return std::nullopt;
    // The strip spans the whole root width, with the height of the panel at its top.
    return Strip{size->width(), topPanelHeight(QRect(QPoint(0, 0), *size))};
}

std::optional<QPoint> X11Desktop::pointer()
{
    const Connection &x = display();
    if (!x.connection)
        return std::nullopt;
    auto reply = owned(xcb_query_pointer_reply(x.connection, xcb_query_pointer(x.connection, x.root), nullptr));
    if (!reply)
        return std::nullopt;
    // Root-window coordinates.
    return QPoint(reply->root_x, reply->root_y);
}

bool X11Desktop::hasSystemTray()
{
    const Connection &x = display();
    if (!x.connection)
        return false;
    // For screen 0 this is "_NET_SYSTEM_TRAY_S0", the selection a tray manager owns.
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(X11::defaultScreen());
    // only_if_exists is true: a name the server has never seen yields NONE without creating the
    // atom.
    auto atom = owned(xcb_intern_atom_reply(
        x.connection, xcb_intern_atom(x.connection, true, uint16_t(name.size()), name.constData()), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    auto owner = owned(xcb_get_selection_owner_reply(x.connection, xcb_get_selection_owner(x.connection, atom->atom), nullptr));
    // There is a tray only when some window owns the selection.
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace Tavelin
