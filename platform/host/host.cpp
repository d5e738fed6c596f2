// The host's state and main verbs: start and exit, the screen, the clock, the input
// queue and the events script that feeds it.
#include "host/host.h"

#include "host/internal.h"
#include "host/keys.h"
#include "host/present.h"
#include "host/script.h"

#include <SDL_hints.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace host {

namespace {

constexpr uint32_t kPresentIntervalMs = 16; // present at least this often while busy
constexpr uint32_t kForever = UINT32_MAX;
constexpr uint32_t kPollPumpMs = 4;   // polling looks at the display's input this often
constexpr size_t kMaxDirtyRects = 32; // beyond this, one bounding rectangle is cheaper
constexpr auto kEndGrace = std::chrono::seconds(3); // an asked end that takes longer is forced

struct State {
    Options options;

    std::vector<uint32_t> pixels;
    Screen screen;
    std::unique_ptr<Display> display;

    bool virtual_clock = false;
    std::atomic<uint32_t> virtual_now{0};
    // The tick count when the run started: the script's times and the trace's count
    // from it. 0 on the virtual clock.
    uint32_t tick_origin = 0;

    Script script;
    size_t next_command = 0;
    bool script_active = false; // the script decides when the run ends

    std::deque<InputEvent> queue;
    int cursor_x = 0, cursor_y = 0;
    bool keys[256] = {};
    bool clipped = false;
    Rect clip{0, 0, 0, 0};

    std::mutex dirty_mutex;
    std::vector<Rect> dirty;
    uint32_t last_present = 0;
    uint32_t last_pump = 0;
    // hold_presentation: the host presents nothing by itself until the next present(),
    // the first input taken, or the clock reaching hold_until.
    bool holding = false;
    uint32_t hold_until = 0;
    // What the last presentations showed: a rectangle redrawn with the same pixels (the
    // backdrop repainted before each clip, a still frame) is not presented again.
    std::vector<uint32_t> shown;

    // Pictures the display scales over the screen, and what their settling drew into
    // the screen (presented, but no drawing over a picture).
    struct ShownPicture {
        const void* owner;
        Rect dest;
        PictureFill fill;
        bool stale;    // the screen under `dest` does not hold the picture yet
        bool composed; // drawn by the host at the output's resolution, not by a GPU
        bool fresh;    // composed: a frame no presenter has drawn yet
        // Composed: the parts of `dest` it shows in (windows above cover the rest);
        // empty: all of it.
        std::vector<Rect> visible;
    };
    std::vector<ShownPicture> pictures;
    std::vector<Rect> settled;
    // Where composed pictures ended: the output there shows the picture, not the screen,
    // so those rectangles are presented whether their screen pixels changed or not.
    std::vector<Rect> uncovered;
    int picture_updates = 0; // pictures sent since the last presentation

    std::function<void()> on_end, on_next;
    bool end_delivered = false;
    // A headless run on the wall clock sleeps here, so that a signal wakes it.
    std::mutex sleep_mutex;
    std::condition_variable sleep_cv;
};

State& g() {
    static State* state = new State; // never destroyed: exit_process skips destructors
    return *state;
}

// The milliseconds since the host booted, as the platform's tick count counts them (so
// that two runs do not start from the same count); it wraps after 49.7 days, as that did.
uint32_t boot_ms() {
    timespec t{};
    if (clock_gettime(CLOCK_BOOTTIME, &t) != 0)
        clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint32_t>(static_cast<uint64_t>(t.tv_sec) * 1000 +
                                 static_cast<uint64_t>(t.tv_nsec) / 1000000);
}

// Whether the clock has reached `t` at `now`. The wall clock's count wraps, so there a
// time up to 24 days ahead counts as ahead; the virtual clock starts at 0 and never does.
bool reached(uint32_t t, uint32_t now) {
    return g().virtual_clock ? now >= t : static_cast<int32_t>(now - t) >= 0;
}

// The earlier of two times of the clock; kForever is never.
uint32_t earlier(uint32_t a, uint32_t b) {
    if (a == kForever)
        return b;
    if (b == kForever)
        return a;
    return reached(a, b) ? a : b;
}

// With no session bus named, the D-Bus library starts one for the X display the first
// time SDL connects to it (dbus-launch --autolaunch, whenever SDL starts a subsystem),
// and that bus stays after the program has gone. A bus the session already has at its
// usual place is used as the library would find it; otherwise none is looked for.
void never_start_a_bus() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat st {};
        if (stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1); // no transport: no bus, no launch
}

// Written by the signal handler, read by the main thread and the signal watcher.
std::atomic<int> g_end_signal{0};
std::atomic<bool> g_next_clip{false};
// The handler itself ends the run: in hack mode, and until start() has said which mode it
// is (a run that has not started has nothing to finish).
std::atomic<bool> g_end_in_handler{true};
int g_signal_pipe[2] = {-1, -1};
std::atomic<Display*> g_wake_display{nullptr}; // set once start() has its display

