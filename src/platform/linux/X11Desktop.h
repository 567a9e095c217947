#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace Tavelin {

// What the X server and the window manager tell about the desktop, read over a connection of
// this class's own, so that it works from any thread and in programs without a GUI
// (tavelinctl). Every call is a few round trips to the X server; nothing is cached.
class X11Desktop
{
public:
    // A top-level window the window manager manages (or, without one, a child of the root).
    struct Window
    {
        quint32 id = 0;
        qint64 processId = 0; // _NET_WM_PID, 0 when the window does not say
        QString title;
        QRect frame;          // the client window in root coordinates, device pixels
        bool dock = false;    // _NET_WM_WINDOW_TYPE_DOCK: a panel
    };

    // The root window's size; no value when there is no X server.
    static std::optional<QSize> rootSize();
    static QList<Window> windows();

    // The height of the top panel on the given screen (device pixels, root coordinates): the
    // strip the window manager reserves at its top (_NET_WORKAREA), else the tallest dock window
    // along its top edge; 0 when there is neither.
    static int topPanelHeight(const QRect &screen);
    // The same for the screen at the origin of the root window, as the X server alone knows
    // it, with that screen's width (the root's).
    struct Strip
    {
        int width = 0;
        int height = 0;
    };
    static std::optional<Strip> originStrip();

    // The pointer in root coordinates, device pixels.
    static std::optional<QPoint> pointer();

    // An XEmbed system tray docks icons on the default screen (it owns _NET_SYSTEM_TRAY_S<n>).
    static bool hasSystemTray();
};

} // namespace Tavelin
