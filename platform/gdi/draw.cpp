// Drawing: blits, pixels, lines, rectangles, ellipses, polygons, the USER rectangle
// helpers, and the fast pixel primitives of dc.h.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi/blit.h"
#include "gdi/objects.h"
#include "host/host.h"

using namespace gdi;

namespace {

// Draws by turning logical coordinates into surface coordinates and handing the result to a few
// shared helpers. Shapes are cut into rectangles for fill_solid, fill_brush and fill_brush_rop2 or
// stepped pixel by pixel through draw_line, while copies describe a Target and a BlitSource and go
// through stretch_blit. Pen, brush, colours and current position live in the DC's state, and the
// position is kept in logical units, so the offset is added only when drawing. Code that touches
// pixels directly must clip and report the changed area itself.
Rect logical_rect(DcObj* dc, int l, int t, int r, int b) {
    int ox = dc_off_x(dc), oy = dc_off_y(dc);
    return Rect(l + ox, t + oy, r + ox, b + oy);
}

// Swaps reversed edges. A width of -4 from x = 10 thus covers pixels 6 to 9, because the right
// edge stays exclusive after the swap.
Rect normalized(Rect r) {
    if (r.left > r.right) {
        std::swap(r.left, r.right);
    }
    if (r.top > r.bottom) {
        std::swap(r.top, r.bottom);
    }
    return r;
}

// The operation's truth table sits in bits 16 to 23, so SRCCOPY (0x00CC0020) gives 0xCC.
uint8_t rop_code(DWORD rop) {
    return static_cast<uint8_t>((rop >> 16) & 0xFF);
}
// The code is a truth table indexed by pattern, source and destination bits. Entries that differ
// only in the source bit lie two apart, and the source matters if any such pair differs: 0xCC
// gives 0x33 against 0x00, 0xF0 gives 0x30 twice.
bool rop_uses_source(uint8_t code) {
    return ((code >> 2) & 0x33) != (code & 0x33);
}
// The same test for the pattern bit, whose entries lie four apart, so it compares the two nibbles.
bool rop_uses_pattern(uint8_t code) {
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}

// Dash patterns of the styled pens, in pixels on, off, on, off...
const std::vector<int>& dash_pattern(int style) {
    // An empty list means a solid line. The dashed lists have even length, so the parity of an
    // index tells on from off even after wrapping round.
    static const std::vector<int> solid, dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6},
        dashdotdot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashdot;
    case PS_DASHDOTDOT:
        return dashdotdot;
    default:
        return solid;
    }
}

