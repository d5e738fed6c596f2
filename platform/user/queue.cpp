// The message queue: sending, posting, GetMessage / PeekMessage with their order (posted,
// input, WM_QUIT, WM_PAINT, WM_TIMER), waiting on the host, timers and hooks.
#include <algorithm>
#include <climits>
#include <map>

#include "internal.h"
#include "user/user.h"

namespace user::detail {

namespace {

// Hands out messages by building most of them on demand: posted messages sit in a deque, while
// quit is a flag and paints and timers are derived from state at the moment of asking. PeekMessage
// and GetMessage both go through next_message and then finish, which completes the message and
// runs the get-message hook. When nothing is found, wait_for_work sleeps until host input arrives
// or a timer or caret deadline passes, and the search restarts. Dispatching and sending call
// window procedures directly, so handlers and hooks can re-enter these functions and change the
// shared lists mid-call.
std::deque<MSG> g_posted;
// Quit is a flag, not an entry in g_posted, so it ranks below posted messages and input however
// early it was requested. A second request just overwrites the code.
bool g_quit = false;
WPARAM g_quit_code = 0;
MSG g_last{}; // the message most recently taken (GetMessageTime / GetMessagePos)

// due is an absolute time on the now() clock; elapse keeps the period as requested, even 0. A
// timer with hwnd 0 belongs to no window and is identified by its generated id alone.
struct Timer {
    HWND hwnd = 0;
    UINT id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    uint32_t due = 0;
};
std::vector<Timer> g_timers;
UINT g_next_timer_id = 0x100;

struct Hook {
    HHOOK handle = 0;
    INT id = 0;
    HOOKPROC proc = nullptr;
};
std::vector<Hook> g_hooks; // newest first
HHOOK g_next_hook = 0x100;

int g_send_depth = 0;

// A range of 0 to 0 means no filtering; any other pair is inclusive at both ends.
bool in_range(UINT m, UINT lo, UINT hi) {
    return (lo == 0 && hi == 0) || (m >= lo && m <= hi);
}

bool matches_window(HWND target, HWND filter) {
    return filter == 0 || target == filter || is_descendant(filter, target);
}

// Milliseconds left, zero or negative once due. The unsigned subtraction read as signed survives
// the clock wrapping: due 5 at now 0xFFFFFFFB gives 10.
int32_t until(uint32_t due) {
    return static_cast<int32_t>(due - now());
}

} // namespace

uint32_t now() {
    return host::now_ms();
}

void post_front(const MSG& m) {
    g_posted.push_front(m);
}

void set_message_info(const MSG& m) {
    g_last = m;
}

// Matches this exact handle only; messages for child windows stay queued.
void remove_window_messages(HWND hwnd) {
    g_posted.erase(std::remove_if(g_posted.begin(), g_posted.end(),
                                  [&](const MSG& m) { return m.hwnd == hwnd; }),
                   g_posted.end());
}

void kill_window_timers(HWND hwnd) {
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(),
                                  [&](const Timer& t) { return t.hwnd == hwnd; }),
                   g_timers.end());
}

// Compares time left rather than raw due values, so a due time just past the clock's wrap does not
// look earliest. UINT32_MAX means there is no timer; an overdue timer yields the current time,
// which ends a wait at once.
uint32_t next_timer_due() {
    uint32_t best = UINT32_MAX;
    bool any = false;
    int32_t best_left = INT32_MAX;
    for (const Timer& t : g_timers) {
        int32_t left = until(t.due);
        if (!any || left < best_left) {
            best_left = left;
            best = t.due;
            any = true;
        }
    }
    if (!any) {
        return UINT32_MAX;
    }
    return best_left <= 0 ? now() : best;
}

bool has_hooks(INT id) {
    return std::any_of(g_hooks.begin(), g_hooks.end(), [&](const Hook& h) { return h.id == id; });
}

// Runs only the first matching hook from start on. Older hooks of the same kind run only if that
// procedure passes the call along through CallNextHookEx. The pointer is copied out first because
// the procedure may install or remove hooks, which moves the vector's elements.
static LRESULT call_from(size_t start, INT id, INT code, WPARAM wp, LPARAM lp) {
    for (size_t i = start; i < g_hooks.size(); ++i) {
        if (g_hooks[i].id == id) {
            HOOKPROC proc = g_hooks[i].proc;
            return proc(code, wp, lp);
        }
    }
    return 0;
}

LRESULT call_hooks(INT id, INT code, WPARAM wp, LPARAM lp) {
    return call_from(0, id, code, wp, lp);
}

