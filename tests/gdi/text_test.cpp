// Fonts and text: the system font's line, measured widths equal drawn widths, word
// breaks, alignment and "&" mnemonics.
#include <cstring>
#include <string>

#include "screen_fixture.h"

using gdi::Rect;
using gdi_test::ScreenTest;

namespace {
constexpr uint32_t kWhite = 0xFFFFFF;
// Red and blue are both zero, so this XRGB value equals the COLORREF from RGB(0, 255, 0) despite
// the opposite byte order.
constexpr uint32_t kBack = 0x00FF00; // opaque text background, to see the drawn cell

// A positive height asks for the whole cell, a negative one for the character height without
// internal leading.
struct FontCase {
    const char* face;
    int height;
    int weight;
};

// Passing 0 as the width leaves the font's natural proportions; RequestedWidthScalesTheFont covers
// explicit widths.
HFONT make_font(const FontCase& f) {
    return CreateFont(static_cast<INT>(f.height), 0, 0, 0, static_cast<INT>(f.weight), 0, 0, 0,
                      ANSI_CHARSET, OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS, DRAFT_QUALITY, 0x16,
                      f.face);
}
} // namespace

using Text = ScreenTest;

TEST_F(Text, SystemFontIsBoldOnASixteenPixelLine) {
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 16);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_GT(tm.tmAveCharWidth, 4);
    char face[40];
    EXPECT_GT(GetTextFace(dc, sizeof face, face), 0);
    EXPECT_STREQ(face, "System");
    // GetTextExtent packs the height in the high word and the width in the low word, while
    // GetTextExtentPoint fills a SIZE; both must agree.
    DWORD ext = GetTextExtent(dc, "Hello", 5);
    EXPECT_EQ(HIWORD(ext), 16);
    SIZE sz;
    GetTextExtentPoint(dc, "Hello", 5, &sz);
    EXPECT_EQ(LOWORD(ext), sz.cx);
    EXPECT_GT(sz.cx, 20);
}

TEST_F(Text, NegativeHeightIsTheCharacterHeight) {
    HFONT f = make_font({"Arial", -11, FW_NORMAL});
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);
    // The old font goes back first, because a font should not be deleted while it is selected into
    // a device context.
    SelectObject(dc, old);
    DeleteObject(f);
    HFONT g = make_font({"Arial", 20, FW_NORMAL});
    old = SelectObject(dc, g);
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmHeight, 20);
    SelectObject(dc, old);
    DeleteObject(g);
}

// Joins the screen fixture with a FontCase parameter, so the test body runs once for each font
// listed below.
class TextWidths : public ScreenTest, public ::testing::WithParamInterface<FontCase> {};