void on_signal(int sig) {
    int saved = errno;
    if (sig == SIGUSR1) {
        g_next_clip = true;
    } else if (g_end_in_handler || g_end_signal.exchange(sig) != 0) {
        _exit(0);
    }
    char byte = static_cast<char>(sig);
    [[maybe_unused]] ssize_t n = write(g_signal_pipe[1], &byte, 1);
    errno = saved;
}

// Wakes whatever the main thread waits in when a signal has come, and forces an end that
// the program did not finish in time.
void watch_signals() {
    State& s = g();
    for (;;) {
        char byte = 0;
        ssize_t n = read(g_signal_pipe[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        s.sleep_cv.notify_all();
        if (Display* d = g_wake_display.load())
            d->wake();
        if (byte != SIGUSR1) {
            std::this_thread::sleep_for(kEndGrace);
            _exit(0);
        }
    }
}

} // namespace

void catch_signals() {
    static std::atomic<bool> caught{false};
    if (caught.exchange(true))
        return;
    if (pipe2(g_signal_pipe, O_CLOEXEC) != 0)
        return;
    fcntl(g_signal_pipe[1], F_SETFL, O_NONBLOCK);
    std::thread(watch_signals).detach();
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGUSR1})
        sigaction(sig, &sa, nullptr);
}

