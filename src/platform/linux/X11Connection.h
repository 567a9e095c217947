#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace Tavelin::X11 {

// The X connection of the application, or null when Qt does not run on X11 (offscreen tests).
xcb_connection_t *connection();
int defaultScreen();
xcb_atom_t atom(const QByteArray &name);

// A connection of one's own to DISPLAY, for events and requests kept apart from Qt's, with the
// root window of its screen; empty where there is no X server to reach.
struct PrivateConnection
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
};
PrivateConnection connectPrivately();

struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};

// Replies, errors and events from xcb are malloc'd and owned by the caller.
template<typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace Tavelin::X11