// A line from (x0, y0) to (x1, y1) in surface coordinates, end point excluded.
void draw_line(DcObj* dc, int x0, int y0, int x1, int y1) {
    // Steps with Bresenham's method. The excluded end point lets joined lines plot a shared corner
    // once, which matters for XOR modes, and makes a zero-length line draw nothing.
    PenObj* pen = pen_of(dc->state.pen);
    if (!pen || pen->style == PS_NULL) {
        return;
    }
    uint32_t color = resolve_color(dc, pen->color);
    uint32_t bk = resolve_color(dc, dc->state.bk_color);
    // Only one-pixel pens are dashed; wider ones are drawn solid whatever their style.
    const std::vector<int>& dashes =
        pen->width > 1 ? dash_pattern(PS_SOLID) : dash_pattern(pen->style);
    int w = pen->width;
    int mode = dc->state.rop2;
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // err combines both axes, with dy held negative. From (0, 0) to (4, 2) it starts at 4 - 2 = 2,
    // and the loop plots (0, 0), (1, 1), (2, 1) and (3, 2).
    int err = dx + dy;
    int x = x0, y = y0;
    size_t dash = 0;
    int dash_left = dashes.empty() ? 0 : dashes[0];
    while (!(x == x1 && y == y1)) {
        bool on = true;
        if (!dashes.empty()) {
            on = (dash % 2) == 0;
            // The counter runs out on the last pixel of a dash, so the switch takes effect with
            // the next one: a dotted pen draws pixels 0 to 2 and leaves 3 to 5 as a gap.
            if (--dash_left == 0) {
                dash = (dash + 1) % dashes.size();
                dash_left = dashes[dash];
            }
        }
        if (w == 1) {
            if (on) {
                plot(dc, x, y, color, mode);
            } else if (dc->state.bk_mode == OPAQUE) {
                plot(dc, x, y, bk, mode);
            }
        } else {
            // A wide pen stamps a square at each step: width 3 covers x - 1 to x + 1.
            fill_solid(dc, Rect(x - w / 2, y - w / 2, x - w / 2 + w, y - w / 2 + w), color, mode);
        }
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// The pen frame of a rectangle: four strips that never overlap, so XOR modes work.
void frame_strips(const Rect& o, int w, Rect out[4], int* count) {
    *count = 0;
    if (o.empty()) {
        return;
    }
    // Opposite strips would meet or cross, so the whole rectangle is one strip. At w = 3 this
    // happens up to a width or height of 6.
    if (o.width() <= 2 * w || o.height() <= 2 * w) {
        out[(*count)++] = o;
        return;
    }
    // Top and bottom take the corners and the sides fit between them: a 10 x 6 frame with w = 1
    // has two rows of 10 pixels and two columns of 4.
    out[(*count)++] = Rect(o.left, o.top, o.right, o.top + w);
    out[(*count)++] = Rect(o.left, o.bottom - w, o.right, o.bottom);
    out[(*count)++] = Rect(o.left, o.top + w, o.left + w, o.bottom - w);
    out[(*count)++] = Rect(o.right - w, o.top + w, o.right, o.bottom - w);
}

// Horizontal extent [x0, x1) of an ellipse inscribed in `box` on row y; false when the
// row misses it.
bool ellipse_span(const Rect& box, int y, int* x0, int* x1) {
    double a = box.width() / 2.0, b = box.height() / 2.0;
    if (a <= 0 || b <= 0) {
        return false;
    }
    double cx = box.left + a, cy = box.top + b;
    // Distance of the row's centre from the ellipse's centre, in half-heights; beyond 1 the row
    // misses the ellipse.
    double t = (y + 0.5 - cy) / b;
    if (t * t > 1.0) {
        return false;
    }
    // Half the width at this row. Only pixels whose centres lie within it count: in a 4 x 4 box
    // row 0 has t = -0.75 and hw = 1.32, which gives the span [1, 3).
    double hw = a * std::sqrt(1.0 - t * t);
    *x0 = static_cast<int>(std::ceil(cx - hw - 0.5));
    *x1 = static_cast<int>(std::floor(cx + hw - 0.5)) + 1;
    return *x1 > *x0;
}

} // namespace

// ---- Blits --------------------------------------------------------------------------------

BOOL PatBlt(HDC hdc, INT x, INT y, INT w, INT h, DWORD rop) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return FALSE;
    }
    uint8_t code = rop_code(rop);
    // There is no source DC here, so operations that need one are refused.
    if (rop_uses_source(code)) {
        return FALSE;
    }
    fill_brush(dc, normalized(logical_rect(dc, x, y, x + w, y + h)), dc->state.brush, code);
    return TRUE;
}