namespace {

// Hands a signal's request to the program, on the main thread. True when it did.
bool deliver_signals() {
    State& s = g();
    bool delivered = false;
    if (g_end_signal.load() != 0 && !s.end_delivered) {
        s.end_delivered = true;
        if (!s.on_end)
            exit_process(0);
        s.on_end();
        delivered = true;
    }
    if (g_next_clip.exchange(false) && s.on_next) {
        s.on_next();
        delivered = true;
    }
    return delivered;
}

uint16_t button_vk(MouseButton b) {
    return b == MouseButton::Left    ? vk::LBUTTON
           : b == MouseButton::Right ? vk::RBUTTON
                                     : vk::MBUTTON;
}

void clamp_point(int* x, int* y) {
    State& s = g();
    *x = std::clamp(*x, 0, std::max(0, s.screen.width - 1));
    *y = std::clamp(*y, 0, std::max(0, s.screen.height - 1));
    if (s.clipped) {
        *x = std::max(s.clip.left, std::min(*x, s.clip.right - 1));
        *y = std::max(s.clip.top, std::min(*y, s.clip.bottom - 1));
    }
}

// Trims `r` to the rows whose pixels differ from what was shown, and records them as
// shown. False when nothing in it changed.
bool keep_changed_rows(Rect* r) {
    State& s = g();
    const int w = s.screen.width;
    const size_t bytes = static_cast<size_t>(r->right - r->left) * 4;
    auto row = [&](int y) { return static_cast<size_t>(y) * w + r->left; };
    int top = r->top, bottom = r->bottom;
    while (top < bottom && std::memcmp(&s.shown[row(top)], &s.screen.pixels[row(top)], bytes) == 0)
        ++top;
    while (bottom > top &&
           std::memcmp(&s.shown[row(bottom - 1)], &s.screen.pixels[row(bottom - 1)], bytes) == 0)
        --bottom;
    for (int y = top; y < bottom; ++y)
        std::memcpy(&s.shown[row(y)], &s.screen.pixels[row(y)], bytes);
    r->top = top;
    r->bottom = bottom;
    return top < bottom;
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// What has been drawn since the last presentation.
std::vector<Rect> pending_dirty() {
    State& s = g();
    std::lock_guard lock(s.dirty_mutex);
    return s.dirty;
}

// The parts of `from` that `r` leaves, appended to *out.
void subtract(const Rect& from, const Rect& r, std::vector<Rect>* out) {
    if (!overlaps(from, r)) {
        out->push_back(from);
        return;
    }
    if (r.top > from.top)
        out->push_back({from.left, from.top, from.right, r.top});
    const int top = std::max(from.top, r.top), bottom = std::min(from.bottom, r.bottom);
    if (r.left > from.left)
        out->push_back({from.left, top, r.left, bottom});
    if (r.right < from.right)
        out->push_back({r.right, top, from.right, bottom});
    if (r.bottom < from.bottom)
        out->push_back({from.left, r.bottom, from.right, from.bottom});
}

// The parts a picture shows in (its whole rectangle when none are named) less `drawn`.
std::vector<Rect> uncovered_parts(const State::ShownPicture& p, const std::vector<Rect>& drawn) {
    std::vector<Rect> parts = p.visible.empty() ? std::vector<Rect>{p.dest} : p.visible, left;
    for (const Rect& r : drawn) {
        left.clear();
        for (const Rect& part : parts)
            subtract(part, r, &left);
        parts.swap(left);
    }
    return parts;
}

// Draws a picture's current frame into the screen under it, leaving out the parts of
// `keep` (what other drawing put there since) and what it does not show in, and records
// that as presented work.
void settle_picture(State::ShownPicture& p, const std::vector<Rect>& keep) {
    State& s = g();
    if (!p.stale)
        return;
    p.stale = false;
    const Rect& d = p.dest;
    const int w = d.right - d.left, h = d.bottom - d.top;
    std::vector<uint32_t> frame(static_cast<size_t>(w) * h);
    if (!p.fill || !p.fill(frame.data(), w, h, w))
        return;
    // The parts lie inside the picture's rectangle (show_picture clips them to it).
    for (const Rect& part : uncovered_parts(p, keep))
        for (int y = part.top; y < part.bottom; ++y) {
            uint32_t* row = s.screen.pixels + static_cast<size_t>(y) * s.screen.width;
            const uint32_t* from = frame.data() + static_cast<size_t>(y - d.top) * w - d.left;
            std::memcpy(row + part.left, from + part.left,
                        static_cast<size_t>(part.right - part.left) * 4);
        }
    s.settled.push_back(d);
}

// Whether hold_presentation still holds; a hold whose time is up ends here.
bool presentation_held() {
    State& s = g();
    if (s.holding && static_cast<int32_t>(now_ms() - s.hold_until) >= 0)
        s.holding = false;
    return s.holding;
}

// Takes what was drawn over a composed picture out of the parts it shows in. False when
// nothing is left of it.
bool cover_picture(State::ShownPicture& p, const std::vector<Rect>& drawn) {
    std::vector<Rect> parts = uncovered_parts(p, drawn);
    if (parts.empty())
        return false;
    p.visible = std::move(parts);
    if (tracing())
        TraceLine("picture")
            .str("state", "covered")
            .num("parts", static_cast<long long>(p.visible.size()));
    return true;
}

void present_now() {
    State& s = g();
    std::vector<Rect> rects;
    {
        std::lock_guard lock(s.dirty_mutex);
        rects.swap(s.dirty);
    }
    // Drawing over a shown picture must show: it is a window above the clip (the clip's
    // own window repainted has its owner hide the picture first). A composed picture
    // goes on around it; one a GPU draws whole ends, and the screen under it gets the
    // picture first, except where that drawing went.
    for (auto it = s.pictures.begin(); it != s.pictures.end();) {
        // (Drawing outside the part a picture shows in is a window above it.)
        bool drawn_over = std::any_of(rects.begin(), rects.end(), [&](const Rect& r) {
            return overlaps(r, it->dest) &&
                   (it->visible.empty() ||
                    std::any_of(it->visible.begin(), it->visible.end(),
                                [&](const Rect& v) { return overlaps(r, v); }));
        });
        if (!drawn_over || (it->composed && cover_picture(*it, rects))) {
            ++it;
            continue;
        }
        settle_picture(*it, rects);
        if (s.display)
            s.display->drop_picture(it->owner);
        if (it->composed)
            s.uncovered.push_back(it->dest);
        if (tracing())
            TraceLine("picture").str("state", "dropped");
        it = s.pictures.erase(it);
    }
    rects.insert(rects.end(), s.settled.begin(), s.settled.end());
    s.settled.clear();
    std::erase_if(rects, [](Rect& r) { return !keep_changed_rows(&r); });
    for (const Rect& r : s.uncovered) {
        Rect shown = r;
        keep_changed_rows(&shown); // the record of what is shown; all of r goes
        rects.push_back(r);
    }
    s.uncovered.clear();
    if ((!rects.empty() || s.picture_updates) && tracing()) {
        // One line per presentation: a screen that does not change shows none.
        long long pixels = 0;
        for (const Rect& r : rects)
            pixels += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
        TraceLine line("present");
        line.num("rects", static_cast<long long>(rects.size())).num("pixels", pixels);
        if (s.picture_updates)
            line.num("pictures", s.picture_updates);
    }
    s.picture_updates = 0;
    if (s.display)
        s.display->present(rects);
    s.last_present = now_ms();
}

// Key events from the script: the character comes from the scripted shift and control.
void script_key(InputKind kind, uint16_t v) {
    State& s = g();
    uint8_t ch = 0;
    if (kind == InputKind::KeyDown)
        ch = vk::char_for_key(v, s.keys[vk::SHIFT], s.keys[vk::CONTROL]);
    post_key(kind, v, vk::scan_code(v), vk::extended(v), ch);
}

void type_char(uint8_t c) {
    State& s = g();
    auto stroke = vk::key_for_char(c);
    if (!stroke) {
        post_key(InputKind::KeyDown, 0, 0, false, c);
        post_key(InputKind::KeyUp, 0, 0, false, 0);
        return;
    }
    bool press_shift = stroke->shift && !s.keys[vk::SHIFT];
    if (press_shift)
        script_key(InputKind::KeyDown, vk::SHIFT);
    script_key(InputKind::KeyDown, stroke->vk);
    script_key(InputKind::KeyUp, stroke->vk);
    if (press_shift)
        script_key(InputKind::KeyUp, vk::SHIFT);
}

void run_command(const ScriptCommand& c) {
    using Op = ScriptCommand::Op;
    switch (c.op) {
    case Op::Move:
        post_mouse(InputKind::MouseMove, MouseButton::Left, c.x, c.y);
        break;
    case Op::Down:
        post_mouse(InputKind::ButtonDown, MouseButton::Left, c.x, c.y);
        break;
    case Op::Up:
        post_mouse(InputKind::ButtonUp, MouseButton::Left, c.x, c.y);
        break;
    case Op::Click:
        post_mouse(InputKind::ButtonDown, MouseButton::Left, c.x, c.y);
        post_mouse(InputKind::ButtonUp, MouseButton::Left, c.x, c.y);
        break;
    case Op::Key:
        script_key(InputKind::KeyDown, c.vk);
        script_key(InputKind::KeyUp, c.vk);
        break;
    case Op::KeyDown:
        script_key(InputKind::KeyDown, c.vk);
        break;
    case Op::KeyUp:
        script_key(InputKind::KeyUp, c.vk);
        break;
    case Op::Type:
        for (char ch : c.text)
            type_char(static_cast<uint8_t>(ch));
        break;
    case Op::Wheel:
        post_wheel(c.x);
        break;
    case Op::Drop:
        post_drop(c.x, c.y, c.text);
        break;
    case Op::Shot:
        if (!write_png(c.text))
            std::fprintf(stderr, "vantle: cannot write screenshot '%s'\n", c.text.c_str());
        break;
    }
}

bool take(InputEvent* out) {
    State& s = g();
    if (s.queue.empty())
        return false;
    *out = s.queue.front();
    s.queue.pop_front();
    s.holding = false; // whatever the input brings up (a password dialog) must show
    return true;
}

// Runs the next script command if its time has come. One at a time: the program sees
// the input of one command before the next command happens. A `shot` waits for a
// program that is idle (in wait_event), not one that merely polls.
bool run_due_command(bool idle) {
    State& s = g();
    if (s.next_command >= s.script.commands.size())
        return false;
    const ScriptCommand& c = s.script.commands[s.next_command];
    if (!reached(c.time, now_ms()) || (!idle && c.op == ScriptCommand::Op::Shot))
        return false;
    run_command(s.script.commands[s.next_command++]);
    return true;
}

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// ---- Input queue --------------------------------------------------------------------

void post_event(const InputEvent& e) {
    State& s = g();
    s.queue.push_back(e);
    s.queue.back().time = now_ms();
}

InputEvent* last_queued_event() {
    State& s = g();
    return s.queue.empty() ? nullptr : &s.queue.back();
}

void post_mouse(InputKind kind, MouseButton button, int x, int y) {
    State& s = g();
    clamp_point(&x, &y);
    InputEvent e;
    if (x != s.cursor_x || y != s.cursor_y) {
        s.cursor_x = x;
        s.cursor_y = y;
        e.kind = InputKind::MouseMove;
        e.x = x;
        e.y = y;
        post_event(e);
    }
    if (kind == InputKind::MouseMove)
        return;
    s.keys[button_vk(button)] = kind == InputKind::ButtonDown;
    e.kind = kind;
    e.button = button;
    e.x = x;
    e.y = y;
    post_event(e);
}

void post_wheel(int notches) {
    State& s = g();
    InputEvent e;
    e.kind = InputKind::Wheel;
    e.x = s.cursor_x;
    e.y = s.cursor_y;
    e.wheel = notches;
    post_event(e);
}

void post_drop(int x, int y, const std::string& path) {
    post_mouse(InputKind::MouseMove, MouseButton::Left, x, y);
    State& s = g();
    InputEvent e;
    e.kind = InputKind::Drop;
    e.x = s.cursor_x;
    e.y = s.cursor_y;
    e.path = path;
    post_event(e);
}

void post_key(InputKind kind, uint16_t v, uint16_t scan, bool extended, uint8_t ch) {
    State& s = g();
    InputEvent e;
    e.kind = kind;
    e.x = s.cursor_x;
    e.y = s.cursor_y;
    e.vk = v;
    e.scan = scan;
    e.extended = extended;
    e.ch = kind == InputKind::KeyDown ? ch : 0;
    if (v != 0 && v < 256) {
        e.repeat = kind == InputKind::KeyDown && s.keys[v];
        s.keys[v] = kind == InputKind::KeyDown;
    }
    post_event(e);
}

void release_held_keys() {
    for (uint16_t v = 1; v < 256; ++v) {
        if (v == vk::LBUTTON || v == vk::RBUTTON || v == vk::MBUTTON || !key_down(v))
            continue;
        post_key(InputKind::KeyUp, v, vk::scan_code(v), vk::extended(v), 0);
    }
}

// ---- Start and exit -----------------------------------------------------------------

const Options& options() {
    return g().options;
}

bool wayland_session(const Options& o) {
    const char* session = std::getenv("WAYLAND_DISPLAY");
    return o.window_system == "wayland" || (o.window_system.empty() && session && *session);
}

namespace {
// The presenter for the session: a background surface and a Wayland session (or
// --wayland) get the native Wayland one, unless X is asked for (--x11), SDL is told
// its driver, or an SDL renderer is named; a hack draws into its X window; else SDL.
std::unique_ptr<Display> open_display(const Options& o, std::string* error) {
    if (!o.layer.empty())
        return open_wayland_display(o, error);
    if (o.hack)
        return open_foreign_window(o, error);
    bool wayland =
        wayland_session(o) && (o.window_system == "wayland" || !std::getenv("SDL_VIDEODRIVER"));
    if (!wayland || !(o.renderer.empty() || o.renderer == "wayland-shm"))
        return open_sdl_display(o, error);
    std::string why;
    if (auto display = open_wayland_display(o, &why))
        return display;
    if (o.window_system == "wayland" || !o.renderer.empty()) {
        *error = why;
        return nullptr;
    }
    // The compositor would not take our surfaces: SDL may still find a way (XWayland).
    auto display = open_sdl_display(o, error);
    if (!display)
        *error = why + "; " + *error;
    return display;
}
} // namespace

bool start(const Options& options) {
    catch_signals(); // where main has not already
    State& s = g();
    s.options = options;
    s.virtual_clock = options.headless && !options.realtime;
    s.virtual_now = 0;
    s.tick_origin = s.virtual_clock ? 0 : boot_ms();
    if (!options.events_file.empty()) {
        auto text = read_file(options.events_file);
        if (!text) {
            std::fprintf(stderr, "vantle: cannot read events file '%s': %s\n",
                         options.events_file.c_str(), std::strerror(errno));
            std::exit(2);
        }
        std::string error;
        if (!parse_script(*text, options.events_file, &s.script, &error)) {
            std::fprintf(stderr, "vantle: %s\n", error.c_str());
            std::exit(2);
        }
    }
    if (!options.trace_file.empty() && !trace_open(options.trace_file)) {
        std::fprintf(stderr, "vantle: cannot write trace file '%s': %s\n",
                     options.trace_file.c_str(), std::strerror(errno));
        std::exit(2);
    }

    // A screen saver never keeps the desktop awake (SDL would inhibit the desktop's own
    // saver and report user activity), and the host catches the signals itself.
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    never_start_a_bus();

    // A hack belongs to the program that started it (a daemon, a locker, a settings
    // program): when that one goes, so does the hack, even if its signal never came.
    if (options.hack) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() == 1)
            _exit(0); // it has gone already
    }

