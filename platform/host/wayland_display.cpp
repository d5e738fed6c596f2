// The Wayland display: the screen drawn into shared-memory buffers of the compositor's
// surfaces, with the seat's pointer, keyboard and touch as the program's input.
//
// Full screen (the saver) is one layer surface per output on the overlay layer, anchored
// to every edge, over panels (exclusive zone -1) and holding the keyboard; the first
// output (or --output's) shows the screen and the others are black, and outputs that
// come and go while it runs are covered and released. Without a layer shell each output
// gets an xdg toplevel set full screen on it. A background surface (--layer) is one
// layer surface on one output with no input at all. A window (--windowed, the desktop
// window) is an xdg toplevel.
//
// Nothing is attached before a surface's first configure; each buffer has the output's
// pixels (its integral scale, or the fractional one through a viewport), and a configure
// of another size refits the screen into it. The display takes no idle inhibitor: the
// compositor's idle tool decides when the saver runs and the outputs sleep.
#include "host/internal.h"
#include "host/keys.h"
#include "host/present.h"
#include "host/wayland_keys.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
// The generated C names an argument "namespace".
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>

namespace host {

namespace {

constexpr int kConfigureWaitMs = 3000; // a compositor configures a new surface within this
constexpr int kMaxBuffers = 3;         // per surface; more only while the compositor holds all
constexpr size_t kMaxOwed = 64;        // rectangles a held buffer owes before it is redrawn whole
constexpr int kFrameAllowance = 16;    // pixels a compositor's frame may add across a window
constexpr int kTitleAllowance = 48;    // and down, with its title bar

class WaylandDisplay;

// A shared-memory buffer. While the compositor holds it (`busy`) it is not touched; the
// screen rectangles that changed meanwhile are `owed` to it.
struct Buffer {
    wl_buffer* wl = nullptr;
    uint32_t* pixels = nullptr;
    size_t bytes = 0;
    int w = 0, h = 0;
    bool busy = false;
    bool stale = false; // of an old size: destroyed when released
    bool whole = true;  // to be drawn whole at its next use
    std::vector<Rect> owed;

    ~Buffer() {
        if (wl)
            wl_buffer_destroy(wl);
        if (pixels)
            munmap(pixels, bytes);
    }
};

struct Output {
    WaylandDisplay* display = nullptr;
    wl_output* wl = nullptr;
    uint32_t global = 0;
    std::string name;
    int scale = 1;
    int mode_w = 0, mode_h = 0;
};

struct Surface {
    WaylandDisplay* display = nullptr;
    Output* output = nullptr; // null: wherever the compositor puts it (a window)
    wl_surface* wl = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    xdg_surface* xdg = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractional = nullptr;
    bool configured = false;
    int logical_w = 0, logical_h = 0; // the configured size, in surface coordinates
    int pending_w = 0, pending_h = 0; // an xdg configure's size, until its surface configure
    uint32_t scale120 = 0;            // the preferred fractional scale (x 120), 0: none
    int buffer_w = 0, buffer_h = 0;   // the buffers' size, in output pixels
    int applied_scale = 1;            // the integral scale they were made for
    View view;
    std::list<Buffer> buffers;
    const Buffer* last = nullptr; // the buffer committed last, what the output shows
    bool black_shown = false;