// Resolves both DCs to surfaces and lets stretch_blit do the scaling. Operations that ignore the
// source become a brush fill before hdcSrc is looked at, so hdcSrc may be 0 for them.
BOOL StretchBlt(HDC hdcDest, INT xd, INT yd, INT wd, INT hd, HDC hdcSrc, INT xs, INT ys, INT ws,
                INT hs, DWORD rop) {
    DcObj* dst = dc_of(hdcDest);
    if (!dst) {
        return FALSE;
    }
    uint8_t code = rop_code(rop);
    if (!rop_uses_source(code)) {
        fill_brush(dst, normalized(logical_rect(dst, xd, yd, xd + wd, yd + hd)), dst->state.brush,
                   code);
        return TRUE;
    }
    DcObj* src = dc_of(hdcSrc);
    if (!src) {
        return FALSE;
    }
    Surface ss = dc_surface(src);
    if (!ss.pixels) {
        return FALSE;
    }
    int sx = xs + dc_off_x(src), sy = ys + dc_off_y(src);
    int dx = xd + dc_off_x(dst), dy = yd + dc_off_y(dst);
    Target t = dc_target(dst);
    BlitSource bs;
    bs.width = ss.width;
    bs.height = ss.height;
    std::vector<uint32_t> copy;
    Surface ds = dc_surface(dst);
    // Comparing pixel pointers also catches two different DCs on the same surface, such as two
    // windows on the screen.
    if (ds.pixels == ss.pixels) {
        // Source and destination share pixels: read from a copy of the source rectangle.
        Rect r =
            normalized(Rect(sx, sy, sx + ws, sy + hs)).intersect(Rect(0, 0, ss.width, ss.height));
        // The copy has the full surface size, so source coordinates stay valid unchanged; only the
        // rows and columns of the source rectangle are filled in. It must outlive the blit, which
        // reads from it.
        copy.resize(static_cast<size_t>(ss.width) * ss.height);
        for (int y = r.top; y < r.bottom; ++y) {
            std::memcpy(copy.data() + static_cast<size_t>(y) * ss.width + r.left,
                        ss.pixels + static_cast<size_t>(y) * ss.stride + r.left,
                        static_cast<size_t>(r.width()) * 4);
        }
        bs.fetch = surface_fetch(copy.data(), ss.width);
    } else {
        bs.fetch = surface_fetch(ss.pixels, ss.stride);
    }
    ColorConvert conv;
    bool src_mono = dc_is_mono(src), dst_mono = dc_is_mono(dst);
    // Between 1-bit and colour surfaces the DC on the colour side supplies the colours: the
    // destination's text and background colours going to colour, the source's background colour
    // going to mono.
    if (src_mono && !dst_mono) {
        conv.kind = ColorConvert::MonoToColor;
        conv.fg = resolve_color(dst, dst->state.text_color);
        conv.bg = resolve_color(dst, dst->state.bk_color);
    } else if (!src_mono && dst_mono) {
        conv.kind = ColorConvert::ColorToMono;
        conv.bk = resolve_color(src, src->state.bk_color);
    }
    BrushPaint pat;
    if (rop_uses_pattern(code)) {
        pat = brush_paint(dst, dst->state.brush);
    }
    stretch_blit(t, dx, dy, wd, hd, bs, sx, sy, ws, hs, code, &pat, conv);
    return TRUE;
}

BOOL BitBlt(HDC hdcDest, INT xd, INT yd, INT w, INT h, HDC hdcSrc, INT xs, INT ys, DWORD rop) {
    return StretchBlt(hdcDest, xd, yd, w, h, hdcSrc, xs, ys, w, h, rop);
}

// Ignores the drawing mode of the DC and returns the colour after resolving, which may differ from
// the one passed in.
COLORREF SetPixel(HDC hdc, INT x, INT y, COLORREF color) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return CLR_INVALID;
    }
    int sx = x + dc_off_x(dc), sy = y + dc_off_y(dc);
    if (!dc_clip(dc).contains(sx, sy)) {
        return CLR_INVALID;
    }
    uint32_t p = resolve_color(dc, color);
    plot(dc, sx, sy, p, R2_COPYPEN);
    return xrgb_to_colorref(p);
}

COLORREF GetPixel(HDC hdc, INT x, INT y) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return CLR_INVALID;
    }
    // The clip test comes before the read, so a point outside the clip gives CLR_INVALID and its
    // index is not used.
    int sx = x + dc_off_x(dc), sy = y + dc_off_y(dc);
    if (!dc_clip(dc).contains(sx, sy)) {
        return CLR_INVALID;
    }
    Surface s = dc_surface(dc);
    return xrgb_to_colorref(s.pixels[static_cast<size_t>(sy) * s.stride + sx]);
}

// ---- Lines and shapes ---------------------------------------------------------------------

