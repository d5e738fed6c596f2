// CDib: loading every depth, header completion, refused and hostile files, drawing,
// palettes and copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <windows.h>

#include "../classcore/platform_fixture.h"
#include "gdi/dc.h"
#include "pictures/Dib.h"
#include "process.h"
#include "screen.h"

namespace {

// Builds small BMP files in memory, writes them to drive C:, loads them through CDib and compares
// what it draws with colours worked out from the coordinates. The writer and the expected values
// share the same pattern functions, so picture and check change together. DibTest starts each test
// on a black screen, so a pixel that still reads 0 was not drawn. The refusal cases use damaged
// copies of such pictures, and the PNG and JPEG test uses files made by an outside tool.
struct BmpSpec {
    WORD bits = 8;
    LONG width = 5;
    LONG height = 3;
    bool zeroClrUsed = true;   // write biClrUsed 0 (the table is still full)
    bool zeroSizeImage = true; // write biSizeImage 0
    DWORD headerSize = 40;
};

// The colour of pixel (x, y) (y from the top) in the generated pictures.
uint32_t colour_at(int x, int y) {
    // Red steps by 50 a column and green by 80 a row, so pixel (4, 2) is 0xC8A040 and no two
    // pixels of a 5 x 3 picture match. The fixed blue keeps each pixel different from the black
    // screen.
    return ((x * 50) & 0xFF) << 16 | ((y * 80) & 0xFF) << 8 | 0x40;
}

// Palette entry i of the generated paletted pictures.
uint32_t palette_colour(int i, int bits) {
    // Red rises and green falls in equal steps, so a wrong index shows as a wrong colour: entry 3
    // of 16 has 3 * 255 / 15 = 51 in red, giving 0x33CC10.
    const int n = 1 << bits;
    return static_cast<uint32_t>((i * 255 / (n - 1)) << 16 | (255 - i * 255 / (n - 1)) << 8 | 0x10);
}

// Each row starts two entries further on, so at 4 and 8 bits a picture drawn upside down shows. At
// 1 bit the step vanishes in the modulo and the rows are alike.
int palette_index(int x, int y, int bits) {
    return (x + 2 * y) % (1 << bits);
}

// sizeImage and colours hold the true values even when the header is written with 0, so tests can
// compare a completed header with them.
struct Bmp {
    std::string bytes;
    DWORD offBits = 0;
    DWORD sizeImage = 0;
    DWORD colours = 0;
};

// Writes the low 16 bits little-endian over bytes that must already exist; the string does not
// grow.
void put16(std::string& s, size_t at, uint32_t v) {
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        s[at + i] = static_cast<char>(v >> (8 * i));
    }
}

