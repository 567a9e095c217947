// Drives a headless Wayland desktop for tests: the seat's pointer, which headless compositors
// lack until a client makes one, and a top panel that reserves space. The pointer goes through
// wlroots' virtual-pointer protocol (sway) or KWin's fake input. Reads commands on standard
// input and answers each with "ok" once the compositor has processed it (a round trip), so
// callers never wait on time:
//
//   move X Y        to (X, Y) of the output layout
//   press | release | click     the left button
//   panel HEIGHT    a layer-shell panel along the top edge, reserving HEIGHT
//   quit
//
// Usage: tavelin-wl-driver WIDTH HEIGHT   (the layout's size)
#include "wayland-fake-input-client-protocol.h"
#include "wayland-wlr-layer-shell-unstable-v1-client-protocol.h"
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

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The evdev code for the left button. Both the virtual-pointer and the fake-input button requests
// take it as their button argument.
constexpr uint32_t LeftButton = 0x110; // BTN_LEFT
// Written into every pixel of the panel buffer. The buffer is declared WL_SHM_FORMAT_ARGB8888, so
// the value is read as alpha, red, green and blue from the top byte down.
constexpr uint32_t PanelColour = 0xff202020;

// Proxies bound by onGlobal during the first round trip in main. Each stays null when the
// compositor does not advertise that global, and Pointer and Panel check them before sending
// anything on them.
struct Globals
{
    zwlr_virtual_pointer_manager_v1 *virtualPointers = nullptr;
    org_kde_kwin_fake_input *fakeInput = nullptr;
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    zwlr_layer_shell_v1 *layerShell = nullptr;
} globals;

// Binds at the lower of the advertised and wanted versions. A compositor with an older interface
// still binds, and a newer one is never asked for more than this client uses; e.g. offered 6 and
// wanted 4 binds version 4.
template<typename T>
T *bind(wl_registry *registry, uint32_t id, const wl_interface &interface, uint32_t offered, uint32_t wanted)
{
    return static_cast<T *>(wl_registry_bind(registry, id, &interface, std::min(offered, wanted)));
}

// Called once for each advertised global, and names it does not know are ignored. A fake-input
// global older than version 3 is skipped, so fakeInput stays null and Pointer is invalid unless a
// virtual-pointer manager was also found.
void onGlobal(void *, wl_registry *registry, uint32_t id, const char *interface, uint32_t version)
{
    const std::string name = interface;
    if (name == zwlr_virtual_pointer_manager_v1_interface.name)
        globals.virtualPointers = bind<zwlr_virtual_pointer_manager_v1>(registry, id, zwlr_virtual_pointer_manager_v1_interface, version, 1);
    // Absolute motion came with version 3.
    else if (name == org_kde_kwin_fake_input_interface.name && version >= 3)
        globals.fakeInput = bind<org_kde_kwin_fake_input>(registry, id, org_kde_kwin_fake_input_interface, version, 3);
    else if (name == wl_compositor_interface.name)
        globals.compositor = bind<wl_compositor>(registry, id, wl_compositor_interface, version, 4);
    else if (name == wl_shm_interface.name)
        globals.shm = bind<wl_shm>(registry, id, wl_shm_interface, version, 1);
    else if (name == zwlr_layer_shell_v1_interface.name)
        globals.layerShell = bind<zwlr_layer_shell_v1>(registry, id, zwlr_layer_shell_v1_interface, version, 1);
}

// Globals that disappear during the session are not tracked, but the listener still needs a
// handler for this event.
void onGlobalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener = {.global = onGlobal, .global_remove = onGlobalRemove};

