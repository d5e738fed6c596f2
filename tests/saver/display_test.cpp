// The default installation on a real X display (Xvfb in CI) through the SDL backend: the
// saver plays the sample clips on the theatre backdrop, so the display shows the picture
// and the pixels inside its frame change over time; a real pointer movement ends it.
// Skipped when DISPLAY is not set.
#include <chrono>
#include <cstdio>
#include <thread>

#include "process.h"
#include "shell_fixture.h"

using namespace std::chrono_literals;

namespace {

using vtest::capture;

// The saver (/s) on a data folder with a trace, its output discarded.
class SaverProcess : public vtest::Child {
public:
    SaverProcess(const std::string& data, const std::string& trace)
        : Child({VANTLE_EXE, "--data", data, "--trace", trace, "--", "/s"}, options()) {}

private:
    static Options options() {
        Options o;
        o.unset_env = {"VANTLE_SAMPLEDISC"}; // the disc beside the program
        return o;
    }
};

bool grab(const std::string& path, host_test::Image* image) {
    capture("import -window root png:" + path + " 2>/dev/null");
    return host_test::read_png(path, image);
}

TEST(SaverDisplay, DefaultInstallationPlaysOnTheTheatreAndARealMouseMoveEndsIt) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY (run under Xvfb to test the display)";
    shell_test::Session s;
    const std::string trace = (s.dir.path / "trace.jsonl").string();
    SaverProcess saver(s.data().string(), trace);
    bool playing = false;
    for (auto until = std::chrono::steady_clock::now() + 15s;
         !playing && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(100ms);
        playing = s.read(trace).find("D:\\\\CLIPS\\\\") != std::string::npos;
    }
    ASSERT_TRUE(playing) << "no sample clip opened\n" << s.read(trace);
    std::this_thread::sleep_for(800ms);

    host_test::Image a, b;
    ASSERT_TRUE(grab((s.dir.path / "a.png").string(), &a)) << "could not capture the display";
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(grab((s.dir.path / "b.png").string(), &b));
    ASSERT_EQ(a.pixels.size(), b.pixels.size());

    // The screen is the display: the 640 x 480 theatre is centred on it, and the clip
    // plays in its frame (x 160..480, y 92..332 of the picture). Most of the picture is
    // lit; pixels change, and only inside the frame.
    const int ox = (a.width - 640) / 2, oy = (a.height - 480) / 2;
    size_t lit = 0, changed = 0, outside = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const size_t i = static_cast<size_t>(y) * a.width + x;
            const int px = x - ox, py = y - oy;
            if (px >= 0 && px < 640 && py >= 0 && py < 480)
                lit += (a.pixels[i] & 0xFFFFFF) != 0;
            if ((a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF)) {
                ++changed;
                outside += px < 160 || px >= 480 || py < 92 || py >= 332;
            }
        }
    EXPECT_GT(lit, 640u * 480u / 2) << "the theatre backdrop shows";
    EXPECT_GT(changed, 500u) << "the clip moves";
    EXPECT_EQ(outside, 0u) << "only the frame changes";

    int x = -1, y = -1;
    ASSERT_EQ(std::sscanf(capture("xdotool getmouselocation").c_str(), "x:%d y:%d", &x, &y), 2);
    capture("xdotool mousemove " + std::to_string(x + 40) + " " + std::to_string(y + 20));
    // Closing the devices and the display takes the process a moment after it decided
    // to end.
    EXPECT_EQ(saver.wait_exit(10s), 0) << "a real mouse movement ends the saver";
    EXPECT_NE(s.read(trace).find("\"ev\":\"exit\",\"status\":0"), std::string::npos);
}

} // namespace