// Width and height must be positive, since they size the buffer and bound the loops.
Bmp make_bmp(const BmpSpec& shape) {
    Bmp b;
    b.colours = shape.bits <= 8 ? (1u << shape.bits) : 0;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 units, so 16 bytes.
    const DWORD row = (shape.bits * shape.width + 31) / 32 * 4;
    b.sizeImage = row * static_cast<DWORD>(shape.height);
    b.offBits = 14 + shape.headerSize + b.colours * 4;
    std::string& s = b.bytes;
    // The zero fill does real work: it supplies the row padding, the uncompressed biCompression
    // value and the clear bits that the packed pixels are ORed into.
    s.assign(b.offBits + b.sizeImage, '\0');
    s[0] = 'B';
    s[1] = 'M';
    put32(s, 2, static_cast<uint32_t>(s.size()));
    put32(s, 10, b.offBits);
    put32(s, 14, shape.headerSize);
    put32(s, 18, static_cast<uint32_t>(shape.width));
    put32(s, 22, static_cast<uint32_t>(shape.height));
    put16(s, 26, 1);
    put16(s, 28, shape.bits);
    put32(s, 34, shape.zeroSizeImage ? 0 : b.sizeImage);
    put32(s, 46, shape.zeroClrUsed ? 0 : b.colours);
    for (DWORD i = 0; i < b.colours; ++i) {
        const uint32_t c = palette_colour(static_cast<int>(i), shape.bits);
        put32(s, 14 + shape.headerSize + i * 4, c); // blue, green, red, 0 in memory order
    }
    for (LONG y = 0; y < shape.height; ++y) {
        // Rows are stored bottom-up, so the top row, y = 0, goes last in the file.
        const size_t rowAt = b.offBits + static_cast<size_t>(shape.height - 1 - y) * row;
        for (LONG x = 0; x < shape.width; ++x) {
            const uint32_t c = colour_at(x, y);
            switch (shape.bits) {
            case 1:
            case 4:
            case 8: {
                const int idx = palette_index(x, y, shape.bits);
                const size_t bit = static_cast<size_t>(x) * shape.bits;
                // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 0 shifts
                // by 4 and x = 1 by 0; at 1 bit, x = 3 shifts by 4.
                s[rowAt + bit / 8] = static_cast<char>(
                    s[rowAt + bit / 8] | (idx << (8 - shape.bits - static_cast<int>(bit % 8))));
                break;
            }
            case 16: { // 5-5-5
                // Keeps the top five bits of each channel, so red 200 is stored as 25.
                const uint32_t v =
                    ((c >> 19) & 0x1F) << 10 | ((c >> 11) & 0x1F) << 5 | ((c >> 3) & 0x1F);
                put16(s, rowAt + x * 2, v);
                break;
            }
            case 32:
                put32(s, rowAt + x * 4, c);
                break;
            case 24:
                s[rowAt + x * 3] = static_cast<char>(c);
                s[rowAt + x * 3 + 1] = static_cast<char>(c >> 8);
                s[rowAt + x * 3 + 2] = static_cast<char>(c >> 16);
                break;
            }
        }
    }
    return b;
}

uint32_t expected_pixel(int x, int y, int bits) {
    if (bits <= 8) {
        return palette_colour(palette_index(x, y, bits), bits);
    }
    const uint32_t c = colour_at(x, y);
    if (bits == 16) { // 5 bits a channel, widened as the GDI does (v << 3 | v >> 2)
        // The dropped low bits do not come back as they were: red 200 was stored as 25 and is
        // expected on screen as 200 | 6 = 206.
        auto w = [](uint32_t v) { return (v << 3) | (v >> 2); };
        return w((c >> 19) & 0x1F) << 16 | w((c >> 11) & 0x1F) << 8 | w((c >> 3) & 0x1F);
    }
    return c;
}

} // namespace

class DibTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        vtest::fill_screen(0x000000u);
        dc = vtest::whole_screen_dc();
        // A fatal failure in SetUp keeps the test body from running without a device context.
        ASSERT_NE(dc, 0);
    }
    void TearDown() override {
        gdi::release_dc(dc);
        PlatformTest::TearDown();
    }
    uint32_t px(int x, int y) const { return vtest::screen_px(x, y); }
    // Writes `bytes` as C:\PIC.BMP and returns its DOS path.
    LPCSTR file(const std::string& bytes) {
        write(c("PIC.BMP"), bytes);
        return "C:\\PIC.BMP";
    }
    HDC dc = 0;
};

