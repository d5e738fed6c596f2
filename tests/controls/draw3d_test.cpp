// The 3-D helpers, pixel for pixel: each is drawn on a window and compared with the
// pixels its line table describes, including that nothing lands outside the box.
#include "fixture.h"

#include <functional>
#include <map>

namespace controls_test {
namespace {

struct Pt {
    int x, y;
};
using Poly = std::vector<Pt>;
// The right and bottom edges are exclusive: a box from 5 to 33 covers columns 5 to 32.
struct Box {
    int l, t, r, b;
};

// What a helper draws for the rectangle (L, T, R, B).
struct Expected {
    // These are polylines whose last point is not drawn, so a table names an end point one step
    // past the last pixel it wants.
    std::vector<Poly> white, black, grey;
    std::vector<Box> whiteOutline, blackOutline;
    // The area the helper must fill with the brush selected by the caller.
    Box interior;
};

using Grid = std::map<std::pair<int, int>, uint32_t>;

// Lines in the platform's manner: every point of each segment except the polyline's last.
void line(Grid& g, const Poly& p, uint32_t c) {
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        int x = p[i].x, y = p[i].y;
        // Steps are -1, 0 or 1 on each axis, so a segment must be horizontal, vertical or exactly
        // diagonal. With other slopes the loop below would miss the end point and not stop.
        const int dx = (p[i + 1].x > x) - (p[i + 1].x < x);
        const int dy = (p[i + 1].y > y) - (p[i + 1].y < y);
        // The end point is left to the next segment, which starts on it, so just the final point
        // of the polyline stays undrawn. A single point draws nothing.
        while (x != p[i + 1].x || y != p[i + 1].y) {
            g[{x, y}] = c;
            x += dx;
            y += dy;
        }
    }
}

void outline(Grid& g, const Box& b, uint32_t c) {
    for (int x = b.l; x < b.r; ++x)
        g[{x, b.t}] = g[{x, b.b - 1}] = c;
    for (int y = b.t; y < b.b; ++y)
        g[{b.l, y}] = g[{b.r - 1, y}] = c;
}

struct Case {
    const char* name;
    void (*draw)(HDC, int, int, int, int);
    std::function<Expected(int L, int T, int R, int B)> table;
};

const Case kCases[] = {
    {"raised", DrawRaisedBox,
     [](int L, int T, int R, int B) {
         // With the test's box (5, 4, 33, 26), white goes up column 5 from row 24, then along row
         // 4 to column 31. Black takes row 25 and column 32 up to row 4, since its end point at T
         // - 1 is not drawn.
         return Expected{{{{L, B - 2}, {L, T}, {R - 1, T}}},
                         {{{L, B - 1}, {R - 1, B - 1}, {R - 1, T - 1}}},
                         {{{L + 1, B - 2}, {R - 2, B - 2}, {R - 2, T}}},
                         {},
                         {},
                         {L + 1, T + 1, R - 2, B - 2}};
     }},
    {"sunken", DrawSunkenBox,
     [](int L, int T, int R, int B) {
         // Here black owns the top left corner and runs along row 4 to column 32, so white on the
         // right edge stops one row lower, at row 5.
         return Expected{{{{L + 1, B - 1}, {R - 1, B - 1}, {R - 1, T}}},
                         {{{L, B - 1}, {L, T}, {R, T}}},
                         {{{L + 1, B - 2}, {L + 1, T + 1}, {R - 1, T + 1}}},
                         {},
                         {},
                         {L + 2, T + 2, R - 1, B - 1}};
     }},
    {"default", DrawDefaultBox,
     [](int L, int T, int R, int B) {
         // Apart from the outline, this is the raised table applied to a box one pixel smaller on
         // each side, with the black outline taking the outermost ring.
         return Expected{{{{L + 1, B - 3}, {L + 1, T + 1}, {R - 2, T + 1}}},
                         {{{L + 1, B - 2}, {R - 2, B - 2}, {R - 2, T}}},
                         {{{L + 2, B - 3}, {R - 3, B - 3}, {R - 3, T + 1}}},
                         {},
                         {{L, T, R, B}},
                         {L + 2, T + 2, R - 3, B - 3}};
     }},
    {"etched", DrawEtchedFrame,
     [](int L, int T, int R, int B) {
         // The white outline is shifted one pixel right and down from the box. Grey fills the left
         // column and top row it leaves free, then runs inside its right and bottom edges.
         return Expected{
             {},
             {},
             {{{L, B - 1}, {L, T}, {R, T}}, {{R - 2, T + 2}, {R - 2, B - 2}, {L + 1, B - 2}}},
             {{L + 1, T + 1, R, B}},
             {},
             {L + 2, T + 2, R - 2, B - 2}};
     }},
};

TEST_F(ControlsTest, ThreeDHelpersDrawTheirLineTablesExactly) {
    constexpr int kW = 40, kH = 30;
    // These are in the screen's 0xRRGGBB order, while RGB() puts red in the low byte. Both forms
    // below name the same red and blue.
    constexpr uint32_t kBack = 0xFF0000, kBrush = 0x0000FF;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CHostWnd wnd;
        ASSERT_TRUE(wnd.CreateHost(300, 300, kW, kH));
        const HDC hdc = GetDC(wnd.m_hWnd);
        const RECT all{0, 0, kW, kH};
        const HBRUSH hBack = CreateSolidBrush(RGB(255, 0, 0));
        // The whole client area starts red, so a pixel drawn outside the box or left unpainted
        // inside it shows up in the comparison.
        FillRect(hdc, &all, hBack);
        const HBRUSH hBrush = CreateSolidBrush(RGB(0, 0, 255));
        const HGDIOBJ hOldBrush = SelectObject(hdc, hBrush);
        const HGDIOBJ hOldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
        // The sides differ (28 by 22) and so do the margins, so swapped coordinates would change
        // the picture.
        const int L = 5, T = 4, R = 33, B = 26;
        c.draw(hdc, L, T, R, B);
        // The pen is the caller's again; the brush was never changed.
        EXPECT_EQ(SelectObject(hdc, hOldPen), GetStockObject(BLACK_PEN));
        EXPECT_EQ(SelectObject(hdc, hOldBrush), hBrush);
        ReleaseDC(wnd.m_hWnd, hdc);
        DeleteObject(hBrush);
        DeleteObject(hBack);

        const Expected e = c.table(L, T, R, B);
        // In these tables no pixel is claimed by two colours, so the order of the loops does not
        // affect the expected picture.
        Grid g;
        for (const Poly& p : e.white)
            line(g, p, kWhite);
        for (const Box& b : e.whiteOutline)
            outline(g, b, kWhite);
        for (const Box& b : e.blackOutline)
            outline(g, b, kBlack);
        for (const Poly& p : e.black)
            line(g, p, kBlack);
        for (const Poly& p : e.grey)
            line(g, p, kGrey);
        for (int y = e.interior.t; y < e.interior.b; ++y)
            for (int x = e.interior.l; x < e.interior.r; ++x)
                g[{x, y}] = kBrush;
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const auto it = g.find({x, y});
                const uint32_t want = it == g.end() ? kBack : it->second;
                const uint32_t got = client_px(wnd.m_hWnd, x, y);
                // The counter advances on mismatches alone, and the first five are reported in
                // detail. The rest still count towards the final check.
                if (got != want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got
                                  << " instead of " << want;
            }
        EXPECT_EQ(wrong, 0);
        wnd.DestroyWindow();
    }
}

TEST_F(ControlsTest, MeasureCaptionBreaksAtTheWidthLimit) {
    CHostWnd wnd;
    ASSERT_TRUE(wnd.CreateHost(0, 0, 100, 100));
    CClientDC dc(&wnd);
    const CSize one = MeasureCaption(dc, "Choose Backdrop", 1000);
    EXPECT_GT(one.cx, 0);
    // One pixel less than the full width forces a break at the space. The width is then that of
    // the longer line, and the height doubles.
    const CSize two = MeasureCaption(dc, "Choose Backdrop", one.cx - 1);
    EXPECT_LT(two.cx, one.cx);
    EXPECT_EQ(two.cy, 2 * one.cy);
    EXPECT_EQ(MeasureCaption(dc, "", 100).cx, 0);
}

} // namespace
} // namespace controls_test
