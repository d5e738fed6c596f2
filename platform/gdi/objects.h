// GDI internals shared by the .cpp files of this folder: the handle table, the objects
// behind the handles, the device-context state and the pixel helpers every drawing
// function goes through. Nothing outside platform/gdi includes this.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gdi/dc.h"
#include "gdi/region.h"
#include "win/gdi.h"

namespace gdi {

class FontFace;

enum class ObjType : uint8_t { Dc, Pen, Brush, Font, Bitmap, Region, Palette };

struct Object {
    explicit Object(ObjType t) : type(t) {}
    virtual ~Object() = default;
    ObjType type;
    bool stock = false;
    int selected = 0; // how many DC states (current or saved) hold it
};

struct PenObj : Object {
    PenObj() : Object(ObjType::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BrushObj : Object {
    BrushObj() : Object(ObjType::Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    // BS_PATTERN: 8 x 8 pixels copied from the bitmap at creation.
    std::array<uint32_t, 64> pattern{};
    bool pattern_mono = false; // from a 1-bit bitmap: set bits take the bk colour
};

struct FontObj : Object {
    FontObj() : Object(ObjType::Font) {}
    LOGFONT lf{};
    FontFace* face = nullptr; // resolved at first use
};

struct BitmapObj : Object {
    BitmapObj() : Object(ObjType::Bitmap) {}
    int width = 0, height = 0;
    int bits_pixel = 24; // nominal depth: 1 keeps pixels black or white
    std::vector<uint32_t> pixels;
    HDC selected_in = 0;
};

struct RegionObj : Object {
    RegionObj() : Object(ObjType::Region) {}
    Region region;
};

struct PaletteObj : Object {
    PaletteObj() : Object(ObjType::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

// The part of a DC that SaveDC saves.
struct DcState {
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HBITMAP bitmap = 0; // memory DCs
    HPALETTE palette = 0;
    COLORREF text_color = 0;
    COLORREF bk_color = 0xFFFFFF;
    int bk_mode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT text_align = TA_LEFT | TA_TOP;
    int stretch_mode = BLACKONWHITE;
    int cur_x = 0, cur_y = 0;
    int win_org_x = 0, win_org_y = 0;
    int vp_org_x = 0, vp_org_y = 0;
    int brush_org_x = 0, brush_org_y = 0;
    std::optional<Region> clip; // device coordinates; none: no clip region
};

struct DcObj : Object {
    DcObj() : Object(ObjType::Dc) {}
    bool screen = false;
    DcState state;
    std::vector<DcState> saved;
    // Screen DCs.
    DcGeometry geometry;
    GeometryProvider provider;
    bool geometry_valid = false;
    uint64_t geometry_generation = 0;
    uintptr_t tag = 0;
    // Cached effective clip in surface coordinates.
    bool clip_valid = false;
    Region clip_surface;
    int clip_sw = -1, clip_sh = -1; // surface size the cache was made for
};

// ---- Handle table ---------------------------------------------------------------------------

HANDLE add_object(std::unique_ptr<Object> obj); // 0 when full
Object* object(HANDLE h);
template <class T> T* object_as(HANDLE h, ObjType t) {
    Object* o = object(h);
    return o && o->type == t ? static_cast<T*>(o) : nullptr;
}
inline DcObj* dc_of(HDC h) {
    return object_as<DcObj>(h, ObjType::Dc);
}
inline PenObj* pen_of(HPEN h) {
    return object_as<PenObj>(h, ObjType::Pen);
}
inline BrushObj* brush_of(HBRUSH h) {
    return object_as<BrushObj>(h, ObjType::Brush);
}
inline FontObj* font_of(HFONT h) {
    return object_as<FontObj>(h, ObjType::Font);
}
inline BitmapObj* bitmap_of(HBITMAP h) {
    return object_as<BitmapObj>(h, ObjType::Bitmap);
}
inline RegionObj* region_obj(HRGN h) {
    return object_as<RegionObj>(h, ObjType::Region);
}
inline PaletteObj* palette_of(HPALETTE h) {
    return object_as<PaletteObj>(h, ObjType::Palette);
}
void delete_object_slot(HANDLE h);

// Stock objects (created on first use) and the default DC state.
HGDIOBJ stock_object(int index);
HBITMAP stock_bitmap(); // the 1 x 1 monochrome bitmap of a new memory DC
void init_dc_state(DcState& st);
void state_hold(DcState& st);    // counts the state's objects as selected
void state_release(DcState& st); // and back

// ---- Surfaces and clipping ------------------------------------------------------------------

// The pixels a DC draws on (the screen or its bitmap).
Surface dc_surface(DcObj* dc);
bool dc_is_mono(DcObj* dc);
// The effective clip in surface coordinates (cached).
const Region& dc_clip(DcObj* dc);
void dc_clip_changed(DcObj* dc);
// Makes every provider-driven screen DC ask for its geometry again.
void bump_geometry_generation();
// Logical -> surface coordinates.
int dc_off_x(DcObj* dc);
int dc_off_y(DcObj* dc);
// Device (DC) -> surface offset: the screen origin of a screen DC, 0 for memory DCs.
int dc_dev_x(DcObj* dc);
int dc_dev_y(DcObj* dc);
// Marks a surface rectangle changed (screen only).
void dc_touched(DcObj* dc, const Rect& r);

// COLORREF (plain, PALETTEINDEX, PALETTERGB) -> 0x00RRGGBB, through the DC's palette;
// on a 1-bit surface the result is black or white.
uint32_t resolve_color(DcObj* dc, COLORREF c);
uint32_t colorref_to_xrgb(COLORREF c);
COLORREF xrgb_to_colorref(uint32_t p);
uint32_t to_mono(uint32_t xrgb);

// Ternary raster operation on one pixel (P pattern, S source, D destination).
uint32_t rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d);
// Binary raster operation (R2_*) of a pen colour with the destination.
uint32_t rop2(int mode, uint32_t pen, uint32_t d);

// Fills a surface rectangle (clipped to the DC) with a solid colour through a ROP2.
void fill_solid(DcObj* dc, const Rect& r, uint32_t color, int mode);
// Fills a surface rectangle with a brush through a ternary ROP (pattern only: PATCOPY,
// PATINVERT, DSTINVERT, BLACKNESS, WHITENESS and the rest of the D/P family).
void fill_brush(DcObj* dc, const Rect& r, HBRUSH brush, uint8_t rop);
// Fills the brush through the DC's ROP2 (Rectangle, Ellipse, Polygon interiors).
void fill_brush_rop2(DcObj* dc, const Rect& r, HBRUSH brush);
// One pixel through the DC's ROP2, clipped.
void plot(DcObj* dc, int x, int y, uint32_t color, int mode);

// The brush pixel at surface point (x, y) (aligned to the DC's device origin and brush
// origin); false for a null brush.
struct BrushPaint {
    bool null = true;
    bool solid = true;
    uint32_t color = 0;
    std::array<uint32_t, 64> pattern{};
    int org_x = 0, org_y = 0; // surface coordinates of pattern pixel (0, 0)
    uint32_t at(int x, int y) const {
        return solid ? color : pattern[((y - org_y) & 7) * 8 + ((x - org_x) & 7)];
    }
};
BrushPaint brush_paint(DcObj* dc, HBRUSH brush);

// Pixels from a palette index of the DC's palette (DIB_PAL_COLORS).
uint32_t palette_index_color(DcObj* dc, unsigned index);

} // namespace gdi
