// Device contexts: screen DCs for the window manager, memory DCs, saved states,
// coordinates, device capabilities, and the object calls (stock objects, pens, brushes,
// bitmaps, SelectObject, DeleteObject, GetObject).
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "gdi/objects.h"
#include "host/host.h"

using namespace gdi;

namespace {

// Gives the new DC its handle in *out and returns a raw pointer for further setup. The object
// passes to the handle table, so the pointer lasts only as long as the slot. If no handle can be
// had, *out is 0 and the result null, and callers return that 0 unchanged.
DcObj* new_dc(bool screen, HDC* out) {
    auto dc = std::make_unique<DcObj>();
    dc->screen = screen;
    init_dc_state(dc->state);
    DcObj* raw = dc.get();
    HDC h = add_object(std::move(dc));
    if (!h) {
        *out = 0;
        return nullptr;
    }
    // The holds on the default objects are taken only once the DC has a slot, so the failure path
    // above has none to give back.
    state_hold(raw->state);
    *out = h;
    return raw;
}

// x goes in the low word and y in the high word, each cut to 16 bits. (-1, 5) packs to 0x0005FFFF,
// so a caller must read the halves as signed.
DWORD pack_point(int x, int y) {
    return MAKELONG(static_cast<WORD>(static_cast<INT>(x)), static_cast<WORD>(static_cast<INT>(y)));
}

// Rows of device-dependent bitmap bits are padded to 16 bits, as the classic API has it.
int ddb_width_bytes(int width, int bpp) {
    // Rounds up to whole 16-bit words, then turns words into bytes. A mono row of 17 pixels gives
    // (17 + 15) / 16 = 2 words, 4 bytes; 3 pixels at 24 bits give 87 / 16 = 5 words, 10 bytes, of
    // which 9 carry pixels.
    return ((width * bpp + 15) / 16) * 2;
}

// Unpacks padded rows into the one-uint32_t-per-pixel store. It stops at the first row that does
// not fit wholly in size, and the rows from there on keep their old pixels.
void bits_to_pixels(BitmapObj* bm, const uint8_t* bits, size_t size) {
    int wb = ddb_width_bytes(bm->width, bm->bits_pixel);
    for (int y = 0; y < bm->height; ++y) {
        if (static_cast<size_t>(y + 1) * wb > size) {
            break;
        }
        const uint8_t* row = bits + static_cast<size_t>(y) * wb;
        uint32_t* out = bm->pixels.data() + static_cast<size_t>(y) * bm->width;
        for (int x = 0; x < bm->width; ++x) {
            switch (bm->bits_pixel) {
            case 1:
                // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 with mask
                // 0x80 >> 2 = 0x20. A set bit becomes white and a clear one black.
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFF : 0;
                break;
            case 32:
                // Bytes lie blue, green, red in memory. The fourth byte is not read, so the top
                // byte of the stored pixel is 0.
                out[x] =
                    (uint32_t(row[x * 4 + 2]) << 16) | (uint32_t(row[x * 4 + 1]) << 8) | row[x * 4];
                break;
            default: // 24
                out[x] =
                    (uint32_t(row[x * 3 + 2]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3];
                break;
            }
        }
    }
}

// The inverse of bits_to_pixels, with the same row layout and the same stop at a row that does not
// fit.
void pixels_to_bits(const BitmapObj* bm, uint8_t* bits, size_t size) {
    int wb = ddb_width_bytes(bm->width, bm->bits_pixel);
    for (int y = 0; y < bm->height; ++y) {
        if (static_cast<size_t>(y + 1) * wb > size) {
            break;
        }
        uint8_t* row = bits + static_cast<size_t>(y) * wb;
        // Mono pixels are only ORed in, so the row must start at zero. This also gives the padding
        // and the fourth byte of 32-bit pixels a fixed value.
        std::memset(row, 0, wb);
        const uint32_t* in = bm->pixels.data() + static_cast<size_t>(y) * bm->width;
        for (int x = 0; x < bm->width; ++x) {
            uint32_t p = in[x];
            switch (bm->bits_pixel) {
            case 1:
                // In a mono bitmap anything but black counts as a set bit, whatever its colour.
                if (p & 0xFFFFFF) {
                    row[x >> 3] |= 0x80 >> (x & 7);
                }
                break;
            case 32:
                row[x * 4] = p & 0xFF;
                row[x * 4 + 1] = (p >> 8) & 0xFF;
                row[x * 4 + 2] = (p >> 16) & 0xFF;
                break;
            default:
                row[x * 3] = p & 0xFF;
                row[x * 3 + 1] = (p >> 8) & 0xFF;
                row[x * 3 + 2] = (p >> 16) & 0xFF;
                break;
            }
        }
    }
}

// Makes a black bitmap, or returns 0 if a side is outside 1 to 32767. Only depths 1, 24 and 32 are
// kept; another one, such as 4 or 16, becomes 24. The pixel store has the same form at each depth,
// and bits_pixel decides how bits are packed on the way in and out.
HBITMAP new_bitmap(int width, int height, int bpp) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
        return 0;
    }
    auto bm = std::make_unique<BitmapObj>();
    bm->width = width;
    bm->height = height;
    bm->bits_pixel = bpp == 1 ? 1 : (bpp == 32 ? 32 : 24);
    bm->pixels.assign(static_cast<size_t>(width) * height, 0);
    return add_object(std::move(bm));
}

} // namespace

