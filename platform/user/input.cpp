// Input: host events become mouse and key messages when the queue reaches them (routing
// looks at the windows as they are then: capture, WM_NCHITTEST, disabled windows, double
// clicks, activation by click), the key state tables, focus, activation and capture,
// hit testing and coordinate mapping.
#include <algorithm>
#include <cstdlib>

#include "internal.h"
#include "user/user.h"

namespace user::detail {

// These are handles, not pointers. Any message sent can run a handler that destroys a window, so
// the code below asks win() again after a send instead of relying on an earlier answer;
// window_gone zeroes them for a destroyed window.
HWND g_focus = 0;
HWND g_active = 0;
HWND g_capture = 0;

namespace {

// Filled at the back by queue_raw and pull_host_events; next_input takes one event at a time from
// the front, and only when no routed message fits.
std::deque<host::InputEvent> g_raw; // events not yet routed
// Entries leave when next_input removes them or when window_gone drops those of a destroyed
// window.
std::deque<MSG> g_routed;           // routed input messages, in order

// Key state as of the messages taken (GetKeyState) and as of the events seen (async).
uint8_t g_key_state[256] = {};
// Set while an event is routed, so a key can show as down here before the program has taken its
// message.
bool g_async[256] = {};

// The longest gap between two presses of a double click, in the unit of the event times; passing 0
// to SetDoubleClickTime brings back 500.
UINT g_dblclk_time = 500;
// The last press that may begin a double click. A double click clears valid, so a third quick
// press counts as a new first one.
struct LastClick {
    UINT message = 0; // client or non-client down message (the plain form)
    HWND hwnd = 0;
    uint32_t time = 0;
    int x = 0, y = 0;
    bool valid = false;
} g_last_click;

// Down if either source says so: the table kept by routing, which also covers events put in
// through inject_input, or the host itself. The mask keeps the index within the 256 entries.
bool async_down(int vk) {
    return g_async[vk & 0xFF] || host::key_down(static_cast<uint16_t>(vk));
}

// Buttons come from the routed table alone, Shift and Control also from the host. route_mouse has
// already recorded the event's own button, so WM_LBUTTONDOWN carries MK_LBUTTON and the matching
// WM_LBUTTONUP does not.
WPARAM mouse_keys() {
    WPARAM mk = 0;
    if (g_async[VK_LBUTTON]) {
        mk |= MK_LBUTTON;
    }
    if (g_async[VK_RBUTTON]) {
        mk |= MK_RBUTTON;
    }
    if (g_async[VK_MBUTTON]) {
        mk |= MK_MBUTTON;
    }
    if (async_down(VK_SHIFT)) {
        mk |= MK_SHIFT;
    }
    if (async_down(VK_CONTROL)) {
        mk |= MK_CONTROL;
    }
    return mk;
}

// The window at a screen point below `w` (inclusive), or none when everything there is
// transparent. `ht` receives the hit-test code.
HWND hit(Window* w, int x, int y, INT* ht) {
    // Saved because a hit test sent to a child may destroy this window; after the loop only the
    // handle is used.
    HWND self = w->hwnd;
    if (w->cr.contains(x, y)) {
        // A copy, since handlers run by the recursion may create, destroy or reorder children
        // during the loop.
        std::vector<HWND> kids = w->children;
        for (HWND c : kids) {
            Window* cw = win(c);
            if (cw == nullptr || !(cw->style & WS_VISIBLE) || !cw->wr.contains(x, y)) {
                continue;
            }
            if (cw->style & WS_DISABLED) {
                // Leaving the loop also skips the later siblings under the same point.
                break; // a disabled child: the parent gets the input
            }
            HWND r = hit(cw, x, y, ht);
            // Zero means that the child and what lies in it answered HTTRANSPARENT, or went away,
            // so the next sibling gets its turn.
            if (r != 0) {
                return r;
            }
        }
    }
    if (win(self) == nullptr) {
        return 0;
    }
    LRESULT r = send(self, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    // Narrowed to a signed word so that negative codes compare right: 0xFFFF becomes -1, which is
    // HTTRANSPARENT.
    INT code = static_cast<INT>(static_cast<int16_t>(r));
    if (code == HTTRANSPARENT || win(self) == nullptr) {
        return 0;
    }
    *ht = code;
    return self;
}

// The top-level window and hit code under a screen point; disabled top-level windows give
// HTERROR.
HWND route_point(int x, int y, INT* ht) {
    Window* d = win(desktop());
    if (d == nullptr) {
        return 0;
    }
    // Copied for the same reason as the children in hit.
    std::vector<HWND> tops = d->children;
    for (HWND t : tops) {
        Window* tw = win(t);
        if (tw == nullptr || !(tw->style & WS_VISIBLE) || !tw->wr.contains(x, y)) {
            continue;
        }
        // Decided before any hit test is sent: a disabled window gets no WM_NCHITTEST, yet still
        // covers the windows behind it.
        if (tw->style & WS_DISABLED) {
            *ht = HTERROR;
            return t;
        }
        HWND r = hit(tw, x, y, ht);
        if (r != 0) {
            return r;
        }
    }
    *ht = HTCLIENT;
    // Nothing claimed the point, so the desktop takes it as its client area.
    return desktop();
}

// A value outside the three buttons counts as the left one. button_vk falls back the same way,
// which keeps the message and the key table in agreement.
UINT button_message(host::MouseButton b, bool down) {
    switch (b) {
    case host::MouseButton::Left:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case host::MouseButton::Right:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case host::MouseButton::Middle:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
    return WM_LBUTTONDOWN;
}

int button_vk(host::MouseButton b) {
    switch (b) {
    case host::MouseButton::Left:
        return VK_LBUTTON;
    case host::MouseButton::Right:
        return VK_RBUTTON;
    case host::MouseButton::Middle:
        return VK_MBUTTON;
    }
    return VK_LBUTTON;
}

// Turns one event into at most one routed message. In order: record the button, find the target,
// offer activation, set the cursor, detect a double click, notify the parents, then build and
// queue the message. Most of these steps run window procedures, hence the repeated win() checks.
void route_mouse(const host::InputEvent& ev) {
    UINT msg = WM_MOUSEMOVE;
    if (ev.kind == host::InputKind::ButtonDown || ev.kind == host::InputKind::ButtonUp) {
        bool down = ev.kind == host::InputKind::ButtonDown;
        msg = button_message(ev.button, down);
        // Recorded before any early return, so a press that no window receives still shows in
        // GetAsyncKeyState.
        g_async[button_vk(ev.button)] = down;
    }
    HWND target;
    INT ht = HTCLIENT;
    // With capture there is no hit test: ht stays HTCLIENT and the point may lie outside the
    // target's client area. A capture whose window is gone is dropped first.
    if (g_capture != 0 && win(g_capture) != nullptr) {
        target = g_capture;
    } else {
        g_capture = 0;
        target = route_point(ev.x, ev.y, &ht);
    }
    if (target == 0) {
        return;
    }
    bool is_down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;

    if (ht == HTERROR) {
        // A disabled top-level window: only the cursor answers.
        send(target, WM_SETCURSOR, target, MAKELPARAM(static_cast<WORD>(HTERROR), msg));
        return;
    }

    // The target is asked, with its top-level window in wParam, only if that window is not already
    // active. This happens before the press is queued, so the program sees the activation first.
    if (is_down && g_capture == 0) {
        Window* tw = win(target);
        Window* top = top_level_of(tw);
        if (top != nullptr && top->hwnd != desktop() && top->hwnd != g_active) {
            LRESULT ma =
                send(target, WM_MOUSEACTIVATE, top->hwnd, MAKELPARAM(static_cast<WORD>(ht), msg));
            if (ma != MA_NOACTIVATE && win(top->hwnd) != nullptr) {
                activate(top->hwnd, WA_CLICKACTIVE);
            }
            // An eaten press is not queued and is not remembered as a first click either.
            if (ma == MA_ACTIVATEANDEAT || win(target) == nullptr) {
                return;
            }
        }
    }
    // Tested afresh, since a handler run by the activation may have called SetCapture; no
    // WM_SETCURSOR is sent while capture is held.
    if (g_capture == 0) {
        send(target, WM_SETCURSOR, target, MAKELPARAM(static_cast<WORD>(ht), msg));
        if (win(target) == nullptr) {
            return;
        }
    }
    Window* w = win(target);
    MSG m{};
    m.hwnd = target;
    m.time = ev.time;
    m.pt = POINT{static_cast<INT>(ev.x), static_cast<INT>(ev.y)};
    // With capture the message is a client one, whatever part of the window was hit.
    bool client = g_capture != 0 || ht == HTCLIENT;

    if (is_down) {
        // The times are unsigned, so the gap stays right when the clock wraps: 0x10 - 0xFFFFFFF0
        // gives 0x20. The distance limit is half the system rectangle to either side; with a width
        // of 4, a shift of 2 still counts and 3 does not.
        bool dbl = g_last_click.valid && g_last_click.message == msg &&
                   g_last_click.hwnd == target && ev.time - g_last_click.time <= g_dblclk_time &&
                   std::abs(ev.x - g_last_click.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                   std::abs(ev.y - g_last_click.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // In the client area the class must ask for double clicks with CS_DBLCLKS; outside it no
        // style is needed.
        bool allowed = !client || (w->cls->style & CS_DBLCLKS);
        if (dbl && allowed) {
            msg += 2; // xBUTTONDOWN -> xBUTTONDBLCLK
            g_last_click.valid = false;
        } else {
            // msg is still the plain down message here, so a right press after a left one never
            // pairs with it. A second press that is not allowed to be a double click lands here
            // too and becomes the new first one.
            g_last_click = LastClick{msg, target, ev.time, ev.x, ev.y, true};
        }
    }
    if (is_down && client && (w->style & WS_CHILD)) {
        // Button presses in a child are announced to its parents first.
        HWND child = target;
        // Climbs as long as the window is a child without WS_EX_NOPARENTNOTIFY, giving each parent
        // the point in its own client coordinates. The next step starts from the saved handle ph,
        // because the handler may have destroyed that parent.
        for (Window* c = w;
             c != nullptr && (c->style & WS_CHILD) && !(c->exstyle & WS_EX_NOPARENTNOTIFY);) {
            Window* p = win(c->parent);
            if (p == nullptr || p->hwnd == desktop()) {
                break;
            }
            HWND ph = p->hwnd;
            bool dbl =
                msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
            // Parents get the plain down message even for a double click; msg - 2 undoes the step
            // made above.
            send(ph, WM_PARENTNOTIFY, dbl ? msg - 2 : msg,
                 MAKELPARAM(static_cast<WORD>(ev.x - p->cr.left),
                            static_cast<WORD>(ev.y - p->cr.top)));
            c = win(ph);
        }
        // Fetched again, as a parent's handler may have destroyed the child.
        if ((w = win(child)) == nullptr) {
            return;
        }
    }
    if (client) {
        m.message = msg;
        m.wParam = mouse_keys();
        m.lParam =
            MAKELPARAM(static_cast<WORD>(ev.x - w->cr.left), static_cast<WORD>(ev.y - w->cr.top));
    } else {
        // Both message groups run in the same order, so a shift converts them: WM_LBUTTONDOWN
        // 0x201 - 0x200 + 0xA0 = 0xA1, WM_NCLBUTTONDOWN. These messages carry the hit code and
        // screen coordinates instead of key flags and client coordinates.
        m.message = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        m.wParam = static_cast<WPARAM>(ht);
        m.lParam = MAKELPARAM(static_cast<WORD>(ev.x), static_cast<WORD>(ev.y));
    }
    // Consecutive moves to the same window collapse into the newest.
    if ((m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) && !g_routed.empty() &&
        g_routed.back().message == m.message && g_routed.back().hwnd == m.hwnd) {
        // Only the last entry is compared, so a move never merges across a button or key message
        // queued in between.
        g_routed.back() = m;
        return;
    }
    g_routed.push_back(m);
}

// Queues at most one message, for the focus window. Without a live focus window the active one
// gets it, always as a system key; without either, only the key table changes.
void route_key(const host::InputEvent& ev) {
    bool down = ev.kind == host::InputKind::KeyDown;
    int vk = ev.vk & 0xFF;
    // Read before the table is updated, because bit 30 of lParam tells whether the key was down
    // before this event.
    bool prev = vk != 0 && g_async[vk];
    if (vk != 0) {
        g_async[vk] = down;
    }
    // Alt's own release is still a system key, but no longer has Alt held (bit 29).
    bool alt = async_down(VK_MENU);
    bool ctrl = async_down(VK_CONTROL);
    // Ctrl held together with Alt makes the keys ordinary again, while F10 is a system key in any
    // case.
    bool sys = ((alt || vk == VK_MENU) && !ctrl) || vk == VK_F10;
    HWND target = g_focus;
    if (target == 0 || win(target) == nullptr) {
        target = g_active;
        sys = true;
    }
    if (target == 0 || win(target) == nullptr) {
        return;
    }
    MSG m{};
    m.hwnd = target;
    m.time = ev.time;
    m.pt = POINT{static_cast<INT>(ev.x), static_cast<INT>(ev.y)};
    m.message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    m.wParam = static_cast<WPARAM>(vk);
    // Starts with a repeat count of 1; the scan code goes to bits 16 to 23. Releasing a key with
    // scan code 0x1E, without Alt, gives 0xC01E0001: bits 30 and 31 are both set on release.
    uint64_t bits = 1;
    bits |= static_cast<uint64_t>(ev.scan & 0xFF) << 16;
    if (ev.extended) {
        bits |= 1ull << 24;
    }
    if (alt && !ctrl) {
        bits |= 1ull << 29;
    }
    if (prev || ev.repeat || !down) {
        bits |= 1ull << 30;
    }
    if (!down) {
        bits |= 1ull << 31;
    }
    // The character the key made travels above the classic 32 bits for TranslateMessage.
    if (down && ev.ch != 0) {
        // Bit 40 marks that a character is present and bits 32 to 39 hold it: 'a' (0x61) makes the
        // upper half 0x161.
        bits |= (static_cast<uint64_t>(ev.ch) << 32) | (1ull << 40);
    }
    m.lParam = static_cast<LPARAM>(bits);
    g_routed.push_back(m);
}

void route(const host::InputEvent& ev) {
    switch (ev.kind) {
    case host::InputKind::MouseMove:
    case host::InputKind::ButtonDown:
    case host::InputKind::ButtonUp:
        route_mouse(ev);
        break;
    case host::InputKind::KeyDown:
    case host::InputKind::KeyUp:
        route_key(ev);
        break;
    case host::InputKind::Wheel: {
        // The wheel goes to the focus window, not to the one under the pointer, and to the active
        // window if there is no live focus.
        HWND target = g_focus != 0 && win(g_focus) != nullptr ? g_focus : g_active;
        if (target == 0 || win(target) == nullptr) {
            break;
        }
        // Clamped to what a signed word holds. With WHEEL_DELTA at 120, 273 notches give 32760,
        // while 274 would give 32880 and become 32767.
        const int delta = std::clamp(ev.wheel * WHEEL_DELTA, -32768, 32767);
        MSG m{};
        m.hwnd = target;
        m.message = WM_MOUSEWHEEL;
        m.wParam = static_cast<WPARAM>(static_cast<int16_t>(delta));
        m.lParam = MAKELPARAM(static_cast<WORD>(ev.x), static_cast<WORD>(ev.y));
        m.time = ev.time;
        m.pt = POINT{static_cast<INT>(ev.x), static_cast<INT>(ev.y)};
        g_routed.push_back(m);
        break;
    }
    case host::InputKind::Drop: {
        // The window under the point that takes files, or the nearest ancestor that does.
        const POINT pt{static_cast<INT>(ev.x), static_cast<INT>(ev.y)};
        // WindowFromPoint sends no messages, so finding the target for a drop runs no window
        // procedure.
        HWND target = WindowFromPoint(pt);
        while (target != 0 && win(target) != nullptr &&
               (win(target)->exstyle & WS_EX_ACCEPTFILES) == 0) {
            target = win(target)->parent;
        }
        if (target == 0 || win(target) == nullptr || target == desktop()) {
            break;
        }
        MSG m{};
        m.hwnd = target;
        m.message = WM_DROPFILES;
        // make_drop stores the path and the point in the target's client coordinates in a global
        // memory block, which DragFinish frees. A zero handle means no block was made, and nothing
        // is queued.
        m.wParam = static_cast<WPARAM>(make_drop(target, pt, ev.path));
        m.time = ev.time;
        m.pt = pt;
        if (m.wParam != 0) {
            g_routed.push_back(m);
        }
        break;
    }
    case host::InputKind::Quit: {
        // A quit request becomes WM_CLOSE for the active window, or else for the first visible
        // top-level one, which leaves the decision to the program. The process is ended directly
        // only when there is no such window.
        HWND target = g_active;
        if (target == 0 || win(target) == nullptr) {
            Window* d = win(desktop());
            target = 0;
            if (d != nullptr) {
                for (HWND t : d->children) {
                    if (is_visible(win(t))) {
                        target = t;
                        break;
                    }
                }
            }
        }
        if (target == 0) {
            host::exit_process(0);
        }
        PostMessage(target, WM_CLOSE, 0, 0);
        break;
    }
    }
}

// A range of 0, 0 lets every message number through. A window filter accepts the window itself and
// its descendants.
bool matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
    if (!((lo == 0 && hi == 0) || (m.message >= lo && m.message <= hi))) {
        return false;
    }
    return filter == 0 || m.hwnd == filter || is_descendant(filter, m.hwnd);
}

void took(const MSG& m) {
    // GetKeyState follows the messages as they are taken.
    int vk = -1;
    bool down = false;
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        vk = m.wParam & 0xFF;
        down = true;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        vk = m.wParam & 0xFF;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        vk = VK_LBUTTON;
        down = true;
        break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        vk = VK_LBUTTON;
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
        vk = VK_RBUTTON;
        down = true;
        break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
        vk = VK_RBUTTON;
        break;
    default:
        break;
    }
    // Leaves out messages that concern no key (-1) as well as key code 0.
    if (vk > 0) {
        bool was = (g_key_state[vk] & 0x80) != 0;
        // The low bit flips on a new press but not on auto-repeat. From 0x00, a press gives 0x81,
        // its release 0x01, the next press 0x80 and its release 0x00. TranslateMessage reads this
        // bit of VK_CAPITAL for Caps Lock.
        if (down && !was) {
            g_key_state[vk] ^= 0x01;
        }
        g_key_state[vk] = static_cast<uint8_t>((g_key_state[vk] & 0x01) | (down ? 0x80 : 0));
    }
}

} // namespace

void queue_raw(const host::InputEvent& ev) {
    g_raw.push_back(ev);
}

// Appends what the host has ready behind the events already waiting, without routing any of it.
void pull_host_events() {
    host::InputEvent ev;
    while (host::poll_event(&ev)) {
        g_raw.push_back(ev);
    }
}

// True does not promise a message: a raw event may be routed to nothing, or to something the
// caller's filter rejects.
bool input_waiting() {
    return !g_raw.empty() || !g_routed.empty();
}

// Looks through the routed messages first, then routes raw events one by one until a match turns
// up or none are left. Messages that do not match stay queued in order. Without remove, the
// message stays as well and the key state is not touched.
bool next_input(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    size_t i = 0;
    for (;;) {
        for (; i < g_routed.size(); ++i) {
            if (matches(g_routed[i], filter, lo, hi)) {
                *out = g_routed[i];
                if (remove) {
                    g_routed.erase(g_routed.begin() + static_cast<long>(i));
                    took(*out);
                }
                return true;
            }
        }
        if (g_raw.empty()) {
            return false;
        }
        host::InputEvent ev = g_raw.front();
        // Taken off before routing, because route sends messages whose handlers may themselves
        // read input and come back here; they must not meet this event again.
        g_raw.pop_front();
        route(ev);
        // Routing may have collapsed a move into an earlier entry: look again from there.
        if (i > 0 && i >= g_routed.size()) {
            // After a search through three entries i is 3. If the new move replaced the last one,
            // the size is still 3, so i steps back to 2 and the replaced entry is tested.
            i = g_routed.size() - 1;
        }
    }
}

// Sends nothing: focus, capture and activation are simply zeroed. Raw events name no window yet,
// so they stay and find their target when they are routed.
void window_gone(HWND hwnd) {
    if (g_focus == hwnd) {
        g_focus = 0;
    }
    if (g_capture == hwnd) {
        g_capture = 0;
    }
    if (g_active == hwnd) {
        g_active = 0;
    }
    if (g_last_click.hwnd == hwnd) {
        g_last_click.valid = false;
    }
    g_routed.erase(std::remove_if(g_routed.begin(), g_routed.end(),
                                  [&](const MSG& m) { return m.hwnd == hwnd; }),
                   g_routed.end());
}

static void send_activate_app(bool active) {
    Window* d = win(desktop());
    if (d == nullptr) {
        return;
    }
    // Copied, as a handler may create or destroy top-level windows during the loop.
    std::vector<HWND> tops = d->children;
    for (HWND t : tops) {
        send(t, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
    }
}

// The old window is told while g_active still names it; then g_active changes, and the new window
// is raised and told. After that, each step first checks that h is alive and still active, because
// a handler may destroy it or activate another window. In that case the nested call has the last
// word and this one stops.
void activate(HWND h, WPARAM how) {
    if (h == desktop()) {
        h = 0;
    }
    if (h != 0 && win(h) == nullptr) {
        return;
    }
    if (h == g_active) {
        return;
    }
    HWND old = g_active;
    if (Window* ow = win(old)) {
        send(old, WM_NCACTIVATE, FALSE, 0);
        if ((ow = win(old)) != nullptr) {
            send(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(h, (ow->style & WS_MINIMIZE) ? 1 : 0));
        }
    }
    if (h != 0 && win(h) == nullptr) {
        return;
    }
    g_active = h;
    // True only if exactly one side is missing, so when the program as a whole gains or loses
    // activation. Between two live windows of its own it is false != false, and no WM_ACTIVATEAPP
    // goes out.
    if ((old == 0 || win(old) == nullptr) != (h == 0)) {
        send_activate_app(h != 0);
    }
    if (h == 0) {
        if (g_focus != 0) {
            SetFocus(0);
        }
        return;
    }
    Window* w = win(h);
    if (w == nullptr) {
        return;
    }
    // The flags leave position and size alone, so only the stacking order changes.
    set_window_pos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (win(h) == nullptr || g_active != h) {
        return;
    }
    send(h, WM_NCACTIVATE, TRUE, 0);
    if ((w = win(h)) == nullptr || g_active != h) {
        return;
    }
    send(h, WM_ACTIVATE, how, MAKELPARAM(old, (w->style & WS_MINIMIZE) ? 1 : 0));
    // The window now in front may realise its palette as the foreground one.
    if (win(h) != nullptr && g_active == h) {
        send(h, WM_QUERYNEWPALETTE, 0, 0);
    }
    // Keys must not keep going to a window of the inactive one.
    if (g_active == h && g_focus != 0 && !is_descendant(h, g_focus)) {
        SetFocus(0);
    }
}

// Sends nothing, so windows that held the focus or the activation are not told.
void reset_input() {
    g_raw.clear();
    g_routed.clear();
    std::fill(std::begin(g_key_state), std::end(g_key_state), 0);
    std::fill(std::begin(g_async), std::end(g_async), false);
    g_last_click = LastClick{};
    g_focus = g_active = g_capture = 0;
    g_dblclk_time = 500;
}

} // namespace user::detail

using namespace user::detail;

namespace user {
// Such an event waits behind those already in the raw queue and is routed exactly like a host
// event.
void inject_input(const host::InputEvent& ev) {
    queue_raw(ev);
}
} // namespace user

// ---- Focus, activation, capture -------------------------------------------------------------

HWND SetFocus(HWND h) {
    // Returns the window that had the focus. 0 can mean that there was none, but also that h is no
    // window, that a hook refused, or that h died during activation.
    HWND old = g_focus;
    if (h != 0) {
        Window* w = win(h);
        if (w == nullptr) {
            return 0;
        }
        if (h == old) {
            return old;
        }
        Window* top = top_level_of(w);
        // The top-level window is activated first, because activate takes the focus away from any
        // window outside the active one.
        if (top != nullptr && top->hwnd != desktop() && top->hwnd != g_active) {
            activate(top->hwnd, WA_ACTIVE);
            if (win(h) == nullptr) {
                return 0;
            }
            // Activation ran handlers that may have moved the focus, even to h itself, so the old
            // value is read again.
            old = g_focus;
            if (h == old) {
                return old;
            }
        }
    } else if (old == 0) {
        return 0;
    }
    // A nonzero answer from the hook refuses the change before either window gets a focus message.
    if (has_hooks(WH_CBT) && call_hooks(WH_CBT, HCBT_SETFOCUS, h, old) != 0) {
        return 0;
    }
    if (old != 0 && win(old) != nullptr) {
        send(old, WM_KILLFOCUS, h, 0);
    }
    // The WM_KILLFOCUS handler may have destroyed the new window; the focus is then left with
    // none.
    if (h != 0 && win(h) == nullptr) {
        g_focus = 0;
        return old;
    }
    g_focus = h;
    if (h != 0) {
        send(h, WM_SETFOCUS, old, 0);
    }
    return old;
}

HWND GetFocus() {
    return win(g_focus) ? g_focus : 0;
}

HWND SetActiveWindow(HWND h) {
    HWND old = g_active;
    Window* w = win(h);
    // A child window or a dead handle changes nothing; the result is then simply the current
    // active window.
    if (w == nullptr || !is_top_level(w)) {
        return old;
    }
    activate(h, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() {
    return win(g_active) ? g_active : 0;
}

// A handle that names no window ends the capture, just as ReleaseCapture does. The window losing
// it gets no message.
HWND SetCapture(HWND h) {
    HWND old = g_capture;
    g_capture = win(h) ? h : 0;
    return old;
}

void ReleaseCapture() {
    g_capture = 0;
}

HWND GetCapture() {
    return win(g_capture) ? g_capture : 0;
}

static HWND g_sysmodal = 0;
HWND SetSysModalWindow(HWND h) {
    HWND old = g_sysmodal;
    g_sysmodal = h;
    return old;
}
HWND GetSysModalWindow() {
    return win(g_sysmodal) ? g_sysmodal : 0;
}

// ---- Keys -----------------------------------------------------------------------------------

INT GetKeyState(INT vk) {
    // The down state moves to bit 15, which makes the result negative while the key is held, and
    // the toggle stays in bit 0: 0x81 gives 0x8001, read as -32767.
    uint8_t s = g_key_state[vk & 0xFF];
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
        // The generic keys stay in step with their own messages only.
        return static_cast<INT>(static_cast<int16_t>(((s & 0x80) ? 0x8000 : 0) | (s & 1)));
    }
    return static_cast<INT>(static_cast<int16_t>(((s & 0x80) ? 0x8000 : 0) | (s & 1)));
}

INT GetAsyncKeyState(INT vk) {
    // Answers from the events seen, not the messages taken, so it can differ from GetKeyState
    // while input is still queued. A held key gives -32768.
    return async_down(vk & 0xFF) ? static_cast<INT>(static_cast<int16_t>(0x8000)) : 0;
}

void GetKeyboardState(BYTE* state) {
    // The whole table is copied, so the buffer must hold 256 bytes.
    if (state != nullptr) {
        std::copy(std::begin(g_key_state), std::end(g_key_state), state);
    }
}

// The low byte of the result is the virtual key, the next one the modifiers: 0x100 Shift, 0x200
// Ctrl. So 'a' gives 0x41, 'A' 0x141 and '!' 0x131; a character without a key gives -1.
INT VkKeyScan(UINT ch) {
    ch &= 0xFF;
    if (ch >= 'a' && ch <= 'z') {
        return static_cast<INT>(ch - 'a' + 'A');
    }
    if (ch >= 'A' && ch <= 'Z') {
        return static_cast<INT>(0x100 | ch);
    }
    if (ch >= '0' && ch <= '9') {
        return static_cast<INT>(ch);
    }
    // Control characters are Ctrl with a letter: 3 gives 0x200 | 0x43 = 0x243. Codes 8, 9 and 13
    // have keys of their own and are left to the table.
    if (ch >= 1 && ch <= 26 && ch != 8 && ch != 9 && ch != 13) {
        return static_cast<INT>(0x200 | (ch - 1 + 'A'));
    }
    static const struct {
        char c;
        int code;
    } table[] = {
        {' ', 0x20},  {'\r', 0x0D}, {'\t', 0x09}, {'\b', 0x08}, {27, 0x1B},   {')', 0x130},
        {'!', 0x131}, {'@', 0x132}, {'#', 0x133}, {'$', 0x134}, {'%', 0x135}, {'^', 0x136},
        {'&', 0x137}, {'*', 0x138}, {'(', 0x139}, {';', 0xBA},  {':', 0x1BA}, {'=', 0xBB},
        {'+', 0x1BB}, {',', 0xBC},  {'<', 0x1BC}, {'-', 0xBD},  {'_', 0x1BD}, {'.', 0xBE},
        {'>', 0x1BE}, {'/', 0xBF},  {'?', 0x1BF}, {'`', 0xC0},  {'~', 0x1C0}, {'[', 0xDB},
        {'{', 0x1DB}, {'\\', 0xDC}, {'|', 0x1DC}, {']', 0xDD},  {'}', 0x1DD}, {'\'', 0xDE},
        {'"', 0x1DE},
    };
    for (const auto& e : table) {
        if (static_cast<unsigned char>(e.c) == ch) {
            return static_cast<INT>(e.code);
        }
    }
    return -1;
}

UINT MapVirtualKey(UINT code, UINT type) {
    if (type == 2) { // virtual key to unshifted character
        if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || code == VK_SPACE) {
            return code;
        }
        // Runs VkKeyScan backwards over printable ASCII and accepts only characters needing no
        // modifier: 0xBA gives ';' and not ':', whose code is 0x1BA.
        for (UINT c = 32; c < 127; ++c) {
            INT v = VkKeyScan(c);
            if (v != -1 && (v & 0xFF) == code && (v & 0xFF00) == 0) {
                return c;
            }
        }
    }
    return 0;
}

UINT GetDoubleClickTime() {
    return g_dblclk_time;
}
void SetDoubleClickTime(UINT ms) {
    g_dblclk_time = ms == 0 ? 500 : ms;
}
BOOL SwapMouseButton(BOOL) {
    return FALSE;
}

// WM_KEYDOWN -> WM_CHAR and WM_SYSKEYDOWN -> WM_SYSCHAR, from the character the host gave
// with the key or else the US layout and the shift state.
BOOL TranslateMessage(const MSG* m) {
    if (m == nullptr || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)) {
        return FALSE;
    }
    uint64_t bits = static_cast<uint64_t>(m->lParam);
    UINT ch = 0;
    if (bits & (1ull << 40)) {
        ch = static_cast<UINT>((bits >> 32) & 0xFF);
    } else {
        UINT vk = m->wParam;
        // Uses the state as of the messages taken, so a letter typed with Shift stays a capital
        // even if Shift has since been released.
        bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
        if (vk >= 'A' && vk <= 'Z') {
            if (ctrl) {
                ch = vk - 'A' + 1;
            } else {
                // Shift and Caps Lock cancel each other: with both on, the letter is small.
                ch = (shift != caps) ? vk : vk - 'A' + 'a';
            }
        } else if (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB || vk == VK_BACK ||
                   vk == VK_SPACE) {
            ch = vk;
        } else if (!ctrl) {
            // Finds the character whose key and Shift bit both match: key 0x31 gives '!' with
            // Shift and '1' without. The mask 0x600 rules out characters that need Ctrl or Alt.
            for (UINT c = 32; c < 127; ++c) {
                INT v = VkKeyScan(c);
                if (v != -1 && (v & 0xFF) == vk && (((v >> 8) & 1) != 0) == shift &&
                    (v & 0x600) == 0) {
                    ch = c;
                    break;
                }
            }
        }
    }
    // A key for which neither source has a character, such as an arrow key, produces no message.
    if (ch == 0) {
        return FALSE;
    }
    // The new message keeps the key's time, point and low 32 bits of lParam; the character carried
    // above them is cut off.
    UINT cm = m->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    if (m->hwnd != 0 && win(m->hwnd) == nullptr) {
        return FALSE;
    }
    // The character is the very next message, ahead of anything posted meanwhile.
    post_front(MSG{m->hwnd, cm, static_cast<WPARAM>(ch),
                   static_cast<LPARAM>(static_cast<uint32_t>(bits)), m->time, m->pt});
    return TRUE;
}

// ---- Points ---------------------------------------------------------------------------------

void ClientToScreen(HWND h, POINT* p) {
    // cr is the client area in screen coordinates, so adding its corner converts the point.
    // Without a live window the point stays as it was.
    Window* w = win(h);
    if (w != nullptr && p != nullptr) {
        p->x = static_cast<INT>(p->x + w->cr.left);
        p->y = static_cast<INT>(p->y + w->cr.top);
    }
}

// The inverse of ClientToScreen: the client corner is subtracted.
void ScreenToClient(HWND h, POINT* p) {
    Window* w = win(h);
    if (w != nullptr && p != nullptr) {
        p->x = static_cast<INT>(p->x - w->cr.left);
        p->y = static_cast<INT>(p->y - w->cr.top);
    }
}

// A zero handle stands for the desktop on either side. With client corners at (100, 50) and (30,
// 20), the shift is (70, 30), and (5, 5) becomes (75, 35).
void MapWindowPoints(HWND from, HWND to, POINT* pts, UINT n) {
    Window* f = win(from ? from : desktop());
    Window* t = win(to ? to : desktop());
    if (f == nullptr || t == nullptr || pts == nullptr) {
        return;
    }
    int dx = f->cr.left - t->cr.left, dy = f->cr.top - t->cr.top;
    for (UINT i = 0; i < n; ++i) {
        pts[i].x = static_cast<INT>(pts[i].x + dx);
        pts[i].y = static_cast<INT>(pts[i].y + dy);
    }
}

// pt is in client coordinates of the parent. Only direct children are looked at; hidden ones are
// skipped, disabled ones are not.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    Window* p = win(parent);
    if (p == nullptr) {
        return 0;
    }
    int x = p->cr.left + pt.x, y = p->cr.top + pt.y;
    // Tested against the whole window, so a point on the parent's border is not rejected here.
    if (!p->wr.contains(x, y)) {
        return 0;
    }
    for (HWND c : p->children) {
        Window* cw = win(c);
        if (cw != nullptr && (cw->style & WS_VISIBLE) && cw->wr.contains(x, y)) {
            return c;
        }
    }
    return parent;
}

// Descends one level at a time by rectangles alone. Unlike hit it sends no WM_NCHITTEST, so
// windows that would answer HTTRANSPARENT are found too.
HWND WindowFromPoint(POINT pt) {
    Window* d = win(desktop());
    if (d == nullptr) {
        return 0;
    }
    int x = pt.x, y = pt.y;
    Window* w = d;
    for (;;) {
        Window* next = nullptr;
        // The desktop's children are searched even for a point outside its client area.
        if (w->cr.contains(x, y) || w == d) {
            for (HWND c : w->children) {
                Window* cw = win(c);
                if (cw != nullptr && (cw->style & WS_VISIBLE) && cw->wr.contains(x, y)) {
                    next = cw;
                    break;
                }
            }
        }
        if (next == nullptr) {
            return w->hwnd;
        }
        // A disabled child gives way to its parent, while a disabled top-level window is still
        // entered.
        if ((next->style & WS_DISABLED) && (next->style & WS_CHILD)) {
            return w->hwnd;
        }
        w = next;
    }
}
