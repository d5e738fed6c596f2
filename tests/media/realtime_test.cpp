// On the wall clock a clip takes its own length: frames wait for their time.
#include "media_fixture.h"

#include "host/host.h"

#include <chrono>

namespace media_test {

namespace {

// A namespace-scope object is constructed before main runs the tests, so the flag is set before
// the first SetUp passes it to host::start.
struct WallClock {
    WallClock() { MediaTest::use_wall_clock(); }
} g_wall_clock;

} // namespace

TEST_F(MediaTest, TwoSecondClipTakesTwoSecondsOnTheWallClock) {
    ASSERT_FALSE(host::virtual_clock());
    HWND hwnd = window(0, 0, 160, 120);
    MCI_OPEN_PARMS op{};
    op.lpstrElementName = "D:\\SWITCH.AVI";
    ASSERT_EQ(
        mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&op)),
        0u);
    MCI_ANIM_WINDOW_PARMS wp{};
    wp.hWnd = hwnd;
    ASSERT_EQ(mciSendCommand(op.wDeviceID, MCI_WINDOW, 0x110002, reinterpret_cast<DWORD_PTR>(&wp)),
              0u);
    // Timing starts after the open and the window set-up, so only the play itself is measured.
    auto t0 = std::chrono::steady_clock::now();
    MCI_PLAY_PARMS pp{0, 0, 0};
    ASSERT_EQ(mciSendCommand(op.wDeviceID, MCI_PLAY, MCI_WAIT | MCI_FROM,
                             reinterpret_cast<DWORD_PTR>(&pp)),
              0u);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // 30 frames at 15 fps last 2 s. The lower bound allows 50 ms of rounding; the upper one leaves
    // room for a loaded machine.
    EXPECT_GE(seconds, 1.95);
    EXPECT_LT(seconds, 3.0);
    EXPECT_TRUE(similar(pixel(80, 60), kBlue));
}

} // namespace media_test
