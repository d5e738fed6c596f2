// Mouse routing (double clicks, HTTRANSPARENT, disabled windows, capture) and the order of
// activation and focus messages.
#include "fixture.h"

namespace user_test {
namespace {

class InputTest : public UserTest {};

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskForThem) {
    HWND plain = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND dbl = make("DblLogger", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    pump();
    const std::vector<UINT> buttons{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK};
    struct Case {
        const char* what;
        HWND target;
        int x2;
        uint32_t dt;
        std::vector<UINT> expect;
    };
    // Each case is a first click at the middle of the target and a second one at x2, dt
    // milliseconds later. For the dbl window the first is at x 250: 100 ms later at the same spot
    // makes a double click, while 600 ms later, or 6 pixels away at 256, gives two plain presses.
    const Case cases[] = {
        {"class without CS_DBLCLKS", plain, 50, 100, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        {"fast second click", dbl, 250, 100, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"slower than the double-click time", dbl, 250, 600, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        {"moved too far", dbl, 256, 100, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
    };
    uint32_t t = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int x1 = c.target == plain ? 50 : 250;
        // The 5000 ms step keeps the first click of a case from pairing with the last click of the
        // case before. The first case clicks at 105000 and 105100.
        t += 5000;
        click(x1, 50, t);
        click(c.x2, 50, t + c.dt);
        // click only injects; the button messages reach the windows in pump, so clearing here
        // drops earlier entries without losing the ones under test.
        log.clear();
        pump();
        EXPECT_EQ(messages(c.target, buttons), c.expect);
    }
    // A third quick click starts a new pair.
    t += 5000;
    // The third click comes just 50 ms after the second and at the same place, yet it must be a
    // plain press, because the second click has used up the pair.
    click(250, 50, t);
    click(250, 50, t + 50);
    click(250, 50, t + 100);
    log.clear();
    pump();
    EXPECT_EQ(messages(dbl, buttons),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

TEST_F(InputTest, TransparentWindowsLetTheMouseThroughToTheWindowBeneath) {
    HWND parent = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND top = make("Logger", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10, 10, 100, 100, parent, 1);
    HWND under =
        make("Logger", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 50, 50, 100, 100, parent, 2);
    ASSERT_EQ(GetWindow(parent, GW_CHILD), top); // the first child is on top
    pump();
    // LogProc now answers HTTRANSPARENT for every hit test on this window, which sends the search
    // on to the windows below it.
    hit_answer[top] = HTTRANSPARENT;
    // The top child covers 10 to 109 in both directions and the other one 50 to 149, so (80, 80)
    // is in both and (20, 20) in the first alone.
    click(80, 80); // inside both
    click(20, 20); // inside `top` only: the parent is beneath
    log.clear();
    pump();
    const std::vector<UINT> down{WM_LBUTTONDOWN};
    EXPECT_TRUE(messages(top, down).empty());
    EXPECT_EQ(messages(under, down).size(), 1u);
    EXPECT_EQ(messages(parent, down).size(), 1u);
    for (const Logged& l : log) {
        if (l.msg == WM_LBUTTONDOWN && l.hwnd == under) {
            // The window starts at (50, 50) in a parent at the screen origin, so a click at 80
            // arrives as 80 - 50 = 30.
            EXPECT_EQ(LOWORD(l.lParam), 30); // client coordinates of `under`
            EXPECT_EQ(HIWORD(l.lParam), 30);
        }
    }
    // Without the transparent answer the top child takes it.
    hit_answer.erase(top);
    click(80, 80);
    log.clear();
    pump();
    EXPECT_EQ(messages(top, down).size(), 1u);
    EXPECT_TRUE(messages(under, down).empty());
}

TEST_F(InputTest, DisabledWindowsGetNoInput) {
    HWND parent = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND child = make("Logger", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, parent, 1);
    HWND other = make("Logger", WS_POPUP | WS_VISIBLE, 400, 0, 100, 100);
    pump();
    EnableWindow(child, FALSE);
    EnableWindow(other, FALSE);
    // This point is inside the disabled child, so the press falls to its enabled parent. The
    // second click hits a disabled top-level window, which must neither get the press nor become
    // active.
    click(50, 50);
    click(450, 50);
    log.clear();
    pump();
    const std::vector<UINT> down{WM_LBUTTONDOWN};
    EXPECT_TRUE(messages(child, down).empty());
    EXPECT_EQ(messages(parent, down).size(), 1u);
    EXPECT_TRUE(messages(other, down).empty());
    EXPECT_NE(GetActiveWindow(), other);
}

TEST_F(InputTest, CaptureTakesTheMouseWherever) {
    HWND a = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND b = make("Logger", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    pump();
    // SetCapture returns the previous owner; 0 shows that no window held the capture before.
    EXPECT_EQ(SetCapture(a), 0);
    EXPECT_EQ(GetCapture(), a);
    // The point lies over b and well outside a, which ends at x 99, so only the capture can bring
    // the press to a.
    click(250, 20);
    log.clear();
    pump();
    EXPECT_TRUE(messages(b, {WM_LBUTTONDOWN}).empty());
    ASSERT_EQ(messages(a, {WM_LBUTTONDOWN, WM_LBUTTONUP}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    for (const Logged& l : log) {
        if (l.msg == WM_LBUTTONDOWN) {
            // Client coordinates are signed 16-bit values, since a captured mouse can be left of
            // or above the window. Here a starts at the screen origin, so they equal the screen
            // point.
            EXPECT_EQ(static_cast<int16_t>(LOWORD(l.lParam)), 250);
            EXPECT_EQ(static_cast<int16_t>(HIWORD(l.lParam)), 20);
        }
    }
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0);
    // The same point as before, now without capture, so the window under the mouse gets the press.
    click(250, 20);
    log.clear();
    pump();
    EXPECT_EQ(messages(b, {WM_LBUTTONDOWN}).size(), 1u);
}

TEST_F(InputTest, ClickActivationAndFocusComeInTheClassicOrder) {
    HWND a = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND b = make("Logger", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    pump();
    // Gives a both activation and focus first, so that the click on b has to move both.
    SetActiveWindow(a);
    pump();
    ASSERT_EQ(GetActiveWindow(), a);
    ASSERT_EQ(GetFocus(), a);
    log.clear();
    click(250, 50);
    pump();
    const std::vector<UINT> interesting{WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE,
                                        WM_KILLFOCUS,     WM_SETFOCUS,   WM_LBUTTONDOWN};
    std::vector<std::pair<HWND, UINT>> seen;
    for (const Logged& l : log) {
        if (std::find(interesting.begin(), interesting.end(), l.msg) != interesting.end()) {
            seen.emplace_back(l.hwnd, l.msg);
        }
        // The low word of lParam names the other window in the change: a for the window being
        // activated, b for the one losing activation.
        if (l.msg == WM_ACTIVATE && l.hwnd == b) {
            EXPECT_EQ(l.wParam, WA_CLICKACTIVE);
            EXPECT_EQ(LOWORD(l.lParam), a);
        }
        if (l.msg == WM_ACTIVATE && l.hwnd == a) {
            EXPECT_EQ(l.wParam, WA_INACTIVE);
            EXPECT_EQ(LOWORD(l.lParam), b);
        }
        // wParam names the other side of the move: the window gaining the focus here, the one
        // losing it in WM_SETFOCUS.
        if (l.msg == WM_KILLFOCUS) {
            EXPECT_EQ(l.wParam, b);
        }
        if (l.msg == WM_SETFOCUS) {
            EXPECT_EQ(l.wParam, a);
        }
    }
    // The clicked window is asked first, then a loses activation before b gains it. The focus
    // follows the activation, and the press itself comes last, when b is already active and
    // focused.
    const std::vector<std::pair<HWND, UINT>> expected{
        {b, WM_MOUSEACTIVATE}, {a, WM_NCACTIVATE}, {a, WM_ACTIVATE}, {b, WM_NCACTIVATE},
        {b, WM_ACTIVATE},      {a, WM_KILLFOCUS},  {b, WM_SETFOCUS}, {b, WM_LBUTTONDOWN},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(GetTopWindow(0), b); // activation raised it
}

TEST_F(InputTest, ActivateAppWhenTheFirstWindowActivatesAndTheLastGoes) {
    // Created without WS_VISIBLE, so that showing it below is what activates it.
    HWND a = make("Logger", WS_POPUP, 0, 0, 100, 100);
    log.clear();
    ShowWindow(a, SW_SHOW);
    ASSERT_EQ(GetActiveWindow(), a);
    // Read without a pump: the activation messages are sent straight to the window procedure
    // during ShowWindow, and those of DestroyWindow below are checked the same way.
    auto app = messages(a, {WM_ACTIVATEAPP, WM_ACTIVATE});
    EXPECT_EQ(app, (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATE}));
    log.clear();
    DestroyWindow(a);
    // No other window was made in this test, so nothing takes over the activation.
    EXPECT_EQ(GetActiveWindow(), 0);
    bool deactivated = false;
    for (const Logged& l : log) {
        if (l.msg == WM_ACTIVATEAPP && l.hwnd == a && l.wParam == FALSE) {
            deactivated = true;
        }
    }
    EXPECT_TRUE(deactivated);
}

TEST_F(InputTest, ButtonPressesInAChildNotifyTheParents) {
    HWND p = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND mid = make("Logger", WS_CHILD | WS_VISIBLE, 10, 10, 200, 200, p, 1);
    HWND leaf = make("Logger", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, mid, 2);
    pump();
    // The leaf starts at (20, 20) on the screen, 10 from mid plus 10 of its own, and ends at 69,
    // so this point is inside it.
    click(30, 40);
    log.clear();
    pump();
    std::vector<std::pair<HWND, UINT>> seen;
    for (const Logged& l : log) {
        if (l.msg == WM_PARENTNOTIFY) {
            seen.emplace_back(l.hwnd, l.msg);
            EXPECT_EQ(l.wParam, WM_LBUTTONDOWN);
            if (l.hwnd == p) {
                // The top window's client area starts at the screen origin, so the position equals
                // the clicked point.
                EXPECT_EQ(LOWORD(l.lParam), 30);
                EXPECT_EQ(HIWORD(l.lParam), 40);
            }
        }
        if (l.msg == WM_LBUTTONDOWN) {
            seen.emplace_back(l.hwnd, l.msg);
        }
    }
    // The notice climbs from the nearest parent to the top window, and both get it before the leaf
    // gets the press.
    const std::vector<std::pair<HWND, UINT>> expected{
        {mid, WM_PARENTNOTIFY}, {p, WM_PARENTNOTIFY}, {leaf, WM_LBUTTONDOWN}};
    EXPECT_EQ(seen, expected);
}

TEST_F(InputTest, SetCursorGoesToTheParentFirst) {
    HWND parent = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND child = make("Logger", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, parent, 1);
    pump();
    mouse(host::InputKind::MouseMove, 50, 50);
    log.clear();
    pump();
    std::vector<std::pair<HWND, UINT>> seen;
    for (const Logged& l : log) {
        if (l.msg == WM_SETCURSOR || l.msg == WM_MOUSEMOVE) {
            seen.emplace_back(l.hwnd, l.msg);
            if (l.msg == WM_SETCURSOR) {
                // Holds for both copies of the message: the parent is also told the child as the
                // window under the mouse.
                EXPECT_EQ(l.wParam, child);
                EXPECT_EQ(LOWORD(l.lParam), HTCLIENT);
                EXPECT_EQ(HIWORD(l.lParam), WM_MOUSEMOVE);
            }
        }
    }
    // The child comes first in the log although the parent gets the first say: LogProc records the
    // message before it calls DefWindowProc, which passes it up to the parent. The move itself
    // arrives after the cursor is settled.
    const std::vector<std::pair<HWND, UINT>> expected{
        {child, WM_SETCURSOR}, {parent, WM_SETCURSOR}, {child, WM_MOUSEMOVE}};
    EXPECT_EQ(seen, expected);
}

} // namespace
} // namespace user_test