    int width = options.screen_width, height = options.screen_height;
    if (!options.headless) {
        std::string error;
        s.display = open_display(options, &error);
        if (!s.display) {
            std::fprintf(stderr, "vantle: %s\n", error.c_str());
            return false;
        }
        width = s.display->width();
        height = s.display->height();
        // Several monitors, a locked screen: a hack is silent unless asked.
        audio_use_device(!options.hack || options.sound);
    }
    s.script_active = options.headless || !options.events_file.empty();
    s.pixels.assign(static_cast<size_t>(width) * height, 0);
    s.screen = Screen{s.pixels.data(), width, height};
    // Nothing has been shown yet: every pixel differs from this at first.
    s.shown.assign(s.pixels.size(), 0xFF000000);
    s.cursor_x = width / 2;
    s.cursor_y = height / 2;
    if (s.display) {
        s.display->pointer(&s.cursor_x, &s.cursor_y);
        clamp_point(&s.cursor_x, &s.cursor_y);
    }
    // The script's times count from the start of the run.
    for (ScriptCommand& c : s.script.commands)
        c.time += s.tick_origin;
    s.script.end_time += s.tick_origin;
    mark_dirty(0, 0, width, height);
    // From here a signal's end goes through the program, unless the window is another's.
    g_wake_display = s.display.get();
    g_next_clip = false; // one that came while starting had nothing to skip
    g_end_in_handler = options.hack;
    return true;
}

