// The headless screen of in-process tests: reading and filling its pixels, and a DC that
// draws on all of it.
#pragma once

#include <cstdint>

#include "windows.h"

namespace vtest {

uint32_t screen_px(int x, int y); // 0xRRGGBB
void fill_screen(uint32_t xrgb);
// A DC on the whole screen with its origin at the top-left corner (0 when none is left);
// gdi::release_dc gives it back.
HDC whole_screen_dc();

} // namespace vtest
