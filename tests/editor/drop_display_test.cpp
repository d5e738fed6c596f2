// Folders and clips dragged from a file manager onto the editor's window on a real X
// display (Xvfb in CI): this test plays the file manager, speaking the X drag-and-drop
// protocol; the folder joins the video folders and the clip the reel that OK writes.
// Skipped when DISPLAY is not set.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "editor_fixture.h"
#include "process.h"
#include "trace.h"
#include "xdnd.h" // last: Xlib's macros

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using editor_test::kClientTop;

// The editor's top-level X window and its place on the root, once it shows.
bool FindEditor(Display* dpy, vtest::DragSource& source, Window* window, int* x, int* y) {
    const int cx = DisplayWidth(dpy, DefaultScreen(dpy)) / 2;
    const int cy = DisplayHeight(dpy, DefaultScreen(dpy)) / 2;
    for (auto until = std::chrono::steady_clock::now() + 15s;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(100ms)) {
        if ((*window = source.target_at(cx, cy)) != 0) {
            Window child = 0;
            XTranslateCoordinates(dpy, *window, DefaultRootWindow(dpy), 0, 0, x, y, &child);
            return true;
        }
    }
    return false;
}

TEST(EditorDrop, AFolderAndAClipFromAFileManagerAreAdded) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY (run under Xvfb to test the display)";
    editor_test::Editor s;
    s.settings({"ReelPath="});
    const fs::path folder = s.dir.path / "Summer 2026";
    fs::create_directories(folder);
    fs::copy_file(saver_test::ClipFolder() / "GREEN.AVI", folder / "lake.avi");
    const fs::path clip = s.dir.path / "loose" / "a drone flight.mp4";
    fs::create_directories(clip.parent_path());
    fs::copy_file(saver_test::ClipFolder() / "BLUE.AVI", clip);

    // The editor on the display. Its script presses OK long after the drops are due, so
    // that a slow start-up still leaves them in time; the drops wait for the editor.
    const std::string events = s.dir.file("events.txt", "wait 20000\nclick 55 398\nwait 5000\n");
    const std::string trace = (s.dir.path / "trace.jsonl").string();
    vtest::Child editor({VANTLE_EXE, "--data", s.data().string(), "--windowed", "--events", events,
                         "--trace", trace, "--", "/c"});
    vtest::DragSource source;
    Display* dpy = source.display();
    ASSERT_NE(dpy, nullptr);
    Window window = 0;
    int left = 0, top = 0;
    ASSERT_TRUE(FindEditor(dpy, source, &window, &left, &top)) << "the editor takes drops";
    ASSERT_TRUE(vtest::wait_for_trace(trace, "\"title\":\"Vantle Screen Saver Editor\""))
        << "the editor opens after its start-up picture";

    // The folder onto the library, the clip onto the reel (window = screen at scale 1).
    auto drop = [&](int x, int y, const fs::path& path) {
        XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, left + x, top + y);
        XSync(dpy, False);
        return source.drop(window, left + x, top + y, vtest::file_uri(path.string()));
    };
    EXPECT_TRUE(drop(300, 150, folder));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(drop(14 + 300, 31 + kClientTop + 260, clip));
    EXPECT_EQ(editor.wait_exit(40s), 0);

    const std::string ini = s.read(s.data() / "videos.ini");
    EXPECT_NE(ini.find(folder.string()), std::string::npos) << ini;
    EXPECT_NE(ini.find(clip.parent_path().string()), std::string::npos) << ini;
    const std::string reel = s.find("WINDOWS", "MOVIE.LST");
    EXPECT_NE(reel.find("ADRONE~1.MP4"), std::string::npos) << reel;
    EXPECT_TRUE(fs::exists(clip)) << "the user's clip stays where it was";
}

} // namespace
