// Cursors and icons: the standard ones drawn here, others read from .cur/.ico resources
// (the directory, then the DIB with its AND mask at 1, 4, 8, 24 or 32 bits a pixel). The
// pixels are kept as ARGB for the host cursor and for DrawIcon.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "gdi/dc.h"
#include "internal.h"
#include "user/user.h"
#include "win/kernel.h"

namespace user::detail {

namespace {

// Keeps cursors and icons as ARGB pictures behind handles and gives the host the one to show.
// LoadCursor and LoadIcon go through load, which returns a cached handle from g_loaded or else
// draws a standard picture or parses a resource, and stores it with add. Both kinds share the
// g_cursors table, so the copy, destroy and draw calls work on either. SetCursor changes g_current
// and ShowCursor changes g_show_count; apply_cursor works out the host cursor from the two, making
// it on first use.
struct Cursor {
    std::vector<uint32_t> argb;
    int width = 0, height = 0;
    int hot_x = 0, hot_y = 0;
    int host_id = -1;    // made lazily
    bool shared = false; // standard or loaded from a resource: DestroyCursor keeps it
};

std::map<HANDLE, Cursor> g_cursors;
// The next handle to try. Handles start at 0x100, which leaves 0 free to mean no cursor.
HANDLE g_next = 0x0100;
std::map<std::string, HANDLE> g_loaded; // resource key -> handle
HCURSOR g_current = 0;
// The cursor shows while this is 0 or more; each hide needs its own show to undo it.
int g_show_count = 0;
HCURSOR g_arrow = 0;
// Holds a meaningful rectangle only while g_clipped is true.
RECT g_clip{0, 0, 0, 0};
bool g_clipped = false;

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

HANDLE add(Cursor c) {
    // Skips handles still in use, and the values below 0x100 should the counter wrap round.
    while (g_cursors.count(g_next) || g_next < 0x100) {
        ++g_next;
    }
    HANDLE h = g_next++;
    g_cursors[h] = std::move(c);
    return h;
}

// A picture from rows of characters: '#' black, '.' white, ' ' transparent.
Cursor from_art(const char* const* rows, int n, int hx, int hy) {
    // The art sits in the top left corner of a 32 x 32 picture, and the rest stays transparent.
    // Rows may differ in length, as each ends at its terminator, but n must not exceed the number
    // of rows.
    Cursor c;
    c.width = 32;
    c.height = 32;
    c.hot_x = hx;
    c.hot_y = hy;
    c.argb.assign(32 * 32, 0);
    for (int y = 0; y < n && y < 32; ++y) {
        for (int x = 0; rows[y][x] != '\0' && x < 32; ++x) {
            char ch = rows[y][x];
            c.argb[y * 32 + x] = ch == '#' ? kBlack : ch == '.' ? kWhite : 0;
        }
    }
    c.shared = true;
    return c;
}

const char* const kArrow[] = {
    "#",        "##",       "#.#",       "#..#",       "#...#",       "#....#",
    "#.....#",  "#......#", "#.......#", "#........#", "#.....#####", "#..#..#",
    "#.# #..#", "##  #..#", "#    #..#", "     #..#",  "      #..#",  "      ##",
};
const char* const kWait[] = {
    "###########", "#.........#", " #.......# ", " #.#.#.#.# ", " #..#.#..# ",
    "  #..#..#  ", "   #...#   ", "    #.#    ", "   #...#   ", "  #..#..#  ",
    " #...#...# ", " #..#.#..# ", " #.#.#.#.# ", "#.........#", "###########",
};
const char* const kIBeam[] = {
    "###.###", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ",
    "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "###.###",
};
const char* const kCross[] = {
    "       #       ", "       #       ", "       #       ", "       #       ", "       #       ",
    "       #       ", "       #       ", "###############", "       #       ", "       #       ",
    "       #       ", "       #       ", "       #       ", "       #       ", "       #       ",
};
const char* const kUpArrow[] = {
    "    #    ", "   ###   ", "  #####  ", " ####### ", "#########", "   ###   ",
    "   ###   ", "   ###   ", "   ###   ", "   ###   ", "   ###   ", "   ###   ",
};

// The standard icons: a 32 x 32 picture drawn from circles, a triangle and glyph strokes.
Cursor standard_icon(int id) {
    Cursor c;
    c.width = c.height = 32;
    c.argb.assign(32 * 32, 0);
    c.shared = true;
    // Points outside the picture are dropped, so the shapes below need no clipping of their own.
    auto put = [&](int x, int y, uint32_t v) {
        if (x >= 0 && x < 32 && y >= 0 && y < 32) {
            c.argb[y * 32 + x] = v;
        }
    };
    auto disc = [&](uint32_t fillc) {
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // The centre is 15.5 because columns 0 to 31 are symmetric about it. The outermost
                // pixel of the radius is the black rim: (1, 15) is about 14.5 away and black, (2,
                // 15) about 13.5 and filled.
                double d = std::hypot(x - 15.5, y - 15.5);
                if (d <= 15.0) {
                    put(x, y, d >= 14.0 ? kBlack : fillc);
                }
            }
        }
    };
    // The right and bottom edges are exclusive: block(15, 10, 17, 22) paints columns 15 and 16,
    // rows 10 to 21.
    auto block = [&](int l, int t, int r, int b, uint32_t v) {
        for (int y = t; y < b; ++y) {
            for (int x = l; x < r; ++x) {
                put(x, y, v);
            }
        }
    };
    switch (id) {
    case 32513: // IDI_HAND: a red disc with a white cross
        disc(0xFFFF0000);
        for (int i = 8; i < 24; ++i) {
            // Each step stamps a 3 x 3 square on one diagonal and its mirror image on the other:
            // for i = 8, columns 7 to 9 and 22 to 24.
            block(i - 1, i - 1, i + 2, i + 2, kWhite);
            block(30 - i, i - 1, 33 - i, i + 2, kWhite);
        }
        break;
    case 32514: // IDI_QUESTION: a white disc with a question mark
        disc(kWhite);
        block(11, 7, 21, 10, 0xFF000080);
        block(19, 9, 22, 15, 0xFF000080);
        block(15, 14, 21, 17, 0xFF000080);
        block(15, 16, 18, 20, 0xFF000080);
        block(15, 22, 18, 25, 0xFF000080);
        block(10, 9, 13, 12, 0xFF000080);
        break;
    case 32515: // IDI_EXCLAMATION: a yellow triangle with an exclamation mark
        for (int y = 2; y < 30; ++y) {
            // The triangle widens by a pixel on each side every two rows: row 2 covers columns 15
            // and 16, row 29 columns 2 to 29. The first and last pixel of a row and the whole
            // bottom row are black.
            int half = (y - 2) / 2 + 1;
            for (int x = 16 - half; x < 16 + half; ++x) {
                bool edge = x == 16 - half || x == 16 + half - 1 || y == 29;
                put(x, y, edge ? kBlack : 0xFFFFFF00);
            }
        }
        block(15, 10, 17, 22, kBlack);
        block(15, 24, 17, 27, kBlack);
        break;
    case 32516: // IDI_ASTERISK: a white disc with a blue "i"
        disc(kWhite);
        block(14, 7, 18, 11, 0xFF0000FF);
        block(14, 13, 18, 25, 0xFF0000FF);
        block(12, 23, 20, 25, 0xFF0000FF);
        break;
    default: // IDI_APPLICATION: a window with a caption
        // Each block covers part of the one before: the white one, a pixel smaller on each side,
        // leaves a black frame, and the caption goes over its top four rows.
        block(2, 4, 30, 28, kBlack);
        block(3, 5, 29, 27, kWhite);
        block(3, 5, 29, 9, 0xFF000080);
        break;
    }
    return c;
}