// ---- dc.h: screen DCs -------------------------------------------------------------------------

namespace gdi {

// The geometry is given outright, so it is marked valid and no provider is set. If new_dc fails, h
// is already 0.
HDC create_screen_dc(int origin_x, int origin_y, const Region& visible) {
    HDC h;
    DcObj* dc = new_dc(true, &h);
    if (dc) {
        dc->geometry.origin_x = origin_x;
        dc->geometry.origin_y = origin_y;
        dc->geometry.visible = visible;
        dc->geometry_valid = true;
    }
    return h;
}

// Here the geometry is left to the provider, which is asked when the origin or clip is first
// needed rather than now.
HDC create_screen_dc(GeometryProvider provider) {
    HDC h;
    DcObj* dc = new_dc(true, &h);
    if (dc) {
        dc->provider = std::move(provider);
    }
    return h;
}

void set_dc_origin(HDC h, int origin_x, int origin_y) {
    if (DcObj* dc = dc_of(h); dc && dc->screen) {
        // Only the origin is replaced, so the visible region must first be fetched from the
        // provider that is about to be dropped.
        dc_dev_x(dc); // resolve a pending provider first
        dc->geometry.origin_x = origin_x;
        dc->geometry.origin_y = origin_y;
        // Without this a later refresh through the provider could overwrite the origin just set.
        // The cached clip is dropped because it was worked out for the old geometry.
        dc->provider = nullptr;
        dc->clip_valid = false;
    }
}

void set_dc_visible(HDC h, const Region& visible) {
    if (DcObj* dc = dc_of(h); dc && dc->screen) {
        // The mirror case of set_dc_origin: the origin has to be fetched before the provider goes,
        // as only the visible region is supplied here.
        dc_dev_x(dc);
        dc->geometry.visible = visible;
        dc->provider = nullptr;
        dc->clip_valid = false;
    }
}

// Replaces origin and visible region together, so unlike the two setters above it need not ask the
// old provider for anything.
void set_dc_geometry(HDC h, const DcGeometry& geometry) {
    if (DcObj* dc = dc_of(h); dc && dc->screen) {
        dc->geometry = geometry;
        dc->geometry_valid = true;
        dc->provider = nullptr;
        dc->clip_valid = false;
    }
}

void invalidate_geometry() {
    bump_geometry_generation();
}

// Keeps the provider, unlike the setters, and marks both geometry and clip as stale so that they
// are worked out again.
void invalidate_geometry(HDC h) {
    if (DcObj* dc = dc_of(h)) {
        dc->geometry_valid = false;
        dc->clip_valid = false;
    }
}

bool release_dc(HDC h) {
    return DeleteDC(h) != 0;
}

bool is_dc(HDC h) {
    return dc_of(h) != nullptr;
}

bool is_screen_dc(HDC h) {
    DcObj* dc = dc_of(h);
    return dc && dc->screen;
}

void set_dc_tag(HDC h, uintptr_t tag) {
    if (DcObj* dc = dc_of(h)) {
        dc->tag = tag;
    }
}

uintptr_t dc_tag(HDC h) {
    DcObj* dc = dc_of(h);
    return dc ? dc->tag : 0;
}

// An unknown handle gives an empty region, which callers can treat as nothing to draw on.
Region dc_clip_device(HDC h) {
    DcObj* dc = dc_of(h);
    return dc ? dc_clip(dc) : Region();
}

void dc_logical_origin(HDC h, int* x, int* y) {
    DcObj* dc = dc_of(h);
    *x = dc ? dc_off_x(dc) : 0;
    *y = dc ? dc_off_y(dc) : 0;
}

// Lends the bitmap's own pixel store: nothing is copied, so the surface must not be used after the
// bitmap is deleted. The stride counts pixels, not bytes, and equals the width because stored rows
// have no padding. On failure *out is left untouched.
bool bitmap_surface(HBITMAP h, Surface* out) {
    BitmapObj* bm = bitmap_of(h);
    if (!bm) {
        return false;
    }
    out->pixels = bm->pixels.data();
    out->width = bm->width;
    out->height = bm->height;
    out->stride = bm->width;
    return true;
}

// Copies the caller's pixels into a new 24-bit bitmap. stride is in pixels and may exceed width;
// the mask strips any alpha byte. With null pixels the bitmap stays black, and a refused size
// returns 0 without reading the source.
HBITMAP create_bitmap(int width, int height, const uint32_t* pixels, int stride) {
    HBITMAP h = new_bitmap(width, height, 24);
    BitmapObj* bm = bitmap_of(h);
    if (bm && pixels) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                bm->pixels[static_cast<size_t>(y) * width + x] =
                    pixels[static_cast<size_t>(y) * stride + x] & 0xFFFFFF;
            }
        }
    }
    return h;
}

} // namespace gdi