DWORD MoveTo(HDC hdc, INT x, INT y) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return 0;
    }
    // x goes into the low and y into the high 16 bits, so a position of -1 comes back as 0xFFFF
    // and larger values lose their upper bits.
    DWORD old = MAKELONG(static_cast<WORD>(static_cast<INT>(dc->state.cur_x)),
                         static_cast<WORD>(static_cast<INT>(dc->state.cur_y)));
    dc->state.cur_x = x;
    dc->state.cur_y = y;
    return old;
}

BOOL MoveToEx(HDC hdc, INT x, INT y, POINT* pt) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return FALSE;
    }
    // The old position must be stored before it is overwritten below.
    if (pt) {
        pt->x = static_cast<INT>(dc->state.cur_x);
        pt->y = static_cast<INT>(dc->state.cur_y);
    }
    dc->state.cur_x = x;
    dc->state.cur_y = y;
    return TRUE;
}

DWORD GetCurrentPosition(HDC hdc) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return 0;
    }
    return MAKELONG(static_cast<WORD>(static_cast<INT>(dc->state.cur_x)),
                    static_cast<WORD>(static_cast<INT>(dc->state.cur_y)));
}

// The position moves to the end point even when there is no pen to draw with. That pixel itself is
// left out, and the next LineTo starts on it.
BOOL LineTo(HDC hdc, INT x, INT y) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return FALSE;
    }
    int ox = dc_off_x(dc), oy = dc_off_y(dc);
    draw_line(dc, dc->state.cur_x + ox, dc->state.cur_y + oy, x + ox, y + oy);
    dc->state.cur_x = x;
    dc->state.cur_y = y;
    return TRUE;
}

// Draws each segment without its end point, so joints are plotted once and the last point stays
// undrawn. Dashes restart at every segment, and the current position is neither used nor changed.
BOOL Polyline(HDC hdc, const POINT* pts, INT n) {
    DcObj* dc = dc_of(hdc);
    if (!dc || !pts || n < 2) {
        return FALSE;
    }
    int ox = dc_off_x(dc), oy = dc_off_y(dc);
    for (int i = 1; i < n; ++i) {
        draw_line(dc, pts[i - 1].x + ox, pts[i - 1].y + oy, pts[i].x + ox, pts[i].y + oy);
    }
    return TRUE;
}

// Fills the interior row by row with the brush and then draws the outline over it. The modulo in
// both edge loops closes the figure from the last point to the first.
BOOL Polygon(HDC hdc, const POINT* pts, INT n) {
    DcObj* dc = dc_of(hdc);
    if (!dc || !pts || n < 2) {
        return FALSE;
    }
    int ox = dc_off_x(dc), oy = dc_off_y(dc);
    // Interior: even-odd rule sampled at pixel centres.
    int ymin = pts[0].y, ymax = pts[0].y;
    for (int i = 0; i < n; ++i) {
        ymin = std::min<int>(ymin, pts[i].y);
        ymax = std::max<int>(ymax, pts[i].y);
    }
    std::vector<double> xs;
    for (int y = ymin; y < ymax; ++y) {
        double cy = y + 0.5;
        xs.clear();
        for (int i = 0; i < n; ++i) {
            const POINT& a = pts[i];
            const POINT& b = pts[(i + 1) % n];
            // cy lies halfway between integers, so no vertex falls on it. Horizontal edges never
            // pass this test, which also keeps the division below from meeting zero, and a closed
            // figure crosses each row an even number of times.
            if ((a.y <= cy) != (b.y <= cy)) {
                xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
            }
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // A centre on the left edge is inside, one on the right edge outside. For the triangle
            // (0, 0), (4, 0), (0, 4) row 0 crosses at 0 and 3.5 and fills pixels 0 to 2.
            int x0 = static_cast<int>(std::ceil(xs[i] - 0.5));
            int x1 = static_cast<int>(std::ceil(xs[i + 1] - 0.5));
            fill_brush_rop2(dc, Rect(x0 + ox, y + oy, x1 + ox, y + 1 + oy), dc->state.brush);
        }
    }
    for (int i = 0; i < n; ++i) {
        const POINT& a = pts[i];
        const POINT& b = pts[(i + 1) % n];
        draw_line(dc, a.x + ox, a.y + oy, b.x + ox, b.y + oy);
    }
    return TRUE;
}

