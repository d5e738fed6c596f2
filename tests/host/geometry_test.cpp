// fit_screen: which screen and scale an output of a given size gets, and that the screen
// always lands centred inside the output.
#include "host/host.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
    int out_w, out_h;
    int width, height, scale;
    int dest_x, dest_y, dest_w, dest_h;
};

TEST(FitScreen, ScreenScaleAndPlaceForOutputSizes) {
    const FitCase cases[] = {
        {640, 480, 640, 480, 1, 0, 0, 640, 480},
        {1024, 768, 1024, 768, 1, 0, 0, 1024, 768},
        {1920, 1080, 960, 540, 2, 0, 0, 1920, 1080},
        {3840, 2160, 960, 540, 4, 0, 0, 3840, 2160},
        {2560, 1440, 853, 480, 3, 0, 0, 2559, 1440},
        {1921, 1081, 960, 540, 2, 0, 0, 1920, 1080}, // odd pixels left over: centred
        {1281, 963, 640, 481, 2, 0, 0, 1280, 962},
        {1280, 479, 640, 480, 0, 320, 0, 639, 479}, // too short: scaled down
        {320, 240, 640, 480, 0, 0, 0, 320, 240},
        {400, 400, 640, 480, 0, 0, 50, 400, 300},
        {0, 0, 640, 480, 0, 0, 0, 1, 1},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.out_w << "x" << c.out_h);
        host::ScreenFit f = host::fit_screen(c.out_w, c.out_h);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.scale, c.scale);
        EXPECT_EQ(f.dest_x, c.dest_x);
        EXPECT_EQ(f.dest_y, c.dest_y);
        EXPECT_EQ(f.dest_width, c.dest_w);
        EXPECT_EQ(f.dest_height, c.dest_h);
    }
}

} // namespace