    ~Surface() {
        buffers.clear();
        if (fractional)
            wp_fractional_scale_v1_destroy(fractional);
        if (viewport)
            wp_viewport_destroy(viewport);
        if (layer)
            zwlr_layer_surface_v1_destroy(layer);
        if (toplevel)
            xdg_toplevel_destroy(toplevel);
        if (xdg)
            xdg_surface_destroy(xdg);
        if (wl)
            wl_surface_destroy(wl);
    }
};

int shm_file(size_t size) {
    int fd = memfd_create("vantle-screen", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class WaylandDisplay final : public Display {
public:
    ~WaylandDisplay() override { close(); }

    bool open(const Options& o, std::string* error);

    int width() const override { return width_; }
    int height() const override { return height_; }
    void present(const std::vector<Rect>& dirty) override;
    void pump(uint32_t timeout_ms) override;
    // A Wayland client can neither move nor confine the pointer without asking the
    // compositor for a constraint, which a saver has no use for.
    void warp(int, int) override {}
    void confine(bool, const Rect&) override {}
    void pointer(int* x, int* y) override {
        *x = pointer_x_;
        *y = pointer_y_;
    }
    int make_cursor(const uint32_t* argb, int w, int h, int hot_x, int hot_y) override;
    void set_cursor(int cursor_id) override;
    bool framed() const override { return kind_ == Kind::Window; }
    // The saver's overlay surfaces take the keyboard exclusively and lie over every
    // output, so no other client gets a key or the pointer while they are up: that is
    // the hold. Full-screen windows (no layer shell) take nothing the compositor would
    // refuse to give to another window.
    // Clips larger than their place are drawn into the buffers at the output's pixels.
    bool composes_pictures() const override { return true; }
    bool hold_input() override { return kind_ == Kind::Saver && layer_shell_ != nullptr; }
    void set_title(const std::string& utf8) override {
        if (framed() && main_ && main_->toplevel)
            xdg_toplevel_set_title(main_->toplevel, utf8.c_str());
    }
    void close() override;
    void wake() override { wake_pipe_.wake(); }

    // Protocol events.
    void global(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    void global_remove(uint32_t name);
    void output_done(Output* out);
    void configured(Surface* s, int w, int h);
    void closed(Surface* s);
    void seat_capabilities(uint32_t caps);
    void pointer_at(wl_surface* surface, wl_fixed_t sx, wl_fixed_t sy);
    void pointer_enter(uint32_t serial, wl_surface* surface, wl_fixed_t sx, wl_fixed_t sy);
    void pointer_button(uint32_t button, uint32_t state);
    void touch(wl_surface* surface, bool down, wl_fixed_t sx, wl_fixed_t sy);
    void touch_up();
    void keymap(uint32_t format, int fd, uint32_t size);
    void key(uint32_t key, uint32_t state);
    void modifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
    void keyboard_leave();
    void repeat_info(int rate, int delay) {
        repeat_rate_ = std::max(0, rate);
        repeat_delay_ = std::max(0, delay);
    }

private:
    enum class Kind { Saver, Background, Window };

    Surface* add_surface(Output* out, bool main);
    void remove_surface(Surface* s);
    Output* find_output(const std::string& name);
    Buffer* free_buffer(Surface* s);
    // Gives *b pixels of w x h in shared memory and the compositor's buffer over them.
    // False when no memory could be had.
    bool make_shm_buffer(Buffer* b, int w, int h, uint32_t format);
    void draw_main(const std::vector<Rect>& dirty);
    void draw_black(Surface* s);
    void refit(Surface* s);
    void show_cursor();
    bool dispatch(int timeout_ms); // false: the connection is gone
    [[noreturn]] void lost();

    Kind kind_ = Kind::Saver;
    std::string layer_name_;
    int window_w_ = 0, window_h_ = 0; // a window's own size before the compositor's say

    wl_display* dpy_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_touch* touch_ = nullptr;
    zwlr_layer_shell_v1* layer_shell_ = nullptr;
    xdg_wm_base* wm_base_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractional_ = nullptr;

    std::list<Output> outputs_;
    std::list<Surface> surfaces_;
    Surface* main_ = nullptr; // shows the screen; the others are black
    bool started_ = false;    // open() is done: new outputs get covers

    int width_ = 0, height_ = 0;
    bool redraw_ = true;        // the main surface is drawn whole at the next present
    std::vector<Rect> pending_; // what could not be presented while every buffer was held
    int pointer_x_ = 0, pointer_y_ = 0;
    wl_surface* pointer_surface_ = nullptr;
    wl_surface* touch_surface_ = nullptr;
    uint32_t pointer_serial_ = 0;

    struct Cursor {
        std::vector<uint32_t> argb;
        int w = 0, h = 0, hot_x = 0, hot_y = 0;
        std::unique_ptr<Buffer> buffer; // made at the first showing, for `step`
        int step = 0, scale = 0;
    };
    std::vector<Cursor> cursors_;
    int cursor_ = 0;
    // What the pointer shows now (the program sets its cursor at every move).
    int shown_cursor_ = -1;
    uint32_t shown_serial_ = 0;
    wl_surface* cursor_surface_ = nullptr;

    // A position on one of the surfaces in screen pixels; false when `surface` is none
    // of ours or not configured yet.
    bool at_screen(wl_surface* surface, wl_fixed_t fx, wl_fixed_t fy, int* x, int* y) const;
    bool surface_to_screen(const Surface& s, wl_fixed_t fx, wl_fixed_t fy, int* x, int* y) const;

    // The program's key for an input code: the layout's keysym at level 0, and Num Lock.
    WaylandKey map_code(uint32_t code) const;
    // Whether a modifier is in effect (with a keymap's state).
    bool mod_active(const char* name) const {
        return xkb_state_mod_name_is_active(xkb_state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    }
    // The compositor leaves key repeat to its clients: the key held, when it repeats next.
    void post_key_down(uint32_t code);
    int repeat_rate_ = 25, repeat_delay_ = 600; // per second; ms
    uint32_t repeat_code_ = 0;                  // 0: none
    std::chrono::steady_clock::time_point repeat_next_;

    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* xkb_state_ = nullptr;

    WakePipe wake_pipe_;
};

// ---- Listeners ------------------------------------------------------------------------

void on_global(void* data, wl_registry* r, uint32_t name, const char* iface, uint32_t version) {
    static_cast<WaylandDisplay*>(data)->global(r, name, iface, version);
}
void on_global_remove(void* data, wl_registry*, uint32_t name) {
    static_cast<WaylandDisplay*>(data)->global_remove(name);
}
const wl_registry_listener kRegistry = {on_global, on_global_remove};

void on_output_geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                        const char*, int32_t) {}
void on_output_mode(void* data, wl_output*, uint32_t flags, int32_t w, int32_t h, int32_t) {
    auto* out = static_cast<Output*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        out->mode_w = w;
        out->mode_h = h;
    }
}
void on_output_done(void* data, wl_output*) {
    auto* out = static_cast<Output*>(data);
    out->display->output_done(out);
}
void on_output_scale(void* data, wl_output*, int32_t factor) {
    static_cast<Output*>(data)->scale = std::max(1, factor);
}
void on_output_name(void* data, wl_output*, const char* name) {
    static_cast<Output*>(data)->name = name ? name : "";
}
void on_output_description(void*, wl_output*, const char*) {}
const wl_output_listener kOutput = {on_output_geometry, on_output_mode, on_output_done,
                                    on_output_scale,    on_output_name, on_output_description};

void on_buffer_release(void* data, wl_buffer*) {
    auto* b = static_cast<Buffer*>(data);
    // The display is reached through the surface list; the buffer only knows itself.
    b->busy = false;
}
const wl_buffer_listener kBuffer = {on_buffer_release};

void on_layer_configure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t w,
                        uint32_t h) {
    auto* s = static_cast<Surface*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    s->display->configured(s, static_cast<int>(w), static_cast<int>(h));
}
void on_layer_closed(void* data, zwlr_layer_surface_v1*) {
    auto* s = static_cast<Surface*>(data);
    s->display->closed(s);
}
const zwlr_layer_surface_v1_listener kLayer = {on_layer_configure, on_layer_closed};

void on_wm_ping(void*, xdg_wm_base* wm, uint32_t serial) {
    xdg_wm_base_pong(wm, serial);
}
const xdg_wm_base_listener kWmBase = {on_wm_ping};

void on_xdg_configure(void* data, xdg_surface* xdg, uint32_t serial) {
    auto* s = static_cast<Surface*>(data);
    xdg_surface_ack_configure(xdg, serial);
    s->display->configured(s, s->pending_w, s->pending_h);
}
const xdg_surface_listener kXdgSurface = {on_xdg_configure};

void on_toplevel_configure(void* data, xdg_toplevel*, int32_t w, int32_t h, wl_array*) {
    auto* s = static_cast<Surface*>(data);
    s->pending_w = w;
    s->pending_h = h;
}
void on_toplevel_close(void* data, xdg_toplevel*) {
    auto* s = static_cast<Surface*>(data);
    s->display->closed(s);
}
void on_toplevel_bounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void on_toplevel_caps(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevel = {on_toplevel_configure, on_toplevel_close,
                                         on_toplevel_bounds, on_toplevel_caps};

void on_preferred_scale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    auto* s = static_cast<Surface*>(data);
    if (s->scale120 != scale) {
        s->scale120 = scale;
        if (s->configured)
            s->display->configured(s, s->logical_w, s->logical_h);
    }
}
const wp_fractional_scale_v1_listener kFractional = {on_preferred_scale};

void on_seat_caps(void* data, wl_seat*, uint32_t caps) {
    static_cast<WaylandDisplay*>(data)->seat_capabilities(caps);
}
void on_seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeat = {on_seat_caps, on_seat_name};

void on_pointer_enter(void* data, wl_pointer*, uint32_t serial, wl_surface* s, wl_fixed_t x,
                      wl_fixed_t y) {
    static_cast<WaylandDisplay*>(data)->pointer_enter(serial, s, x, y);
}
void on_pointer_leave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void on_pointer_motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    static_cast<WaylandDisplay*>(data)->pointer_at(nullptr, x, y);
}
void on_pointer_button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button,
                       uint32_t state) {
    static_cast<WaylandDisplay*>(data)->pointer_button(button, state);
}
void on_pointer_axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void on_pointer_frame(void*, wl_pointer*) {}
void on_pointer_axis_source(void*, wl_pointer*, uint32_t) {}
void on_pointer_axis_stop(void*, wl_pointer*, uint32_t, uint32_t) {}
void on_pointer_axis_discrete(void*, wl_pointer*, uint32_t axis, int32_t discrete) {
    if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL && discrete != 0)
        post_wheel(-discrete); // away from the user is negative on Wayland
}
const wl_pointer_listener kPointer = {
    on_pointer_enter,         on_pointer_leave, on_pointer_motion,      on_pointer_button,
    on_pointer_axis,          on_pointer_frame, on_pointer_axis_source, on_pointer_axis_stop,
    on_pointer_axis_discrete, nullptr};

