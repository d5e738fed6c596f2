// Rectangles, metrics, colours, registered messages, keys, cursors and icons.
#include "fixture.h"

namespace user_test {
namespace {

// Checks small window-system services against fixed expected values, from rectangle arithmetic to
// dragging a window by its caption. Drawing tests create a window, let pump() deliver the pending
// messages, then read the screen with px(). Pixels read back as 0xRRGGBB while RGB() keeps red in
// the low byte, so RGB(0, 0, 128) shows up as 0x000080. Input tests queue mouse and key events
// first, and their effects are checked only after the next pump().
class MiscTest : public UserTest {};

TEST_F(MiscTest, RectangleHelpers) {
    RECT r;
    SetRect(&r, 10, 10, 20, 20);
    EXPECT_TRUE(PtInRect(&r, POINT{10, 10}));
    EXPECT_FALSE(PtInRect(&r, POINT{20, 15})); // right edge outside
    EXPECT_FALSE(PtInRect(&r, POINT{15, 20})); // bottom edge outside
    RECT o{15, 15, 30, 30}, i, u;
    EXPECT_TRUE(IntersectRect(&i, &r, &o));
    // The cast binds the temporary to a const reference so that its address can be taken; it lives
    // until the end of the statement.
    EXPECT_TRUE(EqualRect(&i, &(const RECT&)RECT{15, 15, 20, 20}));
    RECT away{40, 40, 50, 50};
    // A miss must also overwrite the output: i still holds 15,15,20,20 from the call above, and
    // has to come back empty.
    EXPECT_FALSE(IntersectRect(&i, &r, &away));
    EXPECT_TRUE(IsRectEmpty(&i));
    // The union is the bounding box, so it includes the gap between the two rectangles.
    EXPECT_TRUE(UnionRect(&u, &r, &away));
    EXPECT_TRUE(EqualRect(&u, &(const RECT&)RECT{10, 10, 50, 50}));
    // Each edge moves outward, so the width grows by 4 and the height by 6: 10..20 becomes 8..22
    // across and 7..23 down.
    InflateRect(&r, 2, 3);
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{8, 7, 22, 23}));
    OffsetRect(&r, -8, -7);
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{0, 0, 14, 16}));
    // Subtraction cuts only when the remainder is itself a rectangle. left_half spans the full
    // height 0..16, which leaves columns 7..14.
    RECT left_half{0, 0, 7, 16}, rest;
    EXPECT_TRUE(SubtractRect(&rest, &r, &left_half));
    EXPECT_TRUE(EqualRect(&rest, &(const RECT&)RECT{7, 0, 14, 16}));
}

TEST_F(MiscTest, VgaMetricsAndTheDefaultColours) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), host::screen().width);
    EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), host::screen().width);
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), host::screen().height - 20);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 20);
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CYDLGFRAME), 4);
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
    // Two requests must give the same handle: the brush is shared, not created per call.
    EXPECT_EQ(GetSysColorBrush(COLOR_WINDOW), GetSysColorBrush(COLOR_WINDOW));
    EXPECT_EQ(GetDoubleClickTime(), 500);
    // The desktop is painted in the background colour.
    const host::Screen& s = host::screen();
    EXPECT_EQ(px(s.width - 1, s.height - 1), 0xC0C0C0u);
}

TEST_F(MiscTest, ClassBackgroundsNameSystemColoursOrStockBrushes) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    // A class may give a colour index plus one in place of a brush; the added one keeps index 0
    // apart from a null brush.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
    wc.lpszClassName = "Highlight";
    ASSERT_NE(RegisterClass(&wc), 0);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "Black";
    ASSERT_NE(RegisterClass(&wc), 0);
    CreateWindow("Highlight", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr);
    CreateWindow("Black", "", WS_POPUP | WS_VISIBLE, 20, 0, 10, 10, 0, 0, 0, nullptr);
    pump();
    EXPECT_EQ(px(5, 5), 0x000080u);
    EXPECT_EQ(px(25, 5), 0x000000u);
}

