// Hack mode on a real X server (Xvfb in CI): the program draws into a window the test
// owns, as a daemon's or a settings program's. It selects no input there, letterboxes a
// 565 x 317 preview, refits the picture when the window is resized, and ends with
// status 0 when the window is destroyed. Skipped when DISPLAY is not set.
#include "hack_fixture.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <thread>

using namespace hack_test;
using namespace std::chrono_literals;

namespace {

// A plain top-level window of the test's own, mapped, with its pixels readable.
class OwnWindow {
public:
    OwnWindow(int w, int h) {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_)
            return;
        XSetWindowAttributes a{};
        a.background_pixel = 0x00FF00; // green until someone draws
        win_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), 10, 10, w, h, 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWBackPixel, &a);
        XSelectInput(dpy_, win_, StructureNotifyMask);
        XMapWindow(dpy_, win_);
        for (XEvent e; XNextEvent(dpy_, &e), e.type != MapNotify;) {
        }
    }
    ~OwnWindow() {
        if (dpy_)
            XCloseDisplay(dpy_);
    }
    bool ok() const { return dpy_ && win_; }
    std::string id() const { return std::to_string(win_); }
    void resize(int w, int h) {
        XResizeWindow(dpy_, win_, w, h);
        XSync(dpy_, False);
    }
    void destroy() {
        XDestroyWindow(dpy_, win_);
        XSync(dpy_, False);
    }
    // The event masks that clients other than this one selected on the window.
    long others_mask() {
        XWindowAttributes wa{};
        XGetWindowAttributes(dpy_, win_, &wa);
        return wa.all_event_masks & ~wa.your_event_mask;
    }
    // The lit (not black) columns and rows of the window: their first and last.
    struct Extent {
        int left = -1, right = -1, top = -1, bottom = -1;
    };
    Extent lit(int w, int h) {
        XImage* img = XGetImage(dpy_, win_, 0, 0, w, h, AllPlanes, ZPixmap);
        Extent e;
        if (!img)
            return e;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if ((XGetPixel(img, x, y) & 0xFFFFFF) == 0)
                    continue;
                e.left = e.left < 0 ? x : std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = e.top < 0 ? y : std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
        XDestroyImage(img);
        return e;
    }

private:
    Display* dpy_ = nullptr;
    Window win_ = 0;
};

TEST(HackWindow, DrawsLetterboxedFollowsResizesAndEndsWithTheWindow) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY (run under Xvfb to test the display)";
    OwnWindow window(565, 317);
    ASSERT_TRUE(window.ok());
    Installed home;
    // The settings program's form: the hack's own line, --window-id appended (decimal,
    // as a locker passes it).
    vtest::Child hack({VANTLE_EXE, "--data", home.data, "--trace", home.trace, "--root", "--", "/s",
                       "--window-id", window.id()});
    ASSERT_TRUE(wait_for(home.trace, "WindowsScreenSaverClass", 20s)) << read(home.trace);
    std::this_thread::sleep_for(1500ms);

    const long input = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                       PointerMotionMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask;
    EXPECT_EQ(window.others_mask() & input, 0) << "the hack selected input on the window";

    // 640 x 480 scaled into 317 rows is 423 columns: bars of 71 at each side.
    OwnWindow::Extent e = window.lit(565, 317);
    EXPECT_GE(e.left, 70);
    EXPECT_LE(e.right, 565 - 70);
    EXPECT_GT(e.right - e.left, 300) << "the theatre is drawn";
    EXPECT_GE(e.top, 0);

    // Larger: the same 640 x 480 screen at the largest whole scale that fits, 1x, in the
    // middle of 1000 x 700, and black around it (no background left showing).
    window.resize(1000, 700);
    std::this_thread::sleep_for(1500ms);
    e = window.lit(1000, 700);
    EXPECT_GE(e.left, 180);
    EXPECT_LE(e.right, 820);
    EXPECT_GT(e.right - e.left, 500);
    EXPECT_GE(e.top, 110);
    EXPECT_LE(e.bottom, 590);

    window.destroy();
    EXPECT_EQ(hack.wait_exit(5s), 0) << "ends with its window";
}

} // namespace
