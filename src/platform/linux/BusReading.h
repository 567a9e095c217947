#pragma once

#include <QDBusConnection>

namespace Tavelin::BusReading {

// libdbus stops reading a connection while more than 63 MiB of the messages it has received
// are still alive, and starts again from the thread that frees the last of them. Qt frees an
// incoming call on the thread of the object it calls, and its watch callback cannot re-arm the
// connection's socket from there: after one call of 64 MiB (a bus passes up to 128 MiB) the
// connection never reads again, and the app, still owning its name, answers nobody. Lifting the
// pause keeps the connection reading, as other D-Bus libraries do; the bus bounds what it
// queues for a connection. False when libdbus could not be reached.
bool neverPause(const QDBusConnection &bus);

} // namespace Tavelin::BusReading
