#pragma once

#include <QByteArray>

#include <cstdint>
#include <xcb/xcb.h>

namespace Tavelin::X11 {

// The X connection of the application, or null when Qt does not run on X11 (offscreen tests).
xcb_connection_t *connection();
int defaultScreen();
xcb_atom_t atom(const QByteArray &name);

} // namespace Tavelin::X11
