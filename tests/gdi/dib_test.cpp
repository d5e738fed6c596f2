// Device-independent bitmaps of every depth and row order, drawn with StretchDIBits and
// SetDIBitsToDevice, unstretched, stretched and mirrored, and with source rectangles.
#include <cstring>
#include <vector>

#include "screen_fixture.h"

using gdi::Rect;
using gdi_test::ScreenTest;

namespace {

// A DIB made from a top-down picture of XRGB pixels.
struct TestDib {
    std::vector<uint8_t> info; // BITMAPINFOHEADER + colour table (or masks)
    std::vector<uint8_t> bits;
    std::vector<uint32_t> picture; // what each pixel must show, top-down
    int width = 0, height = 0;

    // The header and the colour table share one byte vector because the table's length changes
    // with the depth. The pointer holds only while info is not resized.
    const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    uint32_t at(int x, int y) const { return picture[static_cast<size_t>(y) * width + x]; }
};

// Colours every depth can hold exactly (5-bit channels expand as v << 3 | v >> 2).
uint32_t exact555(int r5, int g5, int b5) {
    // Repeating the top bits at the bottom makes 31 become 248 | 7 = 255 and 0 stay 0, so both
    // ends of the range are reached. Shifting the result right by 3 gives the 5-bit value back.
    auto e = [](int v) { return static_cast<uint32_t>((v << 3) | (v >> 2)); };
    return (e(r5) << 16) | (e(g5) << 8) | e(b5);
}

// Fixes the picture first and then encodes it, so at() gives the expected colour whatever the
// depth or row order. Depths up to 8 go through a colour table, the others store the colour in the
// pixel. A depth without a case in the switch would leave the bits zero.
TestDib make_dib(int bpp, int width, int height, bool top_down) {
    TestDib d;
    d.width = width;
    d.height = height;
    int ncolors = bpp <= 8 ? 1 << bpp : 0;
    std::vector<uint32_t> table;
    for (int i = 0; i < ncolors; ++i) {
        // Entry 0 is exact555(0, 5, 31) = 0x0029FF and entry 1 is exact555(7, 18, 30), so
        // neighbouring indices differ in every channel.
        table.push_back(exact555((i * 7) % 32, (i * 13 + 5) % 32, (31 - i) % 32));
    }
    d.picture.resize(static_cast<size_t>(width) * height);
    std::vector<int> index(d.picture.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            size_t k = static_cast<size_t>(y) * width + x;
            if (ncolors) {
                // Each row starts three indices further on than the one above: at 4 bits, pixel
                // (2, 1) has index (2 + 3) % 16 = 5.
                index[k] = static_cast<int>((x + 3 * y) % ncolors);
                d.picture[k] = table[index[k]];
            } else {
                d.picture[k] = exact555((x * 3) % 32, (y * 5) % 32, (x + y) % 32);
            }
        }
    }
    // Two colours need 40 + 8 = 48 bytes. Depths above 8 have no table, so their info is the
    // header alone.
    d.info.assign(sizeof(BITMAPINFOHEADER) + 4 * ncolors, 0);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    // A negative height is how a DIB says that its first row in memory is the top one.
    h.biHeight = top_down ? -height : height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bpp);
    h.biCompression = BI_RGB;
    std::memcpy(d.info.data(), &h, sizeof h);
    for (int i = 0; i < ncolors; ++i) {
        // A table entry is stored blue, green, red, reserved. The reserved byte keeps the zero
        // from assign().
        uint8_t* q = d.info.data() + sizeof h + 4 * i;
        q[0] = table[i] & 0xFF;
        q[1] = (table[i] >> 8) & 0xFF;
        q[2] = (table[i] >> 16) & 0xFF;
    }
    // Rows are padded to a multiple of 4 bytes: 13 pixels take (13 + 31) / 32 * 4 = 4 bytes at 1
    // bit, and (312 + 31) / 32 * 4 = 40 at 24 bits.
    size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    d.bits.assign(stride * height, 0);
    for (int y = 0; y < height; ++y) {
        // The memory row that holds picture row y: in a bottom-up DIB of height 5, row 0 goes to
        // row 4.
        int mrow = top_down ? y : height - 1 - y;
        uint8_t* row = d.bits.data() + stride * mrow;
        for (int x = 0; x < width; ++x) {
            size_t k = static_cast<size_t>(y) * width + x;
            uint32_t p = d.picture[k];
            switch (bpp) {
            case 1:
                // The leftmost pixel sits in the highest bit: x = 9 is bit 6 of byte 1. The OR
                // relies on the bits having been zeroed.
                row[x / 8] |= index[k] << (7 - x % 8);
                break;
            case 4:
                // The even pixel takes the high half of the byte, the odd one the low half.
                row[x / 2] |= index[k] << ((x % 2) ? 0 : 4);
                break;
            case 8:
                row[x] = static_cast<uint8_t>(index[k]);
                break;
            case 16: {
                // 16 bits with BI_RGB mean 5-5-5 with the top bit unused. Dropping the low three
                // bits of each channel loses nothing, because exact555 derived them from the upper
                // ones.
                uint16_t v = static_cast<uint16_t>((((p >> 19) & 31) << 10) |
                                                   (((p >> 11) & 31) << 5) | ((p >> 3) & 31));
                row[2 * x] = v & 0xFF;
                row[2 * x + 1] = v >> 8;
                break;
            }
            case 24:
                row[3 * x] = p & 0xFF;
                row[3 * x + 1] = (p >> 8) & 0xFF;
                row[3 * x + 2] = (p >> 16) & 0xFF;
                break;
            case 32:
                // The fourth byte is nonzero, so a reader that let it into the colour would no
                // longer match the picture.
                row[4 * x] = p & 0xFF;
                row[4 * x + 1] = (p >> 8) & 0xFF;
                row[4 * x + 2] = (p >> 16) & 0xFF;
                row[4 * x + 3] = 0x5A; // ignored
                break;
            }
        }
    }
    return d;
}