void set_signal_handlers(std::function<void()> on_end, std::function<void()> on_next) {
    g().on_end = std::move(on_end);
    g().on_next = std::move(on_next);
}

namespace {
std::vector<void (*)()>& idle_hooks() {
    static auto* hooks = new std::vector<void (*)()>; // never destroyed, as State
    return *hooks;
}
void run_idle_hooks() {
    for (void (*hook)() : idle_hooks())
        hook();
}
} // namespace

void add_idle_hook(void (*hook)()) {
    for (void (*h)() : idle_hooks())
        if (h == hook)
            return;
    idle_hooks().push_back(hook);
}

void exit_process(int status) {
    static std::atomic<bool> exiting{false};
    if (exiting.exchange(true))
        std::_Exit(status);
    run_idle_hooks();
    State& s = g();
    const std::string& shot = s.options.screenshot_file;
    if (!shot.empty() && !write_png(shot))
        std::fprintf(stderr, "vantle: cannot write screenshot '%s'\n", shot.c_str());
    TraceLine("exit").num("status", status);
    trace_close();
    audio_shutdown();
    // The display goes with the process: the X server takes its windows away as the
    // connection closes, at once, where closing them through SDL first waits up to 100 ms
    // for a window manager that may not be there (a signal's end must be prompt).
    std::fflush(nullptr);
    std::_Exit(status);
}

// ---- Screen -------------------------------------------------------------------------

