// Hack mode's display: the screen drawn into a window that another program owns (a
// screen-saver daemon's window, a locker's, a settings program's preview) or the root
// window, through plain Xlib, with MIT-SHM where the server offers it.
//
// It draws and does nothing else: it selects no input on the window (only its structure
// and exposure events, which any number of clients may watch), never grabs, warps,
// confines or hides the pointer, raises or maps a window, or takes the focus. When the
// window goes away (destroyed, BadWindow or BadDrawable on it, the connection lost) the
// process ends at once with status 0: the owner has finished with us.
#include "host/internal.h"
#include "host/present.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace host {

namespace {

using XDisplay = ::Display;

// Errors the presenter expects while it tries MIT-SHM (a remote server refuses it).
bool g_trapping = false;
bool g_trapped = false;

int on_x_error(XDisplay*, XErrorEvent* e) {
    if (g_trapping) {
        g_trapped = true;
        return 0;
    }
    // The window is gone: its owner is done with the saver.
    if (e->error_code == BadWindow || e->error_code == BadDrawable)
        _exit(0);
    return 0; // anything else only spoils a picture
}

int on_x_io_error(XDisplay*) {
    _exit(0); // the server went away
}

// Where one colour channel of the visual lies: its shift and width.
struct Channel {
    int shift = 0, bits = 0;
    explicit Channel(unsigned long mask = 0) {
        if (!mask)
            return;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++bits;
        }
    }
    unsigned long place(uint32_t value8) const {
        return bits >= 8 ? static_cast<unsigned long>(value8) << (shift + bits - 8)
                         : static_cast<unsigned long>(value8 >> (8 - bits)) << shift;
    }
};

class ForeignWindow final : public Display {
public:
    ~ForeignWindow() override { close(); }

    bool open(const Options& o, std::string* error);

    int width() const override { return width_; }
    int height() const override { return height_; }
    void present(const std::vector<Rect>& dirty) override;
    void pump(uint32_t timeout_ms) override;
    void warp(int, int) override {}
    void confine(bool, const Rect&) override {}
    void pointer(int* x, int* y) override {
        *x = width_ / 2;
        *y = height_ / 2;
    }
    int make_cursor(const uint32_t*, int, int, int, int) override { return ++cursors_; }
    void set_cursor(int) override {}
    bool output_view(View* v) const override;
    // Pictures at the window's resolution go straight into the image (its own pixels).
    bool composes_pictures() const override { return image_ && xrgb_; }
    void close() override;
    void wake() override { wake_pipe_.wake(); }

private:
    bool make_image(int w, int h);
    void free_image();
    // Lays the screen out in a window of w x h and draws all of it.
    void refit(int w, int h);
    void draw(const Rect& r);             // a screen rectangle into the image and the window
    void put(int x, int y, int w, int h); // image pixels to the window
    void handle(const XEvent& e);
    bool daemon_blanked();
    // Draws the pictures shown at the window's resolution into the image and, unless
    // `all` (the whole image goes next), to the window.
    void compose(bool all, const std::vector<Rect>& dirty);

    XDisplay* dpy_ = nullptr;
    Window window_ = 0;
    GC gc_ = nullptr;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    Channel red_, green_, blue_;
    bool xrgb_ = false;  // the visual's pixels are the screen's own
    uint32_t alpha_ = 0; // a 32-bit (ARGB) visual's window shows only opaque pixels

    XImage* image_ = nullptr; // the window's size
    XShmSegmentInfo shm_{};
    bool use_shm_ = false;

    int width_ = 0, height_ = 0;     // the virtual screen
    int win_w_ = 0, win_h_ = 0;      // the window
    int dest_x_ = 0, dest_y_ = 0;    // where the screen lands in it
    int dest_w_ = 0, dest_h_ = 0;    // and its size there
    std::vector<int> src_x_, src_y_; // screen column and row of each window pixel in dest
    bool redraw_all_ = true;
    std::vector<Rect> drawn_; // output rectangles of one presentation
    int cursors_ = 0;
    WakePipe wake_pipe_;
    // The XScreenSaver daemon's word on its root window: whether it blanks the screens.
    Window status_root_ = 0;
    Atom status_atom_ = 0;
};

