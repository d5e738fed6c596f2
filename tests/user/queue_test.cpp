// The queue: the order of posted, paint and timer messages, WM_QUIT through nested loops,
// timers on the virtual clock, the keyboard hook and the key message bits.
#include "fixture.h"

namespace user_test {
namespace {

class QueueTest : public UserTest {};

TEST_F(QueueTest, PaintComesAfterPostedMessagesAndBeforeTimersAndErasesFirst) {
    HWND h = make("Logger", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
    paint_color[h] = RGB(255, 0, 0);
    pump();
    SetTimer(h, 1, 5, nullptr);
    user::wait_input(host::now_ms() + 10); // nothing arrives: the timer is now due
    InvalidateRect(h, nullptr, TRUE);
    PostMessage(h, WM_USER + 1, 0, 0);
    PostMessage(h, WM_USER + 2, 0, 0);
    log.clear();
    std::vector<UINT> order;
    MSG m;
    while (order.size() < 4 && PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        order.push_back(m.message);
        DispatchMessage(&m);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_PAINT, WM_TIMER}));
    EXPECT_EQ(messages(h, {WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    // The window really painted: the client is red on the screen.
    EXPECT_EQ(px(50, 50), 0xFF0000u);
}

TEST_F(QueueTest, InvalidateWithoutEraseSendsNoEraseBackground) {
    HWND h = make("Logger", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
    paint_color[h] = RGB(0, 0, 255);
    pump();
    log.clear();
    InvalidateRect(h, nullptr, FALSE);
    pump();
    EXPECT_EQ(messages(h, {WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT}));
}

TEST_F(QueueTest, NestedLoopLeavesQuitForTheOuterLoop) {
    HWND h = make("Logger", WS_POPUP, 0, 0, 10, 10);
    PostMessage(h, WM_USER, 0, 0);
    PostQuitMessage(7);
    // A nested GetMessage loop sees the posted message first, then WM_QUIT, and hands it on.
    MSG m;
    int inner = 0;
    while (GetMessage(&m, 0, 0, 0)) {
        ++inner;
        DispatchMessage(&m);
    }
    EXPECT_EQ(inner, 1);
    user::repost_quit(m);
    // A peeking pump (PM_NOREMOVE first) stops at WM_QUIT and leaves it.
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_TRUE(user::quit_pending());
    // The outer loop ends with the exit code.
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.wParam, 7);
    EXPECT_FALSE(user::quit_pending());
    EXPECT_FALSE(PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

// The display's close request becomes WM_CLOSE for the active window while the queue is
// being read: the same read hands it out, so a loop with no timers to wake it is not left
// waiting with the message queued.
TEST_F(QueueTest, ACloseRequestIsHandedOutByTheReadThatRoutesIt) {
    HWND h = make("Logger", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
    SetActiveWindow(h);
    pump();
    host::InputEvent quit;
    quit.kind = host::InputKind::Quit;
    user::inject_input(quit);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(m.hwnd, h);
}

TEST_F(QueueTest, TimersRunOnTheVirtualClock) {
    ASSERT_TRUE(host::virtual_clock());
    HWND h = make("Logger", WS_POPUP, 0, 0, 10, 10);
    uint32_t t0 = GetTickCount();
    ASSERT_EQ(SetTimer(h, 1, 100, nullptr), 1);
    ASSERT_EQ(SetTimer(h, 2, 60000, nullptr), 2);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(m.wParam, 1);
    EXPECT_EQ(GetTickCount() - t0, 100u);
    KillTimer(h, 1);
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(m.wParam, 2);
    EXPECT_EQ(GetTickCount() - t0, 60000u);
    KillTimer(h, 2);
}

int g_timer_calls = 0;
void CALLBACK CountTimer(HWND hwnd, UINT msg, UINT id, DWORD) {
    EXPECT_EQ(hwnd, 0);
    EXPECT_EQ(msg, static_cast<UINT>(WM_TIMER));
    EXPECT_NE(id, 0);
    ++g_timer_calls;
}

TEST_F(QueueTest, TimerProcWithoutWindowGetsANewId) {
    g_timer_calls = 0;
    UINT a = SetTimer(0, 0, 50, CountTimer);
    UINT b = SetTimer(0, 0, 50, CountTimer);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    KillTimer(0, b);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.wParam, a);
    DispatchMessage(&m);
    EXPECT_EQ(g_timer_calls, 1);
    KillTimer(0, a);
}

std::vector<int> g_hook_codes;
HHOOK g_hook = 0;
LRESULT CALLBACK DropA(INT code, WPARAM vk, LPARAM lp) {
    g_hook_codes.push_back(code);
    if (code == HC_ACTION && vk == 'A') {
        return 1;
    }
    return CallNextHookEx(g_hook, code, vk, lp);
}

TEST_F(QueueTest, KeyboardHookDiscardsKeys) {
    HWND h = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    SetFocus(h);
    pump();
    g_hook_codes.clear();
    g_hook = SetWindowsHookEx(WH_KEYBOARD, DropA, 0, GetCurrentTask());
    ASSERT_NE(g_hook, 0);
    key(true, 'A', 0x1E, 'a');
    key(true, 'B', 0x30, 'b');
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE)); // A peek asks with HC_NOREMOVE
    EXPECT_EQ(g_hook_codes.front(), HC_NOREMOVE);
    log.clear();
    pump();
    EXPECT_EQ(messages(h, {WM_KEYDOWN}), (std::vector<UINT>{WM_KEYDOWN}));
    ASSERT_FALSE(log.empty());
    bool saw_b = false;
    for (const Logged& l : log) {
        if (l.msg == WM_KEYDOWN) {
            EXPECT_EQ(l.wParam, 'B');
            saw_b = true;
        }
        if (l.msg == WM_CHAR) {
            EXPECT_EQ(l.wParam, 'b');
        }
    }
    EXPECT_TRUE(saw_b);
    EXPECT_TRUE(UnhookWindowsHookEx(g_hook));
    key(true, 'A', 0x1E, 'a');
    log.clear();
    pump();
    EXPECT_EQ(messages(h, {WM_KEYDOWN, WM_CHAR}), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
}

TEST_F(QueueTest, KeyMessageBits) {
    HWND h = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    SetFocus(h);
    pump();
    struct Case {
        const char* what;
        bool down;
        uint16_t vk;
        bool repeat;
        UINT msg;
        uint32_t bits;
    };
    // Shift first, so that Alt cases start from a clean state.
    const Case cases[] = {
        {"first press", true, 'Q', false, WM_KEYDOWN, 0x00100001u},
        {"auto-repeat", true, 'Q', true, WM_KEYDOWN, 0x40100001u},
        {"release", false, 'Q', false, WM_KEYUP, 0xC0100001u},
        {"Alt press", true, VK_MENU, false, WM_SYSKEYDOWN, 0x20100001u},
        {"key with Alt", true, 'Q', false, WM_SYSKEYDOWN, 0x20100001u},
        {"release with Alt", false, 'Q', false, WM_SYSKEYUP, 0xE0100001u},
        {"Alt release", false, VK_MENU, false, WM_SYSKEYUP, 0xC0100001u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        key(c.down, c.vk, 0x10, 0, c.repeat);
        log.clear();
        pump();
        std::vector<Logged> keys;
        for (const Logged& l : log) {
            if (l.msg >= WM_KEYFIRST && l.msg <= WM_KEYLAST && l.msg != WM_CHAR &&
                l.msg != WM_SYSCHAR) {
                keys.push_back(l);
            }
        }
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0].msg, c.msg);
        EXPECT_EQ(keys[0].wParam, c.vk);
        EXPECT_EQ(static_cast<uint32_t>(keys[0].lParam), c.bits);
    }
}

TEST_F(QueueTest, TranslateMessageMakesCharacters) {
    HWND h = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    SetFocus(h);
    pump();
    key(true, 'E', 0x12, 0xE9); // the host's character wins over the layout
    key(true, VK_SHIFT, 0x2A);
    key(true, 'E', 0x12, 0); // no character from the host: US layout with Shift
    log.clear();
    pump();
    std::vector<WPARAM> chars;
    for (const Logged& l : log) {
        if (l.msg == WM_CHAR) {
            chars.push_back(l.wParam);
        }
    }
    EXPECT_EQ(chars, (std::vector<WPARAM>{0xE9, 'E'}));
    key(false, VK_SHIFT, 0x2A);
    pump();
}

} // namespace
} // namespace user_test
