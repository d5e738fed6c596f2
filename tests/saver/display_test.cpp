// The default installation on a real X display (Xvfb in CI) through the SDL backend: the
// saver plays the sample clips on the theatre backdrop, so the display shows the picture
// and the pixels inside its frame change over time; a real pointer movement ends it.
// Skipped when DISPLAY is not set.
#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <sodium.h>

#include "encoder.h"
#include "process.h"
#include "saver_fixture.h"
#include "shell_fixture.h"
#include "trace.h"

using namespace std::chrono_literals;

// Another X client's grabs (x_grab.cpp).
bool x_client_can_grab(const std::string& display, bool* keyboard, bool* pointer);
void* x_hold_keyboard(const std::string& display);
void x_let_go(void* holder);

namespace {

using vtest::capture;

// The saver (/s) on a data folder with a trace, its output discarded; on the test's
// display, or on the X display `display` names.
class SaverProcess : public vtest::Child {
public:
    SaverProcess(const std::string& data, const std::string& trace, const std::string& display = "")
        : Child(argv(data, trace, display), options()) {}

private:
    static std::vector<std::string> argv(const std::string& data, const std::string& trace,
                                         const std::string& display) {
        std::vector<std::string> a;
        if (!display.empty())
            a = {"/usr/bin/env", "DISPLAY=" + display};
        a.insert(a.end(), {VANTLE_EXE, "--data", data, "--trace", trace, "--", "/s"});
        return a;
    }
    static Options options() {
        Options o;
        o.unset_env = {"VANTLE_SAMPLEDISC"}; // the disc beside the program
        return o;
    }
};

// Waits up to 15 s for the saver to open a clip of the sample disc.
bool plays_a_sample_clip(shell_test::Session& s, const std::string& trace) {
    for (auto until = std::chrono::steady_clock::now() + 15s;
         std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(100ms);
        if (s.read(trace).find("D:\\\\CLIPS\\\\") != std::string::npos)
            return true;
    }
    return false;
}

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
    ASSERT_TRUE(plays_a_sample_clip(s, trace)) << "no sample clip opened\n" << s.read(trace);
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

// An X server of the test's own, for setups the shared one lacks. It keeps its state
// when the last client leaves (-noreset), so a desktop colour set on its root stays. The
// server picks a free display itself and names it once it accepts clients (-displayfd),
// so stale lock files of other servers cannot get in the way.
class OwnServer {
public:
    explicit OwnServer(const std::vector<std::string>& screens) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        std::vector<std::string> argv{"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]),
                                      "-noreset",      "-nolisten",  "tcp"};
        for (size_t i = 0; i < screens.size(); ++i)
            argv.insert(argv.end(), {"-screen", std::to_string(i), screens[i]});
        server_ = std::make_unique<vtest::Child>(argv);
        ::close(fds[1]);
        std::string number;
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (number.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd p{fds[0], POLLIN, 0};
            char chunk[16];
            ssize_t n = 0;
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0 ||
                (n = ::read(fds[0], chunk, sizeof chunk)) <= 0)
                break;
            number.append(chunk, static_cast<size_t>(n));
        }
        ::close(fds[0]);
        if (number.size() > 1 && number.find_first_not_of("0123456789\n") == std::string::npos) {
            name_ = ":" + number.substr(0, number.find('\n'));
            ready_ = true;
        }
    }
    bool ready() const { return ready_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::unique_ptr<vtest::Child> server_;
    bool ready_ = false;
};

// Pixels of a screen of that server that are not black.
size_t lit_pixels(const std::string& screen, const std::string& path) {
    capture("import -display " + screen + " -window root png:" + path + " 2>/dev/null");
    host_test::Image image;
    if (!host_test::read_png(path, &image))
        return SIZE_MAX;
    size_t lit = 0;
    for (uint32_t p : image.pixels)
        lit += (p & 0xFFFFFF) != 0;
    return lit;
}