void on_keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    static_cast<WaylandDisplay*>(data)->keymap(format, fd, size);
}
void on_key_enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void on_key_leave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
    static_cast<WaylandDisplay*>(data)->keyboard_leave();
}
void on_key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    static_cast<WaylandDisplay*>(data)->key(key, state);
}
void on_modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                  uint32_t locked, uint32_t group) {
    static_cast<WaylandDisplay*>(data)->modifiers(depressed, latched, locked, group);
}
void on_repeat_info(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
    static_cast<WaylandDisplay*>(data)->repeat_info(rate, delay);
}
const wl_keyboard_listener kKeyboard = {on_keymap, on_key_enter, on_key_leave,
                                        on_key,    on_modifiers, on_repeat_info};

void on_touch_down(void* data, wl_touch*, uint32_t, uint32_t, wl_surface* s, int32_t id,
                   wl_fixed_t x, wl_fixed_t y) {
    if (id == 0)
        static_cast<WaylandDisplay*>(data)->touch(s, true, x, y);
}
void on_touch_up(void* data, wl_touch*, uint32_t, uint32_t, int32_t id) {
    if (id == 0)
        static_cast<WaylandDisplay*>(data)->touch_up();
}
void on_touch_motion(void* data, wl_touch*, uint32_t, int32_t id, wl_fixed_t x, wl_fixed_t y) {
    if (id == 0)
        static_cast<WaylandDisplay*>(data)->touch(nullptr, false, x, y);
}
void on_touch_frame(void*, wl_touch*) {}
void on_touch_cancel(void*, wl_touch*) {}
void on_touch_shape(void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {}
void on_touch_orientation(void*, wl_touch*, int32_t, wl_fixed_t) {}
const wl_touch_listener kTouch = {on_touch_down,       on_touch_up,     on_touch_motion,
                                  on_touch_frame,      on_touch_cancel, on_touch_shape,
                                  on_touch_orientation};

// ---- Globals and outputs ----------------------------------------------------------------

void WaylandDisplay::global(wl_registry* r, uint32_t name, const char* iface, uint32_t version) {
    auto bind = [&](const wl_interface* i, uint32_t most) {
        return wl_registry_bind(r, name, i, std::min(version, most));
    };
    std::string_view n = iface;
    if (n == wl_compositor_interface.name) {
        compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (n == wl_shm_interface.name) {
        shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (n == wl_seat_interface.name && !seat_ && kind_ != Kind::Background) {
        seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(seat_, &kSeat, this);
    } else if (n == zwlr_layer_shell_v1_interface.name) {
        layer_shell_ = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 3));
    } else if (n == xdg_wm_base_interface.name) {
        wm_base_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
        xdg_wm_base_add_listener(wm_base_, &kWmBase, this);
    } else if (n == wp_viewporter_interface.name) {
        viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (n == wp_fractional_scale_manager_v1_interface.name) {
        fractional_ = static_cast<wp_fractional_scale_manager_v1*>(
            bind(&wp_fractional_scale_manager_v1_interface, 1));
    } else if (n == wl_output_interface.name) {
        Output& out = outputs_.emplace_back();
        out.display = this;
        out.global = name;
        out.wl = static_cast<wl_output*>(bind(&wl_output_interface, 4));
        wl_output_add_listener(out.wl, &kOutput, &out);
    }
}

void WaylandDisplay::global_remove(uint32_t name) {
    for (auto it = outputs_.begin(); it != outputs_.end(); ++it) {
        if (it->global != name)
            continue;
        Output* out = &*it;
        // A background goes with its output: the compositor will not show it elsewhere.
        if (kind_ == Kind::Background && main_ && main_->output == out)
            _exit(0);
        for (auto s = surfaces_.begin(); s != surfaces_.end();) {
            auto next = std::next(s);
            if (s->output == out)
                remove_surface(&*s);
            s = next;
        }
        if (out->wl)
            wl_output_release(out->wl);
        outputs_.erase(it);
        return;
    }
}

void WaylandDisplay::output_done(Output* out) {
    // A new scale: the surfaces there get buffers of the output's new pixels.
    for (Surface& s : surfaces_)
        if (s.output == out && s.configured && s.applied_scale != out->scale && !s.scale120)
            configured(&s, s.logical_w, s.logical_h);
    // An output that arrives while the saver runs is covered black.
    if (!started_ || kind_ != Kind::Saver)
        return;
    for (Surface& s : surfaces_)
        if (s.output == out)
            return;
    // Black, unless every output had gone: then the screen comes back on this one.
    add_surface(out, main_ == nullptr);
}

Output* WaylandDisplay::find_output(const std::string& name) {
    for (Output& out : outputs_)
        if (out.name == name)
            return &out;
    return nullptr;
}

// ---- Surfaces ---------------------------------------------------------------------------

Surface* WaylandDisplay::add_surface(Output* out, bool main) {
    Surface& s = surfaces_.emplace_back();
    s.display = this;
    s.output = out;
    s.wl = wl_compositor_create_surface(compositor_);
    if (viewporter_)
        s.viewport = wp_viewporter_get_viewport(viewporter_, s.wl);
    if (fractional_ && viewporter_) {
        s.fractional = wp_fractional_scale_manager_v1_get_fractional_scale(fractional_, s.wl);
        wp_fractional_scale_v1_add_listener(s.fractional, &kFractional, &s);
    }
    if (kind_ != Kind::Window && layer_shell_) {
        uint32_t layer = ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
        if (layer_name_ == "background")
            layer = ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND;
        else if (layer_name_ == "bottom")
            layer = ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM;
        s.layer = zwlr_layer_shell_v1_get_layer_surface(layer_shell_, s.wl, out ? out->wl : nullptr,
                                                        layer, "vantle");
        zwlr_layer_surface_v1_add_listener(s.layer, &kLayer, &s);
        zwlr_layer_surface_v1_set_anchor(
            s.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                         ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_size(s.layer, 0, 0);
        zwlr_layer_surface_v1_set_exclusive_zone(s.layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            s.layer, kind_ == Kind::Saver ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                                          : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    } else {
        s.xdg = xdg_wm_base_get_xdg_surface(wm_base_, s.wl);
        xdg_surface_add_listener(s.xdg, &kXdgSurface, &s);
        s.toplevel = xdg_surface_get_toplevel(s.xdg);
        xdg_toplevel_add_listener(s.toplevel, &kToplevel, &s);
        xdg_toplevel_set_title(s.toplevel, "Vantle");
        xdg_toplevel_set_app_id(s.toplevel, "vantle");
        if (kind_ == Kind::Window) {
            xdg_toplevel_set_min_size(s.toplevel, window_w_, window_h_);
        } else {
            xdg_toplevel_set_fullscreen(s.toplevel, out ? out->wl : nullptr);
        }
    }
    if (kind_ == Kind::Background) {
        // Nothing of the seat reaches it: the pointer and touch go through to what is
        // under it, and it never takes the keyboard.
        wl_region* none = wl_compositor_create_region(compositor_);
        wl_surface_set_input_region(s.wl, none);
        wl_region_destroy(none);
    }
    wl_surface_commit(s.wl); // no buffer: the compositor answers with the first configure
    wl_display_flush(dpy_);
    if (main)
        main_ = &s;
    return &s;
}

void WaylandDisplay::remove_surface(Surface* s) {
    bool was_main = s == main_;
    if (pointer_surface_ == s->wl)
        pointer_surface_ = nullptr;
    if (touch_surface_ == s->wl)
        touch_surface_ = nullptr;
    surfaces_.remove_if([s](const Surface& x) { return &x == s; });
    if (!was_main)
        return;
    main_ = nullptr;
    if (kind_ != Kind::Saver || surfaces_.empty())
        return; // the end comes from the compositor or the connection
    // The screen moves to the next output that is covered.
    main_ = &surfaces_.front();
    refit(main_);
    redraw_ = true;
    present({});
}

void WaylandDisplay::closed(Surface* s) {
    if (kind_ != Kind::Saver) {
        // A background's or a window's surface closed: a window asks to close (the
        // program decides); a background was dismissed and is done.
        if (kind_ == Kind::Window) {
            InputEvent q;
            q.kind = InputKind::Quit;
            cursor_pos(&q.x, &q.y);
            post_event(q);
            return;
        }
        _exit(0);
    }
    remove_surface(s);
}

void WaylandDisplay::configured(Surface* s, int w, int h) {
    if (w <= 0 || h <= 0) {
        // The client's choice: a window its own size, a full-screen surface its output's.
        if (kind_ == Kind::Window) {
            w = window_w_;
            h = window_h_;
        } else if (s->output && s->output->mode_w > 0) {
            w = s->output->mode_w / s->output->scale;
            h = s->output->mode_h / s->output->scale;
        } else {
            w = std::max(1, width_);
            h = std::max(1, height_);
        }
    }
    s->configured = true;
    s->logical_w = w;
    s->logical_h = h;
    refit(s);
    if (s == main_) {
        redraw_ = true;
        if (started_)
            present({});
    } else {
        draw_black(s);
    }
}

void WaylandDisplay::refit(Surface* s) {
    int bw = s->logical_w, bh = s->logical_h;
    if (s->scale120 && s->viewport) {
        bw = std::max(1, static_cast<int>(std::lround(s->logical_w * s->scale120 / 120.0)));
        bh = std::max(1, static_cast<int>(std::lround(s->logical_h * s->scale120 / 120.0)));
        wl_surface_set_buffer_scale(s->wl, 1);
        wp_viewport_set_destination(s->viewport, s->logical_w, s->logical_h);
    } else {
        int k = s->output ? s->output->scale : 1;
        s->applied_scale = k;
        bw = s->logical_w * k;
        bh = s->logical_h * k;
        if (s->viewport)
            wp_viewport_set_destination(s->viewport, -1, -1);
        wl_surface_set_buffer_scale(s->wl, k);
    }
    if (bw != s->buffer_w || bh != s->buffer_h) {
        s->buffer_w = bw;
        s->buffer_h = bh;
        for (auto it = s->buffers.begin(); it != s->buffers.end();) {
            auto next = std::next(it);
            if (it->busy)
                it->stale = true;
            else
                s->buffers.erase(it);
            it = next;
        }
        s->last = nullptr; // of the old size: nothing to copy from
        s->black_shown = false;
    }
    if (width_ > 0)
        s->view = make_view(width_, height_, s->buffer_w, s->buffer_h);
}

Buffer* WaylandDisplay::free_buffer(Surface* s) {
    for (auto it = s->buffers.begin(); it != s->buffers.end();) {
        auto next = std::next(it);
        if (it->stale && !it->busy) {
            if (s->last == &*it)
                s->last = nullptr;
            s->buffers.erase(it);
        }
        it = next;
    }
    for (Buffer& b : s->buffers)
        if (!b.busy && !b.stale)
            return &b;
    if (s->buffers.size() >= kMaxBuffers)
        return nullptr;
    Buffer& b = s->buffers.emplace_back();
    if (!make_shm_buffer(&b, s->buffer_w, s->buffer_h, WL_SHM_FORMAT_XRGB8888)) {
        s->buffers.pop_back();
        return nullptr;
    }
    wl_buffer_add_listener(b.wl, &kBuffer, &b);
    return &b;
}

bool WaylandDisplay::make_shm_buffer(Buffer* b, int w, int h, uint32_t format) {
    b->w = w;
    b->h = h;
    b->bytes = static_cast<size_t>(w) * h * 4;
    int fd = shm_file(b->bytes);
    if (fd < 0)
        return false;
    void* p = mmap(nullptr, b->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    b->pixels = static_cast<uint32_t*>(p);
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(b->bytes));
    b->wl = wl_shm_pool_create_buffer(pool, 0, w, h, w * 4, format);
    wl_shm_pool_destroy(pool);
    ::close(fd);
    return true;
}

void WaylandDisplay::draw_black(Surface* s) {
    if (!s->configured || s->black_shown)
        return;
    Buffer* b = free_buffer(s);
    if (!b)
        return;
    std::memset(b->pixels, 0, b->bytes);
    wl_surface_attach(s->wl, b->wl, 0, 0);
    wl_surface_damage_buffer(s->wl, 0, 0, b->w, b->h);
    wl_surface_commit(s->wl);
    b->busy = true;
    s->black_shown = true;
    wl_display_flush(dpy_);
}

void WaylandDisplay::draw_main(const std::vector<Rect>& dirty) {
    Surface* s = main_;
    if (!s || !s->configured)
        return; // nothing is attached before the first configure
    const Screen& screen = host::screen();
    if (!screen.pixels)
        return;
    Buffer* b = free_buffer(s);
    if (!b) {
        // Every buffer is on screen: this waits for a release (see pump).
        pending_.insert(pending_.end(), dirty.begin(), dirty.end());
        return;
    }
    const View& v = s->view;
    const Buffer* last = s->last;
    if (redraw_ || b->whole) {
        std::fill(b->pixels, b->pixels + static_cast<size_t>(b->w) * b->h, 0u);
        scale_rect(v, screen.pixels, b->pixels, b->w, Rect{0, 0, screen.width, screen.height});
    } else {
        // What changed since this buffer was last shown is in the last one shown, already
        // scaled: copied, not scaled again. Then what changed now, from the screen.
        for (const Rect& r : b->owed) {
            if (!last || last == b) {
                scale_rect(v, screen.pixels, b->pixels, b->w, r);
                continue;
            }
            Rect o = to_output(v, r);
            o.left = std::max(o.left, 0);
            o.top = std::max(o.top, 0);
            o.right = std::min(o.right, b->w);
            o.bottom = std::min(o.bottom, b->h);
            for (int y = o.top; y < o.bottom; ++y)
                std::memcpy(b->pixels + static_cast<size_t>(y) * b->w + o.left,
                            last->pixels + static_cast<size_t>(y) * last->w + o.left,
                            static_cast<size_t>(std::max(0, o.right - o.left)) * 4);
        }
        for (const Rect& r : dirty)
            scale_rect(v, screen.pixels, b->pixels, b->w, r);
    }
    // Every other buffer now lags behind by what changed.
    for (Buffer& other : s->buffers) {
        if (&other == b || other.whole)
            continue;
        if (redraw_ || other.owed.size() + dirty.size() > kMaxOwed) {
            other.whole = true;
            other.owed.clear();
        } else {
            other.owed.insert(other.owed.end(), dirty.begin(), dirty.end());
        }
    }
    // The pictures at the output's resolution go over the screen's pixels, whole in
    // every buffer presented: the buffers take turns, so each may lag a frame behind.
    std::vector<Rect> pictures;
    compose_pictures(v, b->pixels, b->w, true, &pictures);
    wl_surface_attach(s->wl, b->wl, 0, 0);
    if (redraw_ || b->whole) {
        wl_surface_damage_buffer(s->wl, 0, 0, b->w, b->h);
    } else {
        for (const Rect& r : dirty) {
            Rect o = to_output(v, r);
            wl_surface_damage_buffer(s->wl, o.left, o.top, o.right - o.left, o.bottom - o.top);
        }
        for (const Rect& o : pictures)
            wl_surface_damage_buffer(s->wl, o.left, o.top, o.right - o.left, o.bottom - o.top);
    }
    wl_surface_commit(s->wl);
    b->busy = true;
    b->whole = false;
    b->owed.clear();
    s->last = b;
    redraw_ = false;
    wl_display_flush(dpy_);
}

void WaylandDisplay::present(const std::vector<Rect>& dirty) {
    if (!pending_.empty()) {
        std::vector<Rect> all = std::move(pending_);
        pending_.clear();
        all.insert(all.end(), dirty.begin(), dirty.end());
        draw_main(all);
        return;
    }
    if (dirty.empty() && !redraw_ && !pictures_pending())
        return;
    draw_main(dirty);
}

// ---- Input ------------------------------------------------------------------------------

void WaylandDisplay::seat_capabilities(uint32_t caps) {
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &kPointer, this);
    } else if (!(caps & WL_SEAT_CAPABILITY_POINTER) && pointer_) {
        wl_pointer_release(pointer_);
        pointer_ = nullptr;
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboard, this);
    } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && keyboard_) {
        wl_keyboard_release(keyboard_);
        keyboard_ = nullptr;
    }
    if ((caps & WL_SEAT_CAPABILITY_TOUCH) && !touch_) {
        touch_ = wl_seat_get_touch(seat_);
        wl_touch_add_listener(touch_, &kTouch, this);
    } else if (!(caps & WL_SEAT_CAPABILITY_TOUCH) && touch_) {
        wl_touch_release(touch_);
        touch_ = nullptr;
    }
}

