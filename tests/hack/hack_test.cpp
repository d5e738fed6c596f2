// The program as a screen-saver hack, headless: no lock, no password and no end by input
// for a hack, SIGUSR1 for the next clip, a configuration refused in a hack window, and
// the designed shut-down at program end.
#include "hack_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <thread>
#include <vector>

using namespace hack_test;
using namespace std::chrono_literals;

namespace {

constexpr const char* kMciStopAll = "\"device\":\"all\",\"id\":65535,\"command\":2056";
constexpr const char* kMciOpen = "\"command\":2051";

std::string script(const host_test::TempDir& dir, const std::string& text) {
    return dir.file("events.txt", text);
}

TEST(Hack, NeitherLockNorPasswordNorInputEndsIt) {
    Installed home;
    home.protect();
    // Two hacks on one data folder (two monitors), keys and a mouse movement to both.
    const std::string events =
        script(home.dir, "wait 1500\nkey SPACE\nmove 5 5\nclick 9 9\nwait 1500\n");
    auto run = [&](const std::string& trace) {
        return host_test::run(VANTLE_EXE, {"--headless", "--data", home.data, "--events", events,
                                           "--trace", trace, "--root"});
    };
    host_test::Run first, second;
    std::thread other([&] { second = run(home.trace + ".2"); });
    first = run(home.trace);
    other.join();
    for (const auto& [r, trace] : {std::pair{&first, home.trace}, {&second, home.trace + ".2"}}) {
        EXPECT_EQ(r->status, 3) << "the script's end, not input, ended it: " << r->err;
        const std::string t = read(trace);
        EXPECT_NE(t.find("WindowsScreenSaverClass"), std::string::npos) << t;
        EXPECT_EQ(t.find("EnterPasswordClass"), std::string::npos) << "no password box";
        EXPECT_NE(t.find(kMciOpen), std::string::npos) << "a clip plays";
    }
}

TEST(Hack, Sigusr1GoesOnToTheNextClip) {
    Installed home;
    // The wall clock, so that the signal meets a clip that plays.
    const std::string events = script(home.dir, "wait 30000\n");
    vtest::Child hack({VANTLE_EXE, "--realtime", "--data", home.data, "--events", events, "--trace",
                       home.trace, "--root"});
    ASSERT_TRUE(wait_for(home.trace, kMciOpen, 10s)) << read(home.trace);
    std::this_thread::sleep_for(300ms);
    const size_t opens = vtest::trace_count(home.trace, kMciOpen);
    ASSERT_EQ(::kill(hack.pid(), SIGUSR1), 0);
    ASSERT_TRUE(wait_for(home.trace, kMciStopAll, 5s)) << read(home.trace);
    // The next clip opens at once, not when the clip that played would have ended.
    auto until = std::chrono::steady_clock::now() + 2s;
    while (static_cast<size_t>(vtest::trace_count(home.trace, kMciOpen)) <= opens &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    EXPECT_GT(static_cast<size_t>(vtest::trace_count(home.trace, kMciOpen)), opens)
        << read(home.trace);
    hack.stop(SIGTERM);
}

TEST(Hack, AConfigurationIsRefusedInAHackWindow) {
    host_test::TempDir dir;
    host_test::Run r = host_test::run(
        VANTLE_EXE, {"--headless", "--data", (dir.path / "data").string(), "--root", "/c"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("'/c'"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "data")) << "nothing installed";
}

// At program end the application object goes: the saver window object, its backdrop and
// players with it, so the AVI player puts back the video setting it found.
TEST(ProgramEnd, TheSaverEndingPutsBackTheVideoSetting) {
    Installed home;
    home.set("WIN.INI", "MCIAVI", "DefaultVideo", "Overlay");
    const std::string events = script(home.dir, "wait 2000\nkey SPACE\nwait 3000\n");
    host_test::Run r = host_test::run(VANTLE_EXE, {"--headless", "--data", home.data, "--events",
                                                   events, "--trace", home.trace, "--", "/s"});
    EXPECT_EQ(r.status, 0) << "ended by the key: " << r.err;
    EXPECT_NE(home.win_ini().find("DefaultVideo=Overlay"), std::string::npos) << home.win_ini();
    const std::string t = read(home.trace);
    EXPECT_LT(t.find("\"value\":\"Window\""), t.find("\"value\":\"Overlay\"")) << t;
    EXPECT_LT(t.find("\"value\":\"Overlay\""), t.find("\"ev\":\"exit\""))
        << "before the host's exit";
}

// A hack leaves the user's video setting as it found it: the daemon's SIGTERM ends it
// at once, with no shut-down that could put back a value it had changed.
TEST(Hack, SigtermLeavesTheUsersVideoSetting) {
    Installed home;
    home.set("WIN.INI", "MCIAVI", "DefaultVideo", "Overlay");
    const std::string events = script(home.dir, "wait 30000\n");
    vtest::Child hack({VANTLE_EXE, "--realtime", "--data", home.data, "--events", events, "--trace",
                       home.trace, "--root"});
    ASSERT_TRUE(wait_for(home.trace, kMciOpen, 10s)) << read(home.trace);
    std::this_thread::sleep_for(500ms); // the program has waited for input since
    ASSERT_EQ(::kill(hack.pid(), SIGTERM), 0);
    EXPECT_EQ(hack.wait_exit(5s), 0);
    EXPECT_NE(home.win_ini().find("DefaultVideo=Overlay"), std::string::npos) << home.win_ini();
    EXPECT_EQ(read(home.trace).find("\"key\":\"DefaultVideo\""), std::string::npos)
        << read(home.trace);
}

} // namespace
