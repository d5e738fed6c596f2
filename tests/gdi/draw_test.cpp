// Drawing on the screen surface: clipping, origins, lines, shapes, inverting frames,
// blits between memory and screen DCs, saved states and palette colours.
#include <vector>

#include "screen_fixture.h"

using gdi::Rect;
using gdi::Region;
using gdi_test::ScreenTest;

namespace {
// Screen pixels read as 0xRRGGBB, while RGB() puts red in the lowest byte: RGB(255, 0, 0) is
// 0x0000FF as a COLORREF but 0xFF0000 here. Comparisons with px() need this form, those with
// GetPixel() need RGB().
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
} // namespace

using Drawing = ScreenTest;

TEST_F(Drawing, FillRectIsRightAndBottomExclusive) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{10, 20, 15, 23};
    FillRect(dc, &r, red);
    // Columns 10 to 14 and rows 20 to 22.
    EXPECT_EQ(count_not(Rect(0, 0, 40, 40), kWhite), 5 * 3);
    EXPECT_EQ(ink_box(Rect(0, 0, 40, 40), kWhite), Rect(10, 20, 15, 23));
    EXPECT_EQ(px(10, 20), kRed);
    EXPECT_TRUE(DeleteObject(red));
}

TEST_F(Drawing, ScreenDcOriginAndVisibleRegion) {
    // A window at (100, 50) whose right part is covered by another window.
    Region visible(100, 50, 200, 150);
    visible.subtract(Rect(150, 50, 200, 150));
    // The origin and the visible region are both in screen coordinates. Drawing coordinates count
    // from the origin, so (0, 0) of this DC is screen pixel (100, 50).
    HDC w = gdi::create_screen_dc(100, 50, visible);
    RECT all{0, 0, 100, 100};
    FillRect(w, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The fill asked for 100 columns, but the covered half must stay untouched.
    EXPECT_EQ(ink_box(Rect(0, 0, 640, 480), kWhite), Rect(100, 50, 150, 150));
    RECT box;
    // What is left after the subtraction is one rectangle, hence SIMPLEREGION. The box comes back
    // in the DC's own coordinates: 150 - 100 = 50.
    EXPECT_EQ(GetClipBox(w, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 50);
    EXPECT_EQ(GetPixel(w, 0, 0), RGB(0, 0, 0));
    // Column 60 is screen column 160, outside the visible region, so there is no colour to read.
    EXPECT_EQ(GetPixel(w, 60, 0), CLR_INVALID); // covered
    // The window manager moves the window: the same DC follows.
    gdi::set_dc_origin(w, 300, 300);
    // Moving the origin does not move the region, so it is set again in the new screen position.
    // Pixel (5, 5) then lands on (305, 305).
    gdi::set_dc_visible(w, Region(300, 300, 310, 310));
    EXPECT_EQ(SetPixel(w, 5, 5, RGB(255, 0, 0)), RGB(255, 0, 0));
    EXPECT_EQ(px(305, 305), kRed);
    EXPECT_TRUE(gdi::release_dc(w));
}

TEST_F(Drawing, LazyGeometryIsAskedAgainAfterInvalidation) {
    int asked = 0;
    int x = 10;
    // The callback captures x and the counter by reference, so each new query sees the current
    // position.
    HDC w = gdi::create_screen_dc([&] {
        ++asked;
        return gdi::DcGeometry{x, 10, Region(x, 10, x + 20, 30)};
    });
    // Creating the DC asks for nothing; the first drawing call does.
    EXPECT_EQ(asked, 0);
    SetPixel(w, 0, 0, RGB(0, 0, 255));
    SetPixel(w, 1, 0, RGB(0, 0, 255));
    // The second pixel used the geometry kept from the first.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(px(10, 10), kBlue);
    x = 50;
    // Changing x is invisible to the DC until its kept geometry is dropped.
    gdi::invalidate_geometry();
    SetPixel(w, 0, 0, RGB(0, 0, 255));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(px(50, 10), kBlue);
    // The callback refers to locals of this test, so the DC has to go before they do.
    gdi::release_dc(w);
}

TEST_F(Drawing, ExcludeClipRectProtectsPixels) {
    // A rectangle with a hole can no longer be described by one rectangle.
    EXPECT_EQ(ExcludeClipRect(dc, 20, 20, 30, 30), COMPLEXREGION);
    RECT r{10, 10, 40, 40};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(count_not(Rect(20, 20, 30, 30), kWhite), 0);
    EXPECT_EQ(count_not(Rect(10, 10, 40, 40), kWhite), 30 * 30 - 10 * 10);
    // IntersectClipRect narrows further; SelectClipRgn(NULL) lifts both.
    IntersectClipRect(dc, 0, 0, 15, 15);
    // This must reach pixels outside the DC's clip as well, or the ring painted before would still
    // show in the next ink_box.
    clear(kWhite);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The 30 x 30 fill is cut to the part below 15 on both axes, which lies clear of the hole at
    // 20.
    EXPECT_EQ(ink_box(Rect(0, 0, 50, 50), kWhite), Rect(10, 10, 15, 15));
    // A null region removes the clip altogether, so the full 900 pixels, hole included, can be
    // painted.
    EXPECT_EQ(SelectClipRgn(dc, 0), SIMPLEREGION);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(count_not(Rect(10, 10, 40, 40), kWhite), 900);
}

TEST_F(Drawing, SelectClipRgnCopiesTheRegion) {
    HRGN rgn = CreateRectRgn(0, 0, 5, 5);
    SelectClipRgn(dc, rgn);
    OffsetRgn(rgn, 100, 100); // changing the region later does not move the clip
    // Deletion succeeds because the DC holds a copy and not the handle.
    EXPECT_TRUE(DeleteObject(rgn));
    RECT r{0, 0, 200, 200};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(ink_box(Rect(0, 0, 200, 200), kWhite), Rect(0, 0, 5, 5));
    // The clip itself moves 10 to the right, so the same fill now shows in columns 10 to 14.
    EXPECT_EQ(OffsetClipRgn(dc, 10, 0), SIMPLEREGION);
    clear(kWhite);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(ink_box(Rect(0, 0, 200, 200), kWhite), Rect(10, 0, 15, 5));
}

TEST_F(Drawing, LineToLeavesTheEndPointUnpainted) {
    MoveTo(dc, 10, 10);
    LineTo(dc, 20, 10);
    EXPECT_EQ(px(10, 10), kBlack);
    EXPECT_EQ(px(19, 10), kBlack);
    EXPECT_EQ(px(20, 10), kWhite);
    // Columns 10 to 19; the end point is left for the next line to start on.
    EXPECT_EQ(count_not(Rect(0, 0, 40, 40), kWhite), 10);
    // The position moves to the end point even though that pixel was not painted. It is packed
    // with x in the low word and y in the high word.
    EXPECT_EQ(GetCurrentPosition(dc), MAKELONG(20, 10));
    // Diagonal and vertical: still exactly max(|dx|, |dy|) pixels.
    LineTo(dc, 20, 30);
    EXPECT_EQ(px(20, 29), kBlack);
    EXPECT_EQ(px(20, 30), kWhite);
    clear(kWhite);
    // MoveTo returns the position it replaces, here the end of the vertical line.
    DWORD old = MoveTo(dc, 0, 0);
    EXPECT_EQ(old, MAKELONG(20, 30));
    LineTo(dc, 7, 5);
    // The longer axis decides: max(7, 5) = 7 pixels.
    EXPECT_EQ(count_not(Rect(0, 0, 40, 40), kWhite), 7);
    EXPECT_EQ(px(7, 5), kWhite);
}

TEST_F(Drawing, XorPenTwiceRestores) {
    RECT r{0, 0, 50, 50};
    HBRUSH red = CreateSolidBrush(RGB(200, 10, 10));
    FillRect(dc, &r, red);
    std::vector<uint32_t> before;
    gdi::save_screen(Rect(0, 0, 60, 60), &before);
    // R2_NOT inverts the destination whatever the pen's colour, so drawing the same thing again
    // undoes it.
    SetROP2(dc, R2_NOT);
    // Leaves the interior alone, so the figure is outline only.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    // The line crosses the outline, so some pixels are inverted twice in each pass. Four
    // inversions restore them just as two do.
    for (int i = 0; i < 2; ++i) {
        Rectangle(dc, 5, 5, 40, 30);
        MoveTo(dc, 0, 45);
        LineTo(dc, 50, 20);
    }
    std::vector<uint32_t> after;
    gdi::save_screen(Rect(0, 0, 60, 60), &after);
    EXPECT_EQ(before, after);
    SetROP2(dc, R2_COPYPEN);
    DeleteObject(red);
}

TEST_F(Drawing, RectangleOutlineAndFill) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH old_brush = static_cast<HBRUSH>(SelectObject(dc, red));
    // SelectObject returns the object it replaces; a fresh DC starts with the white stock brush.
    EXPECT_EQ(old_brush, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, 10, 10, 20, 15);
    // The outline belongs to the rectangle, and its last column and row are 19 and 14.
    EXPECT_EQ(ink_box(Rect(0, 0, 40, 40), kWhite), Rect(10, 10, 20, 15));
    EXPECT_EQ(px(10, 10), kBlack);
    EXPECT_EQ(px(19, 14), kBlack);
    EXPECT_EQ(px(11, 11), kRed);
    EXPECT_EQ(px(18, 13), kRed);
    // Without a pen the fill stops one pixel short at the right and bottom.
    clear(kWhite);
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 10, 10, 20, 15);
    // The fill covers columns 10 to 18 and rows 10 to 13.
    EXPECT_EQ(ink_box(Rect(0, 0, 40, 40), kWhite), Rect(10, 10, 19, 14));
    // A wide inside-frame pen stays inside.
    clear(kWhite);
    HPEN wide = CreatePen(PS_INSIDEFRAME, 3, RGB(0, 0, 255));
    SelectObject(dc, wide);
    Rectangle(dc, 10, 10, 30, 30);
    EXPECT_EQ(ink_box(Rect(0, 0, 40, 40), kWhite), Rect(10, 10, 30, 30));
    // Three pixels of pen take columns 10, 11 and 12, so the brush begins at 13.
    EXPECT_EQ(px(12, 20), kBlue);
    EXPECT_EQ(px(13, 20), kRed);
    // The pen and the brush must be out of the DC before the deletions below can succeed.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, old_brush);
    EXPECT_TRUE(DeleteObject(wide));
    EXPECT_TRUE(DeleteObject(red));
}