// Event timestamp in milliseconds from a monotonic clock, truncated to 32 bits, so it wraps after
// about 49.7 days (2^32 ms).
uint32_t now()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// One pointer, whichever protocol the compositor speaks.
class Pointer
{
public:
    // Prefers the virtual pointer when both globals exist. With fake input no object of its own is
    // created: every request goes on the shared global, after authenticating once here.
    Pointer(uint32_t width, uint32_t height)
        : m_width(width)
        , m_height(height)
    {
        if (globals.virtualPointers) {
            // A null seat leaves the choice of seat to the compositor.
            m_virtual = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.virtualPointers, nullptr);
        } else if (globals.fakeInput) {
            // KWin ignores fake input from clients that have not said who they are.
            org_kde_kwin_fake_input_authenticate(globals.fakeInput, "Tavelin tests", "drives the pointer of a test session");
        }
    }
    // True when either path exists. main exits with status 1 otherwise, so moveTo and button never
    // send on a null fakeInput.
    bool valid() const { return m_virtual || globals.fakeInput; }

    // Clamps into the layout first, e.g. with WIDTH 1920 a move to 2500 becomes 1919 and one to -5
    // becomes 0. The virtual pointer then gets the layout size as the extent of the absolute
    // position, while fake input gets the point as fixed-point layout coordinates.
    void moveTo(long x, long y)
    {
        x = std::clamp(x, 0L, long(m_width) - 1);
        y = std::clamp(y, 0L, long(m_height) - 1);
        if (m_virtual)
            zwlr_virtual_pointer_v1_motion_absolute(m_virtual, now(), uint32_t(x), uint32_t(y), m_width, m_height);
        else
            org_kde_kwin_fake_input_pointer_motion_absolute(globals.fakeInput, wl_fixed_from_int(int(x)), wl_fixed_from_int(int(y)));
        // Closes the event group for the virtual pointer. Fake input has no frame request.
        frame();
    }
    // Left button only. A click in main calls this twice, press then release, so each state change
    // is framed on its own.
    void button(bool pressed)
    {
        const uint32_t state = pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED;
        if (m_virtual)
            zwlr_virtual_pointer_v1_button(m_virtual, now(), LeftButton, state);
        else
            org_kde_kwin_fake_input_button(globals.fakeInput, LeftButton, state);
        frame();
    }
    // Only the virtual pointer has an object of its own to destroy.
    ~Pointer()
    {
        if (m_virtual)
            zwlr_virtual_pointer_v1_destroy(m_virtual);
    }

private:
    void frame()
    {
        if (m_virtual)
            zwlr_virtual_pointer_v1_frame(m_virtual);
    }

    // The layout size from the command line. It serves both as the clamp bound and as the extent
    // of absolute motion.
    uint32_t m_width;
    uint32_t m_height;
    zwlr_virtual_pointer_v1 *m_virtual = nullptr;
};