// Through the view on the main surface, at the same fraction of the screen on a black
// one (input anywhere counts).
bool WaylandDisplay::surface_to_screen(const Surface& s, wl_fixed_t fx, wl_fixed_t fy, int* x,
                                       int* y) const {
    double sx = wl_fixed_to_double(fx), sy = wl_fixed_to_double(fy);
    if (s.logical_w <= 0 || s.logical_h <= 0)
        return false;
    if (&s == main_) {
        int ox = static_cast<int>(sx * s.buffer_w / s.logical_w);
        int oy = static_cast<int>(sy * s.buffer_h / s.logical_h);
        to_screen(s.view, ox, oy, x, y);
        return true;
    }
    *x = static_cast<int>(sx / s.logical_w * (std::max(1, width_) - 1));
    *y = static_cast<int>(sy / s.logical_h * (std::max(1, height_) - 1));
    return true;
}

bool WaylandDisplay::at_screen(wl_surface* surface, wl_fixed_t fx, wl_fixed_t fy, int* x,
                               int* y) const {
    for (const Surface& s : surfaces_)
        if (s.wl == surface)
            return surface_to_screen(s, fx, fy, x, y);
    return false;
}

void WaylandDisplay::pointer_at(wl_surface* surface, wl_fixed_t fx, wl_fixed_t fy) {
    if (surface)
        pointer_surface_ = surface;
    int x = 0, y = 0;
    if (!at_screen(pointer_surface_, fx, fy, &x, &y))
        return;
    pointer_x_ = x;
    pointer_y_ = y;
    post_mouse(InputKind::MouseMove, MouseButton::Left, x, y);
}

