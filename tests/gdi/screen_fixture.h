// A headless screen shared by the GDI tests, with helpers to read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "gdi/dc.h"
#include "host/host.h"

namespace gdi_test {

// Starts the headless host once (640 x 480) and clears the screen to `fill` before each
// test. `dc` draws on the whole screen with its origin at the top-left corner.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    uint32_t px(int x, int y) const; // screen pixel, XRGB
    void clear(uint32_t xrgb);
    // Pixels inside `r` that differ from `background`.
    int count_not(const gdi::Rect& r, uint32_t background) const;
    // Bounding box of the pixels inside `r` that differ from `background`.
    gdi::Rect ink_box(const gdi::Rect& r, uint32_t background) const;

    HDC dc = 0;
};

} // namespace gdi_test
