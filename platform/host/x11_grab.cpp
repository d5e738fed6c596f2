// The locker's grabs, through Xlib on the connection that owns the window.
#include "host/x11_grab.h"

#include <X11/Xlib.h>
#include <chrono>
#include <thread>

namespace host {

namespace {

constexpr auto kRetryStep = std::chrono::milliseconds(20); // between tries while held elsewhere
constexpr unsigned kPointerEvents =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;

bool grab_keyboard(::Display* d, Window w) {
    return XGrabKeyboard(d, w, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
}

// The window's own events come as they would without the grab (owner events), the rest
// to the window.
bool grab_pointer(::Display* d, Window w) {
    return XGrabPointer(d, w, True, kPointerEvents, GrabModeAsync, GrabModeAsync, None, None,
                        CurrentTime) == GrabSuccess;
}

} // namespace

bool x11_grab_input(::Display* d, unsigned long window, uint32_t wait_ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    bool keyboard = false, pointer = false;
    for (;;) {
        keyboard = keyboard || grab_keyboard(d, window);
        pointer = pointer || grab_pointer(d, window);
        if ((keyboard && pointer) || std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(kRetryStep);
    }
    if (keyboard && pointer)
        return true;
    if (keyboard)
        XUngrabKeyboard(d, CurrentTime);
    if (pointer)
        XUngrabPointer(d, CurrentTime);
    XFlush(d);
    return false;
}

void x11_regrab_input(::Display* d, unsigned long window) {
    grab_keyboard(d, window);
    grab_pointer(d, window);
}

} // namespace host