void WaylandDisplay::pointer_enter(uint32_t serial, wl_surface* surface, wl_fixed_t fx,
                                   wl_fixed_t fy) {
    pointer_serial_ = serial;
    show_cursor();
    pointer_at(surface, fx, fy);
}

void WaylandDisplay::pointer_button(uint32_t button, uint32_t state) {
    MouseButton b;
    if (button == BTN_LEFT)
        b = MouseButton::Left;
    else if (button == BTN_RIGHT)
        b = MouseButton::Right;
    else if (button == BTN_MIDDLE)
        b = MouseButton::Middle;
    else
        return;
    post_mouse(state == WL_POINTER_BUTTON_STATE_PRESSED ? InputKind::ButtonDown
                                                        : InputKind::ButtonUp,
               b, pointer_x_, pointer_y_);
}

void WaylandDisplay::touch(wl_surface* surface, bool down, wl_fixed_t fx, wl_fixed_t fy) {
    if (surface)
        touch_surface_ = surface;
    int x = 0, y = 0;
    if (!at_screen(touch_surface_, fx, fy, &x, &y))
        return;
    pointer_x_ = x;
    pointer_y_ = y;
    post_mouse(down ? InputKind::ButtonDown : InputKind::MouseMove, MouseButton::Left, x, y);
}