TEST_F(Drawing, DeleteObjectRefusesWhatIsSelected) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(dc, pen);
    // The refusal leaves the pen usable: once it is deselected, the same call succeeds.
    EXPECT_FALSE(DeleteObject(pen));
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(SelectObject(dc, pen), 0); // dead handle
    LOGPEN lp{};
    HPEN p2 = CreatePen(PS_DOT, 1, RGB(9, 8, 7));
    // GetObject returns the number of bytes it filled in.
    EXPECT_EQ(GetObject(p2, sizeof lp, &lp), static_cast<INT>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, PS_DOT);
    EXPECT_EQ(lp.lopnColor, RGB(9, 8, 7));
    DeleteObject(p2);
}

TEST_F(Drawing, FocusRectTwiceRestoresThePixels) {
    RECT fill{0, 0, 60, 60};
    HBRUSH b = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dc, &fill, b);
    std::vector<uint32_t> before;
    gdi::save_screen(Rect(0, 0, 60, 60), &before);
    RECT r{10, 10, 41, 30};
    DrawFocusRect(dc, &r);
    // A dotted frame: about half of the frame pixels change, nothing inside or outside.
    int frame = 2 * 31 + 2 * 18;
    // The rectangle is 31 x 20. Its sides without the corners are 18 high, so the frame has 62 +
    // 36 = 98 pixels, and 47 to 51 changed ones are accepted.
    int changed = count_not(Rect(10, 10, 41, 30), 0xC0C0C0);
    EXPECT_GE(changed, frame / 2 - 2);
    EXPECT_LE(changed, frame / 2 + 2);
    EXPECT_EQ(count_not(Rect(11, 11, 40, 29), 0xC0C0C0), 0);
    // The dots are inverted, not painted: 0xC0 becomes 0x3F. That is why a second call removes
    // them.
    EXPECT_EQ(px(10, 10), 0x3F3F3F);
    DrawFocusRect(dc, &r);
    std::vector<uint32_t> after;
    gdi::save_screen(Rect(0, 0, 60, 60), &after);
    EXPECT_EQ(before, after);
    DeleteObject(b);
}

