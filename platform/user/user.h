// The window manager's interface for the rest of the platform (the dialog manager, the
// class library, the screen-saver library, media, the program entry). Program code uses
// the classic API of win/user.h instead.
#pragma once

#include <cstdint>
#include <string>

#include "gdi/region.h"
#include "host/host.h"
#include "win/types.h"
#include "win/user.h"

namespace user {

// Creates the desktop window (the size of the screen, painted with COLOR_BACKGROUND) and
// the standard cursors. Called once by the program entry after host::start and
// kernel::boot; every other call here and in win/user.h needs it first.
void boot();

// Hands WM_QUIT on to the outer loop: a nested loop that took WM_QUIT (GetMessage returned
// FALSE, or PeekMessage with PM_REMOVE gave it) calls this before it returns. The same as
// PostQuitMessage((INT)msg.wParam).
void repost_quit(const MSG& msg);
// The next message for a loop that tracks the mouse or the keys itself (the window menu,
// a window move): waits for one and removes it without dispatching it. False for WM_QUIT,
// which it has handed on to the outer loop.
bool next_tracking_message(MSG* msg);
// True while a WM_QUIT waits in the queue.
bool quit_pending();

// Waits until input or a queued message is available, or the clock reaches deadline_ms
// (UINT32_MAX: none). Any input that arrives is kept in the window manager's queue (never
// lost). For code that waits with the queue alive, such as a media device playing with
// MCI_WAIT between two frames. Returns true when something is waiting.
bool wait_input(uint32_t deadline_ms);

// Puts an input event at the end of the input queue, as if the host had produced it (tests
// and automation; the host's own events still arrive through host::poll_event).
void inject_input(const host::InputEvent& event);

// Wider values under a window property name, kept apart from the HANDLE properties of
// SetProp (a name may hold one of each).
void set_prop_value(HWND hwnd, const char* name, uintptr_t value);
uintptr_t get_prop_value(HWND hwnd, const char* name);
uintptr_t remove_prop_value(HWND hwnd, const char* name);

// The visible region of a window on the screen (screen coordinates): the client area or
// the whole window, clipped by the ancestors' clients, minus the siblings above it where
// WS_CLIPSIBLINGS applies (top-level windows always clip each other), minus the children
// when clip_children.
gdi::Region visible_region(HWND hwnd, bool client, bool clip_children);

// The screen rectangles of a window.
gdi::Rect window_rect(HWND hwnd);
gdi::Rect client_rect_screen(HWND hwnd);

// The brush a class background stands for (COLOR_xxx + 1 becomes the system-colour brush);
// 0 when the class has none.
HBRUSH class_background_brush(HWND hwnd);

// Draws the standard frame and caption of a window into its window DC now.
void draw_frame(HWND hwnd);

// The pixels of a cursor or icon: 32 x 32 (or its own size) ARGB, straight alpha. False
// for an unknown handle.
bool icon_pixels(HICON icon, const uint32_t** argb, int* width, int* height, int* hot_x,
                 int* hot_y);

// The text of a window as DefWindowProc stores it (no message is sent).
std::string window_text(HWND hwnd);

// Empties every table (windows, classes, timers, hooks, the queue) and recreates the
// desktop: for tests that need a clean window system between cases.
void reset_for_tests();

} // namespace user