void WaylandDisplay::touch_up() {
    post_mouse(InputKind::ButtonUp, MouseButton::Left, pointer_x_, pointer_y_);
    touch_surface_ = nullptr;
}

void WaylandDisplay::keymap(uint32_t format, int fd, uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        ::close(fd);
        return;
    }
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return;
    if (!xkb_)
        xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* km =
        xkb_ ? xkb_keymap_new_from_buffer(xkb_, static_cast<const char*>(map),
                                          strnlen(static_cast<const char*>(map), size),
                                          XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
             : nullptr;
    munmap(map, size);
    if (!km)
        return;
    if (xkb_state_)
        xkb_state_unref(xkb_state_);
    if (keymap_)
        xkb_keymap_unref(keymap_);
    keymap_ = km;
    xkb_state_ = xkb_state_new(keymap_);
}

void WaylandDisplay::modifiers(uint32_t depressed, uint32_t latched, uint32_t locked,
                               uint32_t group) {
    if (xkb_state_)
        xkb_state_update_mask(xkb_state_, depressed, latched, locked, 0, 0, group);
}

void WaylandDisplay::key(uint32_t code, uint32_t state) {
    const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    if (!down) {
        if (code == repeat_code_)
            repeat_code_ = 0;
        WaylandKey k = map_code(code);
        if (k.vk)
            post_key(InputKind::KeyUp, k.vk, k.scan, k.extended, 0);
        return;
    }
    post_key_down(code);
    if (repeat_rate_ > 0 && keymap_ && xkb_keymap_key_repeats(keymap_, code + 8)) {
        repeat_code_ = code;
        repeat_next_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(repeat_delay_);
    } else {
        repeat_code_ = 0;
    }
}

WaylandKey WaylandDisplay::map_code(uint32_t code) const {
    uint32_t plain = 0;
    bool num = false;
    if (keymap_ && xkb_state_) {
        const xkb_keycode_t kc = code + 8;
        const xkb_keysym_t* syms = nullptr;
        xkb_layout_index_t layout = xkb_state_key_get_layout(xkb_state_, kc);
        if (xkb_keymap_key_get_syms_by_level(keymap_, kc, layout, 0, &syms) > 0)
            plain = syms[0];
        num = mod_active(XKB_MOD_NAME_NUM);
    }
    return wayland_key(code, plain, num);
}