struct DibCase {
    int bpp;
    bool top_down;
    int dw, dh; // destination extents (negative: mirrored)
};

// Test names may hold only letters, digits and underscores, so a minus sign becomes "m": {24,
// false, -13, 5} is "24BottomUp_m13x5".
std::string case_name(const ::testing::TestParamInfo<DibCase>& info) {
    const DibCase& c = info.param;
    auto ext = [](int v) { return (v < 0 ? "m" : "") + std::to_string(std::abs(v)); };
    return std::to_string(c.bpp) + (c.top_down ? "TopDown" : "BottomUp") + "_" + ext(c.dw) + "x" +
           ext(c.dh);
}

class DibDepths : public ScreenTest, public ::testing::WithParamInterface<DibCase> {};

} // namespace

TEST_P(DibDepths, StretchDIBitsMapsEveryPixel) {
    const DibCase& c = GetParam();
    const int W = 13, H = 5; // odd width: rows need padding at every depth
    TestDib d = make_dib(c.bpp, W, H, c.top_down);
    const int X = 50, Y = 40;
    // The result counts source scan lines, not painted rows: it is 5 even where the destination is
    // 10 rows high.
    EXPECT_EQ(StretchDIBits(dc, X, Y, c.dw, c.dh, 0, 0, W, H, d.bits.data(), d.bmi(),
                            DIB_RGB_COLORS, SRCCOPY),
              H);
    int aw = std::abs(c.dw), ah = std::abs(c.dh);
    // A negative extent covers the pixels before the given point: dw = -26 at X = 50 paints
    // columns 24 to 49.
    int left = c.dw < 0 ? X + c.dw : X, top = c.dh < 0 ? Y + c.dh : Y;
    EXPECT_EQ(ink_box(Rect(0, 0, 200, 200), 0xFFFFFF).left, left);
    for (int j = 0; j < ah; ++j) {
        for (int i = 0; i < aw; ++i) {
            // Rounds down to the source pixel: shrinking 13 columns to 7, column 3 shows 3 * 13 /
            // 7 = 5. When mirrored at full size, column 0 shows source column 12.
            int si = (c.dw < 0 ? aw - 1 - i : i) * W / aw;
            int sj = (c.dh < 0 ? ah - 1 - j : j) * H / ah;
            ASSERT_EQ(px(left + i, top + j), d.at(si, sj)) << "dest " << i << "," << j;
        }
    }
    // Equal counts mean that nothing was painted outside the destination, without having to know
    // how many picture pixels are white.
    EXPECT_EQ(count_not(Rect(0, 0, 200, 200), 0xFFFFFF),
              count_not(Rect(left, top, left + aw, top + ah), 0xFFFFFF));
}