LRESULT send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(hwnd);
    if (w == nullptr || w->proc == nullptr) {
        return 0;
    }
    if (has_hooks(WH_CALLWNDPROC)) {
        CWPSTRUCT cwp{lp, wp, msg, hwnd};
        call_hooks(WH_CALLWNDPROC, HC_ACTION, 0, reinterpret_cast<LPARAM>(&cwp));
        // The hook may have destroyed the window, so the handle is looked up again before the old
        // pointer is used.
        if ((w = win(hwnd)) == nullptr) {
            return 0;
        }
        // The hook gets a pointer to cwp, so any changes it made to the message or its parameters
        // take effect here.
        msg = cwp.message;
        wp = cwp.wParam;
        lp = cwp.lParam;
    }
    WNDPROC proc = w->proc;
    ++g_send_depth;
    LRESULT r = proc(hwnd, msg, wp, lp);
    --g_send_depth;
    return r;
}

// Finds the next message in queue order. Returns false when nothing is waiting.
static bool next_message(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    pull_host_events();
    caret_tick();
    for (;;) {
        // Posted messages.
        const size_t posted = g_posted.size();
        // The scan takes the oldest match, not just the front entry, so a filtered call can
        // overtake messages posted earlier that it does not accept.
        for (auto it = g_posted.begin(); it != g_posted.end(); ++it) {
            if (in_range(it->message, lo, hi) &&
                (filter == 0 || matches_window(it->hwnd, filter))) {
                *out = *it;
                if (remove) {
                    g_posted.erase(it);
                }
                return true;
            }
        }
        // Input, past the keyboard hook.
        MSG in{};
        // Peeks first, without removing, so that the message can be classified before it is taken.
        if (next_input(&in, filter, lo, hi, false)) {
            bool key = in.message >= WM_KEYFIRST && in.message <= WM_KEYLAST &&
                       in.message != WM_CHAR && in.message != WM_SYSCHAR;
            // A removed key leaves the queue before the hook sees it: a hook that runs a
            // modal loop (a message box) must not meet the same key again there.
            if (remove) {
                next_input(&in, filter, lo, hi, true);
            }
            // A nonzero hook result swallows the key. When only peeking, the key is still queued
            // and must be dropped here, or the loop would meet it again forever. The search then
            // restarts from the posted messages, since the hook may have posted some.
            if (key && has_hooks(WH_KEYBOARD)) {
                LRESULT r = call_hooks(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, in.wParam,
                                       static_cast<LPARAM>(static_cast<uint32_t>(in.lParam)));
                if (r != 0) {
                    if (!remove) {
                        MSG drop{};
                        next_input(&drop, filter, lo, hi, true);
                    }
                    continue;
                }
            }
            *out = in;
            return true;
        }
        // Routing input can post instead (a close request from the display becomes
        // WM_CLOSE): look at the posted messages again before deciding there is nothing.
        if (g_posted.size() != posted)
            continue;
        break;
    }
    // The window filter is not consulted, but the message range is. The flag survives a peek and
    // is cleared only on removal, so one request yields one removed WM_QUIT.
    if (g_quit && in_range(WM_QUIT, lo, hi)) {
        *out = MSG{0, WM_QUIT, g_quit_code, 0, now(), {}};
        if (remove) {
            g_quit = false;
        }
        return true;
    }
    // Removal changes nothing here: the message is made from the window's pending paint state, so
    // it comes back on each call until that state is cleared elsewhere.
    if (in_range(WM_PAINT, lo, hi)) {
        HWND h = find_paint_window(filter);
        if (h != 0) {
            *out = MSG{h, WM_PAINT, 0, 0, now(), {}};
            return true;
        }
    }
    if (in_range(WM_TIMER, lo, hi)) {
        Timer* best = nullptr;
        for (Timer& t : g_timers) {
            if (until(t.due) > 0) {
                continue;
            }
            // A timer without a window is seen only by unfiltered calls.
            if (filter != 0 && (t.hwnd == 0 || !matches_window(t.hwnd, filter))) {
                continue;
            }
            // The most overdue timer wins: at 1000, one due at 900 (-100) goes before one due at
            // 950 (-50). Ties keep the one set earlier.
            if (best == nullptr || until(t.due) < until(best->due)) {
                best = &t;
            }
        }
        if (best != nullptr) {
            *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc),
                       now(),      {}};
            if (remove) {
                // Re-arms from now, not from the old due time, so missed periods collapse into one
                // message. With a period of 100 and a due time of 1000, a removal at 1350 sets the
                // next to 1450. The minimum of 1 keeps a zero period from being due again at once.
                best->due = now() + std::max<UINT>(best->elapse, 1);
            }
            return true;
        }
    }
    return false;
}