// A panel along the top edge, as desktops have, which windows and other layer surfaces keep
// clear of.
class Panel
{
public:
    // Returns false and sends nothing when a needed global is missing, the height is 0 or a panel
    // already exists, so a second "panel" command answers "error panel". Otherwise it commits the
    // surface with no buffer, which asks the compositor for a configure. The round trip lets
    // configure set m_width before draw sizes the buffer, and a width still 0 afterwards fails the
    // call.
    bool show(wl_display *display, uint32_t height)
    {
        if (!globals.compositor || !globals.shm || !globals.layerShell || height == 0 || m_surface)
            return false;
        m_surface = wl_compositor_create_surface(globals.compositor);
        // A null output lets the compositor choose the output, and the layer is TOP.
        m_layer = zwlr_layer_shell_v1_get_layer_surface(globals.layerShell, m_surface, nullptr,
                                                        ZWLR_LAYER_SHELL_V1_LAYER_TOP, "panel");
        zwlr_layer_surface_v1_add_listener(m_layer, &listener, this);
        // Anchored to top, left and right with a requested width of 0, so under layer-shell the
        // compositor stretches the panel across and reports the width in configure.
        zwlr_layer_surface_v1_set_anchor(m_layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT
                                                      | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_size(m_layer, 0, height);
        // An exclusive zone equal to the height is what reserves the strip, so other surfaces are
        // kept clear of it.
        zwlr_layer_surface_v1_set_exclusive_zone(m_layer, int32_t(height));
        wl_surface_commit(m_surface);
        if (wl_display_roundtrip(display) < 0 || m_width == 0)
            return false;
        return draw(height);
    }

private:
    // Acknowledges before recording the width, so the commit in draw applies this configure. The
    // height argument is ignored because show already knows it.
    static void configure(void *data, zwlr_layer_surface_v1 *layer, uint32_t serial, uint32_t width, uint32_t)
    {
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        static_cast<Panel *>(data)->m_width = width;
    }
    static void closed(void *, zwlr_layer_surface_v1 *) {}
    static constexpr zwlr_layer_surface_v1_listener listener = {.configure = &configure, .closed = &closed};

    // Fills a shared-memory buffer of m_width by height pixels at 4 bytes each, e.g. 1920 × 32
    // gives a stride of 7680 and 245760 bytes. The mapping is released and the fd closed once the
    // pool exists, and the final commit makes the buffer visible.
    bool draw(uint32_t height)
    {
        const size_t stride = size_t(m_width) * 4;
        const size_t size = stride * height;
        const int fd = memfd_create("tavelin-panel", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(size)) < 0)
            return false;
        void *pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels == MAP_FAILED) {
            close(fd);
            return false;
        }
        // size / 4 is the pixel count, width × height.
        std::fill_n(static_cast<uint32_t *>(pixels), size / 4, PanelColour);
        munmap(pixels, size);
        wl_shm_pool *pool = wl_shm_create_pool(globals.shm, fd, int32_t(size));
        wl_buffer *buffer = wl_shm_pool_create_buffer(pool, 0, int32_t(m_width), int32_t(height), int32_t(stride),
                                                      WL_SHM_FORMAT_ARGB8888);
        // Under the wl_shm protocol, buffers made from a pool keep its memory alive after the pool
        // is destroyed.
        wl_shm_pool_destroy(pool);
        close(fd);
        wl_surface_attach(m_surface, buffer, 0, 0);
        wl_surface_damage(m_surface, 0, 0, int32_t(m_width), int32_t(height));
        wl_surface_commit(m_surface);
        return true;
    }

    wl_surface *m_surface = nullptr;
    zwlr_layer_surface_v1 *m_layer = nullptr;
    uint32_t m_width = 0;
};

} // namespace

// Exit status 2 is a usage error. Status 1 is no compositor, no pointer path, or a lost
// connection.
int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    // The layout size becomes Pointer's clamp bound and motion extent.
    const uint32_t width = uint32_t(std::strtoul(argv[1], nullptr, 10));
    const uint32_t height = uint32_t(std::strtoul(argv[2], nullptr, 10));
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "tavelin-wl-driver: no Wayland compositor\n");
        return 1;
    }
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    // One round trip delivers every global to onGlobal, so Pointer and Panel below see a filled
    // Globals.
    wl_display_roundtrip(display);
    Pointer pointer(width, height);
    if (!pointer.valid()) {
        std::fprintf(stderr, "tavelin-wl-driver: the compositor offers neither a virtual pointer nor fake input\n");
        return 1;
    }
    Panel panel;

    std::string line;
    // One command per line. The loop ends at end of input or on quit, and both paths release the
    // registry and disconnect.
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        // Stays true for pointer commands. Only panel can set it false, making the reply "error
        // panel".
        bool done = true;
        if (command == "move") {
            long x = 0;
            long y = 0;
            // Missing or unreadable coordinates read as 0.
            words >> x >> y;
            pointer.moveTo(x, y);
        } else if (command == "press" || command == "click") {
            pointer.button(true);
            if (command == "click")
                pointer.button(false);
        } else if (command == "release") {
            pointer.button(false);
        } else if (command == "panel") {
            uint32_t panelHeight = 0;
            words >> panelHeight;
            done = panel.show(display, panelHeight);
        } else if (command == "quit") {
            break;
        } else if (!command.empty()) {
            // Unknown words answer at once, without a round trip. Empty lines fall through and
            // still get a round trip and "ok".
            std::printf("error unknown command %s\n", command.c_str());
            std::fflush(stdout);
            continue;
        }
        // The round trip makes "ok" mean the compositor has handled every request this line sent.
        if (wl_display_roundtrip(display) < 0) {
            std::fprintf(stderr, "tavelin-wl-driver: the compositor went away\n");
            return 1;
        }
        if (done)
            std::printf("ok\n");
        else
            std::printf("error %s\n", command.c_str());
        std::fflush(stdout);
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