bool ForeignWindow::open(const Options& o, std::string* error) {
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_io_error);
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_) {
        *error = "hack mode: cannot open the X display (DISPLAY is '" +
                 std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") + "')";
        return false;
    }
    window_ = o.hack_window ? static_cast<Window>(o.hack_window) : DefaultRootWindow(dpy_);
    XWindowAttributes wa{};
    g_trapping = true;
    g_trapped = false;
    Status got = XGetWindowAttributes(dpy_, window_, &wa);
    XSync(dpy_, False);
    g_trapping = false;
    if (!got || g_trapped) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(window_));
        *error = std::string("hack mode: there is no window ") + id;
        return false;
    }
    visual_ = wa.visual;
    depth_ = wa.depth;
    if (visual_->c_class != TrueColor && visual_->c_class != DirectColor) {
        *error = "hack mode: the window's visual is not true colour";
        return false;
    }
    alpha_ = depth_ == 32 ? 0xFF000000u : 0;
    red_ = Channel(visual_->red_mask);
    green_ = Channel(visual_->green_mask);
    blue_ = Channel(visual_->blue_mask);

    // The screen: the k rule for the window's size, unless --screen or --scale say.
    ScreenFit fit = fit_screen(wa.width, wa.height);
    width_ = fit.width;
    height_ = fit.height;
    if (o.screen_set) {
        width_ = o.screen_width;
        height_ = o.screen_height;
    } else if (o.scale > 1) {
        width_ = std::max(16, wa.width / o.scale);
        height_ = std::max(16, wa.height / o.scale);
    }

    // Structure (size, destruction) and exposure only: no input of any kind.
    long mask = StructureNotifyMask | ExposureMask;
    // The XScreenSaver daemon says on the root window whether it blanks the screens, and
    // says it at once on a deactivation, whereas the part that ends its hacks may take
    // seconds more: a hack started under a blanked screen ends when it is no more.
    status_atom_ = XInternAtom(dpy_, "_SCREENSAVER_STATUS", True);
    if (status_atom_ != None) {
        status_root_ = wa.root;
        if (!daemon_blanked())
            status_root_ = 0; // a preview, or no daemon: nothing to follow
        else if (status_root_ == window_)
            mask |= PropertyChangeMask;
        else
            XSelectInput(dpy_, status_root_, PropertyChangeMask);
    }
    XSelectInput(dpy_, window_, mask);
    gc_ = XCreateGC(dpy_, window_, 0, nullptr);
    if (!wake_pipe_.open()) {
        *error = "hack mode: cannot make a pipe";
        return false;
    }
    if (!make_image(std::max(1, wa.width), std::max(1, wa.height))) {
        *error = "hack mode: the window's pixel format is not supported";
        return false;
    }
    refit(wa.width, wa.height);
    return true;
}

bool ForeignWindow::make_image(int w, int h) {
    free_image();
    use_shm_ = false;
    if (XShmQueryExtension(dpy_)) {
        image_ = XShmCreateImage(dpy_, visual_, depth_, ZPixmap, nullptr, &shm_, w, h);
        if (image_) {
            shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * h,
                                IPC_CREAT | 0600);
            shm_.shmaddr = shm_.shmid >= 0 ? static_cast<char*>(shmat(shm_.shmid, nullptr, 0))
                                           : reinterpret_cast<char*>(-1);
            if (shm_.shmaddr != reinterpret_cast<char*>(-1)) {
                image_->data = shm_.shmaddr;
                shm_.readOnly = False;
                g_trapping = true;
                g_trapped = false;
                XShmAttach(dpy_, &shm_);
                XSync(dpy_, False);
                g_trapping = false;
                use_shm_ = !g_trapped;
                shmctl(shm_.shmid, IPC_RMID, nullptr); // freed when both sides let go
                if (!use_shm_)
                    shmdt(shm_.shmaddr);
            } else if (shm_.shmid >= 0) {
                shmctl(shm_.shmid, IPC_RMID, nullptr);
            }
            if (!use_shm_) {
                image_->data = nullptr;
                XDestroyImage(image_);
                image_ = nullptr;
            }
        }
    }
    if (!image_) {
        image_ = XCreateImage(dpy_, visual_, depth_, ZPixmap, 0, nullptr, w, h, 32, 0);
        if (!image_)
            return false;
        image_->data = static_cast<char*>(std::calloc(image_->bytes_per_line, h));
        if (!image_->data)
            return false;
    }
    if (image_->bits_per_pixel != 32 && image_->bits_per_pixel != 16)
        return false;
    xrgb_ = image_->bits_per_pixel == 32 && visual_->red_mask == 0xFF0000 &&
            visual_->green_mask == 0xFF00 && visual_->blue_mask == 0xFF &&
            image_->byte_order == (ImageByteOrder(dpy_) == LSBFirst ? LSBFirst : MSBFirst);
    return true;
}