HANDLE standard(int id, bool icon) {
    // The letter is needed because one number names different pictures: 32513 is the hand icon but
    // the I-beam cursor. Keys made in load have an instance number after the letter, so the two
    // forms cannot clash.
    std::string key = (icon ? "I#" : "C#") + std::to_string(id);
    auto it = g_loaded.find(key);
    if (it != g_loaded.end()) {
        return it->second;
    }
    Cursor c;
    if (icon) {
        c = standard_icon(id);
    } else {
        switch (id) {
        case 32514:
            // The hot spot (5, 7) is the middle of the hourglass neck.
            c = from_art(kWait, 15, 5, 7);
            break;
        case 32513:
            c = from_art(kIBeam, 16, 3, 8);
            break;
        case 32515:
            c = from_art(kCross, 15, 7, 7);
            break;
        case 32516:
            // The hot spot (4, 0) is the tip of the arrow.
            c = from_art(kUpArrow, 12, 4, 0);
            break;
        default:
            c = from_art(kArrow, 18, 0, 0);
            break;
        }
    }
    HANDLE h = add(std::move(c));
    g_loaded[key] = h;
    return h;
}

// Reads byte by byte, low byte first, so the data may lie at any address and the host's byte order
// does not matter.
uint16_t rd16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t rd32(const uint8_t* p) {
    // The top byte is widened to unsigned before its shift, as a value of 0x80 or more does not
    // fit a signed int there.
    return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// A DIB image of an icon or cursor (BITMAPINFOHEADER, colours, XOR bits, AND mask).
bool parse_dib(const uint8_t* p, size_t n, Cursor* out) {
    if (n < 40 || rd32(p) < 40) {
        return false;
    }
    uint32_t hsize = rd32(p);
    int w = static_cast<int32_t>(rd32(p + 4));
    // The height in the header covers the colour image and the mask stacked together, so a 32-row
    // icon says 64 here.
    int h2 = static_cast<int32_t>(rd32(p + 8));
    int bpp = rd16(p + 14);
    uint32_t compression = rd32(p + 16);
    uint32_t used = rd32(p + 32);
    // Compressed images and those with a negative height (rows stored from the top) are refused.
    if (w <= 0 || w > 256 || h2 <= 0 || compression != 0) {
        return false;
    }
    int h = h2 / 2;
    if (h <= 0) {
        return false;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) {
        return false;
    }
    // A count of 0 in the header means the full table, 16 entries at 4 bits a pixel. Images of 24
    // and 32 bits have no table to skip.
    size_t colours = bpp <= 8 ? (used ? used : (1u << bpp)) : 0;
    size_t pos = hsize;
    if (pos + colours * 4 > n) {
        return false;
    }
    const uint8_t* pal = p + pos;
    pos += colours * 4;
    // Rows are padded to whole groups of 4 bytes: 32 pixels at 4 bits take 16 bytes, and a mask
    // row of 48 pixels takes 8 rather than 6.
    size_t xor_stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    size_t and_stride = ((static_cast<size_t>(w) + 31) / 32) * 4;
    if (pos + xor_stride * h > n) {
        return false;
    }
    const uint8_t* xorb = p + pos;
    pos += xor_stride * h;
    // If the data ends before the whole mask, the image is still used, without a mask.
    const uint8_t* andb = pos + and_stride * h <= n ? p + pos : nullptr;
    out->width = w;
    out->height = h;
    out->argb.assign(static_cast<size_t>(w) * h, 0);
    // Some 32-bit images leave the fourth byte 0 throughout. Taken as alpha it would make the
    // whole picture invisible, so it counts only if some pixel has it set; otherwise the mask
    // decides.
    bool has_alpha = false;
    if (bpp == 32) {
        for (int y = 0; y < h && !has_alpha; ++y) {
            for (int x = 0; x < w; ++x) {
                if (xorb[y * xor_stride + x * 4 + 3] != 0) {
                    has_alpha = true;
                    break;
                }
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        // Rows are stored from the bottom up, so the top row of the result comes from the last row
        // of the data, in the image and the mask alike.
        const uint8_t* row = xorb + static_cast<size_t>(h - 1 - y) * xor_stride;
        const uint8_t* mrow = andb ? andb + static_cast<size_t>(h - 1 - y) * and_stride : nullptr;
        for (int x = 0; x < w; ++x) {
            uint32_t rgb = 0, alpha = 0xFF;
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                // The leftmost pixel is in the high bits of its byte. At 4 bits, pixel 2 starts at
                // bit 8 and is byte 1 shifted right by 4; pixel 3 starts at bit 12 and is the low
                // half of the same byte.
                size_t bit = static_cast<size_t>(x) * bpp;
                int idx =
                    (row[bit / 8] >> (8 - bpp - static_cast<int>(bit % 8))) & ((1 << bpp) - 1);
                // An index past the end of a short colour table is not looked up, and the pixel
                // stays black.
                if (static_cast<size_t>(idx) < colours) {
                    const uint8_t* q = pal + idx * 4;
                    // Colours are stored blue, green, red and have to be turned round for ARGB.
                    rgb = (static_cast<uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0];
                }
                break;
            }
            case 24: {
                const uint8_t* q = row + x * 3;
                rgb = (static_cast<uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0];
                break;
            }
            case 32: {
                const uint8_t* q = row + x * 4;
                rgb = (static_cast<uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0];
                if (has_alpha) {
                    alpha = q[3];
                }
                break;
            }
            }
            // One mask bit for each pixel, the leftmost in bit 7; a set bit means the screen shows
            // through. It is ignored when the image has its own alpha.
            bool masked = mrow != nullptr && ((mrow[x / 8] >> (7 - x % 8)) & 1);
            if (!has_alpha && masked) {
                // Transparent; where the image is not black the screen would be inverted,
                // which ARGB cannot say: such pixels show black.
                alpha = rgb == 0 ? 0 : 0xFF;
                rgb = 0;
            }
            out->argb[static_cast<size_t>(y) * w + x] = (alpha << 24) | rgb;
        }
    }
    return true;
}

// A whole .cur/.ico file, a classic cursor resource (hot spot + DIB) or a bare DIB.
bool parse_resource(const uint8_t* p, size_t n, bool icon, Cursor* out) {
    // The file header is a zero word, a type (1 for icons, 2 for cursors) and a count, followed by
    // entries of 16 bytes each.
    if (n >= 6 && rd16(p) == 0 && (rd16(p + 2) == 1 || rd16(p + 2) == 2)) {
        int count = rd16(p + 4);
        int best = -1, best_score = 0;
        for (int i = 0; i < count; ++i) {
            size_t e = 6 + static_cast<size_t>(i) * 16;
            if (e + 16 > n) {
                break;
            }
            // The size is stored in one byte, where 0 stands for 256.
            int w = p[e] ? p[e] : 256, h = p[e + 1] ? p[e + 1] : 256;
            uint32_t size = rd32(p + e + 8), off = rd32(p + e + 12);
            // Subtracting from n, once off is known to be below it, avoids the overflow that off +
            // size could have. An entry outside the data is passed over.
            if (off >= n || size > n - off) {
                continue;
            }
            int bpp = rd32(p + off) >= 40 && off + 16 <= n ? rd16(p + off + 14) : 0;
            // Prefers the size nearest 32 x 32, then the deeper colour: 32 x 32 at 4 bits scores
            // 10004 and at 24 bits 10024, while 48 x 48 at 32 bits scores 8432. A pixel of size
            // difference costs 50, more than the 32 that the deepest format adds. Equal scores
            // keep the earlier entry.
            int score = 10000 - std::abs(w - 32) * 50 - std::abs(h - 32) * 50 + bpp;
            if (best < 0 || score > best_score) {
                best = i;
                best_score = score;
            }
        }
        if (best < 0) {
            return false;
        }
        size_t e = 6 + static_cast<size_t>(best) * 16;
        uint32_t size = rd32(p + e + 8), off = rd32(p + e + 12);
        if (!parse_dib(p + off, size, out)) {
            return false;
        }
        // In a cursor file these two words of the entry are the hot spot; in an icon file they
        // mean something else, so an icon's stays at (0, 0).
        if (rd16(p + 2) == 2) {
            out->hot_x = rd16(p + e + 4);
            out->hot_y = rd16(p + e + 6);
        }
        return true;
    }
    // A cursor resource has its hot spot in two words before the DIB, so the header size of 40 is
    // found at offset 4.
    if (!icon && n >= 8 && rd32(p + 4) == 40) {
        if (!parse_dib(p + 4, n - 4, out)) {
            return false;
        }
        out->hot_x = rd16(p);
        out->hot_y = rd16(p + 2);
        return true;
    }
    return parse_dib(p, n, out);
}

HANDLE load(HINSTANCE inst, LPCSTR name, bool icon) {
    if (name == nullptr) {
        return 0;
    }
    if (inst == 0 && IS_INTRESOURCE(name)) {
        int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
        // Lower numbers with instance 0 go on to the resource search like any other name.
        if (id >= 32512) {
            return standard(id, icon);
        }
    }
    // The key holds the kind, the instance and the name, such as "C5:#101" or "C5:HAND", so equal
    // names in two modules stay apart and text names ignore case.
    std::string key =
        std::string(icon ? "I" : "C") + std::to_string(inst) + ":" +
        (IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name))
                              : upper(name));
    auto it = g_loaded.find(key);
    if (it != g_loaded.end()) {
        return it->second;
    }
    HRSRC res = FindResource(inst, name, icon ? RT_ICON : RT_CURSOR);
    if (res == 0) {
        res = FindResource(inst, name, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR);
    }
    if (res == 0) {
        return 0;
    }
    HGLOBAL mem = LoadResource(inst, res);
    const auto* data = static_cast<const uint8_t*>(LockResource(mem));
    DWORD size = SizeofResource(inst, res);
    Cursor c;
    bool ok = data != nullptr && parse_resource(data, size, icon, &c);
    // The pixels have been copied into c by now, so the resource can go whether or not parsing
    // worked. A failure is not cached, and the next call tries again.
    if (mem) {
        FreeResource(mem);
    }
    if (!ok) {
        return 0;
    }
    // Later loads return this same handle, so one caller destroying it must not take it from the
    // others.
    c.shared = true;
    HANDLE h = add(std::move(c));
    g_loaded[key] = h;
    return h;
}

} // namespace

