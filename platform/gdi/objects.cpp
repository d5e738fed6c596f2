// The handle table, stock objects, colours, raster operations and the clipped fills that
// every drawing call ends in.
#include "gdi/objects.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "host/host.h"

namespace gdi {

namespace {

// Handles are indices into one table shared by DCs and all GDI objects. Freed slots are
// reused oldest first, so a stale handle stays invalid for as long as possible.
struct HandleTable {
    std::vector<std::unique_ptr<Object>> slots{1}; // slot 0: the null handle
    std::deque<HANDLE> free;
};

// Being a local static, the table is built on first use, whatever the initialisation order of
// other translation units.
HandleTable& table() {
    static HandleTable t;
    return t;
}

constexpr size_t kMaxHandles = 0xFFFF;

// Indexed directly by the stock constants; an index that make_stock_objects() does not fill stays
// 0, the null handle.
std::array<HGDIOBJ, 17> g_stock{};
HBITMAP g_stock_bitmap = 0;

const PALETTEENTRY kDefaultPalette[20] = {
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
    {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
    {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
    {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};

HGDIOBJ make_stock(std::unique_ptr<Object> o) {
    o->stock = true;
    return add_object(std::move(o));
}

HGDIOBJ stock_brush(COLORREF c, UINT style) {
    auto b = std::make_unique<BrushObj>();
    b->color = c;
    b->style = style;
    return make_stock(std::move(b));
}

HGDIOBJ stock_pen(COLORREF c, int style) {
    auto p = std::make_unique<PenObj>();
    p->color = c;
    p->style = style;
    return make_stock(std::move(p));
}

HGDIOBJ stock_font(int height, int weight, BYTE pitch_family, const char* face) {
    auto f = std::make_unique<FontObj>();
    f->lf.lfHeight = static_cast<INT>(height);
    f->lf.lfWeight = static_cast<INT>(weight);
    f->lf.lfPitchAndFamily = pitch_family;
    std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
    return make_stock(std::move(f));
}

void make_stock_objects() {
    // WHITE_BRUSH is index 0 and a real handle is nonzero, so the first entry doubles as the
    // "already built" flag.
    if (g_stock[0]) {
        return;
    }
    g_stock[WHITE_BRUSH] = stock_brush(RGB(255, 255, 255), BS_SOLID);
    g_stock[LTGRAY_BRUSH] = stock_brush(RGB(192, 192, 192), BS_SOLID);
    g_stock[GRAY_BRUSH] = stock_brush(RGB(128, 128, 128), BS_SOLID);
    g_stock[DKGRAY_BRUSH] = stock_brush(RGB(64, 64, 64), BS_SOLID);
    g_stock[BLACK_BRUSH] = stock_brush(RGB(0, 0, 0), BS_SOLID);
    g_stock[NULL_BRUSH] = stock_brush(0, BS_NULL);
    g_stock[WHITE_PEN] = stock_pen(RGB(255, 255, 255), PS_SOLID);
    g_stock[BLACK_PEN] = stock_pen(RGB(0, 0, 0), PS_SOLID);
    g_stock[NULL_PEN] = stock_pen(0, PS_NULL);
    // The system font: a bold sans on a 16-pixel line.
    g_stock[SYSTEM_FONT] = stock_font(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
    // Both indices share one handle, so a selection through either counts on the same object.
    g_stock[DEVICE_DEFAULT_FONT] = g_stock[SYSTEM_FONT];
    g_stock[ANSI_VAR_FONT] = stock_font(13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "Helv");
    g_stock[ANSI_FIXED_FONT] = stock_font(13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
    g_stock[OEM_FIXED_FONT] = stock_font(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal");
    g_stock[SYSTEM_FIXED_FONT] = stock_font(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys");
    auto pal = std::make_unique<PaletteObj>();
    pal->entries.assign(std::begin(kDefaultPalette), std::end(kDefaultPalette));
    g_stock[DEFAULT_PALETTE] = make_stock(std::move(pal));
    auto bm = std::make_unique<BitmapObj>();
    bm->width = bm->height = 1;
    bm->bits_pixel = 1;
    bm->pixels.assign(1, 0);
    g_stock_bitmap = make_stock(std::move(bm));
}

void hold(HANDLE h, int delta) {
    // The null handle and freed handles resolve to null and are skipped, so a DC state with no
    // bitmap can be held and released like any other.
    if (Object* o = object(h)) {
        o->selected += delta;
    }
}

} // namespace

// Takes ownership of obj. When the table is full it returns 0 and obj is destroyed with the
// parameter.
HANDLE add_object(std::unique_ptr<Object> obj) {
    HandleTable& t = table();
    if (!t.free.empty()) {
        HANDLE h = t.free.front();
        t.free.pop_front();
        t.slots[h] = std::move(obj);
        return h;
    }
    // The last slot is added when the size is 0xFFFF and gets handle 0xFFFF; after that only freed
    // slots can be handed out.
    if (t.slots.size() > kMaxHandles) {
        return 0;
    }
    t.slots.push_back(std::move(obj));
    return static_cast<HANDLE>(t.slots.size() - 1);
}

// Returns null for 0, for a freed slot and for a handle past the end. The table may grow without
// moving the objects themselves, so the pointer holds until the slot is deleted.
Object* object(HANDLE h) {
    HandleTable& t = table();
    return h < t.slots.size() ? t.slots[h].get() : nullptr;
}

void delete_object_slot(HANDLE h) {
    HandleTable& t = table();
    // The empty-slot test keeps a second delete from queuing the handle twice, which would later
    // give two objects the same handle. The stock flag and selection count are not consulted here;
    // that decision is the caller's.
    if (h == 0 || h >= t.slots.size() || !t.slots[h]) {
        return;
    }
    t.slots[h].reset();
    t.free.push_back(h);
}

HGDIOBJ stock_object(int index) {
    make_stock_objects();
    if (index < 0 || index >= static_cast<int>(g_stock.size())) {
        return 0;
    }
    return g_stock[index];
}

HBITMAP stock_bitmap() {
    make_stock_objects();
    return g_stock_bitmap;
}

// Overwrites st without touching any selection count. Counts change only through state_hold() and
// state_release(), so a state that was held must be released before it is reset.
void init_dc_state(DcState& st) {
    st = DcState();
    st.pen = stock_object(BLACK_PEN);
    st.brush = stock_object(WHITE_BRUSH);
    st.font = stock_object(SYSTEM_FONT);
    st.palette = stock_object(DEFAULT_PALETTE);
}

// Counts whichever handles st contains at this moment. state_release() does the same, so a handle
// swapped in between needs its own count adjusted to keep the two balanced.
void state_hold(DcState& st) {
    hold(st.pen, 1);
    hold(st.brush, 1);
    hold(st.font, 1);
    hold(st.bitmap, 1);
    hold(st.palette, 1);
}

void state_release(DcState& st) {
    hold(st.pen, -1);
    hold(st.brush, -1);
    hold(st.font, -1);
    hold(st.bitmap, -1);
    hold(st.palette, -1);
}

// ---- Surfaces and clipping ------------------------------------------------------------------

namespace {
uint64_t g_geometry_generation = 1;

// Asks the provider again only when this DC has no geometry yet or the global generation has moved
// on. The cached clip was built from the old origin and visible region, so it is dropped at the
// same time.
void ensure_geometry(DcObj* dc) {
    if (!dc->screen || !dc->provider) {
        return;
    }
    if (dc->geometry_valid && dc->geometry_generation == g_geometry_generation) {
        return;
    }
    dc->geometry = dc->provider();
    dc->geometry_valid = true;
    dc->geometry_generation = g_geometry_generation;
    dc->clip_valid = false;
}
} // namespace

void bump_geometry_generation() {
    // Invalidates every screen DC at once without a list of them: each sees the mismatch in
    // ensure_geometry() on its next use.
    ++g_geometry_generation;
}

Surface dc_surface(DcObj* dc) {
    Surface s;
    if (dc->screen) {
        // A picture the display scales may be shown over what this DC can reach, and
        // the screen under it is not up to date: make it so before anything reads or
        // draws there (a ROP that reads the destination, a window that saves it).
        if (host::pictures_shown()) {
            // Geometry is fetched directly rather than through dc_clip(), because dc_clip() calls
            // this function and would recurse.
            ensure_geometry(dc);
            Rect reach = dc->geometry.visible.bounds();
            host::settle_screen(reach.left, reach.top, reach.right, reach.bottom);
        }
        host::Screen& scr = host::screen();
        s.pixels = scr.pixels;
        // Without pixels the size is reported as 0, so dc_clip() yields an empty region and
        // nothing is drawn through the null pointer.
        s.width = scr.pixels ? scr.width : 0;
        s.height = scr.pixels ? scr.height : 0;
        s.stride = scr.width;
        return s;
    }
    // With no bitmap selected, the default Surface is returned; the fill functions stop when its
    // pixels pointer is null.
    if (BitmapObj* bm = bitmap_of(dc->state.bitmap)) {
        s.pixels = bm->pixels.data();
        s.width = bm->width;
        s.height = bm->height;
        // Strides are counted in pixels, not bytes. A bitmap uses one 32-bit element per pixel
        // with no row padding, even when bits_pixel is 1.
        s.stride = bm->width;
    }
    return s;
}

bool dc_is_mono(DcObj* dc) {
    if (dc->screen) {
        return false;
    }
    BitmapObj* bm = bitmap_of(dc->state.bitmap);
    return bm && bm->bits_pixel == 1;
}

int dc_dev_x(DcObj* dc) {
    ensure_geometry(dc);
    return dc->screen ? dc->geometry.origin_x : 0;
}
int dc_dev_y(DcObj* dc) {
    ensure_geometry(dc);
    return dc->screen ? dc->geometry.origin_y : 0;
}
int dc_off_x(DcObj* dc) {
    // The amount to add to a logical x to get a surface x. With device origin 100, window origin
    // 10 and viewport origin 5 it is 95, so logical 10 lands on 105.
    return dc_dev_x(dc) - dc->state.win_org_x + dc->state.vp_org_x;
}
int dc_off_y(DcObj* dc) {
    return dc_dev_y(dc) - dc->state.win_org_y + dc->state.vp_org_y;
}

// The result is in surface coordinates and lies within the surface, which the pixel loops rely on
// instead of bounds checks. It refers to the DC's cached region, so it must not be kept across
// anything that changes the clip or geometry.
const Region& dc_clip(DcObj* dc) {
    ensure_geometry(dc);
    Surface s = dc_surface(dc);
    if (s.width != dc->clip_sw || s.height != dc->clip_sh) {
        // The surface changed size (or appeared): the cached clip is stale.
        dc->clip_sw = s.width;
        dc->clip_sh = s.height;
        dc->clip_valid = false;
    }
    if (dc->clip_valid) {
        return dc->clip_surface;
    }
    Region r(0, 0, s.width, s.height);
    if (dc->screen) {
        r.intersect(dc->geometry.visible);
    }
    if (dc->state.clip) {
        // The application clip is stored relative to the DC origin. A copy is shifted, so the
        // stored region stays correct when the geometry changes later.
        Region c = *dc->state.clip;
        c.offset(dc_dev_x(dc), dc_dev_y(dc));
        r.intersect(c);
    }
    dc->clip_surface = std::move(r);
    dc->clip_valid = true;
    return dc->clip_surface;
}

void dc_clip_changed(DcObj* dc) {
    // Must be called after changing state.clip: dc_clip() notices new geometry or a new surface
    // size by itself, but not a new clip region.
    dc->clip_valid = false;
}

void dc_touched(DcObj* dc, const Rect& r) {
    if (!dc->screen || r.empty()) {
        return;
    }
    // Uses the bounding box of the clip, so the area marked may be larger than the pixels written,
    // but it does not miss any inside r.
    Rect b = r.intersect(dc_clip(dc).bounds());
    if (!b.empty()) {
        host::mark_dirty(b.left, b.top, b.right, b.bottom);
    }
}

// ---- Colours --------------------------------------------------------------------------------

uint32_t colorref_to_xrgb(COLORREF c) {
    // A COLORREF keeps red in the low byte and the surface keeps it in bits 16 to 23, so red and
    // blue trade places: 0x0000FF becomes 0xFF0000.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

COLORREF xrgb_to_colorref(uint32_t p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

uint32_t to_mono(uint32_t p) {
    unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // Weighted brightness with weights adding up to 100; the threshold is scaled by 100 instead of
    // dividing. Pure green gives 15045, above 12800, and turns white; pure red gives 7650 and
    // turns black.
    return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? 0xFFFFFF : 0;
}

uint32_t palette_index_color(DcObj* dc, unsigned index) {
    PaletteObj* pal = palette_of(dc->state.palette);
    // A missing or empty palette falls back to the stock one, and an index past the end uses entry
    // 0, so some colour is always returned.
    if (!pal || pal->entries.empty()) {
        pal = palette_of(stock_object(DEFAULT_PALETTE));
    }
    if (index >= pal->entries.size()) {
        index = 0;
    }
    const PALETTEENTRY& e = pal->entries[index];
    return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
}

uint32_t resolve_color(DcObj* dc, COLORREF c) {
    uint32_t p;
    // A top byte of 0x01 marks a palette index in the low 16 bits. Any other top byte is dropped
    // and the rest is read as plain RGB.
    if ((c >> 24) == 0x01) {
        p = palette_index_color(dc, c & 0xFFFF);
    } else {
        p = colorref_to_xrgb(c & 0xFFFFFF);
    }
    // Already reduced to black or white for a mono DC, which lets fill_solid() copy the value as
    // it is.
    return dc_is_mono(dc) ? to_mono(p) : p;
}

// ---- Raster operations ----------------------------------------------------------------------

uint32_t rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    // The code is a truth table: bit i is the result where pattern, source and destination bits
    // equal bits 2, 1 and 0 of i. 0x5A has bits 1, 3, 4 and 6 set, exactly the cases where pattern
    // and destination differ, so it works out as P ^ D.
    for (int i = 0; i < 8; ++i) {
        if (code & (1u << i)) {
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        }
    }
    // The complements set the unused top byte, so it is cleared to keep pixels in 0x00RRGGBB form.
    return r & 0xFFFFFF;
}

uint32_t rop2(int mode, uint32_t pen, uint32_t d) {
    switch (mode) {
    case R2_COPYPEN:
        return pen;
    case R2_XORPEN:
        return (pen ^ d) & 0xFFFFFF;
    case R2_NOT:
        return ~d & 0xFFFFFF;
    case R2_NOP:
        return d;
    default:
        break;
    }
    // The modes run from 1 to 16, and mode - 1 is a four-bit truth table over pen and destination.
    // R2_MASKPEN is 9, giving 8, so only pen & d is kept. The cases above are shortcuts for common
    // modes.
    unsigned c = static_cast<unsigned>(mode - 1) & 15;
    uint32_t r = 0;
    if (c & 8) {
        r |= pen & d;
    }
    if (c & 4) {
        r |= pen & ~d;
    }
    if (c & 2) {
        r |= ~pen & d;
    }
    if (c & 1) {
        r |= ~pen & ~d;
    }
    return r & 0xFFFFFF;
}

// ---- Fills ----------------------------------------------------------------------------------

void fill_solid(DcObj* dc, const Rect& r, uint32_t color, int mode) {
    // R2_NOP leaves every pixel alone, so returning here also avoids marking the screen dirty.
    if (r.empty() || mode == R2_NOP) {
        return;
    }
    Surface s = dc_surface(dc);
    if (!s.pixels) {
        return;
    }
    bool mono = dc_is_mono(dc);
    for (const Rect& c : dc_clip(dc)) {
        Rect q = c.intersect(r);
        if (q.empty()) {
            continue;
        }
        for (int y = q.top; y < q.bottom; ++y) {
            uint32_t* row = s.pixels + static_cast<size_t>(y) * s.stride;
            if (mode == R2_COPYPEN) {
                // The colour is written without a mono conversion, so callers must pass one
                // already resolved for this DC. Other modes mix in the destination and are
                // converted per pixel below.
                std::fill(row + q.left, row + q.right, color);
            } else {
                for (int x = q.left; x < q.right; ++x) {
                    uint32_t v = rop2(mode, color, row[x]);
                    row[x] = mono ? to_mono(v) : v;
                }
            }
        }
    }
    dc_touched(dc, r);
}

BrushPaint brush_paint(DcObj* dc, HBRUSH h) {
    BrushPaint bp;
    BrushObj* b = brush_of(h);
    // A missing brush and a null brush both return the default paint, which callers recognise by
    // its null flag and skip.
    if (!b || b->style == BS_NULL) {
        return bp;
    }
    bp.null = false;
    // The origin is in surface coordinates, so a pattern moves with the DC's origin rather than
    // being fixed to the screen.
    bp.org_x = dc_dev_x(dc) + dc->state.brush_org_x;
    bp.org_y = dc_dev_y(dc) + dc->state.brush_org_y;
    if (b->style == BS_SOLID) {
        bp.color = resolve_color(dc, b->color);
        return bp;
    }
    bp.solid = false;
    bool mono = dc_is_mono(dc);
    if (b->style == BS_PATTERN) {
        for (int i = 0; i < 64; ++i) {
            uint32_t v = b->pattern[i];
            if (b->pattern_mono) {
                // Mono patterns carry no colours of their own: nonzero cells take the DC's
                // background colour and zero cells its text colour. They are looked up on each
                // call, so one brush follows later colour changes.
                v = v ? resolve_color(dc, dc->state.bk_color)
                      : resolve_color(dc, dc->state.text_color);
            }
            bp.pattern[i] = mono ? to_mono(v) : v;
        }
        return bp;
    }
    // Hatched: lines in the brush colour over the background colour.
    uint32_t fg = resolve_color(dc, b->color);
    uint32_t bg = resolve_color(dc, dc->state.bk_color);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (b->hatch) {
            case HS_HORIZONTAL:
                on = y == 4;
                break;
            case HS_VERTICAL:
                on = x == 4;
                break;
            case HS_FDIAGONAL:
                // y grows downwards, so x == y runs from top left to bottom right, and x == 7 - y
                // runs the other way.
                on = x == y;
                break;
            case HS_BDIAGONAL:
                on = x == 7 - y;
                break;
            case HS_CROSS:
                on = x == 4 || y == 4;
                break;
            // Covers the diagonal cross and also any unrecognised hatch value.
            default:
                on = x == y || x == 7 - y;
                break;
            }
            bp.pattern[y * 8 + x] = on ? fg : bg;
        }
    }
    return bp;
}

void fill_brush(DcObj* dc, const Rect& r, HBRUSH brush, uint8_t rop) {
    if (r.empty()) {
        return;
    }
    Surface s = dc_surface(dc);
    if (!s.pixels) {
        return;
    }
    BrushPaint bp;
    // The high four bits of the code are the results where the pattern bit is 1, the low four
    // where it is 0. If they match, the pattern has no effect: 0x55 needs no brush and works even
    // with a null one, while 0x5A does need it.
    bool uses_pattern = ((rop >> 4) & 0x0F) != (rop & 0x0F);
    if (uses_pattern) {
        bp = brush_paint(dc, brush);
        if (bp.null) {
            return;
        }
    }
    if (rop == 0xF0 && bp.solid) { // PATCOPY
        fill_solid(dc, r, bp.color, R2_COPYPEN);
        return;
    }
    // These codes ignore pattern and destination alike, so the fill is plain black or white, both
    // valid on a mono surface.
    if (rop == 0x00 || rop == 0xFF) {
        fill_solid(dc, r, rop ? 0xFFFFFF : 0, R2_COPYPEN);
        return;
    }
    bool mono = dc_is_mono(dc);
    for (const Rect& c : dc_clip(dc)) {
        Rect q = c.intersect(r);
        if (q.empty()) {
            continue;
        }
        for (int y = q.top; y < q.bottom; ++y) {
            uint32_t* row = s.pixels + static_cast<size_t>(y) * s.stride;
            for (int x = q.left; x < q.right; ++x) {
                uint32_t p = uses_pattern ? bp.at(x, y) : 0;
                uint32_t v;
                switch (rop) {
                case 0x55: // DSTINVERT
                    v = ~row[x] & 0xFFFFFF;
                    break;
                case 0x5A: // PATINVERT
                    v = (p ^ row[x]) & 0xFFFFFF;
                    break;
                case 0xF0:
                    v = p;
                    break;
                default:
                    // There is no source bitmap in this call, so the source operand is given as 0.
                    v = rop3(rop, p, 0, row[x]);
                    break;
                }
                row[x] = mono ? to_mono(v) : v;
            }
        }
    }
    dc_touched(dc, r);
}

// Differs from fill_brush() in taking the operation from the DC's rop2 mode, which combines brush
// and destination only.
void fill_brush_rop2(DcObj* dc, const Rect& r, HBRUSH brush) {
    if (r.empty()) {
        return;
    }
    BrushPaint bp = brush_paint(dc, brush);
    if (bp.null) {
        return;
    }
    if (bp.solid) {
        fill_solid(dc, r, bp.color, dc->state.rop2);
        return;
    }
    // Only patterned and hatched brushes get this far; bp.at() picks the cell for each surface
    // pixel.
    Surface s = dc_surface(dc);
    if (!s.pixels) {
        return;
    }
    bool mono = dc_is_mono(dc);
    for (const Rect& c : dc_clip(dc)) {
        Rect q = c.intersect(r);
        for (int y = q.top; y < q.bottom; ++y) {
            uint32_t* row = s.pixels + static_cast<size_t>(y) * s.stride;
            for (int x = q.left; x < q.right; ++x) {
                uint32_t v = rop2(dc->state.rop2, bp.at(x, y), row[x]);
                row[x] = mono ? to_mono(v) : v;
            }
        }
    }
    dc_touched(dc, r);
}

void plot(DcObj* dc, int x, int y, uint32_t color, int mode) {
    const Region& clip = dc_clip(dc);
    // The clip lies inside the surface and is empty when there are no pixels, so passing this test
    // is what makes the pointer arithmetic below valid.
    if (!clip.contains(x, y)) {
        return;
    }
    Surface s = dc_surface(dc);
    uint32_t* px = s.pixels + static_cast<size_t>(y) * s.stride + x;
    uint32_t v = rop2(mode, color, *px);
    *px = dc_is_mono(dc) ? to_mono(v) : v;
    if (dc->screen) {
        // The point has already passed the clip test, so its one-pixel rectangle is marked
        // directly, without the clipping in dc_touched().
        host::mark_dirty(x, y, x + 1, y + 1);
    }
}

} // namespace gdi