// ---- Device contexts ------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC hdc) {
    // A null hdc is accepted; any other must be a live DC. It is used for this check alone, and no
    // settings are copied from it.
    if (hdc && !dc_of(hdc)) {
        return 0;
    }
    HDC h;
    DcObj* dc = new_dc(false, &h);
    if (dc) {
        dc->state.bitmap = stock_bitmap();
        if (Object* o = object(dc->state.bitmap)) {
            // new_dc took its holds before this bitmap was put in the state, so it is counted by
            // hand. Otherwise the first SelectObject of another bitmap would give back a hold that
            // was never taken.
            ++o->selected;
        }
    }
    return h;
}

namespace {
// Accepts "DISPLAY", in any letter case, as the driver, or as the device when the driver is null.
// Another driver name fails even if the device is "DISPLAY".
HDC display_dc(LPCSTR driver, LPCSTR device, bool draws) {
    auto is_display = [](LPCSTR s) { return s && strcasecmp(s, "DISPLAY") == 0; };
    if (!is_display(driver) && !(driver == nullptr && is_display(device))) {
        return 0;
    }
    host::Screen& scr = host::screen();
    // The region stays empty for an information context, or when the screen has no pixels yet. The
    // DC can then be queried but has no visible area to draw in.
    Region visible;
    if (draws && scr.pixels) {
        visible.set_rect(Rect(0, 0, scr.width, scr.height));
    }
    return create_screen_dc(0, 0, visible);
}
} // namespace

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init) {
    return display_dc(driver, device, true);
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init) {
    return display_dc(driver, device, false);
}

DWORD GetDCOrg(HDC hdc) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return 0;
    }
    return pack_point(dc_dev_x(dc), dc_dev_y(dc));
}

BOOL GdiFlush() {
    host::present();
    return TRUE;
}

// Drops the holds of the current state and of each saved one, clears this DC as owner of their
// bitmaps, and frees the slot last, because dc points into it until then.
BOOL DeleteDC(HDC hdc) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return FALSE;
    }
    state_release(dc->state);
    for (DcState& st : dc->saved) {
        state_release(st);
    }
    for (BitmapObj* bm : {bitmap_of(dc->state.bitmap)}) {
        // Another DC may have become the owner of a shared stock bitmap since, so only a mark
        // naming this DC is cleared.
        if (bm && bm->selected_in == hdc) {
            bm->selected_in = 0;
        }
    }
    for (DcState& st : dc->saved) {
        if (BitmapObj* bm = bitmap_of(st.bitmap); bm && bm->selected_in == hdc) {
            bm->selected_in = 0;
        }
    }
    delete_object_slot(hdc);
    return TRUE;
}

