// Screen-to-output arithmetic and the nearest-neighbour scaler of the presentation paths.
#include "host/present.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace host {

namespace {

// ceil(a * num / den) for a, num >= 0 and den > 0.
int scale_up(int a, int num, int den) {
    // The product is taken in 64 bits, where an int could overflow. For a = 1, num = 3, den = 2 it
    // gives (3 + 1) / 2 = 2.
    return static_cast<int>((static_cast<int64_t>(a) * num + den - 1) / den);
}

// Plain division rounds towards zero and would put an output pixel just left of the picture in
// column 0. Here -1 / 2 gives -1, outside the screen.
int floor_div(int64_t a, int64_t b) {
    return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b));
}

} // namespace

View make_view(int screen_w, int screen_h, int out_w, int out_h) {
    View v;
    v.sw = std::max(1, screen_w);
    v.sh = std::max(1, screen_h);
    out_w = std::max(1, out_w);
    out_h = std::max(1, out_h);
    int k = std::min(out_w / v.sw, out_h / v.sh);
    // A 960 x 540 screen in 1920 x 1080 gets k = 2 with nothing left over. A 640 x 480 one also
    // has k = 2 but leaves 640 and 120 pixels, so it becomes 1440 x 1080 with k = 0.
    if (k >= 1 && (out_w - v.sw * k < k || out_h - v.sh * k < k)) {
        v.k = k;
        v.w = v.sw * k;
        v.h = v.sh * k;
    } else {
        v.k = 0;
        // The larger picture of the screen's proportions that the output holds.
        if (static_cast<int64_t>(out_w) * v.sh <= static_cast<int64_t>(out_h) * v.sw) {
            v.w = out_w;
            v.h = std::max(1, static_cast<int>(static_cast<int64_t>(out_w) * v.sh / v.sw));
        } else {
            v.h = out_h;
            v.w = std::max(1, static_cast<int>(static_cast<int64_t>(out_h) * v.sw / v.sh));
        }
    }
    v.x = (out_w - v.w) / 2;
    v.y = (out_h - v.h) / 2;
    return v;
}

Rect to_output(const View& v, const Rect& r) {
    // Rounding up matches the rounding down in scale_rect: with 2 columns shown in 3, column 0
    // gets outputs 0 and 1, column 1 gets output 2.
    return Rect{v.x + scale_up(r.left, v.w, v.sw), v.y + scale_up(r.top, v.h, v.sh),
                v.x + scale_up(r.right, v.w, v.sw), v.y + scale_up(r.bottom, v.h, v.sh)};
}

void to_screen(const View& v, int ox, int oy, int* sx, int* sy) {
    *sx = floor_div(static_cast<int64_t>(ox - v.x) * v.sw, v.w);
    *sy = floor_div(static_cast<int64_t>(oy - v.y) * v.sh, v.h);
}

// Nothing is clipped here: `r` must lie inside the screen, and the view inside the output.
void scale_rect(const View& v, const uint32_t* src, uint32_t* dst, int dst_pitch, const Rect& r) {
    Rect o = to_output(v, r);
    int ow = o.right - o.left;
    // In a shrunken view a thin rectangle may own no output pixel at all.
    if (ow <= 0 || o.bottom <= o.top)
        return;
    if (v.k == 1) {
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(dst + static_cast<size_t>(v.y + y) * dst_pitch + v.x + r.left,
                        src + static_cast<size_t>(y) * v.sw + r.left,
                        static_cast<size_t>(r.right - r.left) * 4);
        return;
    }
    // The source column of every output column, then each output row from its source
    // row; rows that repeat the one above are copied from it.
    static thread_local std::vector<int> columns;
    if (v.k == 0) {
        columns.resize(static_cast<size_t>(ow));
        for (int i = 0; i < ow; ++i)
            columns[i] = static_cast<int>(static_cast<int64_t>(o.left - v.x + i) * v.sw / v.w);
    }
    int previous = -1;
    uint32_t* previous_row = nullptr;
    for (int oy = o.top; oy < o.bottom; ++oy) {
        int sy = static_cast<int>(static_cast<int64_t>(oy - v.y) * v.sh / v.h);
        uint32_t* out = dst + static_cast<size_t>(oy) * dst_pitch + o.left;
        // At k = 2, output rows 0 and 1 both come from source row 0, so the second is a copy of
        // finished pixels.
        if (sy == previous) {
            std::memcpy(out, previous_row, static_cast<size_t>(ow) * 4);
            continue;
        }
        const uint32_t* in = src + static_cast<size_t>(sy) * v.sw;
        if (v.k == 2) {
            // The common case (1920 x 1080), two output pixels at a time.
            for (int sx = r.left, i = 0; sx < r.right; ++sx, i += 2) {
                // Both halves are equal, so byte order does not matter; memcpy because `out + i`
                // need not be 8-byte aligned.
                uint64_t pair = in[sx] | static_cast<uint64_t>(in[sx]) << 32;
                std::memcpy(out + i, &pair, 8);
            }
        } else if (v.k > 2) {
            uint32_t* p = out;
            for (int sx = r.left; sx < r.right; ++sx, p += v.k)
                std::fill_n(p, v.k, in[sx]);
        } else {
            for (int i = 0; i < ow; ++i)
                out[i] = in[columns[i]];
        }
        previous = sy;
        previous_row = out;
    }
}

} // namespace host
