/*
 * Reads, fills and draws on the host's screen buffer, whose rows follow one another, so pixel (x,
 * y) is at y * width + x.
 */
#include "screen.h"

#include <algorithm>

#include "gdi/dc.h"
#include "host/host.h"

namespace vtest {

uint32_t screen_px(int x, int y) {
    const host::Screen& s = host::screen();
    // Drops the top byte, leaving plain 0xRRGGBB.
    return s.pixels[static_cast<size_t>(y) * s.width + x] & 0xFFFFFF;
}

void fill_screen(uint32_t xrgb) {
    host::Screen& s = host::screen();
    std::fill(s.pixels, s.pixels + static_cast<size_t>(s.width) * s.height, xrgb);
}

HDC whole_screen_dc() {
    const host::Screen& s = host::screen();
    return gdi::create_screen_dc(0, 0, gdi::Region(0, 0, s.width, s.height));
}

} // namespace vtest