// The handle is remembered, so later calls skip the search by key until reset_cursors clears it.
HCURSOR arrow_cursor() {
    if (g_arrow == 0) {
        g_arrow = standard(32512, false);
    }
    return g_arrow;
}

// Passes 0 to the host when the cursor is hidden, when none is set, or when the handle is no
// longer in the table. Must be called after each change to g_current or g_show_count.
void apply_cursor() {
    int id = 0;
    auto it = g_cursors.find(g_current);
    if (g_show_count >= 0 && it != g_cursors.end()) {
        Cursor& c = it->second;
        if (c.host_id < 0) {
            c.host_id = host::make_cursor(c.argb.data(), c.width, c.height, c.hot_x, c.hot_y);
        }
        id = c.host_id;
    }
    host::set_cursor(id);
}

// The table, the cache and g_arrow are cleared together: a handle left in one of the latter two
// would name a picture that is gone.
void reset_cursors() {
    g_cursors.clear();
    g_loaded.clear();
    g_next = 0x100;
    g_current = 0;
    g_show_count = 0;
    g_arrow = 0;
    g_clipped = false;
}

} // namespace user::detail

using namespace user::detail;

namespace user {
bool icon_pixels(HICON icon, const uint32_t** argb, int* width, int* height, int* hot_x,
                 int* hot_y) {
    auto it = g_cursors.find(icon);
    if (it == g_cursors.end()) {
        return false;
    }
    const Cursor& c = it->second;
    // The pixels are lent, not copied: the pointer is good until the cursor is destroyed or the
    // table is reset. Each output may be null if the caller has no use for it.
    if (argb) {
        *argb = c.argb.data();
    }
    if (width) {
        *width = c.width;
    }
    if (height) {
        *height = c.height;
    }
    if (hot_x) {
        *hot_x = c.hot_x;
    }
    if (hot_y) {
        *hot_y = c.hot_y;
    }
    return true;
}
} // namespace user

HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) {
    return load(inst, name, false);
}
HICON LoadIcon(HINSTANCE inst, LPCSTR name) {
    return load(inst, name, true);
}

BOOL DestroyCursor(HCURSOR h) {
    auto it = g_cursors.find(h);
    if (it == g_cursors.end()) {
        return FALSE;
    }
    // Shared pictures and the current cursor are kept, yet the call still reports success.
    if (!it->second.shared && h != g_current) {
        g_cursors.erase(it);
    }
    return TRUE;
}

BOOL DestroyIcon(HICON h) {
    return DestroyCursor(h);
}

HCURSOR CopyCursor(HINSTANCE, HCURSOR h) {
    auto it = g_cursors.find(h);
    if (it == g_cursors.end()) {
        return 0;
    }
    Cursor c = it->second;
    c.shared = false;
    // The copy makes its own host cursor when it is first shown, and as it is not shared,
    // DestroyCursor can free it.
    c.host_id = -1;
    return add(std::move(c));
}

HICON CopyIcon(HINSTANCE inst, HICON h) {
    return CopyCursor(inst, h);
}

BOOL DrawIcon(HDC dc, INT x, INT y, HICON icon) {
    auto it = g_cursors.find(icon);
    if (it == g_cursors.end()) {
        return FALSE;
    }
    const Cursor& c = it->second;
    // Source and target have the same size below, so the picture is drawn unscaled; its hot spot
    // plays no part.
    gdi::PixelSource src{c.argb.data(), c.width, c.height, c.width};
    return gdi::draw_pixels(dc, x, y, c.width, c.height, src, 0, 0, c.width, c.height,
                            gdi::PixelFormat::ARGB)
               ? TRUE
               : FALSE;
}