Screen& screen() {
    return g().screen;
}

void mark_dirty(int left, int top, int right, int bottom) {
    State& s = g();
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, s.screen.width);
    bottom = std::min(bottom, s.screen.height);
    if (left >= right || top >= bottom)
        return;
    std::lock_guard lock(s.dirty_mutex);
    for (Rect& r : s.dirty) {
        if (r.left <= left && r.top <= top && r.right >= right && r.bottom >= bottom)
            return;
    }
    if (s.dirty.size() >= kMaxDirtyRects) {
        Rect all{left, top, right, bottom};
        for (const Rect& r : s.dirty) {
            all.left = std::min(all.left, r.left);
            all.top = std::min(all.top, r.top);
            all.right = std::max(all.right, r.right);
            all.bottom = std::max(all.bottom, r.bottom);
        }
        s.dirty.assign(1, all);
        return;
    }
    s.dirty.push_back({left, top, right, bottom});
}

void present() {
    g().holding = false;
    present_now();
}

void hold_presentation(uint32_t max_ms) {
    State& s = g();
    s.holding = true;
    s.hold_until = now_ms() + std::min(max_ms, kForever - 1 - now_ms());
}

// ---- Pictures the display scales ----------------------------------------------------

bool display_scales_pictures() {
    State& s = g();
    return s.display && s.display->scales_pictures();
}

namespace {

// The view of a display that draws pictures at an output resolution finer than the
// screen's.
bool sharp_view(View* v) {
    State& s = g();
    return s.display && s.options.sharp_pictures &&
           (s.display->scales_pictures() || s.display->composes_pictures()) &&
           s.display->output_view(v) && v->w > v->sw && v->h > v->sh;
}

State::ShownPicture* find_picture(const void* owner) {
    State& s = g();
    auto it = std::find_if(s.pictures.begin(), s.pictures.end(),
                           [&](const State::ShownPicture& p) { return p.owner == owner; });
    return it == s.pictures.end() ? nullptr : &*it;
}

// Draws a composed picture through its fill into `dst` at output rectangle `o`, only
// where it shows (the output rectangles of its visible parts, appended to *parts).
bool fill_output(const View& v, const State::ShownPicture& p, const Rect& o, uint32_t* dst,
                 int pitch, uint32_t alpha, std::vector<Rect>* parts) {
    const int w = o.right - o.left, h = o.bottom - o.top;
    if (w <= 0 || h <= 0 || !p.fill)
        return false;
    if (p.visible.empty()) {
        uint32_t* at = dst + static_cast<size_t>(o.top) * pitch + o.left;
        if (!p.fill(at, w, h, pitch))
            return false;
        if (alpha)
            for (int y = 0; y < h; ++y)
                for (uint32_t *q = at + static_cast<size_t>(y) * pitch, *end = q + w; q < end; ++q)
                    *q |= alpha;
        parts->push_back(o);
        return true;
    }
    // Windows above cover some of it: the frame goes into a picture of its own first.
    static thread_local std::vector<uint32_t> frame;
    frame.resize(static_cast<size_t>(w) * h);
    if (!p.fill(frame.data(), w, h, w))
        return false;
    for (const Rect& part : p.visible) {
        const Rect po = to_output(v, part);
        for (int y = po.top; y < po.bottom; ++y) {
            const uint32_t* from =
                frame.data() + static_cast<size_t>(y - o.top) * w + (po.left - o.left);
            uint32_t* to = dst + static_cast<size_t>(y) * pitch + po.left;
            for (int x = 0; x < po.right - po.left; ++x)
                to[x] = from[x] | alpha;
        }
        parts->push_back(po);
    }
    return true;
}

} // namespace

bool display_sharpens_pictures() {
    View v;
    return sharp_view(&v);
}

bool show_picture(const void* owner, const Picture& picture, int left, int top, int right,
                  int bottom, PictureFill fill, const std::vector<PictureRect>& visible) {
    State& s = g();
    const Rect dest{left, top, right, bottom};
    const bool inside = left >= 0 && top >= 0 && left < right && top < bottom &&
                        right <= s.screen.width && bottom <= s.screen.height;
    if (!inside || !s.display)
        return false;
    const bool gpu = s.display->scales_pictures();
    View v;
    if (!gpu && !(s.display->composes_pictures() && sharp_view(&v)))
        return false;
    if (gpu && !visible.empty())
        return false; // a GPU draws the whole rectangle
    std::vector<Rect> parts;
    for (const PictureRect& r : visible) {
        Rect part{std::max(r.left, left), std::max(r.top, top), std::min(r.right, right),
                  std::min(r.bottom, bottom)};
        if (part.left < part.right && part.top < part.bottom)
            parts.push_back(part);
    }
    if (!visible.empty() && parts.empty())
        return false;
    State::ShownPicture* p = find_picture(owner);
    if (p && (p->dest.left != dest.left || p->dest.top != dest.top || p->dest.right != dest.right ||
              p->dest.bottom != dest.bottom)) {
        hide_picture(owner, true); // moved: the old place holds it first
        p = nullptr;
    }
    if (gpu && !s.display->set_picture(owner, picture, dest)) {
        if (p)
            hide_picture(owner, true);
        return false;
    }
    if (!p) {
        s.pictures.push_back({owner, dest, std::move(fill), true, !gpu, !gpu, std::move(parts)});
        if (tracing()) {
            TraceLine line("picture");
            line.str("state", "shown");
            if (gpu)
                line.str("format", picture.format == Picture::Format::I420 ? "i420" : "xrgb");
            else
                line.str("format", "output");
            line.num("width", picture.width)
                .num("height", picture.height)
                .num("dest_width", dest.right - dest.left)
                .num("dest_height", dest.bottom - dest.top);
            if (!gpu) {
                Rect o = to_output(v, dest);
                line.num("output_width", o.right - o.left).num("output_height", o.bottom - o.top);
            }
        }
    } else {
        p->fill = std::move(fill);
        p->stale = true;
        p->fresh = p->composed;
        p->visible = std::move(parts);
    }
    ++s.picture_updates;
    return true;
}