// Two monitors as two screens of one X display: the saver plays on the first and the
// second goes black (no desktop left showing); moving the mouse there ends the saver.
TEST(SaverDisplay, TheSecondMonitorGoesBlackAndInputThereCounts) {
    OwnServer x({"1024x768x24", "800x600x24"});
    ASSERT_TRUE(x.ready()) << "no Xvfb";
    const std::string second = x.name() + ".1";
    capture("xsetroot -display " + second + " -solid '#3a6ea5'");
    shell_test::Session s;
    ASSERT_EQ(lit_pixels(second, (s.dir.path / "before.png").string()), 800u * 600u)
        << "the desktop shows on the second monitor before";

    const std::string trace = (s.dir.path / "trace.jsonl").string();
    SaverProcess saver(s.data().string(), trace, x.name());
    ASSERT_TRUE(plays_a_sample_clip(s, trace)) << "no sample clip opened\n" << s.read(trace);
    EXPECT_EQ(lit_pixels(second, (s.dir.path / "during.png").string()), 0u);
    EXPECT_GT(lit_pixels(x.name() + ".0", (s.dir.path / "first.png").string()), 640u * 480u / 2)
        << "the saver plays on the first";
    // The second screen's cover is on the second screen, not over the saver on the first
    // (which only its own window covers).
    std::string first_screen = capture("xwininfo -display " + x.name() + ".0 -root -tree");
    size_t windows = 0;
    for (size_t at = 0; (at = first_screen.find(" \"Vantle\": ", at)) != std::string::npos; ++at)
        ++windows;
    EXPECT_EQ(windows, 1u) << first_screen;

    capture("DISPLAY=" + x.name() + " xdotool mousemove --screen 1 100 100 sleep 0.2 " +
            "mousemove --screen 1 300 200");
    EXPECT_EQ(saver.wait_exit(10s), 0) << "a mouse movement on the second monitor ends the saver";
}

// The processes of the machine whose command line starts with `program` and whose
// environment names the X display `display`.
std::vector<pid_t> processes_on(const std::string& program, const std::string& display) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream cmdline(entry.path() / "cmdline"), environ(entry.path() / "environ");
        std::string command;
        std::getline(cmdline, command, '\0');
        if (command.rfind(program, 0) != 0 && command.find("/" + program) == std::string::npos)
            continue;
        for (std::string var; std::getline(environ, var, '\0');)
            if (var == "DISPLAY=" + display)
                found.push_back(std::stoi(name));
    }
    return found;
}

