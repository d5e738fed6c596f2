// Where the screen shows in an output (a window, a monitor) and how rectangles of it are
// scaled into output pixels. Plain pixel arithmetic, shared by every presentation path.
#pragma once

#include "host/internal.h"

#include <cstdint>

namespace host {

// The screen (sw x sh pixels) shown in the rectangle (x, y, w, h) of an output.
struct View {
    int sw = 1, sh = 1;
    int x = 0, y = 0, w = 1, h = 1;
    // An integral scale (w == sw * k, h == sh * k), else 0.
    int k = 1;
};

// The view of a screen in an output of out_w x out_h: centred, at an integral scale when
// that fills one side to within a screen pixel, else as large as the output allows with
// the screen's proportions kept.
View make_view(int screen_w, int screen_h, int out_w, int out_h);

// The output pixels that show the screen pixels of `r`. Adjacent screen rectangles give
// adjacent output rectangles, without a gap or an overlap.
Rect to_output(const View& v, const Rect& r);

// The screen pixel shown at output pixel (ox, oy); outside the screen when the output
// pixel is in a bar.
void to_screen(const View& v, int ox, int oy, int* sx, int* sy);

// Draws the screen pixels of `r` (nearest neighbour) into the output pixels `to_output`
// names. `dst` is the output's top-left pixel, `dst_pitch` its row length in pixels.
void scale_rect(const View& v, const uint32_t* src, uint32_t* dst, int dst_pitch, const Rect& r);

} // namespace host
