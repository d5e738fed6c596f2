// The SDL display under a real X server (Xvfb in CI): the full-screen window covers the
// display, the screen is scaled onto it, and real pointer input reaches the program as
// events in screen coordinates. Skipped when DISPLAY is not set.
#include "host/host.h"
#include "process.h"
#include "test_util.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

// The colour the X server shows at (x, y) of the root window, as 0xRRGGBB (x_pixel.cpp).
uint32_t root_pixel(int x, int y);

namespace {

using namespace std::chrono_literals;

using vtest::capture;

bool matches(std::string_view pattern, std::string_view text) {
    if (pattern.empty())
        return text.empty();
    if (pattern[0] == '*')
        for (size_t i = 0; i <= text.size(); ++i)
            if (matches(pattern.substr(1), text.substr(i)))
                return true;
    return pattern[0] != '*' && !text.empty() && pattern[0] == text[0] &&
           matches(pattern.substr(1), text.substr(1));
}

// host_demo running in the background, its output collected in a file.
class Demo {
public:
    explicit Demo(const std::vector<std::string>& args, const char* program = HOST_DEMO)
        : out_(dir_.file("out")), child_(argv(program, args), output(out_)) {}

    // Waits for an output line matching `pattern`, where '*' stands for any text;
    // returns the line, or "" after a while.
    std::string wait_line(const std::string& pattern) {
        for (auto until = std::chrono::steady_clock::now() + 10s;
             std::chrono::steady_clock::now() < until;) {
            std::ifstream in(out_);
            for (std::string line; std::getline(in, line);)
                if (matches(pattern, line))
                    return line;
            std::this_thread::sleep_for(20ms);
        }
        return "";
    }

    // Waits for the demo to end; its exit status, or -1.
    int wait_exit() { return child_.wait_exit(10s); }

    const host_test::TempDir& dir() const { return dir_; }

private:
    static std::vector<std::string> argv(const char* program,
                                         const std::vector<std::string>& args) {
        std::vector<std::string> v{program};
        v.insert(v.end(), args.begin(), args.end());
        return v;
    }
    static vtest::Child::Options output(const std::string& file) {
        vtest::Child::Options o;
        o.stdout_file = file;
        o.stderr_file = file;
        return o;
    }

    host_test::TempDir dir_;
    std::string out_;
    vtest::Child child_;
};

struct Geometry {
    int width = 0, height = 0;
};

Geometry root_geometry() {
    std::string info = capture("xwininfo -root");
    auto number_after = [&](const std::string& label) {
        auto at = info.find(label);
        return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + label.size());
    };
    return Geometry{number_after("Width: "), number_after("Height: ")};
}

// The id of the window named "Vantle" whose geometry (as xwininfo writes it, e.g.
// "1024x768+0+0") starts with `geometry`, or "" when there is none.
std::string find_window(const std::string& geometry) {
    for (auto until = std::chrono::steady_clock::now() + 5s;
         std::chrono::steady_clock::now() < until;) {
        // Lines read: 0x200008 "Vantle": ("host_demo" "host_demo")  1024x768+0+0  +0+0
        for (const std::string& line : host_test::lines(capture("xwininfo -root -tree"))) {
            if (line.find(" \"Vantle\": ") == std::string::npos)
                continue;
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string word; words >> word;)
                w.push_back(word);
            if (w.size() >= 3 && w[w.size() - 2].rfind(geometry, 0) == 0)
                return w[0];
        }
        std::this_thread::sleep_for(50ms);
    }
    return "";
}