void WaylandDisplay::post_key_down(uint32_t code) {
    const xkb_keycode_t kc = code + 8;
    WaylandKey k = map_code(code);
    bool shift = false, ctrl = false, caps = false;
    uint32_t text = 0;
    if (keymap_ && xkb_state_) {
        shift = mod_active(XKB_MOD_NAME_SHIFT);
        ctrl = mod_active(XKB_MOD_NAME_CTRL);
        caps = mod_active(XKB_MOD_NAME_CAPS);
        text = xkb_state_key_get_utf32(xkb_state_, kc);
    }
    uint8_t ch = k.vk ? vk::char_for_key(k.vk, shift, ctrl, caps) : 0;
    // The layout's own character where it has one the code page holds.
    if (text >= 0x20 && text != 0x7F) {
        if (auto c = unicode_to_cp1252(text))
            ch = *c;
    }
    if (k.vk) {
        post_key(InputKind::KeyDown, k.vk, k.scan, k.extended, ch);
    } else if (ch) {
        // A character that no key of the program's makes.
        post_key(InputKind::KeyDown, 0, 0, false, ch);
        post_key(InputKind::KeyUp, 0, 0, false, 0);
    }
}

void WaylandDisplay::keyboard_leave() {
    repeat_code_ = 0;
    // The releases of keys held when the keyboard went elsewhere never reach us.
    release_held_keys();
}

// ---- Cursor -----------------------------------------------------------------------------

int WaylandDisplay::make_cursor(const uint32_t* argb, int w, int h, int hot_x, int hot_y) {
    if (w <= 0 || h <= 0)
        return 0;
    Cursor& c = cursors_.emplace_back();
    c.argb.assign(argb, argb + static_cast<size_t>(w) * h);
    c.w = w;
    c.h = h;
    c.hot_x = hot_x;
    c.hot_y = hot_y;
    return static_cast<int>(cursors_.size());
}

void WaylandDisplay::set_cursor(int cursor_id) {
    cursor_ = cursor_id > 0 && cursor_id <= static_cast<int>(cursors_.size()) ? cursor_id : 0;
    show_cursor();
}

void WaylandDisplay::show_cursor() {
    if (!pointer_ || !pointer_serial_)
        return;
    if (shown_cursor_ == cursor_ && shown_serial_ == pointer_serial_)
        return;
    shown_cursor_ = cursor_;
    shown_serial_ = pointer_serial_;
    if (!cursor_ || !main_) {
        wl_pointer_set_cursor(pointer_, pointer_serial_, nullptr, 0, 0);
        return;
    }
    Cursor& c = cursors_[cursor_ - 1];
    // At the size of the screen's pixels, in surface coordinates.
    int k = std::max(1, main_->view.w / std::max(1, main_->view.sw));
    int scale = main_->output ? main_->output->scale : 1;
    int lk = std::max(1, k / scale); // surface pixels per cursor pixel
    const int step = lk * scale;     // buffer pixels per cursor pixel
    if (!c.buffer || c.step != step || c.scale != scale) {
        auto b = std::make_unique<Buffer>();
        if (!make_shm_buffer(b.get(), c.w * step, c.h * step, WL_SHM_FORMAT_ARGB8888))
            return;
        for (int y = 0; y < b->h; ++y)
            for (int x = 0; x < b->w; ++x) {
                uint32_t px = c.argb[(y / step) * c.w + x / step];
                uint32_t a = px >> 24;
                auto pm = [a](uint32_t v) { return v * a / 255; }; // premultiplied
                b->pixels[y * b->w + x] = (a << 24) | (pm((px >> 16) & 0xFF) << 16) |
                                          (pm((px >> 8) & 0xFF) << 8) | pm(px & 0xFF);
            }
        if (cursor_surface_) // the old buffer may be attached: the surface goes with it
            wl_surface_destroy(cursor_surface_);
        cursor_surface_ = nullptr;
        c.buffer = std::move(b);
        c.step = step;
        c.scale = scale;
    }
    if (!cursor_surface_)
        cursor_surface_ = wl_compositor_create_surface(compositor_);
    wl_surface_set_buffer_scale(cursor_surface_, scale);
    wl_surface_attach(cursor_surface_, c.buffer->wl, 0, 0);
    wl_surface_damage_buffer(cursor_surface_, 0, 0, c.buffer->w, c.buffer->h);
    wl_surface_commit(cursor_surface_);
    wl_pointer_set_cursor(pointer_, pointer_serial_, cursor_surface_, c.hot_x * lk, c.hot_y * lk);
}

// ---- Opening, the loop, closing -----------------------------------------------------------

[[noreturn]] void WaylandDisplay::lost() {
    // The compositor went away or refused us: whoever asked for the picture is done.
    _exit(0);
}

bool WaylandDisplay::dispatch(int timeout_ms) {
    while (wl_display_prepare_read(dpy_) != 0)
        if (wl_display_dispatch_pending(dpy_) < 0)
            return false;
    if (wl_display_flush(dpy_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(dpy_);
        return false;
    }
    pollfd fds[2] = {{wl_display_get_fd(dpy_), POLLIN, 0}, {wake_pipe_.read_fd(), POLLIN, 0}};
    int n = poll(fds, 2, timeout_ms);
    if (n > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(dpy_) < 0)
            return false;
    } else {
        wl_display_cancel_read(dpy_);
    }
    if (fds[1].revents & POLLIN)
        wake_pipe_.drain();
    return wl_display_dispatch_pending(dpy_) >= 0;
}

