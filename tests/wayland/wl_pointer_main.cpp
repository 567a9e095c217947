// A pointer for headless wlroots compositors, whose seat has none until a client makes one
// through the virtual-pointer protocol. Reads commands on standard input and answers each with
// "ok" once the compositor has processed it (a round trip), so callers never wait on time:
//
//   move X Y        to (X, Y) of the output layout
//   press | release | click     the left button
//   quit
//
// Usage: tavelin-wl-pointer WIDTH HEIGHT   (the layout's size)
#include "wayland-wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The evdev code for the left button, given to each button request.
constexpr uint32_t LeftButton = 0x110; // BTN_LEFT

// Bound by onGlobal during the first round trip. It stays null when the compositor offers no
// virtual-pointer manager, and main then exits with status 1.
zwlr_virtual_pointer_manager_v1 *manager = nullptr;

// Matches the virtual-pointer manager by interface name and binds version 1, whatever version is
// advertised. Every other global is ignored.
void onGlobal(void *, wl_registry *registry, uint32_t id, const char *interface, uint32_t)
{
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = static_cast<zwlr_virtual_pointer_manager_v1 *>(
            wl_registry_bind(registry, id, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void onGlobalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener = {.global = onGlobal, .global_remove = onGlobalRemove};

uint32_t now()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

// Exit status 2 means bad usage. Status 1 means no compositor, no virtual-pointer manager, or a
// lost connection.
int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const uint32_t width = uint32_t(std::strtoul(argv[1], nullptr, 10));
    const uint32_t height = uint32_t(std::strtoul(argv[2], nullptr, 10));
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "tavelin-wl-pointer: no Wayland compositor\n");
        return 1;
    }
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!manager) {
        std::fprintf(stderr, "tavelin-wl-pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    // A null seat lets the compositor pick the seat for this pointer.
    zwlr_virtual_pointer_v1 *pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, nullptr);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "move") {
            long x = 0;
            long y = 0;
            words >> x >> y;
            // Negative coordinates become 0 before the cast to unsigned, e.g. -3 is sent as 0
            // rather than wrapping to a huge value. The layout size is the extent the position is
            // given within.
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), uint32_t(std::max(0L, x)), uint32_t(std::max(0L, y)),
                                                    width, height);
        } else if (command == "press" || command == "click") {
            zwlr_virtual_pointer_v1_button(pointer, now(), LeftButton, WL_POINTER_BUTTON_STATE_PRESSED);
            // A frame between press and release puts them in two separate event groups, so the
            // compositor sees a press and then a release rather than both in one frame.
            if (command == "click") {
                zwlr_virtual_pointer_v1_frame(pointer);
                zwlr_virtual_pointer_v1_button(pointer, now(), LeftButton, WL_POINTER_BUTTON_STATE_RELEASED);
            }
        } else if (command == "release") {
            zwlr_virtual_pointer_v1_button(pointer, now(), LeftButton, WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (command == "quit") {
            break;
        } else if (!command.empty()) {
            // Unknown commands answer at once, with no frame or round trip. Empty lines still get
            // a frame, a round trip and "ok".
            std::printf("error unknown command %s\n", command.c_str());
            std::fflush(stdout);
            continue;
        }
        // Closes the group of events this line sent. The round trip after it makes "ok" mean the
        // compositor has handled them.
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0) {
            std::fprintf(stderr, "tavelin-wl-pointer: the compositor went away\n");
            return 1;
        }
        std::printf("ok\n");
        std::fflush(stdout);
    }
    // The pointer, then the manager, registry and connection are released, in that order, on quit
    // or end of input.
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(manager);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