class Display : public testing::Test {
protected:
    void SetUp() override {
        if (!getenv("DISPLAY") || !*getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY (run under Xvfb to test the display)";
        root_ = root_geometry();
        ASSERT_GT(root_.width, 0);
    }
    Geometry root_;
};

TEST_F(Display, FullScreenCoversTheDisplayAndTakesRealPointerInput) {
    // The screen fits the display at an integral scale (1024 x 768: itself at 1x,
    // 1920 x 1080: 960 x 540 at 2x).
    Demo demo({});
    const host::ScreenFit fit = host::fit_screen(root_.width, root_.height);
    std::string ready = demo.wait_line("ready *");
    ASSERT_EQ(ready, "ready " + std::to_string(fit.width) + " " + std::to_string(fit.height));
    std::string geometry =
        std::to_string(root_.width) + "x" + std::to_string(root_.height) + "+0+0";
    EXPECT_NE(find_window(geometry), "") << capture("xwininfo -root -tree");

    auto point = [&](int sx, int sy) {
        return std::to_string(fit.dest_x + sx * fit.scale + fit.scale / 2) + " " +
               std::to_string(fit.dest_y + sy * fit.scale + fit.scale / 2);
    };
    capture("xdotool mousemove " + point(100, 200));
    EXPECT_EQ(demo.wait_line("move 100 200"), "move 100 200");
    capture("xdotool mousemove " + point(31, 47));
    EXPECT_EQ(demo.wait_line("move 31 47"), "move 31 47");
    {
        // A second program starts with the cursor where the pointer is (while the first
        // still runs: an X server with no clients resets and centres the pointer).
        Demo second({});
        EXPECT_EQ(second.wait_line("cursor *"), "cursor 31 47");
        capture("xdotool click 1");
        EXPECT_EQ(second.wait_exit(), 0);
    }
    capture("xdotool click 1");
    EXPECT_EQ(demo.wait_line("end *"), "end 31 47");
    EXPECT_EQ(demo.wait_exit(), 0);
}

TEST_F(Display, SmallerScreenIsFittedToTheDisplay) {
    // 320x240 on a 4:3 display fills it; pointer positions map back to screen pixels.
    host_test::TempDir dir;
    std::string shot = dir.file("shot.png");
    Demo demo({"--screen", "320x240", "--screenshot", shot});
    ASSERT_EQ(demo.wait_line("ready *"), "ready 320 240");
    std::string geometry =
        std::to_string(root_.width) + "x" + std::to_string(root_.height) + "+0+0";
    EXPECT_NE(find_window(geometry), "");
    double k = std::min(root_.width / 320.0, root_.height / 240.0);
    int ox = static_cast<int>((root_.width - 320 * k) / 2),
        oy = static_cast<int>((root_.height - 240 * k) / 2);
    for (int x : {80, 239}) {
        int px = ox + static_cast<int>((x + 0.5) * k), py = oy + static_cast<int>(60.5 * k);
        capture("xdotool mousemove " + std::to_string(px) + " " + std::to_string(py));
        std::string move = "move " + std::to_string(x) + " 60";
        EXPECT_EQ(demo.wait_line(move), move);
    }
    capture("xdotool key Escape");
    EXPECT_EQ(demo.wait_line("end *"), "end 239 60");
    EXPECT_EQ(demo.wait_exit(), 0);

    host_test::Image image;
    ASSERT_TRUE(host_test::read_png(shot, &image));
    ASSERT_EQ(image.width, 320);
    EXPECT_EQ(image.pixels[0], 0xFFFFFFu) << "the first band is white";
    EXPECT_EQ(image.pixels[239 * 320 + 319], 0x000000u) << "the last band is black";
    EXPECT_EQ(image.pixels[100 * 320 + 200], 0xFF0000u);
}

// Every renderer shows the screen scaled and then only what changed; the default picks
// the window's own framebuffer where GL would be a software rasteriser (as here), and a
// GPU renderer scales clips itself only where its GL is in hardware, or when told to.
TEST_F(Display, ScreenIsShownScaledAndChangesReachTheDisplay) {
    if (root_.width != 1024 || root_.height != 768)
        GTEST_SKIP() << "wants a 1024x768 display";
    struct Case {
        const char* forced;
        const char* gpu_pictures; // --gpu-pictures, "" for the default
        const char* name;         // in the trace
        int scales;               // gpu_pictures in the trace
    };
    const Case cases[] = {{"", "", "framebuffer", 0},
                          {"framebuffer", "on", "framebuffer", 0},
                          {"software", "on", "software", 0},
                          {"opengl", "", "opengl", 0},
                          {"opengl", "on", "opengl", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.gpu_pictures);
        host_test::TempDir dir;
        std::vector<std::string> args{"--screen", "256x192", "--trace", dir.file("trace")};
        if (*c.forced)
            args.insert(args.end(), {"--renderer", c.forced});
        if (*c.gpu_pictures)
            args.insert(args.end(), {"--gpu-pictures", c.gpu_pictures});
        Demo demo(args); // exactly 4 x 4 display pixels a screen pixel
        ASSERT_EQ(demo.wait_line("ready *"), "ready 256 192");
        find_window("1024x768+0+0");
        std::ifstream in(dir.file("trace"));
        std::string first;
        std::getline(in, first);
        EXPECT_NE(first.find(std::string("\"ev\":\"display\",\"renderer\":\"") + c.name +
                             "\",\"width\":256,\"height\":192,\"output_width\":1024,"
                             "\"output_height\":768,\"scale\":4,\"gpu_pictures\":" +
                             std::to_string(c.scales)),
                  std::string::npos)
            << first;
        auto shown = [&](int x, int y, uint32_t want) {
            uint32_t got = 0;
            for (auto until = std::chrono::steady_clock::now() + 3s;
                 std::chrono::steady_clock::now() < until;) {
                if ((got = root_pixel(x, y)) == want)
                    break;
                std::this_thread::sleep_for(20ms);
            }
            return got;
        };
        EXPECT_EQ(shown(64, 100, 0xFFFFFF), 0xFFFFFFu);   // first band
        EXPECT_EQ(shown(600, 300, 0xFF00FF), 0xFF00FFu);  // screen x 150: fifth band
        EXPECT_EQ(shown(1020, 764, 0x000000), 0x000000u); // last band
        capture("xdotool mousemove 900 20 key p");
        EXPECT_EQ(demo.wait_line("painted"), "painted");
        EXPECT_EQ(shown(60, 60, 0x123456), 0x123456u);  // inside the painted rectangle
        EXPECT_EQ(shown(119, 79, 0x123456), 0x123456u); // its last display pixel
        EXPECT_EQ(shown(130, 60, 0xFFFF00), 0xFFFF00u); // beside it, the second band
        EXPECT_EQ(shown(60, 36, 0xFFFFFF), 0xFFFFFFu);  // above it
        capture("xdotool key Escape");
        EXPECT_EQ(demo.wait_exit(), 0);
    }
}

TEST_F(Display, AnUnknownRendererIsRefusedInOneLine) {
    host_test::TempDir dir;
    Demo demo({"--renderer", "nonesuch"});
    EXPECT_EQ(demo.wait_exit(), 1);
    EXPECT_NE(demo.wait_line("*unknown renderer 'nonesuch' (framebuffer, *software*)"), "");
}

TEST_F(Display, RealKeysBecomeVirtualKeysWithTheirCharacters) {
    Demo demo({"--screen", "320x240"});
    ASSERT_NE(demo.wait_line("ready *"), "");
    find_window("");
    capture("xdotool type --delay 20 'aB!'");
    for (const char* key : {"Left", "Return", "ctrl+c", "F5", "KP_Home", "Delete", "Escape"})
        capture(std::string("xdotool key ") + key);
    EXPECT_EQ(demo.wait_line("end *").substr(0, 3), "end");
    std::ifstream in(demo.dir().file("out"));
    std::vector<std::string> keys;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("key ", 0) == 0)
            keys.push_back(line);
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "key vk=65 ch=97 ext=0 scan=30", // a
                        "key vk=16 ch=0 ext=0 scan=42",  // shift
                        "key vk=66 ch=66 ext=0 scan=48", // B
                        "key vk=16 ch=0 ext=0 scan=42",  // shift
                        "key vk=49 ch=33 ext=0 scan=2",  // !
                        "key vk=37 ch=0 ext=1 scan=75",  // Left: extended
                        "key vk=13 ch=13 ext=0 scan=28", // Return
                        "key vk=17 ch=0 ext=0 scan=29",  // control
                        "key vk=67 ch=3 ext=0 scan=46",  // control+C
                        "key vk=116 ch=0 ext=0 scan=63", // F5
                        "key vk=36 ch=0 ext=0 scan=71",  // keypad Home: not extended
                        "key vk=46 ch=0 ext=1 scan=83",  // Delete: extended
                    }));
    EXPECT_EQ(demo.wait_exit(), 0);
}