void WaylandDisplay::pump(uint32_t timeout_ms) {
    int wait =
        timeout_ms == UINT32_MAX ? -1 : static_cast<int>(std::min<uint32_t>(timeout_ms, INT_MAX));
    // What waits for a released buffer is presented as soon as one is back.
    if (!pending_.empty())
        wait = wait < 0 ? 5 : std::min(wait, 5);
    using Clock = std::chrono::steady_clock;
    if (repeat_code_) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(repeat_next_ - Clock::now())
                .count();
        int until = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
        wait = wait < 0 ? until : std::min(wait, until);
    }
    if (!dispatch(wait))
        lost();
    if (repeat_code_ && Clock::now() >= repeat_next_) {
        post_key_down(repeat_code_); // a repeat: the key is still down
        repeat_next_ = Clock::now() + std::chrono::milliseconds(1000 / std::max(1, repeat_rate_));
    }
    if (!pending_.empty())
        present({});
}

bool WaylandDisplay::open(const Options& o, std::string* error) {
    layer_name_ = o.layer;
    if (!o.layer.empty())
        kind_ = Kind::Background;
    else if (o.windowed || o.desktop_window)
        kind_ = Kind::Window;
    dpy_ = wl_display_connect(nullptr);
    if (!dpy_) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        *error = std::string("cannot connect to the Wayland compositor (WAYLAND_DISPLAY is '") +
                 (name ? name : "") + "')";
        return false;
    }
    if (!wake_pipe_.open()) {
        *error = "cannot make a pipe";
        return false;
    }
    registry_ = wl_display_get_registry(dpy_);
    wl_registry_add_listener(registry_, &kRegistry, this);
    if (wl_display_roundtrip(dpy_) < 0 || wl_display_roundtrip(dpy_) < 0) {
        *error = "the Wayland compositor does not answer";
        return false;
    }
    if (!compositor_ || !shm_) {
        *error = "the Wayland compositor offers no shared-memory surfaces";
        return false;
    }
    if (!layer_shell_ && (kind_ == Kind::Background || !wm_base_)) {
        *error = kind_ == Kind::Background
                     ? "the Wayland compositor has no layer shell for a background"
                     : "the Wayland compositor has neither a layer shell nor xdg-shell";
        return false;
    }
    if (kind_ == Kind::Window && !wm_base_) {
        *error = "the Wayland compositor has no xdg-shell for a window";
        return false;
    }
    if (outputs_.empty() && kind_ != Kind::Window) {
        *error = "the Wayland compositor has no output";
        return false;
    }

    // The output that shows the screen: the one named, else the first.
    Output* main = outputs_.empty() ? nullptr : &outputs_.front();
    std::string wanted = o.output_name;
    if (wanted.empty() && kind_ == Kind::Background)
        if (const char* env = std::getenv("SWAYLOCK_PLUGIN_OUTPUT_NAME"))
            wanted = env;
    if (!wanted.empty()) {
        main = find_output(wanted);
        if (!main) {
            std::string names;
            for (const Output& out : outputs_)
                names += (names.empty() ? "" : ", ") + out.name;
            *error = "there is no output '" + wanted + "' (" + names + ")";
            return false;
        }
    }

    if (kind_ == Kind::Window) {
        // A window: the screen at a whole scale that fits the output with room for a frame.
        width_ = o.screen_set || o.windowed ? o.screen_width : 640;
        height_ = o.screen_set || o.windowed ? o.screen_height : 480;
        int scale = std::max(1, o.scale);
        if (o.desktop_window && !o.scale_set && main && main->mode_w > 0) {
            int lw = main->mode_w / main->scale, lh = main->mode_h / main->scale;
            scale = std::max(
                1, std::min((lw - kFrameAllowance) / width_, (lh - kTitleAllowance) / height_));
        }
        window_w_ = width_ * scale;
        window_h_ = height_ * scale;
        add_surface(nullptr, true);
    } else {
        add_surface(main, true);
        if (kind_ == Kind::Saver)
            for (Output& out : outputs_)
                if (&out != main)
                    add_surface(&out, false);
    }

    // The first configure of the main surface says how large the screen is.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConfigureWaitMs);
    while (main_ && !main_->configured) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        until - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0 || !dispatch(static_cast<int>(left)))
            break;
    }
    if (!main_ || !main_->configured) {
        *error = "the Wayland compositor never configured the surface";
        return false;
    }
    if (kind_ != Kind::Window) {
        ScreenFit fit = fit_screen(main_->buffer_w, main_->buffer_h);
        width_ = fit.width;
        height_ = fit.height;
        if (o.screen_set) {
            width_ = o.screen_width;
            height_ = o.screen_height;
        } else if (o.scale_set) {
            width_ = std::max(16, main_->buffer_w / std::max(1, o.scale));
            height_ = std::max(16, main_->buffer_h / std::max(1, o.scale));
        }
    }
    for (Surface& s : surfaces_)
        if (s.configured)
            refit(&s);
    pointer_x_ = width_ / 2;
    pointer_y_ = height_ / 2;
    started_ = true;

    TraceLine("display")
        .str("renderer", "wayland-shm")
        .str("shell", layer_shell_ && kind_ != Kind::Window ? "layer" : "xdg")
        .num("width", width_)
        .num("height", height_)
        .num("output_width", main_->buffer_w)
        .num("output_height", main_->buffer_h)
        .num("scale", main_->view.k)
        .num("outputs", static_cast<int>(outputs_.size()))
        .num("gpu_pictures", 0);
    return true;
}

void WaylandDisplay::close() {
    if (!dpy_)
        return;
    surfaces_.clear();
    main_ = nullptr;
    cursors_.clear(); // their buffers are the connection's
    if (cursor_surface_)
        wl_surface_destroy(cursor_surface_);
    cursor_surface_ = nullptr;
    if (xkb_state_)
        xkb_state_unref(xkb_state_);
    if (keymap_)
        xkb_keymap_unref(keymap_);
    if (xkb_)
        xkb_context_unref(xkb_);
    xkb_state_ = nullptr;
    keymap_ = nullptr;
    xkb_ = nullptr;
    wl_display_flush(dpy_);
    wl_display_disconnect(dpy_);
    dpy_ = nullptr;
    wake_pipe_.close();
}

} // namespace

std::unique_ptr<Display> open_wayland_display(const Options& options, std::string* error) {
    auto display = std::make_unique<WaylandDisplay>();
    if (!display->open(options, error))
        return nullptr;
    return display;
}

} // namespace host
