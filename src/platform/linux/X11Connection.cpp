/*
 * Small helpers around xcb: the application's own X connection through Qt's native interface, the
 * screen number taken from DISPLAY, atom lookup, and a separate connection of one's own.
 */
#include "platform/linux/X11Connection.h"

#include <QGuiApplication>

#include <cstdlib>

namespace Tavelin::X11 {

xcb_connection_t *connection()
{
    // Command-line tools and headless tests run a QCoreApplication: no GUI, no X connection.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

int defaultScreen()
{
    // The screen number is part of DISPLAY (":0.1"); Qt opens the default one.
    const QByteArray display = qgetenv("DISPLAY");
    const int dot = display.lastIndexOf('.');
    const int colon = display.lastIndexOf(':');
    // ":0.1" has its dot after the colon and gives 1; "host.lan:0" has its only dot before the
    // colon and gives 0.
    return dot > colon ? display.mid(dot + 1).toInt() : 0;
}

xcb_atom_t atom(const QByteArray &name)
{
    xcb_connection_t *c = connection();
    if (!c)
        return XCB_ATOM_NONE;
    // only_if_exists is false, so the server creates the atom if it does not know the name yet.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, false, name.size(), name.constData());
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

PrivateConnection connectPrivately()
{
    int screenNumber = 0;
    xcb_connection_t *own = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns a connection object even when it fails, and that object must still be
    // disconnected.
    if (xcb_connection_has_error(own)) {
        xcb_disconnect(own);
        return {};
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(own));
    // Walks to the screen DISPLAY named, stopping early if the server has fewer screens.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.data) {
        xcb_disconnect(own);
        return {};
    }
    return {own, screens.data->root};
}

} // namespace Tavelin::X11