TEST_F(MiscTest, RegisteredMessagesIgnoreCase) {
    UINT a = RegisterWindowMessage("commdlg_help");
    // Registered messages are numbered from 0xC000 up, clear of the WM_USER and WM_APP ranges.
    EXPECT_GE(a, 0xC000);
    EXPECT_EQ(RegisterWindowMessage("COMMDLG_HELP"), a);
    EXPECT_NE(RegisterWindowMessage("other"), a);
}

TEST_F(MiscTest, VkKeyScanUsLayout) {
    EXPECT_EQ(VkKeyScan('a'), 'A');
    // The low byte is the virtual key and the high byte the shift state, where 1 means Shift.
    EXPECT_EQ(VkKeyScan('A'), 0x100 | 'A');
    EXPECT_EQ(VkKeyScan('7'), '7');
    EXPECT_EQ(VkKeyScan('&'), 0x100 | '7');
    EXPECT_EQ(VkKeyScan(' '), VK_SPACE);
    EXPECT_EQ(VkKeyScan(0xE9), -1);
}

TEST_F(MiscTest, CursorAndIconPixels) {
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    HCURSOR wait = LoadCursor(0, IDC_WAIT);
    ASSERT_NE(arrow, 0);
    ASSERT_NE(wait, 0);
    EXPECT_NE(arrow, wait);
    EXPECT_EQ(LoadCursor(0, IDC_ARROW), arrow);
    const uint32_t* argb;
    int w, h, hx, hy;
    // Pixels run row by row from the top with alpha in the high byte, so argb[31] ends the first
    // 32-pixel row.
    ASSERT_TRUE(user::icon_pixels(arrow, &argb, &w, &h, &hx, &hy));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(hx, 0);
    EXPECT_EQ(argb[0] >> 24, 0xFFu); // the tip is opaque
    EXPECT_EQ(argb[31] >> 24, 0u);   // the top-right corner is transparent
    // SetCursor returns the cursor it replaces, so this relies on the arrow being current when the
    // test starts.
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(GetCursor(), wait);
    // The display count starts at 0 and each call returns the new count; the second call restores
    // the balance.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);

    HWND win = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64);
    // The window must be erased before the icon is drawn, or a later erase would wipe it out.
    pump();
    HICON icon = LoadIcon(0, IDI_HAND);
    ASSERT_NE(icon, 0);
    HDC dc = GetDC(win);
    EXPECT_TRUE(DrawIcon(dc, 0, 0, icon));
    ReleaseDC(win, dc);
    EXPECT_EQ(px(16, 3), 0xFF0000u); // red disc
    EXPECT_EQ(px(0, 0), 0xFFFFFFu);  // transparent corner shows the window
}

TEST_F(MiscTest, CaretBlinksByInverting) {
    HWND h = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64);
    pump();
    CreateCaret(h, 0, 2, 10);
    SetCaretPos(5, 5);
    EXPECT_EQ(px(5, 5), 0xFFFFFFu); // created hidden
    // Showing inverts a block 2 wide and 10 high: white turns black in columns 5 and 6, and column
    // 7 stays as it was.
    ShowCaret(h);
    EXPECT_EQ(px(5, 5), 0x000000u);
    EXPECT_EQ(px(7, 5), 0xFFFFFFu);
    uint32_t t0 = host::now_ms();
    // Waiting one millisecond past the blink time makes one blink due, and the second inversion
    // brings white back.
    user::wait_input(t0 + GetCaretBlinkTime() + 1);
    pump();
    EXPECT_EQ(px(5, 5), 0xFFFFFFu); // blinked off
    // The caret is in its off phase here, so hiding it must not invert the pixels again.
    HideCaret(h);
    DestroyCaret();
    EXPECT_EQ(px(5, 5), 0xFFFFFFu);
}

} // namespace
} // namespace user_test

