// Device-independent bitmaps: reading BITMAPINFO and pixel rows of every depth
// (1, 4, 8, 16, 24, 32 bits; BI_RGB, BI_BITFIELDS, BI_RLE8, BI_RLE4; colour tables in RGB
// or as palette indices) and drawing them with StretchDIBits and SetDIBitsToDevice.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gdi/blit.h"
#include "gdi/objects.h"

using namespace gdi;

namespace {

// Converts between packed bitmap memory and 0x00RRGGBB pixels. parse checks a header and fills a
// Dib with the size, colour table, channel masks and a pointer to the rows; dib_source wraps it in
// a callback, through which fetch_row converts rows for stretch_blit. RLE input is expanded during
// parse, so the later steps see plain rows only. The callback refers to the Dib, and the Dib to
// the caller's bits or its own buffer, so both must stay in place until the blit returns.
// GetDIBits goes the other way, straight from the bitmap's pixels.
struct Dib {
    int width = 0, height = 0; // height > 0
    bool top_down = false;
    int bpp = 0;
    size_t stride = 0;
    // Rows in memory order: the caller's buffer, or expanded after RLE decoding. Copying a decoded
    // Dib would leave this pointing into the original's buffer.
    const uint8_t* bits = nullptr;
    uint32_t colors[256] = {};
    // Entries of colors in use; a 4-bit or 8-bit pixel with a higher index reads as black.
    int ncolors = 0;
    uint32_t mask[3] = {0, 0, 0}; // red, green, blue (16 and 32 bits)
    int shift[3] = {0, 0, 0};
    // Largest value of each channel once shifted down, such as 31 for five bits. field divides by
    // it, so it must not be 0 when masks are in use.
    int maxv[3] = {0, 0, 0};
    bool bitfields = false;
    std::vector<uint8_t> expanded; // decoded RLE bits
};

// Counts the zero bits below the lowest set bit, so 0x03E0 gives 5. The test on m ends the loop
// for an empty mask, which gives 0.
int lowest_bit(uint32_t m) {
    int s = 0;
    while (m && !(m & 1)) {
        m >>= 1;
        ++s;
    }
    return s;
}

// RLE8 / RLE4 to plain bottom-up rows.
void decode_rle(const uint8_t* in, size_t in_size, Dib& d, bool rle4) {
    // Rows are padded to whole 32-bit words: 5 pixels of 8 bits are 40 bits, which round up to 8
    // bytes.
    d.stride = ((static_cast<size_t>(d.width) * d.bpp + 31) / 32) * 4;
    // Pixels skipped by a delta, an early end of line or a short stream keep index 0, and the
    // 4-bit case needs cleared bytes to OR into.
    d.expanded.assign(d.stride * d.height, 0);
    // Drops pixels outside the bitmap, so an overlong run is cut at the right edge instead of
    // wrapping onto the next row.
    auto put = [&](int x, int y, int v) {
        if (x < 0 || x >= d.width || y < 0 || y >= d.height) {
            return;
        }
        uint8_t* row = d.expanded.data() + static_cast<size_t>(y) * d.stride;
        if (rle4) {
            // The even pixel is the high nibble. ORing is enough because the position only moves
            // forward, so no nibble is written twice.
            row[x / 2] |= (x & 1) ? (v & 0x0F) : ((v & 0x0F) << 4);
        } else {
            row[x] = static_cast<uint8_t>(v);
        }
    };
    int x = 0, y = 0;
    size_t i = 0;
    while (i + 1 < in_size && y < d.height) {
        int n = in[i], v = in[i + 1];
        i += 2;
        if (n > 0) {
            for (int k = 0; k < n; ++k) {
                // An RLE4 run alternates two colours: count 5 with value 0x12 gives 1, 2, 1, 2, 1.
                put(x++, y, rle4 ? ((k & 1) ? v & 0x0F : v >> 4) : v);
            }
        } else if (v == 0) { // end of line
            x = 0;
            ++y;
        } else if (v == 1) { // end of bitmap
            break;
        } else if (v == 2) { // delta
            if (i + 1 >= in_size) {
                break;
            }
            x += in[i];
            y += in[i + 1];
            i += 2;
        } else { // absolute run of v pixels, padded to 16 bits
            int bytes = rle4 ? (v + 1) / 2 : v;
            for (int k = 0; k < v && i + (rle4 ? k / 2 : k) < in_size; ++k) {
                int b = in[i + (rle4 ? k / 2 : k)];
                put(x++, y, rle4 ? ((k & 1) ? b & 0x0F : b >> 4) : b);
            }
            // Steps over the pad byte too: 5 RLE4 pixels take 3 bytes, so i advances by 4.
            i += (bytes + 1) & ~1;
        }
    }
    d.bits = d.expanded.data();
}

// Fills d from either header form and returns false for input it does not support. dc serves only
// the palette lookups of DIB_PAL_COLORS. Masks and colour table are read from the memory behind
// the header, so the caller's BITMAPINFO must hold as many entries as its header implies.
bool parse(DcObj* dc, const BITMAPINFO* bmi, const void* bits, UINT usage, Dib& d) {
    if (!bmi || !bits) {
        return false;
    }
    const uint8_t* base = reinterpret_cast<const uint8_t*>(bmi);
    DWORD hsize = bmi->bmiHeader.biSize;
    DWORD compression = BI_RGB;
    DWORD clr_used = 0;
    DWORD size_image = 0;
    // The size field tells the header forms apart. A core header has no compression field, and its
    // colour entries take three bytes instead of four.
    bool core = hsize == sizeof(BITMAPCOREHEADER);
    if (core) {
        const auto* ch = reinterpret_cast<const BITMAPCOREHEADER*>(bmi);
        d.width = ch->bcWidth;
        d.height = ch->bcHeight;
        d.bpp = ch->bcBitCount;
    } else if (hsize >= sizeof(BITMAPINFOHEADER)) {
        const BITMAPINFOHEADER& h = bmi->bmiHeader;
        d.width = h.biWidth;
        d.height = h.biHeight;
        d.bpp = h.biBitCount;
        compression = h.biCompression;
        clr_used = h.biClrUsed;
        size_image = h.biSizeImage;
    } else {
        return false;
    }
    // A negative height marks rows stored from the top. From here on the height is positive and
    // top_down carries the direction.
    if (d.height < 0) {
        d.top_down = true;
        d.height = -d.height;
    }
    if (d.width <= 0 || d.height <= 0 || d.width > 32767 || d.height > 32767) {
        return false;
    }
    switch (d.bpp) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return false;
    }
    const uint8_t* table = base + hsize;
    if (compression == BI_BITFIELDS) {
        if (d.bpp != 16 && d.bpp != 32) {
            return false;
        }
        // The masks follow a 40-byte header and push the colour table back by 12 bytes; in longer
        // headers they are part of the header itself, at offset 40.
        const uint8_t* m = hsize == sizeof(BITMAPINFOHEADER) ? table : base + 40;
        for (int i = 0; i < 3; ++i) {
            std::memcpy(&d.mask[i], m + 4 * i, 4);
        }
        if (hsize == sizeof(BITMAPINFOHEADER)) {
            table += 12;
        }
        d.bitfields = true;
    } else if (d.bpp == 16) {
        // Without explicit masks a 16-bit pixel has five bits per channel and an unused top bit.
        d.mask[0] = 0x7C00;
        d.mask[1] = 0x03E0;
        d.mask[2] = 0x001F;
        d.bitfields = true;
    }
    if (d.bitfields) {
        for (int i = 0; i < 3; ++i) {
            d.shift[i] = lowest_bit(d.mask[i]);
            // 0x7C00 shifted down by 10 gives 31. An empty mask gets 1 so that field does not
            // divide by zero; its channel then reads as 0.
            d.maxv[i] = d.mask[i] ? static_cast<int>(d.mask[i] >> d.shift[i]) : 1;
        }
    }
    if (d.bpp <= 8) {
        // A count of 0 means a full table, 16 entries at 4 bits. The cap at 256 is the size of
        // colors.
        int n = clr_used ? static_cast<int>(std::min<DWORD>(clr_used, 256u)) : 1 << d.bpp;
        d.ncolors = n;
        for (int i = 0; i < n; ++i) {
            if (usage == DIB_PAL_COLORS) {
                WORD idx;
                // The table holds 16-bit palette indices here; memcpy reads them whatever their
                // alignment.
                std::memcpy(&idx, table + 2 * i, 2);
                d.colors[i] = palette_index_color(dc, idx);
            } else if (core) {
                const uint8_t* e = table + 3 * i;
                d.colors[i] = (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
            } else {
                const uint8_t* e = table + 4 * i;
                d.colors[i] = (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
            }
        }
    }
    d.stride = ((static_cast<size_t>(d.width) * d.bpp + 31) / 32) * 4;
    d.bits = static_cast<const uint8_t*>(bits);
    if (compression == BI_RLE8 || compression == BI_RLE4) {
        // Each RLE form needs its own depth and bottom-up rows. The stream length comes only from
        // biSizeImage, so without it the decoder would not know where its input ends.
        if ((compression == BI_RLE8) != (d.bpp == 8) || (compression == BI_RLE4 && d.bpp != 4) ||
            d.top_down || size_image == 0) {
            return false;
        }
        decode_rle(d.bits, size_image, d, compression == BI_RLE4);
    } else if (compression != BI_RGB && compression != BI_BITFIELDS) {
        return false;
    }
    return true;
}

// Extracts channel i and scales it to 0..255. With the six-bit mask 0x07E0 a value of 32 becomes
// 32 * 255 / 63 = 129; eight-bit channels skip the division.
inline uint32_t field(const Dib& d, uint32_t v, int i) {
    uint32_t c = (v & d.mask[i]) >> d.shift[i];
    return d.maxv[i] == 255 ? c : c * 255 / d.maxv[i];
}

// Converts columns [x0, x1) of memory row `mrow` to XRGB.
void fetch_row(const Dib& d, int mrow, int x0, int x1, uint32_t* out) {
    // mrow counts rows as they lie in memory; dib_source has already allowed for the direction.
    // mrow and the columns must lie inside the bitmap.
    const uint8_t* row = d.bits + static_cast<size_t>(mrow) * d.stride;
    int n = x1 - x0;
    switch (d.bpp) {
    case 1:
        for (int i = 0; i < n; ++i) {
            int x = x0 + i;
            // The leftmost pixel is the top bit: x = 10 reads bit 5 of byte 1.
            out[i] = d.colors[(row[x >> 3] >> (7 - (x & 7))) & 1];
        }
        break;
    case 4:
        for (int i = 0; i < n; ++i) {
            int x = x0 + i;
            int v = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
            out[i] = v < d.ncolors ? d.colors[v] : 0;
        }
        break;
    case 8:
        for (int i = 0; i < n; ++i) {
            int v = row[x0 + i];
            out[i] = v < d.ncolors ? d.colors[v] : 0;
        }
        break;
    case 16:
        for (int i = 0; i < n; ++i) {
            const uint8_t* p = row + 2 * (x0 + i);
            uint32_t v = p[0] | (uint32_t(p[1]) << 8);
            if (d.mask[0] == 0x7C00 && d.mask[1] == 0x03E0 && d.mask[2] == 0x001F) {
                uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                // Repeating the top bits at the bottom spreads five bits over the full range
                // without a division: 31 becomes 255 and 16 becomes 132.
                out[i] = (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) |
                         ((b << 3) | (b >> 2));
            } else {
                out[i] = (field(d, v, 0) << 16) | (field(d, v, 1) << 8) | field(d, v, 2);
            }
        }
        break;
    case 24: {
        const uint8_t* p = row + 3 * static_cast<size_t>(x0);
        int i = 0;
        // Four pixels from three 32-bit loads (12 bytes, all inside the row).
        for (; i + 4 <= n; i += 4, p += 12) {
            uint32_t w0, w1, w2;
            std::memcpy(&w0, p, 4);
            std::memcpy(&w1, p + 4, 4);
            std::memcpy(&w2, p + 8, 4);
            // In memory the words hold B0 G0 R0 B1, G1 R1 B2 G2 and R2 B3 G3 R3, so the two middle
            // pixels are each joined from two words. This relies on little-endian loads.
            out[i] = w0 & 0xFFFFFF;
            out[i + 1] = (w0 >> 24) | ((w1 & 0xFFFF) << 8);
            out[i + 2] = (w1 >> 16) | ((w2 & 0xFF) << 16);
            out[i + 3] = w2 >> 8;
        }
        // Then four-byte loads; the last pixel is read bytewise so no read passes the row.
        for (; i + 1 < n; ++i, p += 3) {
            uint32_t v;
            std::memcpy(&v, p, 4);
            out[i] = v & 0xFFFFFF;
        }
        for (; i < n; ++i, p += 3) {
            out[i] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
        break;
    }
    case 32:
        if (!d.bitfields) {
            std::memcpy(out, row + 4 * static_cast<size_t>(x0), static_cast<size_t>(n) * 4);
            for (int i = 0; i < n; ++i) {
                // The top byte of the source may hold anything, while surface pixels are
                // 0x00RRGGBB.
                out[i] &= 0xFFFFFF;
            }
        } else {
            for (int i = 0; i < n; ++i) {
                uint32_t v;
                std::memcpy(&v, row + 4 * static_cast<size_t>(x0 + i), 4);
                out[i] = (field(d, v, 0) << 16) | (field(d, v, 1) << 8) | field(d, v, 2);
            }
        }
        break;
    }
}

// The first `nlines` scan lines of d (the whole DIB, or the band of lines a SetDIBits
// call passes) as a blit source: image (top-down) row r -> memory row.
BlitSource dib_source(const Dib& d, int nlines) {
    BlitSource bs;
    bs.width = d.width;
    bs.height = nlines;
    const bool top_down = d.top_down;
    bs.fetch = [&d, nlines, top_down](int r, int x0, int x1, uint32_t* out) {
        // Image row 0 of a bottom-up band of 10 lines is memory row 9.
        fetch_row(d, top_down ? r : nlines - 1 - r, x0, x1, out);
    };
    return bs;
}

// How many of the `lines` scan lines from `start` lie inside the DIB.
int band_lines(const Dib& d, UINT start, UINT lines) {
    return std::min<int>(lines, d.height - std::min<int>(start, d.height));
}

} // namespace

INT StretchDIBits(HDC hdc, INT xd, INT yd, INT wd, INT hd, INT xs, INT ys, INT ws, INT hs,
                  const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return 0;
    }
    Dib d;
    if (!parse(dc, bmi, bits, usage, d)) {
        return 0;
    }
    // Source y counts from the bottom-left corner for bottom-up DIBs, from the top-left
    // for top-down ones.
    int sy = d.top_down ? ys : d.height - ys - hs;
    uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
    BrushPaint pat;
    // A raster operation depends on the pattern only if its two nibbles differ, as in 0xF0 but not
    // in 0xCC. The brush is looked up just for those.
    if (((code >> 4) & 0x0F) != (code & 0x0F)) {
        pat = brush_paint(dc, dc->state.brush);
    }
    BlitSource bs = dib_source(d, d.height);
    stretch_blit(dc_target(dc), xd + dc_off_x(dc), yd + dc_off_y(dc), wd, hd, bs, xs, sy, ws, hs,
                 code, &pat);
    // The result counts source lines, not destination lines, and is positive for a negative hs
    // too.
    return static_cast<INT>(std::abs(hs));
}

// Draws one band of a picture that may arrive over several calls. The rectangle describes the
// whole picture and only the source row shifts with the band, so a caller passes the same
// rectangle with each band.
INT SetDIBitsToDevice(HDC hdc, INT xd, INT yd, INT w, INT h, INT xs, INT ys, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* bmi, UINT usage) {
    DcObj* dc = dc_of(hdc);
    if (!dc || lines == 0) {
        return 0;
    }
    Dib d;
    if (!parse(dc, bmi, bits, usage, d)) {
        return 0;
    }
    // `bits` holds scan lines [start, start + lines) only, counted from the bottom for a
    // bottom-up DIB (from the top for a top-down one); the band is the image here.
    int nlines = band_lines(d, start, lines);
    if (nlines <= 0) {
        return 0;
    }
    BlitSource bs = dib_source(d, nlines);
    const bool top_down = d.top_down;
    int r0 = top_down ? ys - static_cast<int>(start) : static_cast<int>(start) + nlines - ys - h;
    stretch_blit(dc_target(dc), xd + dc_off_x(dc), yd + dc_off_y(dc), w, h, bs, xs, r0, w, h, 0xCC);
    return static_cast<INT>(nlines);
}

// Copies a band into a bitmap at the DIB's own size. An hdc that is not a DC is accepted, because
// parse needs one only for palette colours and tmp_dc stands in.
INT SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi,
              UINT usage) {
    DcObj* dc = dc_of(hdc);
    BitmapObj* bm = bitmap_of(hbm);
    if (!bm || lines == 0) {
        return 0;
    }
    DcObj tmp_dc; // palette lookups for DIB_PAL_COLORS go through hdc when there is one
    init_dc_state(tmp_dc.state);
    Dib d;
    if (!parse(dc ? dc : &tmp_dc, bmi, bits, usage, d)) {
        return 0;
    }
    int nlines = band_lines(d, start, lines);
    if (nlines <= 0) {
        return 0;
    }
    // The clip is the bitmap itself, so a DIB larger than the bitmap loses the excess.
    Region clip(0, 0, bm->width, bm->height);
    Target t;
    t.surface = Surface{bm->pixels.data(), bm->width, bm->height, bm->width};
    t.clip = &clip;
    t.mono = bm->bits_pixel == 1;
    BlitSource bs = dib_source(d, nlines);
    const bool top_down = d.top_down;
    // Band rows land where they sit in the whole DIB.
    int dest_top = top_down ? static_cast<int>(start) : d.height - static_cast<int>(start) - nlines;
    ColorConvert conv;
    // With height 100, the first 10 lines of a bottom-up DIB get dest_top 90, the bottom of the
    // image.
    stretch_blit(t, 0, dest_top, d.width, nlines, bs, 0, 0, d.width, nlines, 0xCC, nullptr, conv);
    if (t.mono) {
        // A 1-bit bitmap may hold only black and white, whatever colours the DIB supplied.
        for (uint32_t& p : bm->pixels) {
            p = to_mono(p);
        }
    }
    return static_cast<INT>(nlines);
}