TEST_F(Drawing, FrameRectAndInvertRect) {
    RECT r{5, 5, 15, 12};
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The rectangle is 10 x 7. The sides add only 5 pixels each because the corners count with the
    // top and bottom edges.
    EXPECT_EQ(count_not(Rect(0, 0, 30, 30), kWhite), 2 * 10 + 2 * 5);
    EXPECT_EQ(px(14, 11), kBlack);
    EXPECT_EQ(px(6, 6), kWhite);
    InvertRect(dc, &r);
    // Inverting swaps the black frame and the white inside, and stops before (15, 12), which is
    // outside.
    EXPECT_EQ(px(14, 11), kWhite);
    EXPECT_EQ(px(6, 6), kBlack);
    EXPECT_EQ(px(15, 12), kWhite);
}

TEST_F(Drawing, SaveDcRestoresObjectsColoursAndClip) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SetTextColor(dc, RGB(1, 1, 1));
    int level1 = SaveDC(dc);
    EXPECT_EQ(level1, 1);
    SelectObject(dc, red);
    SetTextColor(dc, RGB(2, 2, 2));
    IntersectClipRect(dc, 0, 0, 10, 10);
    SetViewportOrg(dc, 3, 4);
    int level2 = SaveDC(dc);
    EXPECT_EQ(level2, 2);
    SetTextColor(dc, RGB(3, 3, 3));
    // -1 goes back to the latest save, level 2, taken after the brush, clip and origin were
    // changed. Only the third text colour is lost.
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetTextColor(dc), RGB(2, 2, 2));
    EXPECT_EQ(GetViewportOrg(dc), MAKELONG(3, 4));
    EXPECT_FALSE(DeleteObject(red)); // selected
    SaveDC(dc);
    SaveDC(dc);
    // The two saves just made are levels 2 and 3. Naming level 1 discards them and brings back the
    // state from before the red brush was selected.
    EXPECT_TRUE(RestoreDC(dc, 1)); // straight back to level 1, dropping the others
    EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
    EXPECT_EQ(GetViewportOrg(dc), 0u);
    EXPECT_FALSE(RestoreDC(dc, 1)); // nothing saved any more
    RECT all{0, 0, 20, 20};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(count_not(Rect(0, 0, 30, 30), kWhite), 400); // clip gone
    // Neither the DC nor a saved state holds the brush any more.
    EXPECT_TRUE(DeleteObject(red));
}

