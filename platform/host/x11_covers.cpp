// Covers over the monitors the screen does not use, through Xlib on a connection of
// their own (SDL makes windows on the default X screen only).
#include "host/x11_covers.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstdlib>

namespace host {

namespace {

// Puts black windows on chosen areas of the display and turns the pointer events they receive into
// positions relative to the covered area. open_covers connects, creates the windows, flushes once
// and hands over the object, after which poll drains whatever has arrived. The object owns both
// the connection and the windows and releases them in its destructor.
class XCovers final : public Covers {
public:
    explicit XCovers(Display* d) : display_(d) {}
    ~XCovers() override {
        for (const Window& w : windows_)
            XDestroyWindow(display_, w.id);
        XCloseDisplay(display_);
    }

    // Width and height must be above zero: X refuses an empty window, and poll divides by them.
    void cover(int screen, int x, int y, int w, int h) {
        XSetWindowAttributes a{};
        a.background_pixel = BlackPixel(display_, screen);
        a.override_redirect = True; // no window manager moves or frames it
        a.event_mask = PointerMotionMask | ButtonPressMask | ButtonReleaseMask;
        ::Window id =
            XCreateWindow(display_, RootWindow(display_, screen), x, y, static_cast<unsigned>(w),
                          static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel | CWOverrideRedirect | CWEventMask, &a);
        XStoreName(display_, id, "Vantle");
        XMapRaised(display_, id);
        windows_.push_back(Window{id, w, h});
    }

    void flush() { XFlush(display_); }

    std::vector<Input> poll() override {
        std::vector<Input> in;
        // XPending reads without blocking, so XNextEvent is called only when an event is queued
        // and cannot wait.
        while (XPending(display_) > 0) {
            XEvent e;
            XNextEvent(display_, &e);
            const Window* w = find(e.xany.window);
            if (!w)
                continue;
            auto at = [&](int x, int y, Input::Kind kind, int button) {
                // On a cover 1920 wide, x = 480 gives 0.25. While a button is held X keeps
                // reporting motion outside the window, so x = -5 is clamped to 0.0.
                in.push_back(Input{kind, button, std::clamp(x / double(w->w), 0.0, 1.0),
                                   std::clamp(y / double(w->h), 0.0, 1.0)});
            };
            if (e.type == MotionNotify)
                at(e.xmotion.x, e.xmotion.y, Input::Move, 0);
            else if (e.type == ButtonPress || e.type == ButtonRelease)
                at(e.xbutton.x, e.xbutton.y, e.type == ButtonPress ? Input::Down : Input::Up,
                   static_cast<int>(e.xbutton.button));
        }
        return in;
    }

    size_t count() const override { return windows_.size(); }

private:
    // Hides Xlib's Window inside the class, hence ::Window for the X id.
    struct Window {
        ::Window id;
        int w, h;
    };
    const Window* find(::Window id) const {
        for (const Window& w : windows_)
            if (w.id == id)
                return &w;
        return nullptr;
    }

    Display* display_;
    std::vector<Window> windows_;
};

} // namespace

std::unique_ptr<Covers> open_covers(const std::vector<Covers::Area>& areas) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return nullptr;
    auto covers = std::make_unique<XCovers>(d);
    int own = DefaultScreen(d);
    // With two screens and default 0, only screen 1 is covered whole; the default screen gets just
    // the listed areas.
    for (int s = 0; s < ScreenCount(d); ++s)
        if (s != own)
            covers->cover(s, 0, 0, DisplayWidth(d, s), DisplayHeight(d, s));
    for (const Covers::Area& a : areas)
        covers->cover(own, a.x, a.y, a.w, a.h);
    // Returning here destroys the XCovers, which closes the connection.
    if (covers->count() == 0)
        return nullptr;
    // Xlib buffers requests; without this the windows might not appear until the first poll.
    covers->flush();
    return covers;
}

} // namespace host
