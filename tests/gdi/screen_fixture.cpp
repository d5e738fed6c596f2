/*
 * Gives each GDI test a white screen and a device context, and reads the drawn result back pixel
 * by pixel. The host is started by the first SetUp only, as the static flag outlives the fixture
 * objects; a failed start leaves the flag unset. Each context taken in SetUp is released in
 * TearDown.
 */
#include "screen_fixture.h"

#include <algorithm>

#include "screen.h"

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
    dc = vtest::whole_screen_dc();
    ASSERT_NE(dc, 0);
}

void ScreenTest::TearDown() {
    EXPECT_TRUE(gdi::release_dc(dc));
}

uint32_t ScreenTest::px(int x, int y) const {
    return vtest::screen_px(x, y);
}

void ScreenTest::clear(uint32_t xrgb) {
    vtest::fill_screen(xrgb);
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
    // If nothing differed, left is still INT32_MAX and right INT32_MIN, so a default Rect is
    // returned.
    return b.left > b.right ? gdi::Rect() : b;
}

} // namespace gdi_test