namespace user_test {
namespace {

TEST_F(MiscTest, CursorsFromResourceFiles) {
    HCURSOR reel = LoadCursor(0, "REEL");
    ASSERT_NE(reel, 0);
    EXPECT_EQ(LoadCursor(0, "reel"), reel); // loaded once
    const uint32_t* argb;
    int w, h, hx, hy;
    ASSERT_TRUE(user::icon_pixels(reel, &argb, &w, &h, &hx, &hy));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(hx, 15);
    EXPECT_EQ(hy, 15);
    int opaque = 0, clear = 0;
    // The conditional picks which counter to increment. Only the presence of both kinds is
    // required, not exact numbers.
    for (int i = 0; i < w * h; ++i) {
        (argb[i] >> 24 ? opaque : clear)++;
    }
    EXPECT_GT(opaque, 0);
    EXPECT_GT(clear, 0);
    EXPECT_EQ(LoadCursor(0, "NOSUCHCURSOR"), 0);
    // The program's 4-bit icon.
    HICON app = LoadIcon(0, MAKEINTRESOURCE(100));
    ASSERT_NE(app, 0);
    ASSERT_TRUE(user::icon_pixels(app, &argb, &w, &h, nullptr, nullptr));
    EXPECT_EQ(w, 32);
    int coloured = 0;
    for (int i = 0; i < w * h; ++i) {
        // Dropping alpha lets the colour be compared alone; only opaque pixels that are neither
        // black nor white count.
        uint32_t c = argb[i] & 0xFFFFFF;
        coloured += (argb[i] >> 24) != 0 && c != 0 && c != 0xFFFFFF;
    }
    EXPECT_GT(coloured, 0);
    SetCursor(reel);
    EXPECT_EQ(GetCursor(), reel);
}

TEST_F(MiscTest, TraceShowsWindowsAndBeeps) {
    CreateWindow("Logger", "Shown", WS_POPUP | WS_VISIBLE, 5, 6, 20, 30, 0, 0, 0, nullptr);
    MessageBeep(0xFFFF);
    MessageBeep(MB_ICONEXCLAMATION);
    std::string t = trace_text();
    // The rectangle is given as edges, not as a size: 5 + 20 = 25 and 6 + 30 = 36.
    EXPECT_NE(
        t.find("\"ev\":\"window\",\"class\":\"Logger\",\"title\":\"Shown\",\"rect\":[5,6,25,36]"),
        std::string::npos)
        << t;
    // 0xFFFF is traced as a signed 16-bit number, hence -1.
    EXPECT_NE(t.find("\"ev\":\"beep\",\"type\":-1"), std::string::npos) << t;
    EXPECT_NE(t.find("\"ev\":\"beep\",\"type\":48"), std::string::npos) << t;
}

TEST_F(MiscTest, CaptionDragMovesTheWindowAndAltF4Closes) {
    HWND h = CreateWindow("Logger", "Drag", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 10,
                          200, 100, 0, 0, 0, nullptr);
    pump();
    // The press lands in the caption, and the move by 30,40 shifts the window from 10,10 to 40,50.
    // The release lies a further 20,10 away but must not move it.
    mouse(host::InputKind::ButtonDown, 100, 20);
    mouse(host::InputKind::MouseMove, 130, 60);
    mouse(host::InputKind::ButtonUp, 150, 70);
    pump();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 10 + 30);
    EXPECT_EQ(r.top, 10 + 40);
    EXPECT_EQ(GetCapture(), 0);
    // Alt goes down before F4 so that F4 arrives as a system key, which closes the active window.
    key(true, VK_MENU);
    key(true, VK_F4);
    key(false, VK_F4);
    key(false, VK_MENU);
    pump();
    EXPECT_FALSE(IsWindow(h));
}

} // namespace
} // namespace user_test