TEST_F(DibTest, EveryDepthLoadsCompletesAndDraws) {
    for (WORD bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        const Bmp b = make_bmp({bits});
        CDib dib(file(b.bytes));
        ASSERT_TRUE(dib.IsValid());
        EXPECT_EQ(dib.m_nWidth, 5);
        EXPECT_EQ(dib.m_nHeight, 3);
        EXPECT_EQ(dib.m_lpbi->bmiHeader.biClrUsed, b.colours);
        EXPECT_EQ(dib.m_lpbi->bmiHeader.biSizeImage, b.sizeImage);
        // The block holds the 40-byte header (10 units of 4 bytes) and the colour table, nothing
        // more: 1064 bytes at 8 bits and 40 at 24 bits. The pixel data must therefore live
        // elsewhere.
        EXPECT_EQ(GlobalSize(GlobalHandle(dib.m_lpbi)), (b.colours + 10) * 4);

        dib.Draw(dc, 10, 20, FALSE);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(px(10 + x, 20 + y), expected_pixel(x, y, bits)) << x << "," << y;
            }
        }
        // The pixels just right of and just below the picture stay black, so neither row padding
        // nor an extra row is drawn.
        EXPECT_EQ(px(15, 20), 0u);
        EXPECT_EQ(px(10, 23), 0u);
    }
}

TEST_F(DibTest, StatedSizesAreKept) {
    const Bmp b = make_bmp({8, 7, 2, false, false});
    CDib dib(file(b.bytes));
    ASSERT_TRUE(dib.IsValid());
    EXPECT_EQ(dib.m_lpbi->bmiHeader.biClrUsed, 256u);
    EXPECT_EQ(dib.m_lpbi->bmiHeader.biSizeImage, 16u); // 7 bytes padded to 8, two rows
}

TEST_F(DibTest, TwentyFourBitsHaveNoPalette) {
    CDib dib(file(make_bmp({24}).bytes));
    ASSERT_TRUE(dib.IsValid());
    LPLOGPALETTE pal = dib.GetLogPalette();
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(pal->palVersion, 0x300);
    EXPECT_EQ(pal->palNumEntries, 0);
    // The caller owns the returned palette and has only its locked pointer, so it recovers the
    // handle, unlocks it and then frees it.
    const HGLOBAL h = GlobalHandle(pal);
    GlobalUnlock(h);
    GlobalFree(h);

    CDib paletted(file(make_bmp({4}).bytes));
    pal = paletted.GetLogPalette();
    ASSERT_NE(pal, nullptr);
    ASSERT_EQ(pal->palNumEntries, 16);
    // Entry 3 is 0x33CC10. The file stores blue first and a palette entry red first, so a missed
    // swap would exchange 0x33 and 0x10.
    const uint32_t c = palette_colour(3, 4);
    EXPECT_EQ(pal->palPalEntry[3].peRed, (c >> 16) & 0xFF);
    EXPECT_EQ(pal->palPalEntry[3].peGreen, (c >> 8) & 0xFF);
    EXPECT_EQ(pal->palPalEntry[3].peBlue, c & 0xFF);
    EXPECT_EQ(pal->palPalEntry[3].peFlags, 0);
    const HGLOBAL h2 = GlobalHandle(pal);
    GlobalUnlock(h2);
    GlobalFree(h2);
}