// The frame and the interior never overlap, so each pixel gets the drawing mode once. Dashed
// one-pixel frames are stepped by draw_line, other frames are filled as strips.
BOOL Rectangle(HDC hdc, INT l, INT t, INT r, INT b) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return FALSE;
    }
    Rect box = normalized(logical_rect(dc, l, t, r, b));
    PenObj* pen = pen_of(dc->state.pen);
    if (!pen || pen->style == PS_NULL) {
        // Without a pen the filled area is one pixel smaller at the right and bottom.
        fill_brush_rop2(dc, Rect(box.left, box.top, box.right - 1, box.bottom - 1),
                        dc->state.brush);
        return TRUE;
    }
    int w = pen->width;
    Rect outer = box;
    // Centres a wide pen on the edge pixels: a box from 10 to 20 with w = 3 grows to 9 to 21, with
    // sides on 9 to 11 and 18 to 20. PS_INSIDEFRAME keeps the pen within the box.
    if (pen->style != PS_INSIDEFRAME && w > 1) {
        outer = Rect(box.left - w / 2, box.top - w / 2, box.right - 1 - w / 2 + w,
                     box.bottom - 1 - w / 2 + w);
    }
    Rect inner(outer.left + w, outer.top + w, outer.right - w, outer.bottom - w);
    if (!inner.empty()) {
        fill_brush_rop2(dc, inner, dc->state.brush);
    }
    if (w == 1 && pen->style != PS_SOLID && pen->style != PS_INSIDEFRAME) {
        // The sides run round the box head to tail; as each omits its end point, every corner is
        // plotted once.
        int x0 = outer.left, y0 = outer.top, x1 = outer.right - 1, y1 = outer.bottom - 1;
        draw_line(dc, x0, y0, x1, y0);
        draw_line(dc, x1, y0, x1, y1);
        draw_line(dc, x1, y1, x0, y1);
        draw_line(dc, x0, y1, x0, y0);
        return TRUE;
    }
    Rect strips[4];
    int count;
    frame_strips(outer, w, strips, &count);
    uint32_t color = resolve_color(dc, pen->color);
    for (int i = 0; i < count; ++i) {
        fill_solid(dc, strips[i], color, dc->state.rop2);
    }
    return TRUE;
}

// Builds each row from two spans, the outer ellipse and one inset by the pen width: the brush
// fills the inner span and the pen the rest. The pen grows inwards only and is solid whatever its
// style.
BOOL Ellipse(HDC hdc, INT l, INT t, INT r, INT b) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return FALSE;
    }
    Rect box = normalized(logical_rect(dc, l, t, r, b));
    PenObj* pen = pen_of(dc->state.pen);
    bool has_pen = pen && pen->style != PS_NULL;
    int w = has_pen ? pen->width : 0;
    if (!has_pen) {
        box = Rect(box.left, box.top, box.right - 1, box.bottom - 1);
    }
    Rect inner_box(box.left + w, box.top + w, box.right - w, box.bottom - w);
    uint32_t color = has_pen ? resolve_color(dc, pen->color) : 0;
    for (int y = box.top; y < box.bottom; ++y) {
        int ox0, ox1;
        if (!ellipse_span(box, y, &ox0, &ox1)) {
            continue;
        }
        int ix0 = ox1, ix1 = ox1;
        if (!inner_box.empty() && ellipse_span(inner_box, y, &ix0, &ix1)) {
            fill_brush_rop2(dc, Rect(ix0, y, ix1, y + 1), dc->state.brush);
        } else {
            // A failed ellipse_span may already have written to ix0 and ix1. Setting both to ox1
            // makes the left part cover the whole row and the right part empty.
            ix0 = ix1 = ox1;
        }
        if (has_pen) {
            // Rounding could put an inner edge outside the outer span; the max keeps the strip
            // from running backwards.
            fill_solid(dc, Rect(ox0, y, std::max(ox0, ix0), y + 1), color, dc->state.rop2);
            fill_solid(dc, Rect(std::max(ix1, ox0), y, ox1, y + 1), color, dc->state.rop2);
        } else {
            fill_brush_rop2(dc, Rect(ox0, y, ix0, y + 1), dc->state.brush);
            fill_brush_rop2(dc, Rect(ix1, y, ox1, y + 1), dc->state.brush);
        }
    }
    return TRUE;
}

