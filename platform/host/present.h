// Where the screen shows in an output (a window, a monitor) and how rectangles of it are
// scaled into output pixels. Plain pixel arithmetic, shared by every presentation path.
#pragma once

#include "host/internal.h"

#include <cstdint>
#include <vector>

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

// ---- Pictures at the output's resolution ----------------------------------------------
//
// What a presenter does for host.h's pictures when it does not scale them itself
// (display_sharpens_pictures). Each is drawn once a frame through its owner's fill,
// straight from the decoded frame into its rectangle in output pixels; the screen's
// rectangles keep their whole-pixel scale around it.

// The one call a presenter that draws into a buffer of output pixels makes, after it has
// drawn the screen's dirty rectangles into it: draws every picture whose frame is new
// since the last call, or that one of `*drawn` (the output rectangles the presenter just
// drew from the screen) touches, or every one with `all`, into `dst` (the output's
// top-left pixel, `dst_pitch` pixels a row), and appends the output rectangles it drew
// to *drawn for the presenter to push. `alpha` is ORed into the pixels drawn (the opaque
// bits of an ARGB visual).
void compose_pictures(const View& v, uint32_t* dst, int dst_pitch, bool all,
                      std::vector<Rect>* drawn, uint32_t alpha = 0);

// For a presenter that draws pictures another way (a texture each): every picture shown,
// its output rectangle, whether its frame is new since the last call, its fill, and the
// output rectangles it shows in (empty: all of `out`; windows above cover the rest). The
// call counts as drawing the new frames.
struct OutputPicture {
    const void* owner;
    Rect out;
    bool fresh;
    const PictureFill* fill;
    std::vector<Rect> parts;
};
std::vector<OutputPicture> output_pictures(const View& v);

// Whether a picture has a frame no presenter has drawn yet (a presentation is due even
// with no dirty rectangle).
bool pictures_pending();

// What the output shows while a picture is composed over the screen: the screen at the
// output's scale (without the bars) with those pictures drawn over it, for screenshots.
// False when no picture is composed; the screen itself is then what shows.
bool sharp_screenshot(std::vector<uint32_t>* pixels, int* width, int* height);

} // namespace host