void ForeignWindow::free_image() {
    if (!image_)
        return;
    if (use_shm_) {
        XShmDetach(dpy_, &shm_);
        XSync(dpy_, False);
        shmdt(shm_.shmaddr);
        image_->data = nullptr;
    }
    XDestroyImage(image_);
    image_ = nullptr;
}

void ForeignWindow::refit(int w, int h) {
    win_w_ = std::max(1, w);
    win_h_ = std::max(1, h);
    // The largest whole scale that fits; a window smaller than the screen scales it down.
    double k =
        std::min(static_cast<double>(win_w_) / width_, static_cast<double>(win_h_) / height_);
    if (k >= 1)
        k = std::floor(k);
    dest_w_ = std::clamp(static_cast<int>(std::lround(width_ * k)), 1, win_w_);
    dest_h_ = std::clamp(static_cast<int>(std::lround(height_ * k)), 1, win_h_);
    dest_x_ = (win_w_ - dest_w_) / 2;
    dest_y_ = (win_h_ - dest_h_) / 2;
    src_x_.resize(dest_w_);
    src_y_.resize(dest_h_);
    for (int x = 0; x < dest_w_; ++x)
        src_x_[x] =
            std::min(width_ - 1, static_cast<int>(static_cast<long long>(x) * width_ / dest_w_));
    for (int y = 0; y < dest_h_; ++y)
        src_y_[y] =
            std::min(height_ - 1, static_cast<int>(static_cast<long long>(y) * height_ / dest_h_));
    redraw_all_ = true;
}

void ForeignWindow::draw(const Rect& r) {
    const Screen& s = screen();
    if (!s.pixels)
        return;
    // The window pixels whose source lies in r.
    auto first = [](const std::vector<int>& map, int v) {
        return static_cast<int>(std::lower_bound(map.begin(), map.end(), v) - map.begin());
    };
    int x0 = first(src_x_, r.left), x1 = first(src_x_, r.right);
    int y0 = first(src_y_, r.top), y1 = first(src_y_, r.bottom);
    if (x0 >= x1 || y0 >= y1)
        return;
    const int bpp = image_->bits_per_pixel / 8;
    for (int y = y0; y < y1; ++y) {
        const uint32_t* src = s.pixels + static_cast<size_t>(src_y_[y]) * s.width;
        char* row = image_->data + static_cast<size_t>(dest_y_ + y) * image_->bytes_per_line +
                    static_cast<size_t>(dest_x_) * bpp;
        if (xrgb_) {
            auto* out = reinterpret_cast<uint32_t*>(row);
            for (int x = x0; x < x1; ++x)
                out[x] = src[src_x_[x]] | alpha_;
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            uint32_t p = src[src_x_[x]];
            unsigned long v = red_.place((p >> 16) & 0xFF) | green_.place((p >> 8) & 0xFF) |
                              blue_.place(p & 0xFF) | alpha_;
            XPutPixel(image_, dest_x_ + x, dest_y_ + y, v);
        }
    }
    put(dest_x_ + x0, dest_y_ + y0, x1 - x0, y1 - y0);
}

void ForeignWindow::put(int x, int y, int w, int h) {
    if (use_shm_)
        XShmPutImage(dpy_, window_, gc_, image_, x, y, x, y, w, h, False);
    else
        XPutImage(dpy_, window_, gc_, image_, x, y, x, y, w, h);
}

bool ForeignWindow::output_view(View* v) const {
    v->sw = width_;
    v->sh = height_;
    v->x = dest_x_;
    v->y = dest_y_;
    v->w = dest_w_;
    v->h = dest_h_;
    const int k = dest_w_ / width_;
    v->k = dest_w_ == width_ * k && dest_h_ == height_ * k ? k : 0;
    return true;
}