// Uses the brush passed in rather than the selected one, and the plain pattern copy 0xF0 whatever
// the drawing mode.
INT FillRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
    DcObj* dc = dc_of(hdc);
    if (!dc || !rc) {
        return 0;
    }
    fill_brush(dc, logical_rect(dc, rc->left, rc->top, rc->right, rc->bottom), hbr, 0xF0);
    return 1;
}

// Draws with a brush, one pixel wide and inside the rectangle; the selected pen plays no part.
INT FrameRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
    DcObj* dc = dc_of(hdc);
    if (!dc || !rc) {
        return 0;
    }
    Rect strips[4];
    int count;
    frame_strips(logical_rect(dc, rc->left, rc->top, rc->right, rc->bottom), 1, strips, &count);
    for (int i = 0; i < count; ++i) {
        fill_brush(dc, strips[i], hbr, 0xF0);
    }
    return 1;
}

void InvertRect(HDC hdc, const RECT* rc) {
    DcObj* dc = dc_of(hdc);
    if (!dc || !rc) {
        return;
    }
    // 0x55 inverts the destination and depends on neither source nor pattern, so no brush is
    // needed.
    fill_brush(dc, logical_rect(dc, rc->left, rc->top, rc->right, rc->bottom), 0, 0x55);
}

void DrawFocusRect(HDC hdc, const RECT* rc) {
    DcObj* dc = dc_of(hdc);
    if (!dc || !rc) {
        return;
    }
    // Every other pixel of the one-pixel frame is inverted, in a checkerboard aligned to
    // the DC's device origin; drawing it again restores the pixels.
    Rect strips[4];
    int count;
    frame_strips(logical_rect(dc, rc->left, rc->top, rc->right, rc->bottom), 1, strips, &count);
    Surface s = dc_surface(dc);
    if (!s.pixels) {
        return;
    }
    // Writes pixels directly, so it walks the clip rectangles itself and reports each strip
    // afterwards.
    const Region& clip = dc_clip(dc);
    int px = dc_dev_x(dc), py = dc_dev_y(dc);
    bool mono = dc_is_mono(dc);
    for (int i = 0; i < count; ++i) {
        for (const Rect& c : clip) {
            Rect q = c.intersect(strips[i]);
            for (int y = q.top; y < q.bottom; ++y) {
                uint32_t* row = s.pixels + static_cast<size_t>(y) * s.stride;
                for (int x = q.left; x < q.right; ++x) {
                    // Subtracting the device origin makes the pattern move with the window, so a
                    // frame drawn before a move can still be erased after it.
                    if (((x - px + y - py) & 1) == 0) {
                        // The mask keeps the unused top byte at 0 after the inversion.
                        row[x] = mono ? to_mono(~row[x]) : (~row[x] & 0xFFFFFF);
                    }
                }
            }
        }
        dc_touched(dc, strips[i]);
    }
}

// ---- dc.h: fast pixel primitives ----------------------------------------------------------

