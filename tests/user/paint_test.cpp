// Painting on the shared screen: sibling and child clipping, uncovering, saved bits,
// scrolling, and the frame.
#include "fixture.h"

namespace user_test {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr uint32_t kRedPx = 0xFF0000, kBluePx = 0x0000FF, kGreenPx = 0x00FF00;

class PaintTest : public UserTest {};

TEST_F(PaintTest, ClipSiblingsKeepsALowerChildOffItsSibling) {
    HWND p = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND top = make("Logger", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 100, 100, p, 1);
    HWND low = make("Logger", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 50, 50, 100, 100, p, 2);
    paint_color[top] = kBlue;
    paint_color[low] = kRed;
    pump();
    EXPECT_EQ(px(75, 75), kBluePx);  // the overlap belongs to the upper child
    EXPECT_EQ(px(125, 125), kRedPx); // the lower child's own part
    InvalidateRect(low, nullptr, TRUE);
    UpdateWindow(low);
    EXPECT_EQ(px(75, 75), kBluePx);

    // Without WS_CLIPSIBLINGS the lower child paints over its sibling.
    SetWindowLong(low, GWL_STYLE, GetWindowLong(low, GWL_STYLE) & ~WS_CLIPSIBLINGS);
    InvalidateRect(low, nullptr, TRUE);
    UpdateWindow(low);
    EXPECT_EQ(px(75, 75), kRedPx);
}

TEST_F(PaintTest, ClipChildrenKeepsTheParentOffItsChildren) {
    HWND p = make("Logger", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300, 300);
    HWND c = make("Logger", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, p, 1);
    paint_color[p] = kGreen;
    paint_color[c] = kBlue;
    pump();
    EXPECT_EQ(px(30, 30), kBluePx);
    EXPECT_EQ(px(100, 100), kGreenPx);
    RedrawWindow(p, nullptr, 0, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(px(30, 30), kBluePx);
    // GetDC of a WS_CLIPCHILDREN parent is clipped the same way.
    HDC dc = GetDC(p);
    RECT all{0, 0, 300, 300};
    HBRUSH br = CreateSolidBrush(kRed);
    FillRect(dc, &all, br);
    DeleteObject(br);
    ReleaseDC(p, dc);
    EXPECT_EQ(px(30, 30), kBluePx);
    EXPECT_EQ(px(100, 100), kRedPx);
}

TEST_F(PaintTest, TopLevelWindowsClipEachOther) {
    HWND low = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND high = make("Logger", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    paint_color[low] = kRed;
    paint_color[high] = kBlue;
    pump();
    EXPECT_EQ(px(150, 150), kBluePx);
    InvalidateRect(low, nullptr, TRUE);
    pump();
    EXPECT_EQ(px(150, 150), kBluePx);
    EXPECT_EQ(px(50, 50), kRedPx);
}

TEST_F(PaintTest, UncoveringInvalidatesWhatWasUnderneath) {
    HWND low = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND high = make("Logger", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    paint_color[low] = kRed;
    paint_color[high] = kBlue;
    pump();
    ASSERT_FALSE(GetUpdateRect(low, nullptr, FALSE));
    MoveWindow(high, 300, 300, 200, 200, TRUE);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(low, &u, FALSE));
    EXPECT_EQ(u.left, 100);
    EXPECT_EQ(u.top, 100);
    EXPECT_EQ(u.right, 200);
    EXPECT_EQ(u.bottom, 200);
    log.clear();
    pump();
    EXPECT_EQ(messages(low, {WM_PAINT, WM_ERASEBKGND}),
              (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_EQ(px(150, 150), kRedPx);
}

TEST_F(PaintTest, SaveBitsRestoresThePixelsUnderneath) {
    HWND low = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    paint_color[low] = kRed;
    pump();
    HWND pop = make("SaveBits", WS_POPUP, 50, 50, 100, 100);
    paint_color[pop] = kBlue;
    ShowWindow(pop, SW_SHOW);
    pump();
    ASSERT_EQ(px(75, 75), kBluePx);
    log.clear();
    ShowWindow(pop, SW_HIDE);
    EXPECT_EQ(px(75, 75), kRedPx); // restored at once
    EXPECT_FALSE(GetUpdateRect(low, nullptr, FALSE));
    pump();
    EXPECT_TRUE(messages(low, {WM_PAINT}).empty());

    // Once the window beneath changed, the bits are stale: hiding repaints instead.
    ShowWindow(pop, SW_SHOW);
    pump();
    paint_color[low] = kGreen;
    InvalidateRect(low, nullptr, TRUE);
    ValidateRect(low, nullptr); // nothing painted yet, but the bits are gone
    ShowWindow(pop, SW_HIDE);
    EXPECT_NE(px(75, 75), kRedPx);
    EXPECT_TRUE(GetUpdateRect(low, nullptr, FALSE));
    pump();
    EXPECT_EQ(px(75, 75), kGreenPx);

    // Destroying restores as hiding does.
    ShowWindow(pop, SW_SHOW);
    pump();
    DestroyWindow(pop);
    EXPECT_EQ(px(75, 75), kGreenPx);
    EXPECT_FALSE(GetUpdateRect(low, nullptr, FALSE));

    // Two saved-bits windows, the lower one closed first (a dialog and its message box
    // given up together): the upper one's bits held the lower one, so it repaints.
    HWND first = make("SaveBits", WS_POPUP, 50, 50, 100, 100);
    paint_color[first] = kBlue;
    ShowWindow(first, SW_SHOW);
    pump();
    HWND second = make("SaveBits", WS_POPUP, 60, 60, 100, 100);
    paint_color[second] = kRed;
    ShowWindow(second, SW_SHOW);
    pump();
    ASSERT_EQ(px(75, 75), kRedPx);
    DestroyWindow(first);
    DestroyWindow(second);
    pump();
    EXPECT_EQ(px(75, 75), kGreenPx) << "no piece of the first window is left";
    EXPECT_EQ(px(55, 55), kGreenPx);
}

TEST_F(PaintTest, ScrollWindowExMovesPixelsAndInvalidatesOnlyWhenAsked) {
    HWND h = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 100, 50);
    pump();
    auto stripes = [&] {
        HDC dc = GetDC(h);
        for (int x = 0; x < 100; ++x) {
            RECT r{static_cast<INT>(x), 0, static_cast<INT>(x + 1), 50};
            HBRUSH br = CreateSolidBrush(RGB(static_cast<BYTE>(x), 0, 0));
            FillRect(dc, &r, br);
            DeleteObject(br);
        }
        ReleaseDC(h, dc);
    };
    stripes();
    RECT upd{};
    INT kind = ScrollWindowEx(h, -10, 0, nullptr, nullptr, 0, &upd, 0);
    EXPECT_EQ(kind, SIMPLEREGION);
    EXPECT_EQ(px(0, 10), 10u << 16);
    EXPECT_EQ(px(50, 10), 60u << 16);
    EXPECT_EQ(px(89, 10), 99u << 16);
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE)); // nothing invalidated
    EXPECT_EQ(upd.left, 90);
    EXPECT_EQ(upd.right, 100);
    EXPECT_EQ(upd.top, 0);
    EXPECT_EQ(upd.bottom, 50);

    stripes();
    RECT part{20, 0, 80, 50};
    ScrollWindowEx(h, 10, 0, &part, nullptr, 0, nullptr, SW_INVALIDATE);
    EXPECT_EQ(px(40, 5), 30u << 16);
    EXPECT_EQ(px(85, 5), 75u << 16); // moved out of the scroll rectangle, still in the client
    EXPECT_EQ(px(10, 5), 10u << 16); // outside the scroll rectangle: untouched
    RECT u;
    ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
    EXPECT_EQ(u.left, 20);
    EXPECT_EQ(u.right, 30);
}

TEST_F(PaintTest, ActiveCaptionAndFrameArePainted) {
    HWND h = CreateWindow("Logger", "Caption", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10,
                          10, 200, 100, 0, 0, 0, nullptr);
    pump();
    ASSERT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(px(10, 10), 0x000000u);  // the border
    EXPECT_EQ(px(190, 15), 0x000080u); // the active caption, right of the centred title
    EXPECT_EQ(px(12, 12), 0xC0C0C0u);  // the system-menu box
    EXPECT_EQ(px(100, 80), 0xFFFFFFu); // the client, erased with the class brush
    POINT box{20, 20};
    EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(box.x, box.y)), HTSYSMENU);
    EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(100, 20)), HTCAPTION);
    EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(100, 80)), HTCLIENT);
    EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(10, 80)), HTBORDER);
    // A click on the system-menu box opens the window menu; a second click at once (a
    // double click) is its Close.
    click(20, 20);
    click(20, 20);
    pump();
    EXPECT_FALSE(IsWindow(h));
}

} // namespace
} // namespace user_test