// The saved copy takes holds of its own, so an object it names cannot be deleted even after being
// selected out. The result is the level to pass to RestoreDC, counted from 1.
INT SaveDC(HDC hdc) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return 0;
    }
    dc->saved.push_back(dc->state);
    state_hold(dc->saved.back());
    return static_cast<INT>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, INT level) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return FALSE;
    }
    int n = static_cast<int>(dc->saved.size());
    // With three saved states, -1 gives 3 + 1 - 1 = 3 and -3 gives 1. Level 0 is refused, as is
    // anything beyond the stack.
    int target = level < 0 ? n + 1 + level : level; // -1: the most recent
    if (target < 1 || target > n) {
        return FALSE;
    }
    // States above the target are discarded, not restored, so their holds go back here. Restoring
    // level 1 of 3 drops levels 3 and 2.
    while (static_cast<int>(dc->saved.size()) > target) {
        state_release(dc->saved.back());
        dc->saved.pop_back();
    }
    HBITMAP old_bitmap = dc->state.bitmap;
    // Only the outgoing state is released. The restored one brings along the holds SaveDC took, so
    // calling state_hold again would count its objects twice and keep them from ever being
    // deleted.
    state_release(dc->state);
    dc->state = std::move(dc->saved.back());
    dc->saved.pop_back();
    if (old_bitmap != dc->state.bitmap) {
        if (BitmapObj* bm = bitmap_of(dc->state.bitmap)) {
            // A stock bitmap may have been selected into another DC since the save, which changed
            // its owner mark.
            bm->selected_in = hdc;
        }
    }
    dc_clip_changed(dc);
    return TRUE;
}

// Only BITSPIXEL looks at hdc; the other answers are the same even for an invalid handle. Before
// the screen has pixels, its size comes from the host options.
INT GetDeviceCaps(HDC hdc, INT index) {
    const host::Screen& scr = host::screen();
    int w = scr.pixels ? scr.width : host::options().screen_width;
    int h = scr.pixels ? scr.height : host::options().screen_height;
    switch (index) {
    case DRIVERVERSION:
        return 0x0300;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        // 254 / 960 is 25.4 mm over 96 pixels in whole numbers: a width of 640 gives 162560 / 960
        // = 169. Multiplying first keeps the precision.
        return static_cast<INT>(w * 254 / 960); // millimetres at 96 pixels an inch
    case VERTSIZE:
        return static_cast<INT>(h * 254 / 960);
    case HORZRES:
        return static_cast<INT>(w);
    case VERTRES:
        return static_cast<INT>(h);
    case BITSPIXEL: {
        DcObj* dc = dc_of(hdc);
        return dc && dc_is_mono(dc) ? 1 : 24;
    }
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
        return -1;
    case NUMMARKERS:
    case NUMFONTS:
        return 0;
    case PDEVICESIZE:
        return 0;
    case CURVECAPS:
        return 0x00FF;
    case LINECAPS:
        return 0x00FE;
    case POLYGONALCAPS:
        return 0x00FF;
    case TEXTCAPS:
        return 0x7E87;
    case CLIPCAPS:
        return CP_RECTANGLE;
    case RASTERCAPS:
        // RC_PALETTE is not claimed, which agrees with the SIZEPALETTE answer of 0.
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
               RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        // The diagonal of the two aspects above: the square root of 36 * 36 * 2 = 2592 is about
        // 50.9.
        return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
        return 0;
    case NUMRESERVED:
        return 20;
    case COLORRES:
        return 24;
    default:
        return 0;
    }
}

INT SetMapMode(HDC hdc, INT mode) {
    // Only MM_TEXT exists here: one logical unit is one pixel, y grows downwards.
    return dc_of(hdc) ? MM_TEXT : 0;
}

INT GetMapMode(HDC hdc) {
    return dc_of(hdc) ? MM_TEXT : 0;
}

// Returns the previous origin. An old origin of (0, 0) also packs to 0, so the result cannot tell
// success from a bad handle; SetViewportOrgEx can.
DWORD SetViewportOrg(HDC hdc, INT x, INT y) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return 0;
    }
    DWORD old = pack_point(dc->state.vp_org_x, dc->state.vp_org_y);
    dc->state.vp_org_x = x;
    dc->state.vp_org_y = y;
    return old;
}

DWORD SetWindowOrg(HDC hdc, INT x, INT y) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return 0;
    }
    DWORD old = pack_point(dc->state.win_org_x, dc->state.win_org_y);
    dc->state.win_org_x = x;
    dc->state.win_org_y = y;
    return old;
}