bool picture_shown(const void* owner) {
    return find_picture(owner) != nullptr;
}

bool pictures_shown() {
    return !g().pictures.empty();
}

void hide_picture(const void* owner, bool settle) {
    State& s = g();
    State::ShownPicture* p = find_picture(owner);
    if (!p)
        return;
    if (settle)
        settle_picture(*p, pending_dirty());
    s.display->drop_picture(owner);
    if (p->composed)
        s.uncovered.push_back(p->dest);
    if (tracing())
        TraceLine("picture").str("state", "hidden");
    s.pictures.erase(s.pictures.begin() + (p - s.pictures.data()));
}

void settle_screen(int left, int top, int right, int bottom) {
    State& s = g();
    if (s.pictures.empty())
        return;
    Rect area{left, top, right, bottom};
    const std::vector<Rect> pending = pending_dirty();
    for (State::ShownPicture& p : s.pictures)
        if (overlaps(p.dest, area))
            settle_picture(p, pending);
}

void compose_pictures(const View& v, uint32_t* dst, int dst_pitch, bool all,
                      std::vector<Rect>* drawn, uint32_t alpha) {
    State& s = g();
    const size_t from_screen = drawn->size();
    for (State::ShownPicture& p : s.pictures) {
        if (!p.composed)
            continue;
        const Rect o = to_output(v, p.dest);
        const bool touched =
            all || p.fresh ||
            std::any_of(drawn->begin(), drawn->begin() + static_cast<ptrdiff_t>(from_screen),
                        [&](const Rect& r) { return overlaps(r, o); });
        p.fresh = false;
        if (touched)
            fill_output(v, p, o, dst, dst_pitch, alpha, drawn);
    }
}

std::vector<OutputPicture> output_pictures(const View& v) {
    std::vector<OutputPicture> out;
    for (State::ShownPicture& p : g().pictures) {
        if (!p.composed)
            continue;
        out.push_back({p.owner, to_output(v, p.dest), p.fresh, &p.fill, {}});
        for (const Rect& part : p.visible)
            out.back().parts.push_back(to_output(v, part));
        p.fresh = false;
    }
    return out;
}

bool pictures_pending() {
    const State& s = g();
    return std::any_of(s.pictures.begin(), s.pictures.end(),
                       [](const State::ShownPicture& p) { return p.fresh; });
}

bool sharp_screenshot(std::vector<uint32_t>* pixels, int* width, int* height) {
    State& s = g();
    View v;
    if (std::none_of(s.pictures.begin(), s.pictures.end(),
                     [](const State::ShownPicture& p) { return p.composed; }) ||
        !sharp_view(&v))
        return false;
    v.x = v.y = 0; // the screen's part of the output, without bars
    pixels->assign(static_cast<size_t>(v.w) * v.h, 0);
    scale_rect(v, s.screen.pixels, pixels->data(), v.w, Rect{0, 0, v.sw, v.sh});
    std::vector<Rect> parts;
    for (const State::ShownPicture& p : s.pictures)
        if (p.composed)
            fill_output(v, p, to_output(v, p.dest), pixels->data(), v.w, 0, &parts);
    *width = v.w;
    *height = v.h;
    return true;
}

// ---- Clock --------------------------------------------------------------------------

uint32_t now_ms() {
    State& s = g();
    if (s.virtual_clock)
        return s.virtual_now.load(std::memory_order_relaxed);
    return boot_ms();
}

uint32_t run_ms() {
    return now_ms() - g().tick_origin;
}

bool virtual_clock() {
    return g().virtual_clock;
}

int64_t file_clock_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void let_time_pass(uint32_t ms) {
    State& s = g();
    deliver_signals();
    if (!s.virtual_clock)
        return;
    uint32_t now = now_ms();
    uint32_t target = now + std::min(ms, kForever - now);
    if (s.next_command < s.script.commands.size()) {
        uint32_t next = s.script.commands[s.next_command].time;
        if (next > now)
            target = std::min(target, next);
    } else {
        if (now >= s.script.end_time)
            exit_process(3);
        target = std::min(target, s.script.end_time);
    }
    s.virtual_now = target;
}