static void finish(MSG* m, bool remove) {
    if (m->message != WM_QUIT && m->time == 0) {
        m->time = now();
    }
    // Mouse and key messages keep the position they arrived with. Others get the cursor position
    // at retrieval, replacing the one stored when they were posted.
    if (m->message < WM_MOUSEFIRST || m->message > WM_MOUSELAST) {
        if (!(m->message >= WM_NCMOUSEMOVE && m->message <= WM_NCMBUTTONDBLCLK) &&
            !(m->message >= WM_KEYFIRST && m->message <= WM_KEYLAST)) {
            POINT p;
            GetCursorPos(&p);
            m->pt = p;
        }
    }
    if (remove) {
        // Recorded before the hook runs, so GetMessageTime and GetMessagePos report the message as
        // it was before any change by the hook. Peeking without removal leaves the record alone.
        set_message_info(*m);
        if (has_hooks(WH_GETMESSAGE)) {
            call_hooks(WH_GETMESSAGE, HC_ACTION, 0, reinterpret_cast<LPARAM>(m));
        }
    }
}

// Waits for anything the queue could hand out: input, or the next timer or caret blink.
static void wait_for_work() {
    uint32_t deadline = std::min(next_timer_due(), caret_next_due());
    host::InputEvent ev;
    if (host::wait_event(deadline, &ev)) {
        queue_raw(ev);
    }
}

// Returns the queue, timers and hooks to their starting state without calling anyone. Numbers
// given out by RegisterWindowMessage live in that function's own table and are kept.
void reset_queue() {
    g_posted.clear();
    g_quit = false;
    g_quit_code = 0;
    g_last = MSG{};
    g_timers.clear();
    g_next_timer_id = 0x100;
    g_hooks.clear();
    g_next_hook = 0x100;
    g_send_depth = 0;
}

} // namespace user::detail

using namespace user::detail;

LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (h == HWND_BROADCAST) {
        Window* d = win(desktop());
        if (d != nullptr) {
            // Iterates over a copy because the handlers can create or destroy top-level windows. A
            // handle that dies meanwhile fails the lookup in send and is skipped.
            std::vector<HWND> tops = d->children;
            for (HWND t : tops) {
                send(t, msg, wp, lp);
            }
        }
        return 0;
    }
    return send(h, msg, wp, lp);
}

BOOL PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (h == HWND_BROADCAST) {
        Window* d = win(desktop());
        if (d != nullptr) {
            for (HWND t : d->children) {
                g_posted.push_back(MSG{t, msg, wp, lp, now(), {}});
            }
        }
        return TRUE;
    }
    // Handle 0 is accepted and queues a message for no window; DispatchMessage finds no procedure
    // for it unless it is a timer with a callback, so the receiving loop must handle it itself.
    if (h != 0 && win(h) == nullptr) {
        return FALSE;
    }
    POINT p;
    GetCursorPos(&p);
    g_posted.push_back(MSG{h, msg, wp, lp, now(), p});
    return TRUE;
}

BOOL PostAppMessage(HTASK, UINT msg, WPARAM wp, LPARAM lp) {
    return PostMessage(0, msg, wp, lp);
}

void PostQuitMessage(INT code) {
    g_quit = true;
    g_quit_code = static_cast<WPARAM>(code);
}

// Never waits for a message. A null m still takes the message off the queue when PM_REMOVE is set.
BOOL PeekMessage(MSG* m, HWND h, UINT lo, UINT hi, UINT flags) {
    MSG tmp{};
    bool remove = (flags & PM_REMOVE) != 0;
    if (!next_message(&tmp, h, lo, hi, remove)) {
        return FALSE;
    }
    finish(&tmp, remove);
    if (m != nullptr) {
        *m = tmp;
    }
    return TRUE;
}

BOOL GetMessage(MSG* m, HWND h, UINT lo, UINT hi) {
    MSG tmp{};
    while (!next_message(&tmp, h, lo, hi, true)) {
        wait_for_work();
    }
    finish(&tmp, true);
    if (m != nullptr) {
        *m = tmp;
    }
    // Tested after the hook in finish has run, so a hook that rewrites the message also decides
    // this result.
    return tmp.message == WM_QUIT ? FALSE : TRUE;
}

// Looks without removing, so the message found is still there for the next call. The look still
// runs the keyboard hook, which can swallow a key, and the wait then goes on.
void WaitMessage() {
    MSG tmp{};
    while (!next_message(&tmp, 0, 0, 0, false)) {
        wait_for_work();
    }
}