// Each depth appears in both row orders. 13 x 5 is unstretched, 26 x 10 doubles, 7 x 3 shrinks, 20
// x 9 stretches unevenly, and the negative extents mirror one axis or both.
INSTANTIATE_TEST_SUITE_P(AllDepths, DibDepths,
                         ::testing::Values(DibCase{1, false, 13, 5}, DibCase{1, true, 26, 10},
                                           DibCase{4, false, 13, 5}, DibCase{4, true, 26, 10},
                                           DibCase{8, false, 13, 5}, DibCase{8, true, 13, 5},
                                           DibCase{8, false, 7, 3}, DibCase{16, false, 13, 5},
                                           DibCase{16, true, 26, 10}, DibCase{24, false, 13, 5},
                                           DibCase{24, true, 13, 5}, DibCase{24, false, 26, 10},
                                           DibCase{24, false, -13, 5}, DibCase{24, false, 13, -5},
                                           DibCase{24, true, 20, 9}, DibCase{32, false, 13, 5},
                                           DibCase{32, true, 26, 10}, DibCase{32, false, -26, -10}),
                         case_name);

using Dibs = ScreenTest;

TEST_F(Dibs, SourceRectangleCountsFromTheBottomOfABottomUpDib) {
    TestDib up = make_dib(24, 6, 4, false);
    // One source row at ySrc 0 is the bottom row of the picture.
    StretchDIBits(dc, 0, 0, 6, 1, 0, 0, 6, 1, up.bits.data(), up.bmi(), DIB_RGB_COLORS, SRCCOPY);
    // The picture has 4 rows, so the bottom one is row 3 of the top-down picture.
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(px(x, 0), up.at(x, 3));
    }
    // A 2 x 2 block from (1, 1) counted from the bottom-left: picture rows 1 and 2.
    StretchDIBits(dc, 10, 10, 2, 2, 1, 1, 2, 2, up.bits.data(), up.bmi(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(px(10, 10), up.at(1, 1));
    EXPECT_EQ(px(11, 11), up.at(2, 2));
    // A top-down DIB counts from the top.
    TestDib down = make_dib(24, 6, 4, true);
    StretchDIBits(dc, 20, 0, 6, 1, 0, 0, 6, 1, down.bits.data(), down.bmi(), DIB_RGB_COLORS,
                  SRCCOPY);
    EXPECT_EQ(px(20, 0), down.at(0, 0));
}

TEST_F(Dibs, SetDIBitsToDeviceDrawsOnlyTheGivenScanLines) {
    TestDib d = make_dib(8, 6, 4, false);
    // Six one-byte pixels padded to the next multiple of 4.
    size_t stride = 8;
    // Scan lines 1 and 2 counted from the bottom: picture rows 2 and 1.
    const uint8_t* band = d.bits.data() + stride * 1;
    EXPECT_EQ(SetDIBitsToDevice(dc, 30, 30, 6, 4, 0, 0, 1, 2, band, d.bmi(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(count_not(Rect(30, 30, 36, 31), 0xFFFFFF), 0);
    EXPECT_EQ(count_not(Rect(30, 33, 36, 34), 0xFFFFFF), 0);
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(px(30 + x, 31), d.at(x, 1));
        EXPECT_EQ(px(30 + x, 32), d.at(x, 2));
    }
    // Whole, with a source offset: (xSrc, ySrc) = (2, 1) from the bottom-left.
    clear(0xFFFFFF);
    SetDIBitsToDevice(dc, 0, 0, 3, 2, 2, 1, 0, 4, d.bits.data(), d.bmi(), DIB_RGB_COLORS);
    EXPECT_EQ(px(0, 0), d.at(2, 1));
    EXPECT_EQ(px(2, 1), d.at(4, 2));
}

TEST_F(Dibs, PaletteIndexedColourTable) {
    // LOGPALETTE declares room for one entry. The member after it supplies the storage for the
    // second, which palNumEntries = 2 promises.
    struct {
        LOGPALETTE lp;
        PALETTEENTRY more[1];
    } buf{{0x300, 2, {{255, 0, 0, 0}}}, {{0, 0, 255, 0}}};
    HPALETTE pal = CreatePalette(&buf.lp);
    HPALETTE old = SelectPalette(dc, pal, FALSE);
    // With DIB_PAL_COLORS the table after the header holds 16-bit palette indices instead of
    // RGBQUADs.
    struct {
        BITMAPINFOHEADER h;
        WORD idx[2];
    } info{};
    info.h.biSize = sizeof info.h;
    info.h.biWidth = 2;
    info.h.biHeight = 1;
    info.h.biPlanes = 1;
    info.h.biBitCount = 1;
    // The two indices are swapped, so using a pixel's value directly as a palette index would give
    // the wrong colour.
    info.idx[0] = 1;
    info.idx[1] = 0;
    uint8_t bits[4] = {0x40, 0, 0, 0}; // pixel 0: index 0, pixel 1: index 1
    StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 2, 1, bits, reinterpret_cast<BITMAPINFO*>(&info),
                  DIB_PAL_COLORS, SRCCOPY);
    EXPECT_EQ(px(0, 0), 0x0000FFu); // table entry 0 -> palette index 1 (blue)
    // Pixel 1 uses table entry 1, which names palette index 0, red.
    EXPECT_EQ(px(1, 0), 0xFF0000u);
    // The palette must leave the DC before it is deleted.
    SelectPalette(dc, old, FALSE);
    DeleteObject(pal);
}

TEST_F(Dibs, Rle8Decodes) {
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD c[2];
    } info{};
    info.h.biSize = sizeof info.h;
    info.h.biWidth = 4;
    info.h.biHeight = 2;
    info.h.biPlanes = 1;
    info.h.biBitCount = 8;
    info.h.biCompression = BI_RLE8;
    info.h.biClrUsed = 2;
    info.c[0] = {0, 0, 0, 0};
    info.c[1] = {0, 0, 255, 0};
    // Bottom row: 4 x index 1; top row: absolute run 0 1 0 1; end of bitmap.
    const uint8_t rle[] = {4, 1, 0, 0, 0, 4, 0, 1, 0, 1, 0, 1};
    // The size of compressed data cannot be worked out from width and height. The absolute run has
    // an even length of 4 bytes, so no padding byte follows it.
    info.h.biSizeImage = sizeof rle;
    StretchDIBits(dc, 0, 0, 4, 2, 0, 0, 4, 2, rle, reinterpret_cast<BITMAPINFO*>(&info),
                  DIB_RGB_COLORS, SRCCOPY);
    // The stream starts with the bottom row, so its first run appears at y = 1.
    EXPECT_EQ(px(0, 1), 0xFF0000u);
    EXPECT_EQ(px(3, 1), 0xFF0000u);
    EXPECT_EQ(px(0, 0), 0x000000u);
    EXPECT_EQ(px(1, 0), 0xFF0000u);
}

TEST_F(Dibs, CreateDIBitmapAndGetDIBitsRoundTrip) {
    TestDib d = make_dib(24, 5, 3, false);
    HBITMAP bm =
        CreateDIBitmap(dc, &d.bmi()->bmiHeader, CBM_INIT, d.bits.data(), d.bmi(), DIB_RGB_COLORS);
    ASSERT_NE(bm, 0);
    // GetDIBits may write to the header it is given, so it gets a copy and d stays intact for the
    // later comparison.
    std::vector<uint8_t> info(d.info);
    std::vector<uint8_t> out(d.bits.size());
    EXPECT_EQ(GetDIBits(dc, bm, 0, 3, out.data(), reinterpret_cast<BITMAPINFO*>(info.data()),
                        DIB_RGB_COLORS),
              3);
    // The same depth and row order are asked for, so the bytes must match, padding included: a row
    // is 15 colour bytes and one zero byte.
    EXPECT_EQ(out, d.bits);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bm);
    BitBlt(dc, 0, 0, 5, 3, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(px(4, 2), d.at(4, 2));
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
}

TEST_F(Dibs, BadHeadersDrawNothing) {
    TestDib d = make_dib(24, 4, 4, false);
    std::vector<uint8_t> info = d.info;
    reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biBitCount = 7;
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 4, 4, d.bits.data(),
                            reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, SRCCOPY),
              0);
    // The bit count is made valid again, so that the size alone, 20 bytes instead of 40, is the
    // reason for the second refusal.
    reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biBitCount = 24;
    reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biSize = 20;
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 4, 4, d.bits.data(),
                            reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, SRCCOPY),
              0);
    // Neither refused call may have touched the screen.
    EXPECT_EQ(count_not(Rect(0, 0, 10, 10), 0xFFFFFF), 0);
}
