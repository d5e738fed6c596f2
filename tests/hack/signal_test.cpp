// SIGTERM to every mode on a real X display (Xvfb in CI): the editor (during its start-up
// picture and after), the saver with and without a password, and a hack drawing on the
// root window each end with status 0, leave nothing written in the data folder, and the
// modes that close themselves run the program's shut-down first. How fast they end is
// measured by scripts/desktop-tests.sh, not here. Skipped when DISPLAY is not set.
#include "hack_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

using namespace hack_test;
using namespace std::chrono_literals;

namespace {

TEST(Signals, SigtermEndsEveryModeWithNothingWritten) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY (run under Xvfb to test the display)";
    struct Case {
        const char* name;
        std::vector<std::string> args; // after --data DIR --trace FILE
        const char* up;                // the trace text that shows the mode running
        bool password = false;
        bool closes_itself = true; // not a hack: the program's own end runs
    };
    const Case cases[] = {
        {"the editor's start-up picture", {"--windowed", "--", "/c"}, "\"title\":\"About Vantle\""},
        {"the editor", {"--windowed", "--", "/c"}, "\"title\":\"Vantle Screen Saver Editor\""},
        {"the saver", {"--", "/s"}, "WindowsScreenSaverClass"},
        {"the saver with a password", {"--", "/s"}, "WindowsScreenSaverClass", true},
        {"a hack", {"--root"}, "WindowsScreenSaverClass", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installed home;
        if (c.password)
            home.protect();
        std::vector<std::string> argv{VANTLE_EXE, "--data", home.data, "--trace", home.trace};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        vtest::Child program(argv);
        ASSERT_TRUE(wait_for(home.trace, c.up, 20s)) << read(home.trace);
        std::this_thread::sleep_for(700ms); // a clip plays, the picture is up
        const auto before = snapshot(home.data);
        ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
        EXPECT_EQ(program.wait_exit(5s), 0) << read(home.trace);
        EXPECT_TRUE(snapshot(home.data) == before) << "a file of the data folder changed";
        const std::string t = read(home.trace);
        if (c.closes_itself) {
            EXPECT_NE(t.find("\"ev\":\"exit\",\"status\":0"), std::string::npos) << t;
            EXPECT_EQ(t.find("PasswordClass"), std::string::npos) << "no password asked";
        }
    }
}

// Whether the process runs (a zombie nobody has reaped yet has ended).
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const auto paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

// A hack whose daemon has gone, without a signal to it, goes too.
TEST(Signals, AHackEndsWithTheProgramThatStartedIt) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY (run under Xvfb to test the display)";
    Installed home;
    const std::string pid_file = home.dir.file("hack.pid");
    vtest::Child daemon({"/bin/sh", "-c",
                         std::string(VANTLE_EXE) + " --data '" + home.data +
                             "' --root & echo $! > '" + pid_file + "'; sleep 2"});
    ASSERT_TRUE(wait_for(pid_file, "\n", 5s));
    const pid_t hack = std::stoi(read(pid_file));
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(running(hack)) << "the hack runs while its parent does";
    EXPECT_EQ(daemon.wait_exit(5s), 0);
    auto until = std::chrono::steady_clock::now() + 1s;
    while (running(hack) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(running(hack)) << "the hack outlived the program that started it";
    if (running(hack))
        ::kill(hack, SIGKILL);
}

// The XScreenSaver daemon says on the root window whether it blanks the screens, at once
// on a deactivation: a hack started under a blanked screen ends when it says "no", even
// if the signal that should follow is late; a preview (never blanked) is left alone.
TEST(Signals, AHackEndsWhenTheDaemonNoLongerBlanks) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY (run under Xvfb to test the display)";
    auto status = [](const char* values) {
        vtest::capture(std::string("xprop -root -f _SCREENSAVER_STATUS 32i -set "
                                   "_SCREENSAVER_STATUS '") +
                       values + "'");
    };
    Installed home;
    // A client that stays connected, so that the server keeps its root's properties.
    vtest::Child::Options quiet;
    quiet.stdout_file = home.dir.file("spy.txt");
    vtest::Child spy({"/usr/bin/xprop", "-root", "-spy", "_SCREENSAVER_STATUS"}, quiet);
    std::this_thread::sleep_for(200ms);
    status("0,0,0"); // not blanked: the settings program's preview
    vtest::Child preview({VANTLE_EXE, "--data", home.data, "--trace", home.trace, "--root"});
    ASSERT_TRUE(wait_for(home.trace, "WindowsScreenSaverClass", 20s)) << read(home.trace);
    status("0,1,0");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(preview.wait_exit(10ms), -1) << "a change that blanks nothing ended a preview";
    preview.stop(SIGTERM);

    status("1,1,0"); // blanked
    vtest::Child hack({VANTLE_EXE, "--data", home.data, "--root"});
    std::this_thread::sleep_for(2s);
    const auto t0 = std::chrono::steady_clock::now();
    status("0,2,0");
    EXPECT_EQ(hack.wait_exit(1s), 0) << "the deactivation did not end the hack";
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    vtest::capture("xprop -root -remove _SCREENSAVER_STATUS");
}

} // namespace