TEST_F(Drawing, WindowAndViewportOrigins) {
    SetWindowOrg(dc, 10, 10);
    SetViewportOrg(dc, 100, 0);
    // Logical to device is minus the window origin plus the viewport origin: x = 10 - 10 + 100 =
    // 100, y = 10 - 10 + 0 = 0.
    SetPixel(dc, 10, 10, RGB(255, 0, 0));
    EXPECT_EQ(px(100, 0), kRed);
    POINT p{10, 10};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 0);
    // The reverse mapping: 100 - 100 + 10 = 10.
    DPtoLP(dc, &p, 1);
    EXPECT_EQ(p.x, 10);
}

TEST_F(Drawing, MemoryDcBlitsWithRasterOperations) {
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bm = CreateCompatibleBitmap(dc, 8, 8);
    HBITMAP old = static_cast<HBITMAP>(SelectObject(mem, bm));
    // A new memory DC already has a bitmap selected. It is kept so that bm can be taken out again
    // before its deletion.
    EXPECT_NE(old, 0);
    // Gives the new bitmap known contents before single pixels are set.
    PatBlt(mem, 0, 0, 8, 8, WHITENESS);
    SetPixel(mem, 1, 1, RGB(255, 0, 0));
    SetPixel(mem, 2, 1, RGB(0, 0, 255));
    BitBlt(dc, 20, 20, 8, 8, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(px(21, 21), kRed);
    EXPECT_EQ(px(22, 21), kBlue);
    EXPECT_EQ(px(20, 20), kWhite);
    // SRCINVERT twice restores; DSTINVERT inverts; SRCAND with white keeps.
    BitBlt(dc, 20, 20, 8, 8, mem, 0, 0, SRCINVERT);
    EXPECT_EQ(px(21, 21), kBlack); // red ^ red
    EXPECT_EQ(px(20, 20), kBlack); // white ^ white
    BitBlt(dc, 20, 20, 8, 8, mem, 0, 0, SRCINVERT);
    EXPECT_EQ(px(21, 21), kRed);
    // Covers only (20, 20) to (21, 21). Red 0xFF0000 becomes 0x00FFFF, while the blue pixel at
    // (22, 21) is left as it was.
    PatBlt(dc, 20, 20, 2, 2, DSTINVERT);
    EXPECT_EQ(px(21, 21), 0x00FFFF);
    BitBlt(dc, 20, 20, 8, 8, mem, 0, 0, SRCAND);
    // 0x00FFFF & 0xFF0000 leaves no bit set.
    EXPECT_EQ(px(21, 21), 0x000000);
    // The screen to a memory bitmap and back.
    BitBlt(mem, 0, 0, 8, 8, dc, 18, 18, SRCCOPY);
    // The copy starts at screen (18, 18), so (4, 3) is screen pixel (22, 21), still blue after the
    // AND with itself.
    EXPECT_EQ(GetPixel(mem, 4, 3), RGB(0, 0, 255));
    // The bitmap has columns 0 to 7, so column 8 has no pixel.
    EXPECT_EQ(GetPixel(mem, 8, 0), CLR_INVALID);
    EXPECT_FALSE(DeleteObject(bm)); // selected
    SelectObject(mem, old);
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_TRUE(DeleteObject(bm));
}

TEST_F(Drawing, ScreenToScreenBlitHandlesOverlap) {
    // Ten different shades of red, so that each pixel can be followed to its new place.
    for (int x = 0; x < 10; ++x) {
        SetPixel(dc, x, 0, RGB(x * 20, 0, 0));
    }
    // Source and destination share columns 3 to 9. Copying left to right in place would overwrite
    // column 3 before it had been read for column 6.
    BitBlt(dc, 3, 0, 10, 1, dc, 0, 0, SRCCOPY);
    for (int x = 0; x < 10; ++x) {
        // Red is the low byte of the COLORREF but bits 16 to 23 of a screen pixel.
        EXPECT_EQ(px(x + 3, 0), static_cast<uint32_t>(x * 20) << 16) << x;
    }
}

TEST_F(Drawing, MonochromeBlitsUseTextAndBackgroundColours) {
    HDC mem = CreateCompatibleDC(dc);
    const uint8_t bits[2] = {0x80, 0x00}; // one row of 8 pixels (padded to 16 bits)
    HBITMAP mono = CreateBitmap(8, 1, 1, 1, bits);
    SelectObject(mem, mono);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    BitBlt(dc, 0, 0, 8, 1, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(px(0, 0), kBlue); // a set bit is white: the background colour
    EXPECT_EQ(px(1, 0), kRed);  // a clear bit is black: the text colour
    // Colour to mono: the source background colour becomes white.
    SetPixel(dc, 0, 5, RGB(0, 255, 0));
    SetBkColor(dc, RGB(0, 255, 0));
    BitBlt(mem, 0, 0, 2, 1, dc, 0, 5, SRCCOPY);
    // Pixel (0, 5) equals the source's background colour and becomes a set bit. Its white
    // neighbour does not match and becomes a clear one.
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0, 0, 0));
    BITMAP info{};
    GetObject(mono, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // Rows of a device-dependent bitmap are padded to 16 bits, so 8 pixels take 2 bytes.
    EXPECT_EQ(info.bmWidthBytes, 2);
    // The bitmap is still selected here, so the DC goes first and frees it for deletion.
    DeleteDC(mem);
    DeleteObject(mono);
}

TEST_F(Drawing, PaletteIndexColoursComeFromTheSelectedPalette) {
    // One entry inside LOGPALETTE and two behind it give storage for the three that palNumEntries
    // announces.
    struct {
        LOGPALETTE lp;
        PALETTEENTRY more[2];
    } buf{};
    buf.lp.palVersion = 0x300;
    buf.lp.palNumEntries = 3;
    PALETTEENTRY* e = buf.lp.palPalEntry;
    e[0] = {10, 20, 30, 0};
    e[1] = {200, 100, 50, 0};
    e[2] = {0, 0, 255, 0};
    HPALETTE pal = CreatePalette(&buf.lp);
    ASSERT_NE(pal, 0);
    HPALETTE old = SelectPalette(dc, pal, FALSE);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    // No entry had to be mapped, since a true-colour screen has no hardware palette.
    EXPECT_EQ(RealizePalette(dc), 0);
    HBRUSH b = CreateSolidBrush(PALETTEINDEX(1));
    RECT r{0, 0, 2, 2};
    FillRect(dc, &r, b);
    // Entry 1 is (200, 100, 50), in hex C8, 64, 32.
    EXPECT_EQ(px(0, 0), 0xC86432u);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0, 0, 250)), 2);
    // Without a buffer the call reports the size of the palette.
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 3);
    PALETTEENTRY got[3];
    // Five entries are asked for from index 1 on, but only 1 and 2 exist.
    EXPECT_EQ(GetPaletteEntries(pal, 1, 5, got), 2);
    EXPECT_EQ(got[0].peRed, 200);
    PALETTEENTRY repl{1, 2, 3, 0};
    EXPECT_EQ(SetPaletteEntries(pal, 1, 1, &repl), 1);
    // The same brush now paints the new colour: it keeps the index and looks the colour up when it
    // paints.
    FillRect(dc, &r, b);
    EXPECT_EQ(px(0, 0), 0x010203u);
    EXPECT_TRUE(ResizePalette(pal, 5));
    WORD count = 0;
    GetObject(pal, sizeof count, &count);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(SetPixel(dc, 5, 5, PALETTERGB(1, 2, 3)), RGB(1, 2, 3));
    SelectPalette(dc, old, FALSE);
    EXPECT_TRUE(DeleteObject(pal));
    DeleteObject(b);
}

