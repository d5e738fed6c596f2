// The window manager's shared state: classes, windows, the queue, timers and hooks. Only
// the files of platform/user include this.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gdi/region.h"
#include "host/host.h"
#include "win/gdi.h"
#include "win/user.h"

namespace user::detail {

struct Class {
    std::string name;
    std::string menu_name;
    bool menu_is_id = false;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    INT cls_extra = 0;
    INT wnd_extra = 0;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    std::vector<uint8_t> extra;
    int windows = 0; // windows alive of this class
};

struct Prop {
    std::string name; // upper-cased; "#n" for an atom
    HANDLE handle = 0;
    bool has_handle = false;
    uintptr_t value = 0;
    bool has_value = false;
};

struct Window {
    HWND hwnd = 0;
    Class* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exstyle = 0;
    HWND parent = 0; // 0 only for the desktop
    HWND owner = 0;
    std::vector<HWND> children; // stacking order, top first
    gdi::Rect wr;               // window rectangle, screen coordinates
    gdi::Rect cr;               // client rectangle, screen coordinates
    std::string text;
    HINSTANCE instance = 0;
    WORD id = 0;
    std::vector<uint8_t> extra;
    std::vector<Prop> props;
    HFONT font = 0;

    gdi::Region update; // screen coordinates, inside wr
    bool erase = false;
    bool internal_paint = false;
    bool painting = false;

    bool created = false;    // WM_NCCREATE went through
    bool destroying = false; // DestroyWindow has started
    bool dead = false;       // WM_NCDESTROY sent

    // CS_SAVEBITS: the screen under the window, saved when it was shown.
    bool has_bits = false;
    gdi::Rect bits_rect;
    std::vector<uint32_t> bits;

    bool active_look = false; // caption drawn active
};

// ---- Window table -----------------------------------------------------------------------

Window* win(HWND hwnd); // null for a handle that names no live window
HWND desktop();
bool is_top_level(const Window* w); // a child of the desktop
Window* top_level_of(Window* w);
bool is_visible(const Window* w); // itself and all ancestors
// The WM_DROPFILES handle of one dropped item for `target` (user/drop.cpp).
HGLOBAL make_drop(HWND target, POINT screen_pt, const std::string& host_path);
bool is_descendant(HWND ancestor, HWND hwnd);
void for_each_window(const std::function<void(Window*)>& fn); // pre-order, top first

// The extra bytes of a window or a class hold WORDs (n = 2) and LONGs (n = 4), low byte
// first. False, touching nothing, when the n bytes at off do not all lie inside.
bool read_extra(const std::vector<uint8_t>& extra, INT off, int n, uint32_t* value);
bool write_extra(std::vector<uint8_t>& extra, INT off, int n, uint32_t value);

// Geometry
void move_subtree(Window* w, int dx, int dy);
// Frame widths of a style: left, top (border + caption), right, bottom.
void frame_sizes(DWORD style, DWORD exstyle, bool has_parent_child, int* l, int* t, int* r, int* b);
gdi::Rect caption_rect(const Window* w); // screen, empty if none
gdi::Rect sysmenu_rect(const Window* w);
// Runs the window menu of the system-menu box (sysmenu.cpp); the chosen SC_ command or 0.
// From the keyboard the first item starts selected and no press counts as a double click.
UINT run_system_menu(HWND owner, bool keyboard);
// The move that the window menu's Move starts: arrow keys and the pointer, Enter or a
// click to end, Escape to put the window back.
void keyboard_move(HWND h);

// Sending with the hooks.
LRESULT send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Painting (painting.cpp) ------------------------------------------------------------

gdi::Region vis_region(const Window* w, bool client, bool clip_children);
// Adds the region (screen) to the update regions of the visible children under it, and
// theirs in turn where they do not clip their children.
void reinvalidate_children(Window* w, const gdi::Region& rgn);
// Adds / removes a screen-coordinate region to a window's update region (clipped to the
// window); with children per RedrawWindow's rules.
void invalidate_screen(Window* w, const gdi::Region& rgn, bool erase, bool frame, bool children);
void validate_screen(Window* w, const gdi::Region& rgn, bool children);
// The screen area `rgn` has been uncovered: every window that can now show some of it gets
// it in its update region, erased.
void expose(const gdi::Region& rgn);
// Window `w` or its subtree invalidated/changed in `area`: saved bits of other windows over
// that area are no longer valid.
void discard_bits_over(const gdi::Rect& area, const Window* except);
void save_bits(Window* w);
// Restores the saved bits where `rgn` allows; returns what could not be restored.
gdi::Region restore_bits(Window* w, const gdi::Region& rgn);
// The window whose WM_PAINT is due (matching the filter), or 0. Sends WM_NCPAINT for a
// frame-only update on the way.
HWND find_paint_window(HWND filter);
bool any_paint_pending();
void paint_now(Window* w); // UpdateWindow for one window (no children)
void geometry_changed();   // every DC asks its visible region again
void forget_window_dcs(HWND hwnd);
void draw_nonclient(Window* w);

// ---- Queue (queue.cpp) ------------------------------------------------------------------

struct QueuedMsg {
    MSG msg;
};
void remove_window_messages(HWND hwnd);
void kill_window_timers(HWND hwnd);
uint32_t next_timer_due(); // UINT32_MAX when none
uint32_t now();
void set_message_info(const MSG& m);
// Puts a message at the head of the posted queue (the WM_CHAR of TranslateMessage).
void post_front(const MSG& m);

// ---- Input (input.cpp) ------------------------------------------------------------------

// Takes the next routed input message matching the filter (without removing it when
// remove is false). Pulls events from the host as needed.
bool next_input(MSG* out, HWND filter, UINT lo, UINT hi, bool remove);
bool input_waiting();
void queue_raw(const host::InputEvent& ev);
void pull_host_events();     // host::poll_event until empty
void window_gone(HWND hwnd); // focus, capture, activation fix-ups
void activate(HWND hwnd, WPARAM how);
void update_cursor_now();
HCURSOR arrow_cursor();
void reset_input();
extern HWND g_focus;
extern HWND g_active;
extern HWND g_capture;

// ---- Hooks (queue.cpp) ------------------------------------------------------------------
LRESULT call_hooks(INT id, INT code, WPARAM wParam, LPARAM lParam);
bool has_hooks(INT id);

// ---- Caret (caret.cpp) ------------------------------------------------------------------
void caret_hide_for_paint(HWND hwnd);
void caret_show_after_paint(HWND hwnd);
uint32_t caret_next_due();
void caret_tick();
void caret_window_gone(HWND hwnd);
void caret_scrolled(HWND hwnd, int dx, int dy);
void reset_caret();

// ---- Cursors (cursors.cpp) --------------------------------------------------------------
void reset_cursors();
void apply_cursor();

// ---- Misc --------------------------------------------------------------------------------
gdi::Rect to_rect(const RECT& r);
RECT to_RECT(const gdi::Rect& r);
void reset_windows();
void reset_queue();
std::string upper(std::string_view s);

} // namespace user::detail

namespace user::detail {
Class* find_class(LPCSTR name, HINSTANCE inst);
void reset_classes();
// Moves/sizes/restacks a window (SetWindowPos without the argument checks).
BOOL set_window_pos(Window* w, HWND after, int x, int y, int cx, int cy, UINT flags);
void link_window(Window* w, HWND after);
void unlink_window(Window* w);
gdi::Rect screen_rect();
HWND pick_next_active(HWND leaving);
void recalc_client(Window* w);
extern std::vector<std::unique_ptr<Class>> g_classes;
} // namespace user::detail