DWORD GetViewportOrg(HDC hdc) {
    DcObj* dc = dc_of(hdc);
    return dc ? pack_point(dc->state.vp_org_x, dc->state.vp_org_y) : 0;
}

DWORD GetWindowOrg(HDC hdc) {
    DcObj* dc = dc_of(hdc);
    return dc ? pack_point(dc->state.win_org_x, dc->state.win_org_y) : 0;
}

DWORD OffsetViewportOrg(HDC hdc, INT dx, INT dy) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return 0;
    }
    return SetViewportOrg(hdc, static_cast<INT>(dc->state.vp_org_x + dx),
                          static_cast<INT>(dc->state.vp_org_y + dy));
}

DWORD OffsetWindowOrg(HDC hdc, INT dx, INT dy) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return 0;
    }
    return SetWindowOrg(hdc, static_cast<INT>(dc->state.win_org_x + dx),
                        static_cast<INT>(dc->state.win_org_y + dy));
}

BOOL SetViewportOrgEx(HDC hdc, INT x, INT y, POINT* pt) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return FALSE;
    }
    // The old origin must be read before the call below replaces it.
    if (pt) {
        pt->x = static_cast<INT>(dc->state.vp_org_x);
        pt->y = static_cast<INT>(dc->state.vp_org_y);
    }
    SetViewportOrg(hdc, x, y);
    return TRUE;
}

BOOL SetWindowOrgEx(HDC hdc, INT x, INT y, POINT* pt) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return FALSE;
    }
    if (pt) {
        pt->x = static_cast<INT>(dc->state.win_org_x);
        pt->y = static_cast<INT>(dc->state.win_org_y);
    }
    SetWindowOrg(hdc, x, y);
    return TRUE;
}

// Subtracts the window origin and adds the viewport origin: with 10 and 100, logical 15 becomes
// 105. The DC's place on the screen is not added, so results are relative to the DC itself.
BOOL LPtoDP(HDC hdc, POINT* pts, INT n) {
    DcObj* dc = dc_of(hdc);
    if (!dc || !pts) {
        return FALSE;
    }
    for (int i = 0; i < n; ++i) {
        pts[i].x = static_cast<INT>(pts[i].x - dc->state.win_org_x + dc->state.vp_org_x);
        pts[i].y = static_cast<INT>(pts[i].y - dc->state.win_org_y + dc->state.vp_org_y);
    }
    return TRUE;
}

// Swaps the signs of LPtoDP, so 105 goes back to 15 with the same origins. The two must be kept in
// step.
BOOL DPtoLP(HDC hdc, POINT* pts, INT n) {
    DcObj* dc = dc_of(hdc);
    if (!dc || !pts) {
        return FALSE;
    }
    for (int i = 0; i < n; ++i) {
        pts[i].x = static_cast<INT>(pts[i].x + dc->state.win_org_x - dc->state.vp_org_x);
        pts[i].y = static_cast<INT>(pts[i].y + dc->state.win_org_y - dc->state.vp_org_y);
    }
    return TRUE;
}

// ---- Objects ------------------------------------------------------------------------------

HGDIOBJ GetStockObject(INT index) {
    return stock_object(index);
}

// The object's type picks the slot in the DC state, and the old occupant is returned. The selected
// counts kept here are what DeleteObject relies on to refuse an object in use.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    DcObj* dc = dc_of(hdc);
    Object* o = object(h);
    if (!dc || !o) {
        return 0;
    }
    HANDLE* slot = nullptr;
    switch (o->type) {
    case ObjType::Pen:
        slot = &dc->state.pen;
        break;
    case ObjType::Brush:
        slot = &dc->state.brush;
        break;
    case ObjType::Font:
        slot = &dc->state.font;
        break;
    case ObjType::Palette:
        slot = &dc->state.palette;
        break;
    case ObjType::Bitmap: {
        if (dc->screen) {
            return 0;
        }
        BitmapObj* bm = static_cast<BitmapObj*>(o);
        // Selecting it again into its own DC passes, and stock bitmaps are exempt because many DCs
        // share them.
        if (bm->selected > 0 && bm->selected_in != hdc && !bm->stock) {
            return 0; // a bitmap lives in one memory DC at a time
        }
        bm->selected_in = hdc;
        slot = &dc->state.bitmap;
        dc_clip_changed(dc);
        break;
    }
    case ObjType::Region:
        // Regions have no slot: the result is SelectClipRgn's code, not a previous handle, and no
        // selected count is changed here.
        return static_cast<HGDIOBJ>(SelectClipRgn(hdc, h));
    default:
        return 0;
    }
    HANDLE old = *slot;
    // Reselecting the same object must not touch the counts, since the slot still stands for one
    // hold.
    if (old == h) {
        return old;
    }
    ++o->selected;
    if (Object* prev = object(old)) {
        --prev->selected;
        // A saved state of this DC may still hold the old bitmap. Select A, call SaveDC, then
        // select B: A's count goes 1, 2, 1, so A keeps its owner and no other DC can take it
        // before RestoreDC.
        if (prev->type == ObjType::Bitmap && prev->selected == 0) {
            static_cast<BitmapObj*>(prev)->selected_in = 0;
        }
    }
    *slot = h;
    return old;
}

