// Another X client's grabs, for the display tests (Xlib's macros stay out of the tests).
#include <X11/Xlib.h>
#include <string>

// Whether a client of its own could take the keyboard, and the pointer, of `display`
// now (what it got is let go at once).
bool x_client_can_grab(const std::string& display, bool* keyboard, bool* pointer) {
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    const Window root = DefaultRootWindow(d);
    *keyboard =
        XGrabKeyboard(d, root, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    *pointer = XGrabPointer(d, root, True, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                            None, CurrentTime) == GrabSuccess;
    XCloseDisplay(d);
    return true;
}

// A client holding the keyboard of `display` until x_let_go; null when it cannot.
void* x_hold_keyboard(const std::string& display) {
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return nullptr;
    if (XGrabKeyboard(d, DefaultRootWindow(d), True, GrabModeAsync, GrabModeAsync, CurrentTime) !=
        GrabSuccess) {
        XCloseDisplay(d);
        return nullptr;
    }
    XSync(d, False);
    return d;
}

void x_let_go(void* holder) {
    if (holder)
        XCloseDisplay(static_cast<::Display*>(holder));
}