void ForeignWindow::present(const std::vector<Rect>& dirty) {
    if (!image_)
        return;
    if (redraw_all_) {
        redraw_all_ = false;
        // The bars: black (and opaque on a 32-bit visual).
        const size_t bytes = static_cast<size_t>(image_->bytes_per_line) * image_->height;
        if (image_->bits_per_pixel == 32) {
            auto* p = reinterpret_cast<uint32_t*>(image_->data);
            std::fill(p, p + bytes / 4, alpha_);
        } else {
            std::fill(image_->data, image_->data + bytes, 0);
        }
        draw(Rect{0, 0, width_, height_});
        compose(true, {});
        put(0, 0, win_w_, win_h_);
    } else {
        if (dirty.empty() && !pictures_pending())
            return;
        for (const Rect& r : dirty)
            draw(r);
        compose(false, dirty);
    }
    // The image is shared with the server: it must have read it before it changes again.
    XSync(dpy_, False);
}

bool ForeignWindow::daemon_blanked() {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool blanked = false;
    if (XGetWindowProperty(dpy_, status_root_, status_atom_, 0, 1, False, XA_INTEGER, &type,
                           &format, &items, &after, &data) == Success &&
        type == XA_INTEGER && format == 32 && items >= 1 && data)
        blanked = reinterpret_cast<const long*>(data)[0] != 0; // 0: not blanked
    if (data)
        XFree(data);
    return blanked;
}

void ForeignWindow::compose(bool all, const std::vector<Rect>& dirty) {
    if (!composes_pictures())
        return;
    View v;
    output_view(&v);
    drawn_.clear();
    for (const Rect& r : dirty)
        drawn_.push_back(to_output(v, r));
    const size_t from_screen = drawn_.size();
    compose_pictures(v, reinterpret_cast<uint32_t*>(image_->data), image_->bytes_per_line / 4, all,
                     &drawn_, alpha_);
    if (!all)
        for (size_t i = from_screen; i < drawn_.size(); ++i)
            put(drawn_[i].left, drawn_[i].top, drawn_[i].right - drawn_[i].left,
                drawn_[i].bottom - drawn_[i].top);
}

void ForeignWindow::handle(const XEvent& e) {
    switch (e.type) {
    case PropertyNotify:
        if (status_root_ && e.xproperty.window == status_root_ &&
            e.xproperty.atom == status_atom_ && !daemon_blanked())
            _exit(0); // the daemon has deactivated
        break;
    case DestroyNotify:
        if (e.xdestroywindow.window == window_)
            _exit(0);
        break;
    case ConfigureNotify:
        if (e.xconfigure.window == window_ &&
            (e.xconfigure.width != win_w_ || e.xconfigure.height != win_h_)) {
            if (make_image(std::max(1, e.xconfigure.width), std::max(1, e.xconfigure.height)))
                refit(e.xconfigure.width, e.xconfigure.height);
        }
        break;
    case Expose:
        redraw_all_ = true;
        break;
    default:
        break;
    }
}

void ForeignWindow::pump(uint32_t timeout_ms) {
    if (!XPending(dpy_) && timeout_ms > 0) {
        pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wake_pipe_.read_fd(), POLLIN, 0}};
        int wait = timeout_ms == UINT32_MAX
                       ? -1
                       : static_cast<int>(std::min<uint32_t>(timeout_ms, INT_MAX));
        poll(fds, 2, wait);
        wake_pipe_.drain();
    }
    while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        handle(e);
    }
    if (redraw_all_)
        present({});
}

void ForeignWindow::close() {
    if (!dpy_)
        return;
    free_image();
    if (gc_)
        XFreeGC(dpy_, gc_);
    gc_ = nullptr;
    XCloseDisplay(dpy_);
    dpy_ = nullptr;
    wake_pipe_.close();
}

} // namespace

std::unique_ptr<Display> open_foreign_window(const Options& options, std::string* error) {
    auto display = std::make_unique<ForeignWindow>();
    if (!display->open(options, error))
        return nullptr;
    return display;
}

} // namespace host