// DCs are refused because DeleteDC has holds to give back first. The selected count includes saved
// states, so an object can be refused although no DC is currently drawing with it.
BOOL DeleteObject(HGDIOBJ h) {
    Object* o = object(h);
    if (!o || o->type == ObjType::Dc) {
        return FALSE;
    }
    if (o->stock) {
        return TRUE; // deleting a stock object is ignored
    }
    if (o->selected > 0) {
        return FALSE; // still selected into a DC
    }
    delete_object_slot(h);
    return TRUE;
}

INT GetObject(HGDIOBJ h, INT cb, void* out) {
    Object* o = object(h);
    if (!o) {
        return 0;
    }
    // A null buffer asks for the size needed. Otherwise at most cb bytes are copied, so a short
    // buffer gets the front of the structure, and a negative cb copies nothing.
    auto give = [&](const void* data, size_t size) -> INT {
        if (!out) {
            return static_cast<INT>(size);
        }
        size_t n = std::min(size, static_cast<size_t>(std::max<int>(cb, 0)));
        std::memcpy(out, data, n);
        return static_cast<INT>(n);
    };
    switch (o->type) {
    case ObjType::Pen: {
        PenObj* p = static_cast<PenObj*>(o);
        LOGPEN lp{static_cast<UINT>(p->style), {static_cast<INT>(p->width), 0}, p->color};
        return give(&lp, sizeof lp);
    }
    case ObjType::Brush: {
        BrushObj* b = static_cast<BrushObj*>(o);
        LOGBRUSH lb{b->style, b->color, static_cast<INT>(b->hatch)};
        return give(&lb, sizeof lb);
    }
    case ObjType::Font:
        return give(&static_cast<FontObj*>(o)->lf, sizeof(LOGFONT));
    case ObjType::Bitmap: {
        BitmapObj* bm = static_cast<BitmapObj*>(o);
        // Zeroed first, so bmBits stays null; the pixels are to be had through GetBitmapBits.
        BITMAP b{};
        b.bmWidth = static_cast<INT>(bm->width);
        b.bmHeight = static_cast<INT>(bm->height);
        b.bmWidthBytes = static_cast<INT>(ddb_width_bytes(bm->width, bm->bits_pixel));
        b.bmPlanes = 1;
        b.bmBitsPixel = static_cast<BYTE>(bm->bits_pixel);
        return give(&b, sizeof b);
    }
    // A palette reports just its number of entries, as one WORD.
    case ObjType::Palette: {
        WORD n = static_cast<WORD>(static_cast<PaletteObj*>(o)->entries.size());
        return give(&n, sizeof n);
    }
    default:
        return 0;
    }
}

BOOL UnrealizeObject(HGDIOBJ h) {
    // Brushes realign to the brush origin at every fill and palettes map nothing on a
    // true-colour screen, so there is nothing to undo; the call only checks the handle.
    Object* o = object(h);
    return o && (o->type == ObjType::Brush || o->type == ObjType::Palette) ? TRUE : FALSE;
}

// Bad arguments are mended rather than refused: an unknown style becomes solid, and a width of 0
// or less becomes 1 pixel.
HPEN CreatePen(INT style, INT width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        style = PS_SOLID;
    }
    auto p = std::make_unique<PenObj>();
    p->style = style;
    p->width = std::max<int>(width, 1);
    p->color = color;
    return add_object(std::move(p));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    return lp ? CreatePen(static_cast<INT>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : 0;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_unique<BrushObj>();
    b->color = color;
    return add_object(std::move(b));
}