void Yield() {
    // There is no other task to run; what a loop that yields while it watches the clock
    // needs is for time to pass, which the virtual clock of a headless run does only when
    // asked (the wall clock needs nothing).
    host::let_time_pass(1);
}

LRESULT DispatchMessage(const MSG* m) {
    if (m == nullptr) {
        return 0;
    }
    // A timer with a callback bypasses the window procedure, and so works for hwnd 0 too. With a
    // zero lParam it falls through and goes to the window like any other message.
    if ((m->message == WM_TIMER || m->message == WM_SYSTIMER) && m->lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(m->lParam);
        proc(m->hwnd, m->message, m->wParam, now());
        return 0;
    }
    Window* w = win(m->hwnd);
    if (w == nullptr || w->proc == nullptr) {
        return 0;
    }
    WNDPROC proc = w->proc;
    // Cleared before the call, so a request made while the handler runs is not wiped out
    // afterwards.
    if (m->message == WM_PAINT) {
        w->internal_paint = false;
    }
    return proc(m->hwnd, m->message, m->wParam, m->lParam);
}

DWORD GetMessageTime() {
    return g_last.time;
}
DWORD GetMessagePos() {
    // x is the low word and y the high word, each cut to 16 bits: x = -1, y = 2 gives 0x0002FFFF.
    // Callers must sign-extend the halves.
    return MAKELONG(static_cast<WORD>(g_last.pt.x), static_cast<WORD>(g_last.pt.y));
}
LONG GetMessageExtraInfo() {
    return 0;
}
BOOL InSendMessage() {
    return FALSE;
}
void ReplyMessage(LRESULT) {}

DWORD GetQueueStatus(UINT flags) {
    pull_host_events();
    UINT now_bits = 0;
    if (!g_posted.empty()) {
        now_bits |= QS_POSTMESSAGE;
    }
    if (input_waiting()) {
        // The check does not tell kinds of input apart, so both key and button bits are set for
        // either.
        now_bits |= QS_KEY | QS_MOUSEBUTTON;
    }
    if (any_paint_pending()) {
        now_bits |= QS_PAINT;
    }
    for (const Timer& t : g_timers) {
        if (until(t.due) <= 0) {
            now_bits |= QS_TIMER;
        }
    }
    now_bits &= flags;
    // The same bits fill both halves; no record is kept of what is new since the last call.
    return MAKELONG(now_bits, now_bits);
}

BOOL GetInputState() {
    pull_host_events();
    return input_waiting() ? TRUE : FALSE;
}

UINT RegisterWindowMessage(LPCSTR name) {
    static std::map<std::string, UINT> table;
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    // Names are folded to upper case, so spellings differing only in case share a number. Numbers
    // follow the order of first registration: 0xC000, 0xC001 and so on.
    std::string key = upper(name);
    auto it = table.find(key);
    if (it != table.end()) {
        return it->second;
    }
    UINT v = static_cast<UINT>(0xC000 + table.size());
    // A sum that wraps past the top of UINT lands below 0xC000 and is refused. Names already
    // registered were answered above and keep working.
    if (v < 0xC000) {
        return 0;
    }
    table[key] = v;
    return v;
}

// ---- Timers ---------------------------------------------------------------------------------

UINT SetTimer(HWND h, UINT id, UINT timeout, TIMERPROC proc) {
    if (h != 0 && win(h) == nullptr) {
        return 0;
    }
    uint32_t due = now() + std::max<UINT>(timeout, 1);
    if (h != 0) {
        for (Timer& t : g_timers) {
            // Setting an existing window timer again replaces its period and callback and restarts
            // its countdown, so a window has at most one timer per id.
            if (t.hwnd == h && t.id == id) {
                t.elapse = timeout;
                t.proc = proc;
                t.due = due;
                // Zero means failure, so a timer with id 0 reports 1. The stored id stays 0, and
                // that is the value KillTimer must be given.
                return id == 0 ? 1 : id;
            }
        }
        g_timers.push_back(Timer{h, id, timeout, proc, due});
        return id == 0 ? 1 : id;
    }
    // Without a window the callback is the only receiver. The caller's id is ignored and a free
    // one generated.
    if (proc == nullptr) {
        return 0;
    }
    UINT nid;
    // After the counter wraps, old ids may still be in use, so taken ones are skipped. Zero is
    // never produced.
    do {
        nid = g_next_timer_id++;
        if (g_next_timer_id == 0) {
            g_next_timer_id = 0x100;
        }
    } while (std::any_of(g_timers.begin(), g_timers.end(),
                         [&](const Timer& t) { return t.hwnd == 0 && t.id == nid; }));
    g_timers.push_back(Timer{0, nid, timeout, proc, due});
    return nid;
}