TEST_F(Display, ScriptRunsAlongsideTheDisplay) {
    host_test::TempDir dir;
    Demo demo({"--screen", "320x240", "--events",
               dir.file("ev.txt", "wait 200\nmove 5 5\nwait 50\nclick 7 8\n")});
    EXPECT_EQ(demo.wait_line("move 5 5"), "move 5 5");
    EXPECT_EQ(demo.wait_line("end *"), "end 7 8");
    EXPECT_EQ(demo.wait_exit(), 0);

    Demo idle({"--screen", "320x240", "--events", dir.file("idle.txt", "wait 100\n")});
    EXPECT_EQ(idle.wait_exit(), 3) << "the script ran out while the program waited";
}

TEST_F(Display, ClipCursorHoldsTheRealPointerAndItsReports) {
    // host_probe confines the cursor to (100, 100)-(200, 150) and reports what it sees.
    // The pointer starts below and right of it: the server keeps it where an earlier
    // test left it whenever another client holds a connection, so it is put there.
    capture("xdotool mousemove 600 400");
    Demo probe({"--screen", std::to_string(root_.width) + "x" + std::to_string(root_.height), "--",
                "clip", "100", "100", "200", "150"},
               HOST_PROBE);
    ASSERT_EQ(probe.wait_line("cursor *"), "cursor 199 149");
    EXPECT_EQ(capture("xdotool getmouselocation").rfind("x:199 y:149 ", 0), 0u)
        << "the real pointer was moved into the rectangle";
    capture("xdotool mousemove 150 120");
    EXPECT_NE(probe.wait_line("* move 150 120 *"), "");
    capture("xdotool mousemove 500 20");
    EXPECT_NE(probe.wait_line("* move 199 100 *"), "") << "reported inside the rectangle";
}

TEST_F(Display, WindowedAtAScale) {
    Demo demo({"--windowed", "--screen", "200x150", "--scale", "2"});
    ASSERT_EQ(demo.wait_line("ready *"), "ready 200 150");
    std::string id = find_window("400x300+");
    ASSERT_NE(id, "") << capture("xwininfo -root -tree");
    capture("xdotool mousemove --window " + id + " 41 81");
    EXPECT_EQ(demo.wait_line("move 20 40"), "move 20 40");
    capture("xdotool click 3");
    EXPECT_EQ(demo.wait_exit(), 0);
}

} // namespace