HBRUSH CreateHatchBrush(INT style, COLORREF color) {
    auto b = std::make_unique<BrushObj>();
    b->style = BS_HATCHED;
    // A style outside the range takes the nearest end, so -1 becomes HS_HORIZONTAL.
    b->hatch = std::clamp<int>(style, HS_HORIZONTAL, HS_DIAGCROSS);
    b->color = color;
    return add_object(std::move(b));
}

// Copies the pixels into the brush, so the bitmap may be changed or deleted afterwards.
HBRUSH CreatePatternBrush(HBITMAP hbm) {
    BitmapObj* bm = bitmap_of(hbm);
    if (!bm) {
        return 0;
    }
    auto b = std::make_unique<BrushObj>();
    b->style = BS_PATTERN;
    b->pattern_mono = bm->bits_pixel == 1;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The modulo tiles a small bitmap: one 3 pixels wide supplies columns 0, 1, 2, 0, 1,
            // 2, 0, 1. A larger one gives only its top left 8 by 8 pixels.
            b->pattern[y * 8 + x] =
                bm->pixels[static_cast<size_t>(y % bm->height) * bm->width + x % bm->width];
        }
    }
    return add_object(std::move(b));
}

// lbHatch is read by style: a hatch number for BS_HATCHED, a bitmap handle for BS_PATTERN. Styles
// not listed end up as a solid brush.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) {
        return 0;
    }
    switch (lb->lbStyle) {
    case BS_NULL: {
        auto b = std::make_unique<BrushObj>();
        b->style = BS_NULL;
        return add_object(std::move(b));
    }
    case BS_HATCHED:
        return CreateHatchBrush(lb->lbHatch, lb->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(static_cast<HBITMAP>(lb->lbHatch));
    default:
        return CreateSolidBrush(lb->lbColor);
    }
}

DWORD SetBrushOrg(HDC hdc, INT x, INT y) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return 0;
    }
    DWORD old = pack_point(dc->state.brush_org_x, dc->state.brush_org_y);
    // Patterns repeat every 8 pixels, so only the low three bits matter: 10 becomes 2 and -3
    // becomes 5. The origin returned later is this reduced one.
    dc->state.brush_org_x = x & 7;
    dc->state.brush_org_y = y & 7;
    return old;
}

DWORD GetBrushOrg(HDC hdc) {
    DcObj* dc = dc_of(hdc);
    return dc ? pack_point(dc->state.brush_org_x, dc->state.brush_org_y) : 0;
}

INT SetROP2(HDC hdc, INT mode) {
    DcObj* dc = dc_of(hdc);
    // A mode out of range leaves the current one in place. 0 is not a valid mode, so it is free to
    // mean failure.
    if (!dc || mode < R2_BLACK || mode > R2_WHITE) {
        return 0;
    }
    INT old = static_cast<INT>(dc->state.rop2);
    dc->state.rop2 = mode;
    return old;
}

INT GetROP2(HDC hdc) {
    DcObj* dc = dc_of(hdc);
    return dc ? static_cast<INT>(dc->state.rop2) : 0;
}

COLORREF SetTextColor(HDC hdc, COLORREF c) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return CLR_INVALID;
    }
    COLORREF old = dc->state.text_color;
    dc->state.text_color = c;
    return old;
}

// Unlike SetTextColor, a bad handle gives 0 here, which is also the value of black.
COLORREF GetTextColor(HDC hdc) {
    DcObj* dc = dc_of(hdc);
    return dc ? dc->state.text_color : 0;
}

COLORREF SetBkColor(HDC hdc, COLORREF c) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return CLR_INVALID;
    }
    COLORREF old = dc->state.bk_color;
    dc->state.bk_color = c;
    return old;
}

COLORREF GetBkColor(HDC hdc) {
    DcObj* dc = dc_of(hdc);
    return dc ? dc->state.bk_color : 0;
}

INT SetBkMode(HDC hdc, INT mode) {
    DcObj* dc = dc_of(hdc);
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) {
        return 0;
    }
    INT old = static_cast<INT>(dc->state.bk_mode);
    dc->state.bk_mode = mode;
    return old;
}

INT GetBkMode(HDC hdc) {
    DcObj* dc = dc_of(hdc);
    return dc ? static_cast<INT>(dc->state.bk_mode) : 0;
}

