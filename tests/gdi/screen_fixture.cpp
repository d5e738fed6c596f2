#include "screen_fixture.h"

#include <algorithm>

namespace gdi_test {

void ScreenTest::SetUp() {
    static bool started = false;
    if (!started) {
        host::Options o;
        o.headless = true;
        ASSERT_TRUE(host::start(o));
        started = true;
    }
    clear(0xFFFFFF);
    host::Screen& s = host::screen();
    dc = gdi::create_screen_dc(0, 0, gdi::Region(0, 0, s.width, s.height));
    ASSERT_NE(dc, 0);
}

void ScreenTest::TearDown() {
    EXPECT_TRUE(gdi::release_dc(dc));
}

uint32_t ScreenTest::px(int x, int y) const {
    const host::Screen& s = host::screen();
    return s.pixels[static_cast<size_t>(y) * s.width + x] & 0xFFFFFF;
}

void ScreenTest::clear(uint32_t xrgb) {
    host::Screen& s = host::screen();
    std::fill(s.pixels, s.pixels + static_cast<size_t>(s.width) * s.height, xrgb);
}

int ScreenTest::count_not(const gdi::Rect& r, uint32_t background) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            n += px(x, y) != background;
        }
    }
    return n;
}

gdi::Rect ScreenTest::ink_box(const gdi::Rect& r, uint32_t background) const {
    gdi::Rect b(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (px(x, y) != background) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
        }
    }
    return b.left > b.right ? gdi::Rect() : b;
}

} // namespace gdi_test