HCURSOR SetCursor(HCURSOR h) {
    HCURSOR old = g_current;
    // An unknown handle leaves the cursor as it is, while 0 is accepted and means no cursor.
    if (h != 0 && g_cursors.find(h) == g_cursors.end()) {
        return old;
    }
    g_current = h;
    // Setting the same cursor again does not reach the host, which keeps repeated calls on mouse
    // movement cheap.
    if (old != h) {
        apply_cursor();
    }
    return old;
}

HCURSOR GetCursor() {
    return g_current;
}

// The calls nest. The saver hides the cursor, taking the count from 0 to -1; verify_password
// raises it to 0 so that the pointer shows over the dialog, then takes it back to -1.
INT ShowCursor(BOOL show) {
    g_show_count += show ? 1 : -1;
    apply_cursor();
    return static_cast<INT>(g_show_count);
}

void GetCursorPos(POINT* p) {
    if (p == nullptr) {
        return;
    }
    int x = 0, y = 0;
    // The position comes from the host at each call; no copy is kept here.
    host::cursor_pos(&x, &y);
    p->x = static_cast<INT>(x);
    p->y = static_cast<INT>(y);
}

void SetCursorPos(INT x, INT y) {
    host::set_cursor_pos(x, y);
}

void ClipCursor(const RECT* rc) {
    if (rc == nullptr) {
        g_clipped = false;
        host::clip_cursor(false, 0, 0, 0, 0);
        return;
    }
    g_clipped = true;
    // The copy is for GetClipCursor, which answers from here and does not ask the host.
    g_clip = *rc;
    host::clip_cursor(true, rc->left, rc->top, rc->right, rc->bottom);
}

void GetClipCursor(RECT* rc) {
    if (rc == nullptr) {
        return;
    }
    if (g_clipped) {
        *rc = g_clip;
    } else {
        // With no clipping set, the pointer may go anywhere, so the answer is the whole screen.
        const host::Screen& s = host::screen();
        *rc = RECT{0, 0, static_cast<INT>(s.width), static_cast<INT>(s.height)};
    }
}