TEST_F(Drawing, DeviceCapsOfATrueColourScreen) {
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 640);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 480);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    // -1 stands for more colours than the value can express, as on devices with more than 8 bits
    // per pixel.
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), -1);
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 0);
    // No palette flag goes with a palette size of 0. Stretched DIBs are drawn directly in their
    // own colours.
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB, 0);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
}

TEST_F(Drawing, DrawPixelsBlendsArgbAndScales) {
    // Row by row: opaque green, fully transparent red; half transparent black, opaque blue.
    // Doubled to 4 x 4, each fills a 2 x 2 block.
    uint32_t src[4] = {0xFF00FF00, 0x00FF0000, 0x80000000, 0xFF0000FF};
    gdi::PixelSource ps{src, 2, 2, 2};
    EXPECT_TRUE(gdi::draw_pixels(dc, 0, 0, 4, 4, ps, 0, 0, 2, 2, gdi::PixelFormat::ARGB));
    EXPECT_EQ(px(0, 0), 0x00FF00u);
    EXPECT_EQ(px(1, 1), 0x00FF00u);
    EXPECT_EQ(px(2, 0), kWhite);    // alpha 0
    // Alpha 0x80 leaves 255 - 128 = 127 parts of the white below, which is 0x7F.
    EXPECT_EQ(px(0, 2), 0x7F7F7Fu); // half black over white
    EXPECT_EQ(px(3, 3), kBlue);
    // A negative width covers [x + cx, x) mirrored; XRGB ignores the alpha byte.
    gdi::draw_pixels(dc, 10, 0, -2, 2, ps, 0, 0, 2, 2);
    // Column 8 shows source column 1 and column 9 shows column 0. The red pixel with alpha 0 now
    // appears in full at (8, 0).
    EXPECT_EQ(px(8, 1), kBlue);
    EXPECT_EQ(px(9, 0), 0x00FF00u);
    EXPECT_EQ(px(8, 0), kRed);
    EXPECT_EQ(px(10, 0), kWhite);
}