INT SetStretchBltMode(HDC hdc, INT mode) {
    DcObj* dc = dc_of(hdc);
    if (!dc || mode < BLACKONWHITE || mode > 4) {
        return 0;
    }
    INT old = static_cast<INT>(dc->state.stretch_mode);
    dc->state.stretch_mode = mode;
    return old;
}

INT GetStretchBltMode(HDC hdc) {
    DcObj* dc = dc_of(hdc);
    return dc ? static_cast<INT>(dc->state.stretch_mode) : 0;
}

// Sends the colour through the DC's own colour resolution and back, so the answer depends on the
// DC as well as on c.
COLORREF GetNearestColor(HDC hdc, COLORREF c) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return CLR_INVALID;
    }
    return xrgb_to_colorref(resolve_color(dc, c));
}

// ---- Bitmaps ------------------------------------------------------------------------------

HBITMAP CreateBitmap(INT width, INT height, UINT planes, UINT bpp, const void* bits) {
    // Folds the planes into one depth: 4 planes of 1 bit make 4, which new_bitmap stores as 24 and
    // whose bits are not read below.
    if (planes != 1) {
        bpp = static_cast<UINT>(planes * bpp);
    }
    if (width == 0 || height == 0) {
        width = height = 1;
        bpp = 1;
    }
    HBITMAP h = new_bitmap(width, height, bpp);
    BitmapObj* bm = bitmap_of(h);
    // Initial bits are read in the layouts this display has: 1, 24 and 32 bits a pixel.
    // Other depths start black.
    if (bm && bits && (bpp == 1 || bpp == 24 || bpp == 32)) {
        // For these depths bits_pixel equals bpp, so the caller's rows have the layout expected.
        // The caller must supply the full size: a 10 by 4 mono bitmap needs 2 * 4 = 8 bytes.
        bits_to_pixels(bm, static_cast<const uint8_t*>(bits),
                       static_cast<size_t>(ddb_width_bytes(width, bm->bits_pixel)) * height);
    }
    return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP* b) {
    return b ? CreateBitmap(b->bmWidth, b->bmHeight, b->bmPlanes, b->bmBitsPixel, b->bmBits) : 0;
}

// Given a memory DC with a mono bitmap selected, the result is mono too; pass a screen DC to get
// colour. A zero side gives a 1 by 1 mono bitmap instead of a failure.
HBITMAP CreateCompatibleBitmap(HDC hdc, INT width, INT height) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return 0;
    }
    if (width == 0 || height == 0) {
        return new_bitmap(1, 1, 1);
    }
    // Compatible with a memory DC means the depth of the bitmap selected into it.
    return new_bitmap(width, height, dc_is_mono(dc) ? 1 : 24);
}

LONG GetBitmapBits(HBITMAP hbm, LONG cb, void* bits) {
    BitmapObj* bm = bitmap_of(hbm);
    if (!bm || !bits || cb <= 0) {
        return 0;
    }
    size_t size = static_cast<size_t>(ddb_width_bytes(bm->width, bm->bits_pixel)) * bm->height;
    size_t n = std::min(size, static_cast<size_t>(cb));
    // Packs the whole image aside because pixels_to_bits writes whole rows only, while cb may end
    // inside one. With 8 bytes in 2-byte rows and cb = 5, the copy stops halfway through the third
    // row.
    std::vector<uint8_t> tmp(size);
    pixels_to_bits(bm, tmp.data(), size);
    std::memcpy(bits, tmp.data(), n);
    return static_cast<LONG>(n);
}

LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* bits) {
    BitmapObj* bm = bitmap_of(hbm);
    if (!bm || !bits) {
        return 0;
    }
    size_t size = static_cast<size_t>(ddb_width_bytes(bm->width, bm->bits_pixel)) * bm->height;
    size_t n = std::min(size, static_cast<size_t>(cb));
    std::vector<uint8_t> tmp(size);
    // The current bits are packed first so that bytes past cb survive: with cb = 5 of 8, the last
    // 3 bytes go back as they were. Unpacking also clears the top byte of each stored pixel, even
    // where the caller's data did not reach.
    pixels_to_bits(bm, tmp.data(), size);
    std::memcpy(tmp.data(), bits, n);
    bits_to_pixels(bm, tmp.data(), size);
    return static_cast<LONG>(n);
}