BOOL KillTimer(HWND h, UINT id) {
    auto it = std::find_if(g_timers.begin(), g_timers.end(),
                           [&](const Timer& t) { return t.hwnd == h && t.id == id; });
    if (it == g_timers.end()) {
        return FALSE;
    }
    g_timers.erase(it);
    // A WM_TIMER already taken from the queue is not recalled; none waits in it.
    return TRUE;
}

// ---- Hooks ----------------------------------------------------------------------------------

HHOOK SetWindowsHookEx(INT id, HOOKPROC proc, HINSTANCE, HTASK) {
    if (proc == nullptr || id < WH_MSGFILTER || id > WH_SHELL) {
        return 0;
    }
    HHOOK h = g_next_hook++;
    if (g_next_hook == 0) {
        g_next_hook = 0x100;
    }
    // Inserting at the front makes the newest hook run first and leaves the older ones behind it
    // for CallNextHookEx.
    g_hooks.insert(g_hooks.begin(), Hook{h, id, proc});
    return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    auto it = std::find_if(g_hooks.begin(), g_hooks.end(),
                           [&](const Hook& x) { return x.handle == hook; });
    if (it == g_hooks.end()) {
        return FALSE;
    }
    g_hooks.erase(it);
    return TRUE;
}

// Finds the caller's place by handle, not by a remembered index, so it holds when hooks were added
// or removed meanwhile. A hook that has removed itself is not found, and the chain ends with 0.
LRESULT CallNextHookEx(HHOOK hook, INT code, WPARAM wp, LPARAM lp) {
    auto it = std::find_if(g_hooks.begin(), g_hooks.end(),
                           [&](const Hook& x) { return x.handle == hook; });
    if (it == g_hooks.end()) {
        return 0;
    }
    INT id = it->id;
    return call_from(static_cast<size_t>(it - g_hooks.begin()) + 1, id, code, wp, lp);
}

HHOOK SetWindowsHook(INT id, HOOKPROC proc) {
    return SetWindowsHookEx(id, proc, 0, 0);
}

BOOL UnhookWindowsHook(INT id, HOOKPROC proc) {
    auto it = std::find_if(g_hooks.begin(), g_hooks.end(),
                           [&](const Hook& x) { return x.id == id && x.proc == proc; });
    if (it == g_hooks.end()) {
        return FALSE;
    }
    g_hooks.erase(it);
    return TRUE;
}

LRESULT DefHookProc(INT code, WPARAM wp, LPARAM lp, HHOOK* hook) {
    return hook ? CallNextHookEx(*hook, code, wp, lp) : 0;
}

// The system-wide filter goes first; a nonzero answer there means the WH_MSGFILTER hooks are not
// asked.
BOOL CallMsgFilter(MSG* m, INT code) {
    if (call_hooks(WH_SYSMSGFILTER, code, 0, reinterpret_cast<LPARAM>(m)) != 0) {
        return TRUE;
    }
    return call_hooks(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(m)) != 0 ? TRUE : FALSE;
}

// ---- Platform interface ---------------------------------------------------------------------

namespace user {

// Removing WM_QUIT cleared the flag, so a nested loop sets it again with the same code to let the
// outer loop end too.
void repost_quit(const MSG& msg) {
    PostQuitMessage(static_cast<INT>(msg.wParam));
}

// Blocks until it has removed a message. False means quit was met and put back, and the caller
// should leave its loop. msg must not be null, as it is read after the peek.
bool next_tracking_message(MSG* msg) {
    while (!PeekMessage(msg, 0, 0, 0, PM_REMOVE))
        WaitMessage();
    if (msg->message == WM_QUIT) {
        repost_quit(*msg);
        return false;
    }
    return true;
}

bool quit_pending() {
    return g_quit;
}

// Returns true when a message, input or quit is waiting, and false at the deadline. Timers and
// pending paints do not count, unlike in wait_for_work.
bool wait_input(uint32_t deadline_ms) {
    for (;;) {
        pull_host_events();
        if (!g_posted.empty() || input_waiting() || g_quit) {
            return true;
        }
        // UINT32_MAX means no deadline and needs its own test: at now 1000 the signed difference
        // is -1001, which would look long past.
        if (static_cast<int32_t>(deadline_ms - now()) <= 0 && deadline_ms != UINT32_MAX) {
            return false;
        }
        host::InputEvent ev;
        if (host::wait_event(deadline_ms, &ev)) {
            queue_raw(ev);
            return true;
        }
        return false;
    }
}

} // namespace user