TEST_F(Drawing, SaveAndRestoreScreenAndScroll) {
    SetPixel(dc, 5, 5, RGB(255, 0, 0));
    std::vector<uint32_t> saved;
    gdi::save_screen(Rect(-2, 0, 10, 10), &saved);
    // The rectangle is 12 x 10, and the part off the screen is counted too.
    ASSERT_EQ(saved.size(), 120u);
    // The buffer begins at x = -2, so screen column 5 is column 7 of its row.
    EXPECT_EQ(saved[5 * 12 + 7], kRed);
    EXPECT_EQ(saved[0], 0u); // off the screen
    clear(kBlack);
    // The two columns off the screen are in the buffer but have nowhere to go. The rest overwrites
    // the black.
    gdi::restore_screen(Rect(-2, 0, 10, 10), saved.data());
    EXPECT_EQ(px(5, 5), kRed);
    EXPECT_EQ(px(0, 0), kWhite);
    gdi::scroll_screen(Rect(0, 0, 10, 10), 3, 1, Region(0, 0, 640, 480));
    // Moved 3 right and 1 down from (5, 5).
    EXPECT_EQ(px(8, 6), kRed);
}

TEST_F(Drawing, EllipseStaysInItsBoxAndIsSymmetric) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, red);
    Ellipse(dc, 10, 20, 31, 35);
    // The box is 21 x 15. Both extents are odd, so (20, 27) is exactly its middle pixel.
    EXPECT_EQ(ink_box(Rect(0, 0, 60, 60), kWhite), Rect(10, 20, 31, 35));
    EXPECT_EQ(px(20, 27), kRed);   // centre: brush
    EXPECT_EQ(px(10, 20), kWhite); // corner: outside
    for (int y = 20; y < 35; ++y) {
        for (int x = 10; x < 31; ++x) {
            // Mirror partners add up to 40 across (10 and 30) and to 54 down (20 and 34), the sums
            // of the first and last column and row.
            ASSERT_EQ(px(x, y), px(10 + 30 - x, y)) << x << "," << y;
            ASSERT_EQ(px(x, y), px(x, 20 + 34 - y)) << x << "," << y;
        }
    }
    SelectObject(dc, old);
    DeleteObject(red);
}

