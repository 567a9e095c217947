#include "platform/linux/X11PanelSurface.h"

#include "platform/linux/X11Connection.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVarLengthArray>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

#include <xcb/shape.h>

namespace Tavelin {

namespace {

QVarLengthArray<xcb_rectangle_t, 32> deviceRectangles(const QRegion &region, double scale)
{
    QVarLengthArray<xcb_rectangle_t, 32> rectangles;
    for (const QRect &rect : region) {
        const QRect device = QRectF(rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale)
                                 .toAlignedRect();
        rectangles.append({static_cast<int16_t>(device.x()), static_cast<int16_t>(device.y()),
                           static_cast<uint16_t>(device.width()), static_cast<uint16_t>(device.height())});
    }
    return rectangles;
}

void sendShape(QWidget *window, xcb_shape_kind_t kind, const QRegion &region)
{
    xcb_connection_t *c = X11::connection();
    if (!c || !window)
        return;
    const auto rectangles = deviceRectangles(region, window->devicePixelRatioF());
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window->winId(), 0, 0,
                         rectangles.size(), rectangles.constData());
    xcb_flush(c);
}

void resetBoundingShape(QWidget *window)
{
    xcb_connection_t *c = X11::connection();
    if (!c || !window)
        return;
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window->winId(), 0, 0, XCB_NONE);
    xcb_flush(c);
}

} // namespace

void X11PanelSurface::setBlurRegion(const std::optional<QRegion> &region)
{
    if (m_appliedBlur && *m_appliedBlur == region)
        return;
    m_appliedBlur = region;
    xcb_connection_t *c = X11::connection();
    if (!c || !m_window)
        return;
    const xcb_atom_t property = X11::atom("_KDE_NET_WM_BLUR_BEHIND_REGION");
    if (!region) {
        xcb_delete_property(c, m_window->winId(), property);
    } else {
        // x, y, width, height of each rectangle, in device pixels.
        QList<uint32_t> values;
        for (const xcb_rectangle_t &rect : deviceRectangles(*region, m_window->devicePixelRatioF()))
            values << uint32_t(rect.x) << uint32_t(rect.y) << rect.width << rect.height;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window->winId(), property, XCB_ATOM_CARDINAL, 32,
                            values.size(), values.constData());
    }
    xcb_flush(c);
}

X11PanelSurface::X11PanelSurface(QWidget *window)
    : PanelSurface(window)
    , m_window(window)
    , m_inputRegionHonoured(!serverIsXwayland())
{
    connect(&m_crossings, &X11PointerCrossings::insideChanged, this, &X11PanelSurface::setPointerOnRegion);
    m_crossings.follow(window->winId());
    m_dragPosition.follow(window->winId());
    followDrags(window->windowHandle());
}

bool X11PanelSurface::serverIsXwayland()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    if (xcb_connection_t *c = X11::connection()) {
        static constexpr char name[] = "XWAYLAND";
        xcb_query_extension_reply_t *reply =
            xcb_query_extension_reply(c, xcb_query_extension(c, sizeof(name) - 1, name), nullptr);
        const bool present = reply && reply->present;
        std::free(reply);
        if (present)
            return true;
    }
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [](const QScreen *screen) { return screen->name().startsWith(u"XWAYLAND"); });
}

void X11PanelSurface::prepareWindow(QWidget *window)
{
    xcb_connection_t *c = X11::connection();
    if (!c)
        return;
    const xcb_window_t id = window->winId();
    // Qt keeps states it does not manage itself when it maps the window.
    const xcb_atom_t states[] = {X11::atom("_NET_WM_STATE_STICKY"), X11::atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                 X11::atom("_NET_WM_STATE_SKIP_PAGER"), X11::atom("_NET_WM_STATE_ABOVE")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, X11::atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        std::size(states), states);
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, X11::atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    xcb_flush(c);
}

void X11PanelSurface::setOverPanels(bool over)
{
    if (m_overPanels == over)
        return;
    m_overPanels = over;
    xcb_connection_t *c = X11::connection();
    if (!c || !m_window)
        return;
    // Qt writes the type only when it creates the window, so this one stays.
    const xcb_atom_t type = X11::atom(over ? "_NET_WM_WINDOW_TYPE_DOCK" : "_NET_WM_WINDOW_TYPE_UTILITY");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window->winId(), X11::atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                        32, 1, &type);
    xcb_flush(c);
    if (m_window->isVisible()) {
        m_window->hide();
        m_window->show();
        m_window->raise();
    }
}

void X11PanelSurface::setIgnoresMouseEvents(bool ignores)
{
    if (m_ignores == ignores && m_appliedInput)
        return;
    m_ignores = ignores;
    applyInputShape();
}

void X11PanelSurface::setInputRegion(const QRegion &region)
{
    if (m_inputRegion == region)
        return;
    m_inputRegion = region;
    applyInputShape();
}

void X11PanelSurface::applyInputShape()
{
    const QRegion wanted = m_ignores ? QRegion() : m_inputRegion;
    if (m_appliedInput == wanted)
        return;
    m_appliedInput = wanted;
    sendShape(m_window, XCB_SHAPE_SK_INPUT, wanted);
}

void X11PanelSurface::setBoundingRegion(const std::optional<QRegion> &region)
{
    if (m_appliedBounding == region)
        return;
    m_appliedBounding = region;
    if (region)
        sendShape(m_window, XCB_SHAPE_SK_BOUNDING, *region);
    else
        resetBoundingShape(m_window);
}

} // namespace Tavelin