// With an X display and no session bus, the saver starts none (one would be left
// behind, living as long as the display does).
TEST(SaverDisplay, NoSessionBusIsStartedWhereThereIsNone) {
    OwnServer x({"1024x768x24"});
    ASSERT_TRUE(x.ready()) << "no Xvfb";
    shell_test::Session s;
    const std::string trace = (s.dir.path / "trace.jsonl").string();
    vtest::Child::Options o;
    o.unset_env = {"VANTLE_SAMPLEDISC", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
    vtest::Child saver({"/usr/bin/env", "DISPLAY=" + x.name(), VANTLE_EXE, "--data",
                        s.data().string(), "--trace", trace, "--", "/s"},
                       o);
    ASSERT_TRUE(plays_a_sample_clip(s, trace)) << "no sample clip opened\n" << s.read(trace);
    saver.stop(SIGTERM);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(processes_on("dbus-launch", x.name()).size(), 0u) << "a bus was launched";
    EXPECT_EQ(processes_on("dbus-daemon", x.name()).size(), 0u);
    for (pid_t p : processes_on("dbus-launch", x.name()))
        ::kill(p, SIGTERM);
}

// At 1920 x 1080 the screen is 960 x 540 at 2x: the 640 x 480 theatre sits centred in
// it, so on the display it covers (320, 60)-(1600, 1020), and its still parts are drawn
// in 2 x 2 blocks.
TEST(SaverDisplay, AFullHdDisplayShowsTheScreenAtTwiceItsSize) {
    OwnServer x({"1920x1080x24"});
    ASSERT_TRUE(x.ready()) << "no Xvfb";
    shell_test::Session s;
    const std::string trace = (s.dir.path / "trace.jsonl").string();
    SaverProcess saver(s.data().string(), trace, x.name());
    ASSERT_TRUE(plays_a_sample_clip(s, trace)) << "no sample clip opened\n" << s.read(trace);
    EXPECT_NE(s.read(trace).find("\"width\":960,\"height\":540,\"output_width\":1920,"
                                 "\"output_height\":1080,\"scale\":2"),
              std::string::npos);
    std::this_thread::sleep_for(500ms);
    const std::string path = (s.dir.path / "fullhd.png").string();
    capture("import -display " + x.name() + " -window root png:" + path + " 2>/dev/null");
    host_test::Image image;
    ASSERT_TRUE(host_test::read_png(path, &image));
    ASSERT_EQ(image.width, 1920);
    auto at = [&](int px, int py) { return image.pixels[size_t(py) * 1920 + px] & 0xFFFFFF; };
    int left = 1920, top = 1080, right = 0, bottom = 0;
    for (int py = 0; py < 1080; ++py)
        for (int px = 0; px < 1920; ++px)
            if (at(px, py)) {
                left = std::min(left, px);
                top = std::min(top, py);
                right = std::max(right, px + 1);
                bottom = std::max(bottom, py + 1);
            }
    EXPECT_EQ(left, 320);
    EXPECT_EQ(top, 60);
    EXPECT_EQ(right, 1600);
    EXPECT_EQ(bottom, 1020);
    // The left curtain (screen x 160..320, theatre x 0..160): every 2 x 2 block is one
    // screen pixel.
    size_t blocks = 0, uneven = 0;
    for (int py = 60; py < 1020; py += 2)
        for (int px = 320; px < 640; px += 2, ++blocks) {
            const uint32_t c = at(px, py);
            uneven += at(px + 1, py) != c || at(px, py + 1) != c || at(px + 1, py + 1) != c;
        }
    EXPECT_EQ(uneven, 0u) << "of " << blocks << " blocks";
    if (const char* keep = getenv("VANTLE_KEEP_SHOTS"); keep && *keep)
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "fullhd.png",
                                   std::filesystem::copy_options::overwrite_existing);
    capture("DISPLAY=" + x.name() + " xdotool mousemove 700 500 sleep 0.2 mousemove 900 600");
    EXPECT_EQ(saver.wait_exit(10s), 0);
}

