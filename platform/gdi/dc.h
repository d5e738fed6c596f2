// The internal contract between GDI and the rest of the platform.
//
// The window manager (user/) makes screen device contexts here for GetDC, GetWindowDC and
// BeginPaint: a DC draws straight onto host::screen(), with its device point (0, 0) at a
// screen position (the origin) and clipped to a visible region in screen coordinates.
// The effective clip of a DC is its visible region intersected with the clip region the
// program selects (SelectClipRgn, ExcludeClipRect...), which is kept in device
// coordinates and so follows the origin when a window moves.
//
// The fast primitives at the end let media/, user/ (icons, CS_SAVEBITS) and others move
// 32-bit pixels without going through the classic API. Everything that changes the screen
// calls host::mark_dirty for the rectangle it touched.
//
// GDI is single-threaded: call it from the thread that runs the window procedures.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "gdi/region.h"
#include "win/types.h"

namespace gdi {

// ---- Screen device contexts --------------------------------------------------------------

// Where a screen DC sits: the screen position of its device point (0, 0) and the part of
// the screen it may touch (screen coordinates; empty for a hidden window).
struct DcGeometry {
    int origin_x = 0;
    int origin_y = 0;
    Region visible;
};

// Called when a DC needs its geometry: at its first drawing and again after
// invalidate_geometry(). Lets the window manager compute visible regions lazily.
using GeometryProvider = std::function<DcGeometry()>;

// A DC on the screen with a fixed geometry. Returns 0 when the handle table is full.
HDC create_screen_dc(int origin_x, int origin_y, const Region& visible);
// A DC whose geometry comes from `provider` (asked lazily, see above).
HDC create_screen_dc(GeometryProvider provider);

// Change the geometry of a screen DC; set_dc_geometry drops a provider, if any.
void set_dc_origin(HDC dc, int origin_x, int origin_y);
void set_dc_visible(HDC dc, const Region& visible);
void set_dc_geometry(HDC dc, const DcGeometry& geometry);

// Every screen DC made with a provider asks it again before its next drawing: call this
// whenever windows move, appear, disappear or change their stacking.
void invalidate_geometry();
void invalidate_geometry(HDC dc);

// Deletes a DC made by create_screen_dc (DeleteDC does the same). Objects selected into
// it are not deleted; they become free for DeleteObject again. Returns false for a handle
// that is not a DC.
bool release_dc(HDC dc);

bool is_dc(HDC dc);
bool is_screen_dc(HDC dc);

// A value the window manager keeps with its DC (for example the HWND of a GetDC).
void set_dc_tag(HDC dc, uintptr_t tag);
uintptr_t dc_tag(HDC dc);

// The effective clip of a DC in screen coordinates (visible region & clip region, and the
// screen bounds). For a memory DC: the bitmap's bounds & clip region, in bitmap pixels.
Region dc_clip_device(HDC dc);

// Where logical (0, 0) of the DC lands on its surface (screen coordinates for a screen
// DC): origin - window origin + viewport origin.
void dc_logical_origin(HDC dc, int* x, int* y);

// ---- Bitmaps as pixels -------------------------------------------------------------------

// 32-bit pixels (0x00RRGGBB) of a bitmap or the screen; `stride` in pixels.
struct Surface {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// The pixels of a bitmap made by CreateBitmap, CreateCompatibleBitmap, CreateDIBitmap or
// create_bitmap. Every bitmap is stored as 32-bit XRGB whatever its nominal depth (a
// 1-bit bitmap holds only black and white). False for a handle that is not a bitmap.
bool bitmap_surface(HBITMAP bitmap, Surface* out);
// A new bitmap of width x height XRGB pixels copied from `pixels` (stride in pixels;
// null pixels: black). Returns 0 on failure.
HBITMAP create_bitmap(int width, int height, const uint32_t* pixels, int stride);

// ---- Fast pixel primitives -----------------------------------------------------------------

// Copies a screen rectangle (screen coordinates) into `out`, row by row, width() pixels a
// row. Parts outside the screen read as 0.
void save_screen(const Rect& rect, std::vector<uint32_t>* out);
// Writes such a buffer back to the same rectangle (parts outside the screen are skipped)
// and marks it dirty. `pixels` holds rect.width() * rect.height() values.
void restore_screen(const Rect& rect, const uint32_t* pixels);
// Moves the screen pixels of `src` by (dx, dy), writing only inside `clip` (screen
// coordinates); overlapping source and destination are handled. For ScrollWindow/ScrollDC.
void scroll_screen(const Rect& src, int dx, int dy, const Region& clip);

enum class PixelFormat {
    XRGB, // opaque; the top byte is ignored
    ARGB, // straight (non-premultiplied) alpha, blended over the destination
};

// A block of source pixels; `stride` in pixels.
struct PixelSource {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Draws the source rectangle (sx, sy, sw, sh) of `src` into the DC's logical rectangle
// (x, y, cx, cy), through the DC's clip, scaling with nearest neighbour (a negative cx or
// cy mirrors). Unscaled and 2:1 copies take fast paths. Works on screen and memory DCs.
// Returns false for a bad DC or source.
bool draw_pixels(HDC dc, int x, int y, int cx, int cy, const PixelSource& src, int sx, int sy,
                 int sw, int sh, PixelFormat format = PixelFormat::XRGB);
// The same straight onto the screen: destination in screen coordinates, clipped to `clip`
// (screen coordinates). For overlays that know their visible region.
void draw_pixels_screen(const Region& clip, const Rect& dst, const PixelSource& src,
                        const Rect& src_rect, PixelFormat format = PixelFormat::XRGB);

// ---- Regions behind handles ----------------------------------------------------------------

// The Region of an HRGN (null for a handle that is not a region); edits show through.
Region* region_of(HRGN rgn);
// A new HRGN holding `r`; 0 when the handle table is full.
HRGN create_region(const Region& r);

} // namespace gdi
