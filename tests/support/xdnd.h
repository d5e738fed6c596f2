// A file manager's part in the X drag-and-drop protocol, for display tests: a drag source
// that drops a uri-list on the window under a point and hands the data over when asked.
// Include it after the test framework's headers: Xlib's macros (None, Bool...) clash
// with names there.
#pragma once

#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vtest {

// A file:// URI for a host path, with the characters a URI cannot hold escaped.
inline std::string file_uri(const std::string& path) {
    std::string out = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// A drag source: owns the drag selection, speaks the protocol's client messages to the
// window under a point, and hands over a text/uri-list when asked. It holds its own
// connection to the display, so its window is never destroyed on a closed one; test
// code reaches that connection through display().
class DragSource {
public:
    DragSource() : dpy_(XOpenDisplay(nullptr)) {
        if (!dpy_)
            return;
        source_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(dpy_, source_, PropertyChangeMask);
        for (const char* name :
             {"XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndDrop", "XdndFinished",
              "XdndLeave", "XdndSelection", "XdndActionCopy", "text/uri-list"})
            atoms_[name] = XInternAtom(dpy_, name, False);
    }
    ~DragSource() {
        if (dpy_) {
            XDestroyWindow(dpy_, source_);
            XCloseDisplay(dpy_);
        }
    }
    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;

    // The connection, or null when the display could not be opened.
    Display* display() const { return dpy_; }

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
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
             std::chrono::steady_clock::now() < until;) {
            while (XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (done(e))
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    Display* dpy_;
    Window source_ = 0;
    std::map<std::string, Atom> atoms_;
};

} // namespace vtest