TEST_F(DibTest, RefusedAndHostileFilesDoNotLoad) {
    const Bmp good = make_bmp({8});
    // Returns a copy of the good file with one field patched. Pass wide = false for a 16-bit
    // field: four bytes written at the depth, offset 28, would also overwrite the compression at
    // 30.
    auto with = [&](size_t at, uint32_t v, bool wide = true) {
        std::string s = good.bytes;
        wide ? put32(s, at, v) : put16(s, at, v);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string core = make_bmp({8, 5, 3, true, true, 12}).bytes;
    std::string notBm = good.bytes;
    notBm[0] = 'X';
    // The patched offsets are bfOffBits 10, width 18, height 22, depth 28, compression 30,
    // biSizeImage 34 and biClrUsed 46. The good file is 1078 bytes of headers and table plus 24
    // bytes of rows, so a biSizeImage of 23 is too small and one of 1102 runs past the end.
    const Case cases[] = {
        {"12-byte header", core},
        {"not BM", notBm},
        {"empty", ""},
        {"file header only", good.bytes.substr(0, 14)},
        {"truncated header", good.bytes.substr(0, 30)},
        {"truncated colour table", good.bytes.substr(0, 54 + 100)},
        {"truncated bits", good.bytes.substr(0, good.bytes.size() - 1)},
        {"huge dimensions", with(18, 30000)},
        {"huge height", with(22, 0x7FFFFFFF)},
        {"negative width", with(18, static_cast<uint32_t>(-5))},
        {"colour count over 256", with(46, 257)},
        {"colour count enormous", with(46, 0xFFFFFFFF)},
        {"bfOffBits past the end", with(10, static_cast<uint32_t>(good.bytes.size() + 1))},
        {"bfOffBits enormous", with(10, 0xFFFFFFF0)},
        {"biSizeImage larger than the file", with(34, static_cast<uint32_t>(good.bytes.size()))},
        {"biSizeImage enormous", with(34, 0xFFFFFFFF)},
        {"biSizeImage smaller than the rows", with(34, good.sizeImage - 1)},
        {"depth 7", with(28, 7, false)},
        {"depth 0", with(28, 0, false)},
        {"unknown compression", with(30, 9)},
        {"RLE8 on a 4-bit header",
         [&] {
             // RLE8 is defined for 8-bit pictures only, so this case needs its own 4-bit file.
             std::string s = make_bmp({4}).bytes;
             put32(s, 30, BI_RLE8);
             return s;
         }()},
    };
    for (const Case& t : cases) {
        CDib dib(file(t.bytes));
        EXPECT_FALSE(dib.IsValid()) << t.what;
        EXPECT_EQ(dib.m_nWidth, 0) << t.what;
        dib.Draw(dc, 0, 0, TRUE); // draws nothing
        EXPECT_EQ(px(0, 0), 0u) << t.what;
    }
    // The classic refusals keep the header block until Free; hostile ones keep nothing.
    CDib refused(file(core));
    EXPECT_NE(refused.m_lpbi, nullptr);
    CDib hostile(file(with(46, 257)));
    EXPECT_EQ(hostile.m_lpbi, nullptr);

    CDib missing("C:\\NONE.BMP");
    EXPECT_FALSE(missing.IsValid());
    CDib none(static_cast<LPCSTR>(nullptr));
    EXPECT_FALSE(none.IsValid());
}

TEST_F(DibTest, StretchDrawUsesOwnSizeForZero) {
    CDib dib(file(make_bmp({24}).bytes));
    ASSERT_TRUE(dib.IsValid());
    // A zero size must fall back to 5 x 3: (4, 2) is the last pixel drawn, and its neighbours to
    // the right and below stay black.
    dib.StretchDraw(dc, 0, 0, 0, 0, FALSE);
    EXPECT_EQ(px(4, 2), expected_pixel(4, 2, 24));
    EXPECT_EQ(px(5, 2), 0u);
    EXPECT_EQ(px(4, 3), 0u);
    // At double size each source pixel covers 2 x 2, so the last target pixel (109, 105) comes
    // from source (4, 2).
    dib.StretchDraw(dc, 100, 100, 10, 6, FALSE);
    EXPECT_EQ(px(100, 100), expected_pixel(0, 0, 24));
    EXPECT_EQ(px(109, 105), expected_pixel(4, 2, 24));
    EXPECT_EQ(px(110, 105), 0u);
}

TEST_F(DibTest, CopiesAreIndependent) {
    CDib src(file(make_bmp({8}).bytes));
    ASSERT_TRUE(src.IsValid());
    CDib copy;
    copy.CopyFrom(src);
    // Freeing the source before the copy is used shows up any memory the two still share.
    src.Free();
    EXPECT_FALSE(src.IsValid());
    ASSERT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.m_nWidth, 5);
    copy.Draw(dc, 0, 0, FALSE);
    EXPECT_EQ(px(3, 1), expected_pixel(3, 1, 8));

    CDib empty, emptyCopy;
    emptyCopy.CopyFrom(empty);
    EXPECT_EQ(emptyCopy.m_lpbi, nullptr);
    EXPECT_FALSE(emptyCopy.IsValid());
}

