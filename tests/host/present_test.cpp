// The screen-to-output arithmetic of the presentation paths: where the screen lands, that
// scaled rectangles tile the picture exactly, and that every output pixel shows the
// screen pixel that input at that point maps back to.
#include "host/present.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using host::Rect;
using host::View;

TEST(View, PlacesTheScreenCentredAtAnIntegralScaleWhenThatFills) {
    struct Case {
        int sw, sh, ow, oh;
        int x, y, w, h, k;
    };
    const Case cases[] = {
        {960, 540, 1920, 1080, 0, 0, 1920, 1080, 2},
        {960, 540, 1921, 1081, 0, 0, 1920, 1080, 2},   // a pixel over: still 2x
        {640, 480, 1920, 1080, 240, 0, 1440, 1080, 0}, // 2x would leave bars: fitted
        {256, 192, 1024, 768, 0, 0, 1024, 768, 4},
        {640, 480, 400, 400, 0, 50, 400, 300, 0}, // smaller than the screen
        {200, 150, 400, 300, 0, 0, 400, 300, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " in " << c.ow << "x" << c.oh);
        View v = host::make_view(c.sw, c.sh, c.ow, c.oh);
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
        EXPECT_EQ(v.w, c.w);
        EXPECT_EQ(v.h, c.h);
        EXPECT_EQ(v.k, c.k);
    }
}

TEST(View, ScaledRectanglesTileThePictureAndShowTheirScreenPixels) {
    const View views[] = {
        host::make_view(24, 18, 48, 36),  // 2x
        host::make_view(24, 18, 77, 58),  // 3.2x
        host::make_view(24, 18, 15, 20),  // scaled down
        host::make_view(24, 18, 24, 18),  // 1x
        host::make_view(24, 18, 100, 60), // 3x with bars on both sides
    };
    std::vector<uint32_t> src(24 * 18);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<uint32_t>(i + 1);
    // Pieces of the screen, as dirty rectangles come: they cover it once.
    const Rect pieces[] = {{0, 0, 7, 5},    {7, 0, 24, 5},   {0, 5, 13, 18},
                           {13, 5, 14, 18}, {14, 5, 24, 11}, {14, 11, 24, 18}};
    for (const View& v : views) {
        SCOPED_TRACE(testing::Message()
                     << "view " << v.w << "x" << v.h << " at " << v.x << "," << v.y);
        const int ow = v.x * 2 + v.w + 1, oh = v.y * 2 + v.h + 1;
        std::vector<uint32_t> out(static_cast<size_t>(ow) * oh, 0);
        std::vector<int> covered(out.size(), 0);
        for (const Rect& r : pieces) {
            host::scale_rect(v, src.data(), out.data(), ow, r);
            Rect o = host::to_output(v, r);
            for (int y = o.top; y < o.bottom; ++y)
                for (int x = o.left; x < o.right; ++x)
                    ++covered[static_cast<size_t>(y) * ow + x];
        }
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x) {
                const size_t i = static_cast<size_t>(y) * ow + x;
                const bool inside = x >= v.x && x < v.x + v.w && y >= v.y && y < v.y + v.h;
                ASSERT_EQ(covered[i], inside ? 1 : 0) << "output " << x << "," << y;
                if (!inside) {
                    ASSERT_EQ(out[i], 0u) << "a bar was drawn at " << x << "," << y;
                    continue;
                }
                int sx = -1, sy = -1;
                host::to_screen(v, x, y, &sx, &sy);
                ASSERT_EQ(out[i], src[static_cast<size_t>(sy) * 24 + sx]) << x << "," << y;
            }
    }
}

} // namespace
