/*
 * Starts the host and the window system once per process and gives each test a reset desktop with
 * three window classes that share LogProc. The input helpers inject events into the window system;
 * pump dispatches what follows from them, and LogProc appends each message to the log that
 * messages and all_messages search. The log and the two answer maps are static because a window
 * procedure has no fixture object to reach, so SetUp must empty them between tests.
 */
#include "fixture.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

#include "headless.h"
#include "trace.h"

namespace user_test {

std::vector<Logged> UserTest::log;
std::map<HWND, COLORREF> UserTest::paint_color;
std::map<HWND, LRESULT> UserTest::hit_answer;

LRESULT CALLBACK UserTest::LogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Recorded before any handling, so messages sent while this one is handled come after it in
    // the log.
    log.push_back(Logged{h, msg, wp, lp});
    switch (msg) {
    case WM_NCHITTEST: {
        auto it = hit_answer.find(h);
        if (it != hit_answer.end()) {
            return it->second;
        }
        break;
    }
    case WM_PAINT: {
        // A window without an entry leaves its painting to DefWindowProc.
        auto it = paint_color.find(h);
        if (it == paint_color.end()) {
            break;
        }
        PAINTSTRUCT ps;
        // BeginPaint validates the update region; without it the window would keep getting
        // WM_PAINT.
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        HBRUSH br = CreateSolidBrush(it->second);
        FillRect(dc, &rc, br);
        DeleteObject(br);
        EndPaint(h, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

void UserTest::SetUp() {
    // Set only after a successful start, so later tests skip the start and go straight to the
    // reset.
    static bool started = false;
    if (!started) {
        // Headless, the run ends when the events script is over and the program waits: a
        // script of one long wait keeps the virtual clock free to move for the tests. Each
        // process has its own, so that a test starting beside it never empties it.
        std::string script =
            ::testing::TempDir() + "user_tests_events_" + std::to_string(getpid()) + ".txt";
        if (FILE* f = std::fopen(script.c_str(), "w")) {
            std::fputs("wait 1000000000\n", f);
            std::fclose(f);
        }
        host::Options o;
        o.headless = true;
        o.events_file = script;
        o.trace_file = trace_path();
        ASSERT_TRUE(host::start(o));
        user::boot();
        started = true;
    }
    // Comes before the registrations below, which every test repeats under the same names and
    // expects to succeed.
    user::reset_for_tests();
    log.clear();
    paint_color.clear();
    hit_answer.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = LogProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "Logger";
    ASSERT_NE(RegisterClass(&wc), 0);
    // The same structure is registered three times; just the style and the name change, so all
    // three classes share LogProc, cursor and background.
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "DblLogger";
    ASSERT_NE(RegisterClass(&wc), 0);
    wc.style = CS_SAVEBITS;
    wc.lpszClassName = "SaveBits";
    ASSERT_NE(RegisterClass(&wc), 0);
    // Drains what the setup left in the queue, then clears the log again, so that a test begins
    // with both empty.
    pump();
    log.clear();
}

void UserTest::TearDown() {}

std::string UserTest::trace_path() {
    // Built once, so the path given to the host and the one read back are the same.
    static std::string path = vtest::trace_path("user");
    return path;
}

std::string UserTest::trace_text() {
    std::string out;
    if (FILE* f = std::fopen(trace_path().c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            out.append(buf, n);
        }
        std::fclose(f);
    }
    return out;
}

HWND UserTest::make(LPCSTR cls, DWORD style, int x, int y, int cx, int cy, HWND parent, WORD id,
                    DWORD ex) {
    return CreateWindowEx(ex, cls, "", style, static_cast<INT>(x), static_cast<INT>(y),
                          static_cast<INT>(cx), static_cast<INT>(cy), parent, id, 0, nullptr);
}

void UserTest::pump() {
    vtest::pump();
}

std::vector<UINT> UserTest::messages(HWND h, const std::vector<UINT>& filter) const {
    std::vector<UINT> out;
    for (const Logged& l : log) {
        // An empty filter lets every message of the window through, whereas all_messages returns
        // nothing for an empty filter.
        if (l.hwnd == h &&
            (filter.empty() || std::find(filter.begin(), filter.end(), l.msg) != filter.end())) {
            out.push_back(l.msg);
        }
    }
    return out;
}

std::vector<UINT> UserTest::all_messages(const std::vector<UINT>& filter) const {
    std::vector<UINT> out;
    for (const Logged& l : log) {
        if (std::find(filter.begin(), filter.end(), l.msg) != filter.end()) {
            out.push_back(l.msg);
        }
    }
    return out;
}

void UserTest::mouse(host::InputKind kind, int x, int y, uint32_t time, host::MouseButton b) {
    host::InputEvent ev;
    ev.kind = kind;
    ev.x = x;
    ev.y = y;
    // Time 0 stands for the host's current time, so an event cannot be stamped with a literal 0.
    ev.time = time ? time : host::now_ms();
    ev.button = b;
    user::inject_input(ev);
}

void UserTest::click(int x, int y, uint32_t time) {
    // Down and up carry the same time, so the gap between two clicks is simply the difference of
    // their time arguments.
    mouse(host::InputKind::ButtonDown, x, y, time);
    mouse(host::InputKind::ButtonUp, x, y, time);
}

void UserTest::key(bool down, uint16_t vk, uint16_t scan, uint8_t ch, bool repeat) {
    host::InputEvent ev;
    ev.kind = down ? host::InputKind::KeyDown : host::InputKind::KeyUp;
    ev.time = host::now_ms();
    ev.vk = vk;
    ev.scan = scan;
    ev.ch = ch;
    ev.repeat = repeat;
    // Goes directly to the window system, not through host::inject_input as the vtest helpers do.
    user::inject_input(ev);
}

uint32_t UserTest::px(int x, int y) {
    return vtest::screen_px(x, y);
}

void UserTest::fill_screen(uint32_t xrgb) {
    vtest::fill_screen(xrgb);
}

} // namespace user_test