// ---- Input --------------------------------------------------------------------------

bool wait_event(uint32_t deadline_ms, InputEvent* out) {
    State& s = g();
    run_idle_hooks();
    if (!presentation_held())
        present_now();
    for (;;) {
        if (s.display)
            s.display->pump(0);
        if (deliver_signals())
            return false; // the caller looks at what the program made of it
        if (take(out))
            return true;
        if (run_due_command(true))
            continue;
        uint32_t now = now_ms();
        if (deadline_ms != kForever && reached(deadline_ms, now))
            return false;
        uint32_t wake = deadline_ms;
        if (s.holding) {
            if (!presentation_held()) {
                present_now(); // the hold ran out while waiting: what is there shows
                continue;
            }
            wake = std::min(wake, s.hold_until);
        }
        if (s.script_active) {
            bool more = s.next_command < s.script.commands.size();
            if (!more && reached(s.script.end_time, now))
                exit_process(3); // the script is over and the program still waits
            wake = earlier(wake, more ? s.script.commands[s.next_command].time : s.script.end_time);
        }
        const uint32_t left = wake == kForever ? kForever : reached(wake, now) ? 0 : wake - now;
        if (s.virtual_clock) {
            s.virtual_now = std::max(wake, now);
        } else if (s.display) {
            s.display->pump(left);
        } else {
            std::unique_lock lock(s.sleep_mutex);
            s.sleep_cv.wait_for(lock, std::chrono::milliseconds(left), [] {
                return (g_end_signal.load() != 0 && !g().end_delivered) || g_next_clip.load();
            });
        }
    }
}

bool poll_event(InputEvent* out) {
    State& s = g();
    if (s.display) {
        uint32_t now = now_ms();
        if (now - s.last_present >= kPresentIntervalMs && !presentation_held())
            present_now();
        // A loop that polls without waiting would ask the X server each time round.
        if (now - s.last_pump >= kPollPumpMs || now < s.last_pump) {
            s.display->pump(0);
            s.last_pump = now;
        }
    }
    deliver_signals();
    if (take(out))
        return true;
    while (run_due_command(false))
        if (take(out))
            return true;
    return false;
}

void inject_input(const InputEvent& e) {
    switch (e.kind) {
    case InputKind::MouseMove:
    case InputKind::ButtonDown:
    case InputKind::ButtonUp:
        post_mouse(e.kind, e.button, e.x, e.y);
        break;
    case InputKind::KeyDown:
    case InputKind::KeyUp:
        post_key(e.kind, e.vk, e.scan, e.extended, e.ch);
        break;
    case InputKind::Wheel:
        post_wheel(e.wheel);
        break;
    case InputKind::Drop:
        post_drop(e.x, e.y, e.path);
        break;
    case InputKind::Quit:
        post_event(e);
        break;
    }
}

void cursor_pos(int* x, int* y) {
    *x = g().cursor_x;
    *y = g().cursor_y;
}

bool key_down(uint16_t v) {
    return v < 256 && g().keys[v];
}

void set_cursor_pos(int x, int y) {
    State& s = g();
    clamp_point(&x, &y);
    s.cursor_x = x;
    s.cursor_y = y;
    if (s.display)
        s.display->warp(x, y);
}

void clip_cursor(bool clip, int left, int top, int right, int bottom) {
    State& s = g();
    s.clipped = clip;
    s.clip = Rect{left, top, std::max(left + 1, right), std::max(top + 1, bottom)};
    if (s.display)
        s.display->confine(clip, s.clip);
    if (!clip)
        return;
    int x = s.cursor_x, y = s.cursor_y;
    clamp_point(&x, &y);
    if (x != s.cursor_x || y != s.cursor_y)
        set_cursor_pos(x, y);
}

int make_cursor(const uint32_t* argb, int width, int height, int hot_x, int hot_y) {
    static int headless_ids = 0;
    State& s = g();
    if (!argb || width <= 0 || height <= 0)
        return 0;
    if (s.display)
        return s.display->make_cursor(argb, width, height, hot_x, hot_y);
    return ++headless_ids;
}

void set_cursor(int cursor_id) {
    if (g().display)
        g().display->set_cursor(cursor_id);
}

bool hold_input() {
    State& s = g();
    if (!s.display)
        return true;
    if (s.display->hold_input())
        return true;
    std::fprintf(stderr, "vantle: cannot take the keyboard and the pointer (another program "
                         "holds them): the clips play, but the desktop is not protected\n");
    return false;
}

bool framed_window() {
    return g().display && g().display->framed();
}

void set_window_title(std::string_view cp1252_title) {
    if (g().display)
        g().display->set_title(cp1252_to_utf8(cp1252_title));
}

void set_window_icon(const uint32_t* argb, int width, int height) {
    if (g().display && argb && width > 0 && height > 0)
        g().display->set_icon(argb, width, height);
}

void beep(int type) {
    audio_beep(type);
}

} // namespace host