TEST_F(DibTest, PaletteDrawingPutsThePaletteBack) {
    CDib dib(file(make_bmp({8}).bytes));
    ASSERT_TRUE(dib.IsValid());
    const HPALETTE stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    dib.Draw(dc, 0, 0, FALSE);
    // SelectPalette returns the palette it replaces, so getting the stock one back proves that
    // Draw left it selected.
    EXPECT_EQ(SelectPalette(dc, stock, FALSE), stock);
    dib.Draw(dc, 0, 0, TRUE);
    EXPECT_EQ(dib.m_hPalette, 0);
    EXPECT_EQ(SelectPalette(dc, stock, FALSE), stock);
    EXPECT_EQ(px(3, 1), expected_pixel(3, 1, 8));
}

TEST_F(DibTest, ResourcesLoadByNameIgnoringCase) {
    CDib dib(HINSTANCE(0), "oku");
    ASSERT_TRUE(dib.IsValid());
    EXPECT_GT(dib.m_nWidth, 0);
    CDib missing(HINSTANCE(0), "NO SUCH PICTURE");
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.m_nWidth, 0);
}

// PNG and JPEG pictures load as 24-bit bitmaps, upright: the top half blue, the bottom
// half red (ImageMagick draws the fixtures). A file of another kind does not load.
TEST_F(DibTest, PngAndJpegPicturesLoadAsTwentyFourBitBitmaps) {
    const std::string dir = c("").string();
    for (const char* name : {"PIC.PNG", "PIC.JPG", "ALPHA.PNG"}) {
        SCOPED_TRACE(name);
        const std::string out = dir + "/" + name;
        const bool alpha = std::string(name) == "ALPHA.PNG";
        // The tool's error output is captured too, so a failed assertion below can say why the
        // picture was not made.
        const std::string said = vtest::capture(
            "convert -size 30x20 xc:'#FF0000' -fill '#0000FF' -draw 'rectangle 0,0 29,9' " +
            std::string(alpha ? "-alpha set -channel A -evaluate set 50% +channel " : "") + "'" +
            out + "' 2>&1");
        ASSERT_TRUE(std::filesystem::exists(out)) << said;
        CDib dib((std::string("C:\\") + name).c_str());
        ASSERT_TRUE(dib.IsValid());
        EXPECT_EQ(dib.m_nWidth, 30);
        EXPECT_EQ(dib.m_nHeight, 20);
        EXPECT_EQ(dib.m_lpbi->bmiHeader.biBitCount, 24);
        EXPECT_EQ(dib.m_lpbi->bmiHeader.biClrUsed, 0u);
        dib.Draw(dc, 0, 0, FALSE);
        // Half transparent: composed over black in linear light, so half of 255 is 186.
        const uint32_t blue = alpha ? 0x0000BAu : 0x0000FFu, red = alpha ? 0xBA0000u : 0xFF0000u;
        // One point lies in the blue upper half and two in the red lower half, so an upside-down
        // picture fails.
        for (auto [x, y, want] : {std::tuple{15, 4, blue}, {15, 15, red}, {2, 18, red}}) {
            const uint32_t got = px(x, y);
            // JPEG is lossy, so each channel may be off by up to 12.
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 12)
                    << x << "," << y << std::hex << " " << got;
        }
    }
    write(c("NOTES.TXT"), "just some words, no picture at all\n");
    // The real PNG signature followed by text gets past a check of the first bytes, so the
    // decoding itself has to fail cleanly.
    write(c("FAKE.PNG"), std::string("\x89PNG\r\n\x1a\n", 8) + "and then nothing");
    for (const char* path : {"C:\\NOTES.TXT", "C:\\FAKE.PNG"}) {
        CDib dib(path);
        EXPECT_FALSE(dib.IsValid()) << path;
    }
}
