// Files dropped on the program's window by a file manager, through the X drag-and-drop
// protocol: this test plays the file manager's part (the drag source) against host_probe
// under a real X server, and the drop arrives as an event at the pointer's place.
// Skipped when DISPLAY is not set.
#include "process.h"
#include "test_util.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>

#include "xdnd.h"

namespace {

using namespace std::chrono_literals;

std::string wait_line(const std::string& file, const std::string& start) {
    for (auto until = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < until;) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            if (line.find(start) != std::string::npos)
                return line;
        std::this_thread::sleep_for(20ms);
    }
    return "";
}

TEST(Drop, AFileDroppedByAFileManagerArrivesAtThePointer) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY (run under Xvfb to test the display)";
    vtest::DragSource source;
    Display* dpy = source.display();
    ASSERT_NE(dpy, nullptr);
    const int width = DisplayWidth(dpy, DefaultScreen(dpy));
    const int height = DisplayHeight(dpy, DefaultScreen(dpy));

    host_test::TempDir dir;
    const std::string out = dir.file("out");
    vtest::Child::Options o;
    o.stdout_file = out;
    o.stderr_file = out;
    vtest::Child probe({HOST_PROBE, "--screen",
                        std::to_string(width) + "x" + std::to_string(height), "--", "echo"},
                       o);

    Window target = 0;
    for (auto until = std::chrono::steady_clock::now() + 10s;
         target == 0 && std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(50ms))
        target = source.target_at(120, 90);
    ASSERT_NE(target, 0u) << "the program's window takes drops";
    // The pointer is where the user lets go.
    XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, 120, 90);
    XSync(dpy, False);
    const std::string path = dir.path.string() + "/my holiday clip.mp4";
    EXPECT_TRUE(source.drop(
        target, 120, 90, "file://" + std::string(dir.path.string()) + "/my%20holiday%20clip.mp4"));
    const std::string line = wait_line(out, " drop ");
    EXPECT_NE(line.find(" drop 120 90 " + path), std::string::npos) << line;
    probe.stop(SIGTERM);
}

} // namespace