namespace gdi {

void save_screen(const Rect& rect, std::vector<uint32_t>* out) {
    // The buffer has the full size of rect before any clipping, zeroed, so its layout does not
    // depend on how much lies on the screen.
    out->assign(static_cast<size_t>(std::max(rect.width(), 0)) * std::max(rect.height(), 0), 0);
    host::settle_screen(rect.left, rect.top, rect.right, rect.bottom);
    host::Screen& scr = host::screen();
    if (!scr.pixels || rect.empty()) {
        return;
    }
    Rect q = rect.intersect(Rect(0, 0, scr.width, scr.height));
    for (int y = q.top; y < q.bottom; ++y) {
        // Offsets count from rect, not from the clipped part: with rect.left at -2 the first
        // screen pixel of a row goes to index 2.
        std::memcpy(out->data() + static_cast<size_t>(y - rect.top) * rect.width() +
                        (q.left - rect.left),
                    scr.pixels + static_cast<size_t>(y) * scr.width + q.left,
                    static_cast<size_t>(q.width()) * 4);
    }
}

// Reads the layout that save_screen writes, so rect must be the one used for saving. Only the part
// on the screen is copied and marked dirty.
void restore_screen(const Rect& rect, const uint32_t* pixels) {
    host::Screen& scr = host::screen();
    if (!scr.pixels || rect.empty() || !pixels) {
        return;
    }
    Rect q = rect.intersect(Rect(0, 0, scr.width, scr.height));
    if (q.empty()) {
        return;
    }
    for (int y = q.top; y < q.bottom; ++y) {
        std::memcpy(scr.pixels + static_cast<size_t>(y) * scr.width + q.left,
                    pixels + static_cast<size_t>(y - rect.top) * rect.width() +
                        (q.left - rect.left),
                    static_cast<size_t>(q.width()) * 4);
    }
    host::mark_dirty(q.left, q.top, q.right, q.bottom);
}

// Saves the source first and then draws from that copy, so the direction of the move does not
// matter. Source pixels off the screen were saved as 0 and arrive as black where clip admits them.
void scroll_screen(const Rect& src, int dx, int dy, const Region& clip) {
    host::Screen& scr = host::screen();
    if (!scr.pixels || src.empty()) {
        return;
    }
    std::vector<uint32_t> copy;
    save_screen(src, &copy);
    // A copy, because intersect changes the region and clip belongs to the caller.
    Region target = clip;
    target.intersect(src.offset(dx, dy));
    Target t;
    t.surface = Surface{scr.pixels, scr.width, scr.height, scr.width};
    t.clip = &target;
    t.screen = true;
    BlitSource bs;
    bs.width = src.width();
    bs.height = src.height();
    bs.fetch = surface_fetch(copy.data(), src.width());
    stretch_blit(t, src.left + dx, src.top + dy, src.width(), src.height(), bs, 0, 0, src.width(),
                 src.height(), 0xCC);
}

// Only wraps the caller's pixels as a blit source without copying them, so they must stay valid
// during the call.
bool draw_pixels(HDC hdc, int x, int y, int cx, int cy, const PixelSource& src, int sx, int sy,
                 int sw, int sh, PixelFormat format) {
    DcObj* dc = dc_of(hdc);
    if (!dc || !src.pixels || src.width <= 0 || src.height <= 0) {
        return false;
    }
    Target t = dc_target(dc);
    BlitSource bs;
    bs.width = src.width;
    bs.height = src.height;
    bs.alpha = format == PixelFormat::ARGB;
    bs.fetch = surface_fetch(src.pixels, src.stride);
    stretch_blit(t, x + dc_off_x(dc), y + dc_off_y(dc), cx, cy, bs, sx, sy, sw, sh, 0xCC);
    return true;
}

void draw_pixels_screen(const Region& clip, const Rect& dst, const PixelSource& src,
                        const Rect& src_rect, PixelFormat format) {
    // The area to settle is taken from the clip's bounds, since drawing stays inside the clip
    // however large dst is.
    Rect reach = clip.bounds();
    host::settle_screen(reach.left, reach.top, reach.right, reach.bottom);
    host::Screen& scr = host::screen();
    if (!scr.pixels || !src.pixels) {
        return;
    }
    Region target = clip;
    // Keeps writes within the screen's pixels even if the caller's region reaches past the edge.
    target.intersect(Rect(0, 0, scr.width, scr.height));
    Target t;
    t.surface = Surface{scr.pixels, scr.width, scr.height, scr.width};
    t.clip = &target;
    t.screen = true;
    BlitSource bs;
    bs.width = src.width;
    bs.height = src.height;
    bs.alpha = format == PixelFormat::ARGB;
    bs.fetch = surface_fetch(src.pixels, src.stride);
    stretch_blit(t, dst.left, dst.top, dst.width(), dst.height(), bs, src_rect.left, src_rect.top,
                 src_rect.width(), src_rect.height(), 0xCC);
}

} // namespace gdi
