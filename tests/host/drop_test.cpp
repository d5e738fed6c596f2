// Files dropped on the program's window by a file manager, through the X drag-and-drop
// protocol: this test plays the file manager's part (the drag source) against host_probe
// under a real X server, and the drop arrives as an event at the pointer's place.
// Skipped when DISPLAY is not set.
#include "process.h"
#include "test_util.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>

// Xlib last: its macros (None, Bool...) clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;

// A drag source: owns the drag selection, speaks the protocol's client messages to the
// window under a point, and hands over a text/uri-list when asked.
class DragSource {
public:
    explicit DragSource(Display* dpy) : dpy_(dpy) {
        source_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(dpy_, source_, PropertyChangeMask);
        for (const char* name :
             {"XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndDrop", "XdndFinished",
              "XdndLeave", "XdndSelection", "XdndActionCopy", "text/uri-list"})
            atoms_[name] = XInternAtom(dpy_, name, False);
    }
    ~DragSource() { XDestroyWindow(dpy_, source_); }

    // The top-level window at a root point that says it takes drops, or 0.
    Window target_at(int x, int y) {
        Window root = DefaultRootWindow(dpy_), child = 0;
        int tx = 0, ty = 0;
        for (Window w = root; XTranslateCoordinates(dpy_, root, w, x, y, &tx, &ty, &child);) {
            if (aware(w))
                return w;
            if (child == 0)
                return 0;
            w = child;
        }
        return 0;
    }

    // Drags `uri` onto `target` at the root point (x, y) and drops it; true when the
    // target asked for the data and said it finished.
    bool drop(Window target, int x, int y, const std::string& uri) {
        XSetSelectionOwner(dpy_, atom("XdndSelection"), source_, CurrentTime);
        send(
            target, "XdndEnter",
            {static_cast<long>(source_), 5L << 24, static_cast<long>(atom("text/uri-list")), 0, 0});
        send(target, "XdndPosition",
             {static_cast<long>(source_), 0, (x << 16) | y, CurrentTime,
              static_cast<long>(atom("XdndActionCopy"))});
        if (!wait_for([&](const XEvent& e) { return is_message(e, "XdndStatus"); }))
            return false;
        send(target, "XdndDrop", {static_cast<long>(source_), 0, CurrentTime, 0, 0});
        bool asked = false;
        const bool finished = wait_for([&](const XEvent& e) {
            if (e.type == SelectionRequest) {
                answer(e.xselectionrequest, uri + "\r\n");
                asked = true;
            }
            return is_message(e, "XdndFinished");
        });
        return asked && finished;
    }

private:
    Atom atom(const char* name) { return atoms_[name]; }

    bool aware(Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found =
            XGetWindowProperty(dpy_, w, atom("XdndAware"), 0, 1, False, AnyPropertyType, &type,
                               &format, &n, &after, &data) == Success &&
            n > 0;
        if (data)
            XFree(data);
        return found;
    }

    void send(Window target, const char* type, std::initializer_list<long> l) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        int i = 0;
        for (long v : l)
            e.xclient.data.l[i++] = v;
        XSendEvent(dpy_, target, False, NoEventMask, &e);
        XFlush(dpy_);
    }

    bool is_message(const XEvent& e, const char* type) {
        return e.type == ClientMessage && e.xclient.message_type == atom(type);
    }

    void answer(const XSelectionRequestEvent& r, const std::string& text) {
        XChangeProperty(dpy_, r.requestor, r.property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
        XEvent n{};
        n.xselection.type = SelectionNotify;
        n.xselection.requestor = r.requestor;
        n.xselection.selection = r.selection;
        n.xselection.target = r.target;
        n.xselection.property = r.property;
        n.xselection.time = r.time;
        XSendEvent(dpy_, r.requestor, False, NoEventMask, &n);
        XFlush(dpy_);
    }

    template <typename Done> bool wait_for(Done done) {
        for (auto until = std::chrono::steady_clock::now() + 5s;
             std::chrono::steady_clock::now() < until;) {
            while (XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (done(e))
                    return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    Display* dpy_;
    Window source_ = 0;
    std::map<std::string, Atom> atoms_;
};

std::string wait_line(const std::string& file, const std::string& start) {
    for (auto until = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < until;) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            if (line.find(start) != std::string::npos)
                return line;
        std::this_thread::sleep_for(20ms);
    }
    return "";
}

TEST(Drop, AFileDroppedByAFileManagerArrivesAtThePointer) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY (run under Xvfb to test the display)";
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    const int width = DisplayWidth(dpy, DefaultScreen(dpy));
    const int height = DisplayHeight(dpy, DefaultScreen(dpy));

    host_test::TempDir dir;
    const std::string out = dir.file("out");
    vtest::Child::Options o;
    o.stdout_file = out;
    o.stderr_file = out;
    vtest::Child probe({HOST_PROBE, "--screen",
                        std::to_string(width) + "x" + std::to_string(height), "--", "echo"},
                       o);

    DragSource source(dpy);
    Window target = 0;
    for (auto until = std::chrono::steady_clock::now() + 10s;
         target == 0 && std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(50ms))
        target = source.target_at(120, 90);
    ASSERT_NE(target, 0u) << "the program's window takes drops";
    // The pointer is where the user lets go.
    XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, 120, 90);
    XSync(dpy, False);
    const std::string path = dir.path.string() + "/my holiday clip.mp4";
    EXPECT_TRUE(source.drop(
        target, 120, 90, "file://" + std::string(dir.path.string()) + "/my%20holiday%20clip.mp4"));
    const std::string line = wait_line(out, " drop ");
    EXPECT_NE(line.find(" drop 120 90 " + path), std::string::npos) << line;
    probe.stop(SIGTERM);
    XCloseDisplay(dpy);
}

} // namespace
