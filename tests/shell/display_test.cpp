// The saver on a real X display (Xvfb in CI) through the SDL backend: with nothing to
// play it covers the display in black, a real pointer movement of more than 3 pixels ends it (one
// of 2 does not), and the process exits 0. Skipped when DISPLAY is not set.
#include "process.h"
#include "shell_fixture.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace shell_test;
using namespace std::chrono_literals;

namespace {

using vtest::capture;

// The saver (/s) on a data folder with a trace, its output discarded.
class SaverProcess : public vtest::Child {
public:
    SaverProcess(const std::string& data, const std::string& trace)
        : Child({VANTLE_EXE, "--data", data, "--trace", trace, "--", "/s"}) {}
};

TEST(Display, SaverCoversTheDisplayInBlackAndARealMouseMoveEndsIt) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY (run under Xvfb to test the display)";
    Session s;
    // No clip to play (the sample disc's clips would start at once).
    s.vantle("wait 0\n", "/s");
    s.set_ini("WINDOWS/CONTROL.INI", "Screen Saver.Vantle", "CDROMPath=C:\\NONE");
    const std::string trace = (s.dir.path / "trace.jsonl").string();
    SaverProcess saver(s.data().string(), trace);
    bool up = false;
    for (auto until = std::chrono::steady_clock::now() + 10s;
         !up && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(50ms);
        up = s.read(trace).find(kSaverClass) != std::string::npos;
    }
    ASSERT_TRUE(up) << s.read(trace);
    std::this_thread::sleep_for(500ms); // the first presentation

    const std::string shot = (s.dir.path / "display.png").string();
    capture("import -window root png:" + shot + " 2>/dev/null");
    host_test::Image image;
    ASSERT_TRUE(host_test::read_png(shot, &image)) << "could not capture the display";
    size_t lit = 0;
    for (uint32_t p : image.pixels)
        lit += (p & 0xFFFFFF) != 0;
    EXPECT_EQ(lit, 0u) << "of " << image.pixels.size() << " display pixels";

    // Where the pointer is now (the X server may have centred it when its last client
    // left, before the saver connected) is where the saver started measuring.
    int x = -1, y = -1;
    ASSERT_EQ(std::sscanf(capture("xdotool getmouselocation").c_str(), "x:%d y:%d", &x, &y), 2);
    capture("xdotool mousemove " + std::to_string(x + 1) + " " + std::to_string(y + 1));
    EXPECT_EQ(saver.wait_exit(600ms), -1) << "2 pixels do not end the saver";
    capture("xdotool mousemove " + std::to_string(x + 40) + " " + std::to_string(y + 20));
    EXPECT_EQ(saver.wait_exit(5s), 0);
    EXPECT_NE(s.read(trace).find("\"ev\":\"exit\",\"status\":0"), std::string::npos);
}

// SDL turns SIGTERM (and Ctrl+C) into the display's close request; the saver takes it as
// a request to end, as input: without a password the process ends.
TEST(Display, SigtermEndsTheSaver) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY (run under Xvfb to test the display)";
    Session s;
    // No clip to play (the sample disc's clips would start at once).
    s.vantle("wait 0\n", "/s");
    s.set_ini("WINDOWS/CONTROL.INI", "Screen Saver.Vantle", "CDROMPath=C:\\NONE");
    const std::string trace = (s.dir.path / "trace.jsonl").string();
    SaverProcess saver(s.data().string(), trace);
    bool up = false;
    for (auto until = std::chrono::steady_clock::now() + 10s;
         !up && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(50ms);
        up = s.read(trace).find(kSaverClass) != std::string::npos;
    }
    ASSERT_TRUE(up) << s.read(trace);
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(::kill(saver.pid(), SIGTERM), 0);
    EXPECT_EQ(saver.wait_exit(5s), 0) << s.read(trace);
}

} // namespace
