// The stretching engine behind BitBlt, StretchBlt, StretchDIBits, SetDIBitsToDevice and
// draw_pixels: nearest-neighbour mapping of a source rectangle onto a destination
// rectangle of a surface, through a clip region and a raster operation, with the source
// read row by row so that DIB rows are converted straight into the destination.
#pragma once

#include <cstdint>
#include <functional>

#include "gdi/objects.h"

namespace gdi {

struct Target {
    Surface surface;
    const Region* clip = nullptr; // surface coordinates
    bool screen = false;          // mark_dirty what changes
    bool mono = false;            // 1-bit bitmap: results become black or white
};

Target dc_target(DcObj* dc);

// Writes XRGB pixels of image row `row` (0 = top), columns [x0, x1), into out[0..x1-x0).
using RowFetch = std::function<void(int row, int x0, int x1, uint32_t* out)>;

struct BlitSource {
    int width = 0, height = 0; // image size; pixels outside are never read
    RowFetch fetch;
    bool alpha = false; // straight ARGB, blended (SRCCOPY only)
};

// How source pixels change before the raster operation (blits between mono and colour).
struct ColorConvert {
    enum Kind { None, MonoToColor, ColorToMono } kind = None;
    uint32_t fg = 0, bg = 0xFFFFFF; // MonoToColor: black -> fg, white -> bg
    uint32_t bk = 0xFFFFFF;         // ColorToMono: bk -> white, the rest -> black
};

// Destination (dx, dy, dw, dh) in surface coordinates and source (sx, sy, sw, sh) in
// image coordinates (top-down); a negative extent on either side mirrors. `pattern` is
// needed by raster operations that use the brush.
void stretch_blit(const Target& t, int dx, int dy, int dw, int dh, const BlitSource& src, int sx,
                  int sy, int sw, int sh, uint8_t rop, const BrushPaint* pattern = nullptr,
                  const ColorConvert& convert = ColorConvert());

// Source fetch for a 32-bit surface (XRGB or ARGB).
RowFetch surface_fetch(const uint32_t* pixels, int stride);

} // namespace gdi
