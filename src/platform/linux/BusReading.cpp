#include "platform/linux/BusReading.h"

#include <dlfcn.h>
#include <limits>

namespace Tavelin::BusReading {

namespace {

using SetMaxReceivedSize = void (*)(void *connection, long size);

// Qt's D-Bus module has loaded libdbus already, linked or opened at run time; its headers are
// not needed for this one call.
SetMaxReceivedSize setMaxReceivedSize()
{
    static const SetMaxReceivedSize function = []() -> SetMaxReceivedSize {
        void *library = ::dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            return nullptr;
        return reinterpret_cast<SetMaxReceivedSize>(::dlsym(library, "dbus_connection_set_max_received_size"));
    }();
    return function;
}

} // namespace

bool neverPause(const QDBusConnection &bus)
{
    void *connection = bus.internalPointer();
    const SetMaxReceivedSize set = setMaxReceivedSize();
    if (!connection || !set)
        return false;
    set(connection, std::numeric_limits<long>::max());
    return true;
}

} // namespace Tavelin::BusReading
