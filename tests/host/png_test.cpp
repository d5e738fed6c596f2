// Screenshots read back through libpng give the screen's pixels.
#include "host/host.h"
#include "test_util.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Points the global screen at a local buffer, writes it as a PNG and compares the file read back.
// The top byte of each pixel is 0xAB and must not affect the result, hence the mask to 24 bits.
TEST(Png, RoundTripKeepsEveryPixel) {
    constexpr int kW = 37, kH = 23; // odd sizes catch row-stride mistakes
    std::vector<uint32_t> pixels(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            pixels[y * kW + x] =
                static_cast<uint32_t>((x * 7) << 16 | (y * 11) << 8 | ((x ^ y) & 0xFF)) |
                0xAB000000u;
    // The screen refers to the local vector while the test runs, so the earlier value is put back
    // before that memory goes.
    host::Screen saved = host::screen();
    host::screen() = host::Screen{pixels.data(), kW, kH};
    auto path =
        (std::filesystem::temp_directory_path() / ("host_png_" + std::to_string(getpid()) + ".png"))
            .string();
    ASSERT_TRUE(host::write_png(path));

    host_test::Image back;
    ASSERT_TRUE(host_test::read_png(path, &back));
    EXPECT_EQ(back.width, kW);
    EXPECT_EQ(back.height, kH);
    for (int i = 0; i < kW * kH; ++i)
        ASSERT_EQ(back.pixels[i], pixels[i] & 0xFFFFFF) << "pixel " << i;

    EXPECT_FALSE(host::write_png("/nonexistent-dir/x.png"));
    host::screen() = saved;
    std::filesystem::remove(path);
}

} // namespace