TEST_F(Drawing, PatternBrushesRepeatEveryEightPixels) {
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bm = CreateCompatibleBitmap(dc, 8, 8);
    HGDIOBJ old = SelectObject(mem, bm);
    PatBlt(mem, 0, 0, 8, 8, BLACKNESS);
    SetPixel(mem, 2, 3, RGB(255, 0, 0));
    // The bitmap is taken out of the DC before a brush is made from it.
    SelectObject(mem, old);
    HBRUSH pattern = CreatePatternBrush(bm);
    RECT r{0, 0, 24, 16};
    FillRect(dc, &r, pattern);
    EXPECT_EQ(px(2, 3), kRed);
    // (2, 3) shifted by two tiles across and one down: 2 + 16 = 18, 3 + 8 = 11.
    EXPECT_EQ(px(18, 11), kRed);
    EXPECT_EQ(px(3, 3), kBlack);
    // 24 x 16 holds 3 x 2 tiles with one red pixel each.
    EXPECT_EQ(count_not(Rect(0, 0, 24, 16), kBlack), 6);
    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 255));
    // A hatch fills its gaps with the background colour, so white covers the black left by the
    // pattern and only the lines are counted.
    SetBkColor(dc, RGB(255, 255, 255));
    FillRect(dc, &r, hatch);
    // One line in every 8 rows gives two lines of 24 pixels.
    EXPECT_EQ(count_not(Rect(0, 0, 24, 16), kWhite), 2 * 24);
    DeleteObject(hatch);
    DeleteObject(pattern);
    DeleteDC(mem);
    DeleteObject(bm);
}

TEST_F(Drawing, DisplayDcCoversTheScreen) {
    HDC d = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(d, 0);
    // The last pixel of the 640 x 480 screen.
    EXPECT_EQ(SetPixel(d, 639, 479, RGB(255, 0, 0)), RGB(255, 0, 0));
    EXPECT_EQ(px(639, 479), kRed);
    EXPECT_TRUE(DeleteDC(d));
    // The device name matches without regard to case. An information context answers queries like
    // GetDeviceCaps but has no surface to paint on.
    HDC ic = CreateIC("display", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 640);
    EXPECT_EQ(SetPixel(ic, 0, 0, RGB(255, 0, 0)), CLR_INVALID); // draws nowhere
    DeleteDC(ic);
    // Only the display can be opened; another driver name gives a null handle.
    EXPECT_EQ(CreateDC("PSCRIPT", "Printer", "LPT1:", nullptr), 0);
    HDC w = gdi::create_screen_dc(30, 40, Region(0, 0, 640, 480));
    // The screen position of the DC's (0, 0), with x in the low word and y in the high word.
    EXPECT_EQ(GetDCOrg(w), MAKELONG(30, 40));
    gdi::release_dc(w);
}