// Where the renderer is a GPU, a clip stretched into its frame goes to the renderer at
// its own size and the renderer scales it: the display shows it in place, a screenshot
// (which reads the screen) shows it too, and a window that opens over it shows on top.
// Xvfb has no GPU, so the test forces SDL's OpenGL renderer over Mesa's software GL and
// tells it to scale the clips (by default only a GPU in hardware does).
TEST(SaverDisplay, AGpuScalesTheClipAndAWindowOverItShowsOnTop) {
    OwnServer x({"1280x960x24"});
    ASSERT_TRUE(x.ready()) << "no Xvfb";
    saver_test::Saver s;
    ASSERT_GE(sodium_init(), 0);
    char hash[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(hash, "SECRET", 6, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    s.set_ini("WINDOWS/CONTROL.INI", "ScreenSaver", std::string("Password=") + hash);
    s.settings({"PWProtected=1", "PlayType=0", "Random=0"});
    s.reel({"C:\\CLIPS\\LONG.AVI"}); // 160 x 120 magenta, stretched to 320 x 240
    const std::string trace = (s.dir.path / "gpu.jsonl").string();
    const std::string shot = (s.dir.path / "gpu-screen.png").string();
    const std::string events =
        s.dir.file("gpu-events.txt", "wait 2500\nshot " + shot + "\nwait 30000\n");
    vtest::Child saver({"/usr/bin/env", "DISPLAY=" + x.name(), VANTLE_EXE, "--data",
                        s.data().string(), "--trace", trace, "--events", events, "--renderer",
                        "opengl", "--gpu-pictures", "on", "--", "/s"},
                       vtest::Child::Options{});
    auto wait_for = [&](const std::string& text) { return vtest::wait_for_trace(trace, text); };
    ASSERT_TRUE(wait_for("\"ev\":\"picture\",\"state\":\"shown\",\"format\":\"i420\","
                         "\"width\":160,\"height\":120,\"dest_width\":320,\"dest_height\":240"))
        << s.read(trace);
    std::this_thread::sleep_for(300ms);

    // The display: 640 x 480 output pixels of magenta, the screen's 320 x 240 at 2x.
    auto grab_box = [&](const std::string& name, saver_test::Box* box) {
        saver_test::Shot root;
        const std::string path = (s.dir.path / name).string();
        capture("import -display " + x.name() + " -window root png:" + path + " 2>/dev/null");
        root.ok = host_test::read_png(path, &root.image);
        *box = root.box_of(saver_test::kMagenta);
        return root;
    };
    saver_test::Box shown;
    saver_test::Shot playing = grab_box("gpu-root.png", &shown);
    ASSERT_TRUE(playing.ok);
    EXPECT_EQ(shown.width(), 640);
    EXPECT_EQ(shown.height(), 480);

    // The screenshot reads the screen, which is made to hold the picture first.
    for (auto until = std::chrono::steady_clock::now() + 15s;
         !std::filesystem::exists(shot) && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(200ms);
    saver_test::Shot screen;
    screen.ok = host_test::read_png(shot, &screen.image);
    ASSERT_TRUE(screen.ok) << s.read(trace);
    saver_test::Box in_screen = screen.box_of(saver_test::kMagenta);
    EXPECT_EQ(in_screen,
              (saver_test::Box{shown.left / 2, shown.top / 2, shown.right / 2, shown.bottom / 2}));

    // A mouse move brings the password dialog over the clip: the picture gives way, and
    // the dialog's light grey shows in the middle of where the clip was.
    capture("DISPLAY=" + x.name() + " xdotool mousemove 10 10 sleep 0.2 mousemove 30 40");
    ASSERT_TRUE(wait_for("EnterPasswordClass")) << s.read(trace);
    ASSERT_TRUE(wait_for("\"ev\":\"picture\",\"state\":\"dropped\"")) << s.read(trace);
    std::this_thread::sleep_for(500ms);
    saver_test::Box after;
    saver_test::Shot asking = grab_box("gpu-asking.png", &after);
    ASSERT_TRUE(asking.ok);
    const int cx = (shown.left + shown.right) / 2, cy = (shown.top + shown.bottom) / 2;
    EXPECT_TRUE(saver_test::Shot::near(asking.at(cx, cy), 0xC0C0C0))
        << std::hex << asking.at(cx, cy);
    EXPECT_TRUE(asking.is(shown.left + 4, shown.top + 4, saver_test::kMagenta))
        << "the held frame stays around the dialog";
    saver.stop(SIGTERM);
}

// A saver with a password, on a display of its own.
struct ProtectedSaver {
    explicit ProtectedSaver(const std::string& display, const std::string& password) {
        if (sodium_init() < 0)
            return;
        char hash[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str(hash, password.c_str(), password.size(),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
            return;
        s.set_ini("WINDOWS/CONTROL.INI", "ScreenSaver", std::string("Password=") + hash);
        s.settings({"PWProtected=1"});
        s.reel({"C:\\CLIPS\\LONG.AVI"});
        vtest::Child::Options o;
        o.stderr_file = err;
        child = std::make_unique<vtest::Child>(
            std::vector<std::string>{"/usr/bin/env", "DISPLAY=" + display, VANTLE_EXE, "--data",
                                     s.data().string(), "--trace", trace, "--", "/s"},
            o);
    }
    bool wait_for(const std::string& text) { return vtest::wait_for_trace(trace, text); }
    saver_test::Saver s;
    const std::string trace = (s.dir.path / "trace.jsonl").string();
    const std::string err = (s.dir.path / "stderr.txt").string();
    std::unique_ptr<vtest::Child> child;
};

// While a password protects it, the saver holds the keyboard and the pointer as a locker
// does: no other client (a window manager's shortcut, another program) can take them,
// and the password typed still reaches it.
TEST(SaverDisplay, APasswordSaverHoldsTheKeyboardAndThePointer) {
    OwnServer x({"1024x768x24"});
    ASSERT_TRUE(x.ready()) << "no Xvfb";
    ProtectedSaver saver(x.name(), "SECRET");
    ASSERT_TRUE(saver.child);
    ASSERT_TRUE(saver.wait_for("LONG.AVI")) << saver.s.read(saver.trace);
    bool keyboard = true, pointer = true;
    ASSERT_TRUE(x_client_can_grab(x.name(), &keyboard, &pointer));
    EXPECT_FALSE(keyboard) << "another client took the keyboard";
    EXPECT_FALSE(pointer) << "another client took the pointer";

    capture("DISPLAY=" + x.name() + " xdotool mousemove 10 10 sleep 0.2 mousemove 200 200");
    ASSERT_TRUE(saver.wait_for("EnterPasswordClass")) << saver.s.read(saver.trace);
    std::this_thread::sleep_for(300ms);
    capture("DISPLAY=" + x.name() + " xdotool type --delay 30 secret");
    capture("DISPLAY=" + x.name() + " xdotool key Return");
    EXPECT_EQ(saver.child->wait_exit(10s), 0) << "the password ends it";
    EXPECT_EQ(saver.s.read(saver.err), "");
}

// Where another client holds the keyboard, the saver cannot protect anything: it says
// so, plays, and ends on input without asking for the password it could not guard.
TEST(SaverDisplay, APasswordSaverThatCannotHoldTheKeyboardSaysSo) {
    OwnServer x({"1024x768x24"});
    ASSERT_TRUE(x.ready()) << "no Xvfb";
    void* holder = x_hold_keyboard(x.name());
    ASSERT_NE(holder, nullptr);
    ProtectedSaver saver(x.name(), "SECRET");
    ASSERT_TRUE(saver.child);
    ASSERT_TRUE(saver.wait_for("LONG.AVI")) << saver.s.read(saver.trace);
    EXPECT_NE(saver.s.read(saver.err).find("cannot take the keyboard and the pointer"),
              std::string::npos)
        << saver.s.read(saver.err);
    capture("DISPLAY=" + x.name() + " xdotool mousemove 10 10 sleep 0.2 mousemove 200 200");
    EXPECT_EQ(saver.child->wait_exit(10s), 0);
    EXPECT_EQ(saver.s.read(saver.trace).find("EnterPasswordClass"), std::string::npos);
    x_let_go(holder);
}

// A 1280 x 720 clip of fine grey stripes, on a Full HD display (a 960 x 540 screen at
// 2x): larger than its place on the screen, so the display shows it at its own
// resolution, scaled once from the decoded frame, instead of doubling the screen's
// pixels. `--sharp-pictures off` shows the doubled picture it replaces.
class SharpClip : public ::testing::Test {
protected:
    // Stripes `stripe` pixels wide.
    void make_clip(int stripe) {
        ASSERT_TRUE(x.ready()) << "no Xvfb";
        sampledisc::ClipSpec clip;
        clip.path = s.c("CLIPS/STRIPES.AVI").string();
        clip.avi_codec = sampledisc::AviCodec::Mpeg4;
        clip.width = 1280;
        clip.height = 720;
        clip.fps = 10;
        clip.frames = 100;
        clip.draw = [stripe](int, uint32_t* px) {
            for (int y = 0; y < 720; ++y)
                for (int x = 0; x < 1280; ++x)
                    px[y * 1280 + x] = x / stripe % 2 ? 0xC0C0C0 : 0x404040;
        };
        std::string error;
        ASSERT_TRUE(sampledisc::encode_clip(clip, &error)) << error;
        s.reel({"C:\\CLIPS\\STRIPES.AVI"});
    }

    // The share of pixels of the rectangle that differ from their right-hand neighbour
    // by more than `step` on the grey scale: the stripes that show.
    static double edges(const host_test::Image& image, int x0, int y0, int x1, int y1, int step) {
        size_t all = 0, edge = 0;
        for (int y = y0; y < y1; y += 7)
            for (int x = x0; x + 1 < x1; ++x, ++all) {
                const int a = image.pixels[size_t(y) * image.width + x] & 0xFF;
                const int b = image.pixels[size_t(y) * image.width + x + 1] & 0xFF;
                edge += std::abs(a - b) > step;
            }
        return all ? double(edge) / double(all) : 0;
    }

    // Plays the clip; returns the X server's picture of the display once it shows.
    // `meanwhile`, when given, runs once the clip has played a while, before the grab.
    host_test::Image play(const std::string& name, std::vector<std::string> extra,
                          const std::string& script = "",
                          const std::function<void(const std::string& trace)>& meanwhile = {}) {
        const std::string trace = (s.dir.path / (name + ".jsonl")).string();
        std::vector<std::string> argv{"/usr/bin/env", "DISPLAY=" + x.name(), VANTLE_EXE,
                                      "--data",       s.data().string(),     "--trace",
                                      trace};
        if (!script.empty())
            argv.insert(argv.end(), {"--events", s.dir.file(name + ".txt", script)});
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.insert(argv.end(), {"--", "/s"});
        vtest::Child saver(argv, vtest::Child::Options{});
        host_test::Image image;
        EXPECT_TRUE(vtest::wait_for_trace(trace, "STRIPES.AVI")) << s.read(trace);
        std::this_thread::sleep_for(2500ms);
        if (meanwhile)
            meanwhile(trace);
        const std::string path = (s.dir.path / (name + ".png")).string();
        capture("import -display " + x.name() + " -window root png:" + path + " 2>/dev/null");
        EXPECT_TRUE(host_test::read_png(path, &image));
        if (const char* keep = getenv("VANTLE_KEEP_SHOTS"); keep && *keep)
            std::filesystem::copy_file(path, std::filesystem::path(keep) / (name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
        trace_text = s.read(trace);
        saver.stop(SIGTERM);
        return image;
    }

    // Of the pairs of neighbouring pixels across the stripes (x and x + 1 for even x)
    // in the rows y0..y1 and columns x0..x1, the share that are the same.
    static double same_pairs(const host_test::Image& image, int x0, int y0, int x1, int y1) {
        size_t pairs = 0, same = 0;
        for (int y = y0; y < y1; y += 7)
            for (int x = x0; x + 1 < x1; x += 2, ++pairs)
                same += (image.pixels[size_t(y) * image.width + x] & 0xFFFFFF) ==
                        (image.pixels[size_t(y) * image.width + x + 1] & 0xFFFFFF);
        return pairs ? double(same) / double(pairs) : 1;
    }

    OwnServer x{{"1920x1080x24"}};
    saver_test::Saver s;
    std::string trace_text;
};

// Across the whole screen: every output pixel is the clip's own, in the X server's
// picture and in the program's screenshot, in its own window and in hack mode; doubled,
// every pair is one screen pixel.
// The full-screen place leaves a margin; the middle of the display is all picture.
TEST_F(SharpClip, FullScreenHasNoDoubledPixels) {
    make_clip(1);
    s.settings({"PlayType=0", "Random=0", "FullScreen=1"});
    const std::string shot = (s.dir.path / "own.png").string();
    host_test::Image sharp = play("full", {}, "wait 3000\nshot " + shot + "\nwait 60000\n");
    ASSERT_EQ(sharp.width, 1920);
    EXPECT_NE(trace_text.find("\"ev\":\"picture\",\"state\":\"shown\",\"format\":\"output\","
                              "\"width\":1280,\"height\":720,"),
              std::string::npos)
        << trace_text;
    EXPECT_LT(same_pairs(sharp, 100, 100, 1820, 980), 0.02);
    host_test::Image own;
    ASSERT_TRUE(host_test::read_png(shot, &own)) << "the program's screenshot";
    ASSERT_EQ(own.width, 1920);
    ASSERT_EQ(own.height, 1080);
    EXPECT_LT(same_pairs(own, 100, 100, 1820, 980), 0.02);

    host_test::Image doubled = play("full-doubled", {"--sharp-pictures", "off"});
    EXPECT_EQ(same_pairs(doubled, 100, 100, 1820, 980), 1.0);

    // Hack mode, drawing into the root window as a daemon would have it.
    host_test::Image hack = play("full-hack", {"-root"});
    ASSERT_EQ(hack.width, 1920);
    EXPECT_LT(same_pairs(hack, 100, 100, 1820, 980), 0.02);
}

// The password dialog over the picture shows on top, and the picture around it stays
// at the display's resolution: with the framebuffer, and with SDL's renderers that take
// the picture as a texture of its output size.
TEST_F(SharpClip, ThePasswordDialogShowsOnTopOfIt) {
    make_clip(1);
    ASSERT_GE(sodium_init(), 0);
    char hash[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(hash, "SECRET", 6, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    s.set_ini("WINDOWS/CONTROL.INI", "ScreenSaver", std::string("Password=") + hash);
    s.settings({"PWProtected=1", "PlayType=0", "Random=0", "FullScreen=1"});
    for (const char* renderer : {"framebuffer", "software", "opengl"}) {
        SCOPED_TRACE(renderer);
        bool asked = false;
        host_test::Image image =
            play(std::string("password-") + renderer, {"--renderer", renderer}, "",
                 [&](const std::string& trace) {
                     capture("DISPLAY=" + x.name() +
                             " xdotool mousemove 10 10 sleep 0.2 mousemove 30 40");
                     asked = vtest::wait_for_trace(trace, "EnterPasswordClass");
                     std::this_thread::sleep_for(1000ms);
                 });
        ASSERT_TRUE(asked) << trace_text;
        ASSERT_EQ(image.width, 1920);
        const uint32_t middle = image.pixels[size_t(540) * 1920 + 960] & 0xFFFFFF;
        EXPECT_TRUE(saver_test::Shot::near(middle, 0xC0C0C0)) << std::hex << middle;
        EXPECT_LT(same_pairs(image, 100, 100, 500, 980), 0.02) << "left of the dialog";
    }
}

// In the theatre's frame (the 16:9 picture 320 x 180 screen pixels, at 320, 180): the
// two-pixel stripes show at 640 x 360 output pixels, where the doubled picture, reduced
// to 320 x 180 first, has lost them; every pixel around it is the same as before.
TEST_F(SharpClip, InTheTheatresFrameOnlyThePictureChanges) {
    make_clip(2);
    s.settings({"PlayType=0", "Random=0"});
    host_test::Image sharp = play("frame", {});
    host_test::Image doubled = play("frame-doubled", {"--sharp-pictures", "off"});
    ASSERT_EQ(sharp.width, 1920);
    ASSERT_EQ(doubled.width, 1920);
    const int left = 640, top = 360, right = 1280, bottom = 720; // the picture, output pixels
    EXPECT_EQ(same_pairs(doubled, left, top, right, bottom), 1.0);
    EXPECT_LT(edges(doubled, left, top, right, bottom, 16), 0.05) << "the stripes are gone";
    EXPECT_GT(edges(sharp, left, top, right, bottom, 16), 0.9) << "the stripes show";
    size_t differ = 0;
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            const size_t i = size_t(y) * 1920 + x;
            const bool picture = x >= left && x < right && y >= top && y < bottom;
            differ += !picture && (sharp.pixels[i] & 0xFFFFFF) != (doubled.pixels[i] & 0xFFFFFF);
        }
    EXPECT_EQ(differ, 0u) << "the theatre around the picture is unchanged";
}

// Configuration mode under a window manager at 1920 x 1080: a window smaller than the
// display, titled by the editor, with the desktop around it; the editor's message box
// is drawn inside it; closing it through the window manager ends the editor.
TEST(EditorDisplay, ConfigurationModeIsADesktopWindowWithItsBoxesInside) {
    if (!std::filesystem::exists("/usr/bin/openbox") || !std::filesystem::exists("/usr/bin/wmctrl"))
        GTEST_SKIP() << "needs openbox and wmctrl";
    OwnServer x({"1920x1080x24"});
    ASSERT_TRUE(x.ready()) << "no Xvfb";
    constexpr uint32_t kDesktop = 0x3A6EA5;
    capture("xsetroot -display " + x.name() + " -solid '#3a6ea5'");
    const std::string saved = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    setenv("DISPLAY", x.name().c_str(), 1);
    vtest::Child wm({"/usr/bin/openbox"});

    // An installation without the sample disc whose library lists a clip that is gone:
    // inserting it gives the editor's warning box.
    shell_test::Session s;
    setenv("VANTLE_SAMPLEDISC", (s.dir.path / "no-disc").string().c_str(), 1);
    s.vantle("wait 0\n", "/s");
    std::ofstream(s.c("VANTLE/MOVIES/MOVIEAM.VCL"), std::ios::binary)
        << saver_test::ReelBytes({"C:\\VANTLE\\MOVIES\\GONE.AVI"});
    const std::string trace = (s.dir.path / "trace.jsonl").string();
    const std::string events =
        s.dir.file("events.txt", "wait 9000\nkey INSERT\nwait 6000\nkey RETURN\nwait 60000\n");
    vtest::Child editor({VANTLE_EXE, "--data", s.data().string(), "--trace", trace, "--events",
                         events, "--", "/c"});
    unsetenv("VANTLE_SAMPLEDISC");
    setenv("DISPLAY", saved.c_str(), 1);

    ASSERT_TRUE(vtest::wait_for_trace(trace, "\"title\":\"Vantle Screen Saver Editor\""))
        << s.read(trace);
    int w = 0, h = 0, left = 0, top = 0;
    for (const std::string& line :
         host_test::lines(capture("xwininfo -display " + x.name() + " -root -tree")))
        if (line.find("\"Vantle Screen Saver Editor\": (") != std::string::npos)
            std::sscanf(line.substr(line.rfind(')') + 1).c_str(), " %dx%d%*[+-]%*d%*[+-]%*d +%d+%d",
                        &w, &h, &left, &top);
    ASSERT_GT(w, 0) << "the window manager's window is titled by the editor";
    EXPECT_EQ(w % 640, 0);
    EXPECT_EQ(w / 640, h / 480) << w << "x" << h << ": the 640 x 480 screen at a whole scale";
    EXPECT_LT(w, 1920);
    EXPECT_LT(h, 1080);
    EXPECT_NEAR(left + w / 2, 960, 20) << "centred";

    auto grab = [&](const std::string& name, host_test::Image* image) {
        const std::string path = (s.dir.path / name).string();
        capture("import -display " + x.name() + " -window root png:" + path + " 2>/dev/null");
        if (const char* keep = getenv("VANTLE_KEEP_SHOTS"); keep && *keep)
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        return host_test::read_png(path, image) && image->width == 1920;
    };
    host_test::Image before, box;
    // The box opens at 9 s and is answered at 15 s: the editor is taken before it, and
    // the box once the trace says it shows.
    const std::string box_shown = "\"title\":\"Warning\"";
    ASSERT_TRUE(grab("editor.png", &before));
    ASSERT_EQ(vtest::trace_count(trace, box_shown), 0) << "the editor was taken before the box";
    ASSERT_TRUE(vtest::wait_for_trace(trace, box_shown)) << s.read(trace);
    std::this_thread::sleep_for(700ms); // on the display
    ASSERT_TRUE(grab("editor-box.png", &box));
    size_t changed = 0, outside = 0, desktop = 0, corner = 0;
    for (int py = 0; py < 1080; ++py)
        for (int px = 0; px < 1920; ++px) {
            const size_t i = static_cast<size_t>(py) * 1920 + px;
            const bool inside = px >= left && px < left + w && py >= top && py < top + h;
            if ((before.pixels[i] & 0xFFFFFF) != (box.pixels[i] & 0xFFFFFF)) {
                ++changed;
                outside += !inside;
            }
            if ((px < 100 || px >= 1820) && (py < 100 || py >= 980)) {
                ++corner;
                desktop += (box.pixels[i] & 0xFFFFFF) == kDesktop;
            }
        }
    EXPECT_GT(changed, 10000u) << "the message box was drawn";
    EXPECT_EQ(outside, 0u) << "and only inside the window";
    EXPECT_EQ(desktop, corner) << "the desktop stays visible around the window";

    ASSERT_TRUE(vtest::wait_for_trace(trace, "\"ev\":\"msgbox\""));
    capture("DISPLAY=" + x.name() + " wmctrl -c 'Vantle Screen Saver Editor'");
    EXPECT_EQ(editor.wait_exit(10s), 0) << "closing the window ends the editor";
    EXPECT_NE(s.read(trace).find("\"ev\":\"msgbox\",\"caption\":\"Warning\""), std::string::npos)
        << s.read(trace);
}

} // namespace