// Measures each string with DT_CALCRECT, draws it on an opaque green background, then compares the
// green cell found on the screen with the measured rectangle.
TEST_P(TextWidths, CalcRectWidthIsTheWidthDrawn) {
    HFONT f = make_font(GetParam());
    HGDIOBJ old = SelectObject(dc, f);
    SetBkColor(dc, RGB(0, 255, 0));
    SetBkMode(dc, OPAQUE);
    // The "&&" string works with DT_NOPREFIX, which keeps both ampersands, as GetTextExtent does
    // not interpret them either.
    for (const char* s : {"Cancel", "Setup...", "Wij", "All selected clips", "M&&M \xE9t\xE9"}) {
        clear(kWhite);
        RECT calc{10, 10, 10, 10};
        int h = DrawText(dc, s, -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        EXPECT_EQ(h, tm.tmHeight);
        EXPECT_EQ(calc.bottom - calc.top, tm.tmHeight);
        // Much wider than the calculated rectangle, so that clipping does not decide where the
        // cell ends.
        RECT draw{10, 10, 400, 100};
        DrawText(dc, s, -1, &draw, DT_SINGLELINE | DT_NOPREFIX);
        // The opaque cell spans exactly what was measured; the ink stays inside it.
        Rect cell = ink_box(Rect(0, 0, 640, 120), kWhite);
        EXPECT_EQ(cell, Rect(10, 10, calc.right, calc.bottom)) << s;
        EXPECT_EQ(static_cast<int>(LOWORD(GetTextExtent(dc, s, static_cast<INT>(strlen(s))))),
                  calc.right - calc.left);
        Rect ink = ink_box(Rect(0, 0, 640, 120), kBack);
        EXPECT_FALSE(ink.empty());
    }
    SelectObject(dc, old);
    DeleteObject(f);
}

// Mixes cell heights (16 and 12) with character heights (11, 13 and 14), in normal and bold
// weights.
INSTANTIATE_TEST_SUITE_P(Fonts, TextWidths,
                         ::testing::Values(FontCase{"System", 16, FW_BOLD},
                                           FontCase{"Arial", -11, FW_NORMAL},
                                           FontCase{"MS Sans Serif", -13, FW_BOLD},
                                           FontCase{"Helv", 12, FW_NORMAL},
                                           FontCase{"Times New Roman", -14, FW_NORMAL}));

TEST_F(Text, WordBreakWrapsAtSpaces) {
    const char* s = "one two three";
    SIZE two;
    GetTextExtentPoint(dc, "one two", 7, &two);
    // Exactly as wide as "one two", so "three" must move to a second line. The wider first line
    // sets r.right, and two lines of the 16-pixel system font give a height of 32.
    RECT r{0, 0, two.cx, 0};
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(DrawText(dc, s, -1, &r, DT_CALCRECT | DT_WORDBREAK), 2 * tm.tmHeight);
    EXPECT_EQ(r.right, two.cx);
    EXPECT_EQ(r.bottom, 2 * tm.tmHeight);
    // Drawn: ink on two lines, none on a third.
    SetBkMode(dc, TRANSPARENT);
    RECT d{0, 0, two.cx, 100};
    DrawText(dc, s, -1, &d, DT_WORDBREAK);
    EXPECT_GT(count_not(Rect(0, 0, two.cx, tm.tmHeight), kWhite), 0);
    EXPECT_GT(count_not(Rect(0, tm.tmHeight, two.cx, 2 * tm.tmHeight), kWhite), 0);
    EXPECT_EQ(count_not(Rect(0, 2 * tm.tmHeight, 640, 100), kWhite), 0);
    // A word wider than the rectangle stays whole and widens the result.
    RECT narrow{0, 0, 5, 0};
    SIZE three;
    GetTextExtentPoint(dc, "three", 5, &three);
    EXPECT_EQ(DrawText(dc, "three", -1, &narrow, DT_CALCRECT | DT_WORDBREAK), tm.tmHeight);
    EXPECT_EQ(narrow.right, three.cx);
    // Explicit line breaks without DT_WORDBREAK.
    RECT lines{0, 0, 0, 0};
    // The "\r\n" pair counts as one break, so the string has three lines, not four.
    EXPECT_EQ(DrawText(dc, "a\r\nb\nc", -1, &lines, DT_CALCRECT), 3 * tm.tmHeight);
}

TEST_F(Text, AlignmentInsideTheRectangle) {
    // With an opaque background the whole text cell is painted, so ink_box returns the cell and
    // not just the glyph strokes.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(0, 255, 0));
    SIZE sz;
    GetTextExtentPoint(dc, "Ok", 2, &sz);
    RECT r{100, 100, 200, 140};
    DrawText(dc, "Ok", -1, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    EXPECT_EQ(ink_box(Rect(0, 0, 640, 480), kWhite), Rect(200 - sz.cx, 140 - sz.cy, 200, 140));
    clear(kWhite);
    int h = DrawText(dc, "Ok", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // A cell 20 wide and 16 high would start at (300 - 20) / 2 = 140 and (240 - 16) / 2 = 112.
    int x = (100 + 200 - sz.cx) / 2, y = (100 + 140 - sz.cy) / 2;
    EXPECT_EQ(ink_box(Rect(0, 0, 640, 480), kWhite), Rect(x, y, x + sz.cx, y + sz.cy));
    // With DT_VCENTER the result is the distance from the rectangle's top to the text's bottom,
    // not the line height: 112 + 16 - 100 = 28 for a 16-pixel line.
    EXPECT_EQ(h, y + sz.cy - 100);
    // Without DT_NOCLIP the text is cut at the rectangle.
    clear(kWhite);
    RECT small{10, 10, 15, 30};
    DrawText(dc, "Wide text", -1, &small, DT_SINGLELINE);
    // The right edge is exclusive, so column 14 is the last one painted.
    EXPECT_EQ(ink_box(Rect(0, 0, 640, 480), kWhite).right, 15);
    clear(kWhite);
    DrawText(dc, "Wide text", -1, &small, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(ink_box(Rect(0, 0, 640, 480), kWhite).right, 15);
}

TEST_F(Text, MnemonicUnderlinesTheNextCharacter) {
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    RECT calc1{0, 0, 0, 0}, calc2{0, 0, 0, 0};
    DrawText(dc, "&File", -1, &calc1, DT_CALCRECT | DT_SINGLELINE);
    DrawText(dc, "File", -1, &calc2, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc1.right, calc2.right); // the prefix takes no room
    int f_width = LOWORD(GetTextExtent(dc, "F", 1));
    // A band under the baseline that plain "File" must leave blank. Since the first drawing puts
    // nothing there, whatever appears after the second is the underline, and no clear is needed
    // between them.
    Rect below(0, tm.tmAscent + 1, 200, tm.tmHeight);
    RECT r{0, 0, 200, 40};
    DrawText(dc, "File", -1, &r, DT_SINGLELINE);
    EXPECT_EQ(count_not(below, kWhite), 0); // no descenders in "File"
    DrawText(dc, "&File", -1, &r, DT_SINGLELINE);
    Rect ul = ink_box(below, kWhite);
    EXPECT_EQ(ul.left, 0);
    // The line spans exactly the advance of "F", the character after the prefix.
    EXPECT_EQ(ul.right, f_width);
    // DT_NOPREFIX shows the ampersand; "&&" is a literal one.
    RECT a{0, 0, 0, 0}, b{0, 0, 0, 0}, c{0, 0, 0, 0};
    DrawText(dc, "A&&B", -1, &a, DT_CALCRECT | DT_SINGLELINE);
    DrawText(dc, "A&B", -1, &b, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    DrawText(dc, "AB", -1, &c, DT_CALCRECT | DT_SINGLELINE);
    // "A&&B" with prefixes and "A&B" without both show one ampersand, so they measure alike and
    // wider than "AB".
    EXPECT_EQ(a.right, b.right);
    EXPECT_GT(b.right, c.right);
}

TEST_F(Text, TextOutAlignmentAndOpaqueBackground) {
    SetBkColor(dc, RGB(0, 255, 0));
    SIZE sz;
    GetTextExtentPoint(dc, "Abc", 3, &sz);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // Makes the given point the right end of the baseline. With an ascent of 13 and a height of
    // 16, y = 200 would put the cell at rows 187 to 203.
    SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
    TextOut(dc, 300, 200, "Abc", 3);
    EXPECT_EQ(ink_box(Rect(0, 0, 640, 480), kWhite),
              Rect(300 - sz.cx, 200 - tm.tmAscent, 300, 200 - tm.tmAscent + tm.tmHeight));
    // The alignment stays set in the device context, so it must be reset before the next call,
    // which places text by its top-left corner.
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    clear(kWhite);
    RECT box{10, 10, 60, 40};
    // ETO_OPAQUE fills the whole box, including the strip left of and above the text, and
    // ETO_CLIPPED keeps the text from passing its edges. The painted area is therefore the box
    // itself.
    ExtTextOut(dc, 12, 12, ETO_OPAQUE | ETO_CLIPPED, &box, "Abcdefghijkl", 12, nullptr);
    EXPECT_EQ(ink_box(Rect(0, 0, 640, 480), kWhite), Rect(10, 10, 60, 40));
}

// A nonzero width sets the average character width while the height stays 12. The widths differ by
// a factor of 3, but the test asks only for more than 2, which leaves room for rounding of single
// characters.
TEST_F(Text, RequestedWidthScalesTheFont) {
    HFONT narrow = CreateFont(-12, 4, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HFONT wide = CreateFont(-12, 12, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    TEXTMETRIC tm;
    HGDIOBJ old = SelectObject(dc, narrow);
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmAveCharWidth, 4);
    int narrow_width = LOWORD(GetTextExtent(dc, "Example", 7));
    SelectObject(dc, wide);
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmAveCharWidth, 12);
    EXPECT_GT(LOWORD(GetTextExtent(dc, "Example", 7)), 2 * narrow_width);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);
    SelectObject(dc, old);
    DeleteObject(narrow);
    DeleteObject(wide);
}

// Checks that the request yields a usable font, by its measured width and visible ink, without
// requiring a particular face.
TEST_F(Text, JapaneseCharsetFallsBackToAnInstalledFace) {
    HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_STROKE_PRECIS,
                         CLIP_STROKE_PRECIS, DRAFT_QUALITY, 0x16, "Arial");
    ASSERT_NE(f, 0);
    HGDIOBJ old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    RECT calc{0, 0, 0, 0};
    DrawText(dc, "OK", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_GT(calc.right, 0);
    TextOut(dc, 0, 0, "OK", 2);
    EXPECT_GT(count_not(Rect(0, 0, calc.right, calc.bottom), kWhite), 0);
    SelectObject(dc, old);
    DeleteObject(f);
}

TEST_F(Text, ExpandedTabsAdvanceToStopsOfEightAverageCharacters) {
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    int b = LOWORD(GetTextExtent(dc, "b", 1));
    RECT r{0, 0, 0, 0};
    DrawText(dc, "a\tb", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    // "a" ends before the first stop, so "b" starts exactly on it. With an average width of 7 the
    // stop is at 56, and the right edge is 56 plus the width of "b".
    EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + b);
    RECT c{0, 0, 0, 0};
    DrawText(dc, "a\tb", -1, &c, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(c.right, LOWORD(GetTextExtent(dc, "ab", 2))); // unexpanded tabs take no room
}
