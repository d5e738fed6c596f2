// A Wayland client for the desktop tests, beside the program under test:
//
//   wl_probe panel            a panel: a top-layer strip 40 pixels high along the top
//                             edge of the first output, magenta, until killed
//   wl_probe window           an ordinary window (app id "vantle-probe"), 320 x 240,
//                             green, until killed
//   wl_probe pointer DX DY    moves the seat's pointer by (DX, DY) through a virtual
//                             pointer, in small steps over 300 ms, then exits
//
// Exits 1 with a line on stderr when the compositor lacks what the command needs.
#include <wayland-client.h>

// The layer-shell header is C code that uses the word namespace as a parameter name, which is a
// keyword in C++. The rename must cover this one include and end before the anonymous namespace
// below.
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace {

// These stay null until on_global binds them during the first roundtrip in main; one still null
// afterwards means the compositor did not announce that interface.
wl_compositor* g_compositor = nullptr;
wl_shm* g_shm = nullptr;
wl_seat* g_seat = nullptr;
zwlr_layer_shell_v1* g_layers = nullptr;
xdg_wm_base* g_wm = nullptr;
zwlr_virtual_pointer_manager_v1* g_pointers = nullptr;
wl_surface* g_surface = nullptr;
// One XRGB8888 pixel. Set it before the event loop runs, because the configure callbacks paint
// with it.
uint32_t g_colour = 0;

// The reply must carry the serial of the ping, or the compositor may treat the client as hung.
void on_ping(void*, xdg_wm_base* wm, uint32_t serial) {
    xdg_wm_base_pong(wm, serial);
}
const xdg_wm_base_listener kWm = {on_ping};

void on_global(void*, wl_registry* r, uint32_t name, const char* iface, uint32_t) {
    std::string_view n = iface;
    // Version 4 is needed because paint calls wl_surface_damage_buffer, which older surfaces lack.
    if (n == wl_compositor_interface.name)
        g_compositor =
            static_cast<wl_compositor*>(wl_registry_bind(r, name, &wl_compositor_interface, 4));
    else if (n == wl_shm_interface.name)
        g_shm = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
    else if (n == wl_seat_interface.name && !g_seat)
        g_seat = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, 1));
    else if (n == zwlr_layer_shell_v1_interface.name)
        g_layers = static_cast<zwlr_layer_shell_v1*>(
            wl_registry_bind(r, name, &zwlr_layer_shell_v1_interface, 1));
    else if (n == xdg_wm_base_interface.name) {
        g_wm = static_cast<xdg_wm_base*>(wl_registry_bind(r, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(g_wm, &kWm, nullptr);
    } else if (n == zwlr_virtual_pointer_manager_v1_interface.name)
        g_pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(r, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {on_global, on_global_remove};

// Fills the surface with the colour at w x h and commits it.
void paint(int w, int h) {
    // Four bytes per pixel without row padding: 320 x 240 gives 307200 bytes, with a stride of
    // 1280.
    size_t bytes = static_cast<size_t>(w) * h * 4;
    int fd = memfd_create("wl-probe", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0)
        std::exit(1);
    auto* px =
        static_cast<uint32_t*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    for (size_t i = 0; i < bytes / 4; ++i)
        px[i] = g_colour;
    wl_shm_pool* pool = wl_shm_create_pool(g_shm, fd, static_cast<int32_t>(bytes));
    wl_buffer* b = wl_shm_pool_create_buffer(pool, 0, w, h, w * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and the library has duplicated the descriptor for
    // sending, so both can be released here.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(g_surface, b, 0, 0);
    wl_surface_damage_buffer(g_surface, 0, 0, w, h);
    // Attach and damage are only pending state; the commit applies them together.
    wl_surface_commit(g_surface);
}

// The width comes from the compositor, since main asks for width 0. The acknowledgement has to
// precede the commit made inside paint.
void on_layer_configure(void*, zwlr_layer_surface_v1* l, uint32_t serial, uint32_t w, uint32_t h) {
    zwlr_layer_surface_v1_ack_configure(l, serial);
    paint(static_cast<int>(w), static_cast<int>(h));
}
void on_layer_closed(void*, zwlr_layer_surface_v1*) {
    std::exit(0);
}
const zwlr_layer_surface_v1_listener kLayer = {on_layer_configure, on_layer_closed};

int g_window_w = 320, g_window_h = 240;
void on_xdg_configure(void*, xdg_surface* s, uint32_t serial) {
    xdg_surface_ack_configure(s, serial);
    paint(g_window_w, g_window_h);
}
const xdg_surface_listener kXdg = {on_xdg_configure};
// Only records the size; the xdg_surface configure event that follows does the painting. Zero
// means the client may choose, so the previous size, at first 320 x 240, stays.
void on_top_configure(void*, xdg_toplevel*, int32_t w, int32_t h, wl_array*) {
    if (w > 0 && h > 0) {
        g_window_w = w;
        g_window_h = h;
    }
}
void on_top_close(void*, xdg_toplevel*) {
    std::exit(0);
}
// The two null handlers belong to events added in later protocol versions, which cannot arrive
// because on_global binds xdg_wm_base at version 1. Raising that version requires real handlers.
const xdg_toplevel_listener kTop = {on_top_configure, on_top_close, nullptr, nullptr};

int fail(const char* what) {
    std::fprintf(stderr, "wl_probe: the compositor has no %s\n", what);
    return 1;
}

// Splits the time into seconds and nanoseconds: 50 becomes 0 s and 50000000 ns.
void sleep_ms(int ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    std::string_view cmd = argc > 1 ? argv[1] : "";
    wl_display* d = wl_display_connect(nullptr);
    if (!d) {
        std::fprintf(stderr, "wl_probe: no Wayland compositor\n");
        return 1;
    }
    wl_registry* r = wl_display_get_registry(d);
    wl_registry_add_listener(r, &kRegistry, nullptr);
    // Waits until the registry's initial announcements have been handled, so the null checks below
    // are meaningful.
    wl_display_roundtrip(d);
    if (cmd == "pointer" && argc == 4) {
        if (!g_pointers)
            return fail("virtual pointer");
        zwlr_virtual_pointer_v1* p =
            zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_pointers, g_seat);
        wl_display_roundtrip(d);
        const double dx = std::atof(argv[2]), dy = std::atof(argv[3]);
        constexpr int kSteps = 6;
        for (int i = 0; i < kSteps; ++i) {
            sleep_ms(50);
            // The motion is relative, so each step sends a sixth of the distance: DX 120 gives six
            // moves of 20, stamped 0 to 250 ms.
            zwlr_virtual_pointer_v1_motion(p, static_cast<uint32_t>(i * 50),
                                           wl_fixed_from_double(dx / kSteps),
                                           wl_fixed_from_double(dy / kSteps));
            // Ends the group of pointer events, so the compositor handles the motion as one
            // complete update.
            zwlr_virtual_pointer_v1_frame(p);
            wl_display_roundtrip(d);
        }
        zwlr_virtual_pointer_v1_destroy(p);
        // Makes sure the compositor has processed the last requests before the process exits.
        wl_display_roundtrip(d);
        return 0;
    }
    if (cmd == "panel") {
        if (!g_layers)
            return fail("layer shell");
        g_colour = 0xFF00FF;
        g_surface = wl_compositor_create_surface(g_compositor);
        zwlr_layer_surface_v1* l = zwlr_layer_shell_v1_get_layer_surface(
            g_layers, g_surface, nullptr, ZWLR_LAYER_SHELL_V1_LAYER_TOP, "panel");
        zwlr_layer_surface_v1_add_listener(l, &kLayer, nullptr);
        zwlr_layer_surface_v1_set_anchor(l, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // Width 0 is allowed only because the strip is anchored left and right; the compositor
        // then supplies the width.
        zwlr_layer_surface_v1_set_size(l, 0, 40);
        // Reserves the 40 pixels so that the compositor can keep other windows clear of the strip.
        zwlr_layer_surface_v1_set_exclusive_zone(l, 40);
        // This first commit must carry no buffer. It prompts the configure event, whose handler
        // attaches the first one.
        wl_surface_commit(g_surface);
    } else if (cmd == "window") {
        if (!g_wm)
            return fail("xdg-shell");
        g_colour = 0x00FF00;
        g_surface = wl_compositor_create_surface(g_compositor);
        xdg_surface* s = xdg_wm_base_get_xdg_surface(g_wm, g_surface);
        xdg_surface_add_listener(s, &kXdg, nullptr);
        xdg_toplevel* t = xdg_surface_get_toplevel(s);
        xdg_toplevel_add_listener(t, &kTop, nullptr);
        xdg_toplevel_set_app_id(t, "vantle-probe");
        xdg_toplevel_set_title(t, "probe");
        // As with the panel, an empty commit asks for the first configure event, and painting
        // starts there.
        wl_surface_commit(g_surface);
    } else {
        std::fprintf(stderr, "usage: wl_probe panel | window | pointer DX DY\n");
        return 2;
    }
    // Blocks for events and runs the listeners. The loop ends when the connection fails; a close
    // event exits from its own handler instead.
    while (wl_display_dispatch(d) >= 0) {
    }
    return 0;
}