// bmih sets the size of the new bitmap, while bmi describes the data in bits. The pixels are
// filled only with CBM_INIT, and the bitmap is returned even if SetDIBits rejects the data.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* bmih, DWORD init, const void* bits,
                       const BITMAPINFO* bmi, UINT usage) {
    if (!bmih) {
        return 0;
    }
    int w = bmih->biWidth, h = std::abs(bmih->biHeight);
    if (bmih->biSize == sizeof(BITMAPCOREHEADER)) {
        const auto* ch = reinterpret_cast<const BITMAPCOREHEADER*>(bmih);
        w = ch->bcWidth;
        h = ch->bcHeight;
    }
    HBITMAP hbm = CreateBitmap(static_cast<INT>(w), static_cast<INT>(h), 1, 24, nullptr);
    if (hbm && (init & CBM_INIT) && bits && bmi) {
        SetDIBits(hdc, hbm, 0, static_cast<UINT>(h), bits, bmi, usage);
    }
    return hbm;
}

// Serves as a query and as a copy. Null bits fill in the header and return the height; a zero bit
// count with a buffer fills in the header first, then copies at the depth chosen there.
INT GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, void* bits, BITMAPINFO* bmi,
              UINT usage) {
    BitmapObj* bm = bitmap_of(hbm);
    if (!bm || !bmi) {
        return 0;
    }
    BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER)) {
        return 0;
    }
    if (h.biBitCount == 0 || !bits) {
        // Fill in the header only.
        if (h.biBitCount == 0) {
            h.biBitCount = bm->bits_pixel == 1 ? 1 : 24;
        }
        h.biWidth = bm->width;
        h.biHeight = bm->height;
        h.biPlanes = 1;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(((bm->width * h.biBitCount + 31) / 32) * 4 * bm->height);
        if (!bits) {
            return static_cast<INT>(bm->height);
        }
    }
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 24 && bpp != 32) {
        return 0; // colour reduction to 4 and 8 bits is not offered
    }
    bool top_down = h.biHeight < 0;
    int H = bm->height;
    // Row size follows the bitmap's width, not biWidth, so the caller's buffer must have room for
    // the requested lines at this stride.
    size_t stride = ((static_cast<size_t>(bm->width) * bpp + 31) / 32) * 4;
    int n = std::min<int>(lines, H - std::min<int>(start, H));
    auto* out = static_cast<uint8_t*>(bits);
    for (int k = 0; k < n; ++k) {
        int dib_row = static_cast<int>(start) + k; // from the bottom (or top when top-down)
        int img_row = top_down ? dib_row : H - 1 - dib_row;
        const uint32_t* src = bm->pixels.data() + static_cast<size_t>(img_row) * bm->width;
        uint8_t* row = out + stride * k;
        // Clears the padding, the fourth byte of 32-bit pixels and the bits that the 1-bit case
        // ORs into.
        std::memset(row, 0, stride);
        for (int x = 0; x < bm->width; ++x) {
            uint32_t p = src[x];
            if (bpp == 1) {
                // Any colour but black sets the bit, in keeping with the black and white table
                // written after the loop.
                if (p & 0xFFFFFF) {
                    row[x >> 3] |= 0x80 >> (x & 7);
                }
            } else {
                uint8_t* q = row + x * (bpp / 8);
                q[0] = p & 0xFF;
                q[1] = (p >> 8) & 0xFF;
                q[2] = (p >> 16) & 0xFF;
            }
        }
    }
    if (bpp == 1) {
        bmi->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
        (&bmi->bmiColors[0])[1] = RGBQUAD{255, 255, 255, 0};
    }
    h.biClrUsed = bpp == 1 ? 2 : 0;
    return static_cast<INT>(n);
}
