// Whole runs of the headless host, through the host_probe program: the virtual clock,
// scripted input at its times, the end of a script, screenshots, trace and audio.
#include "test_util.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using host_test::lines;
using host_test::run;
using host_test::TempDir;

// Runs the host_probe program as a subprocess and compares its output, exit status and files with
// what a script of timed input should cause. Probe keeps a temporary directory for the script and
// other files; go() writes the script, builds the command line, runs the program and stores the
// result for the test to read. Headless runs use a virtual clock, so their times are compared
// exactly, while runs with --realtime are only held to bounds. Status 3 means that the script ran
// out while the program still wanted time or input.
struct Probe {
    TempDir dir;
    host_test::Run result;

    // Runs host_probe headless with `script` as its events file.
    const host_test::Run& go(const std::string& script, const std::string& mode,
                             std::vector<std::string> extra = {}) {
        // The screen size is fixed because expected positions depend on it: the cursor starts in
        // the middle, at 160 100.
        std::vector<std::string> args{"--headless", "--screen", "320x200"};
        // An empty script means no --events option at all, rather than an empty file.
        if (!script.empty())
            args.insert(args.end(), {"--events", dir.file("ev.txt", script)});
        args.insert(args.end(), extra.begin(), extra.end());
        // Extra arguments go before this so that the host reads them, and the mode goes after it
        // so that the host does not. A mode such as "timer 30" is passed as one argument; the
        // probe splits it into words itself.
        args.push_back("--");
        args.push_back(mode);
        result = run(HOST_PROBE, args);
        return result;
    }
};

TEST(HeadlessRun, CommandsHappenAtTheirScriptTimes) {
    Probe p;
    // Waits add up: 100, then 120, then 150. The first "down" is away from the cursor and so
    // brings a move before it; the "up" is at the same spot and brings none.
    p.go("wait 100\ndown 10 20\nwait 20\nup 10 20\nwait 30\nkey A\n", "echo");
    EXPECT_EQ(p.result.status, 3) << "the script ran out while the program waited";
    EXPECT_EQ(lines(p.result.out), (std::vector<std::string>{
                                       "100 move 10 20 lbutton=1",
                                       "100 down 10 20 lbutton=1",
                                       "120 up 10 20 lbutton=0",
                                       "150 keydown 10 20 vk=65 ch=97 rep=0 ext=0 scan=30",
                                       "150 keyup 10 20 vk=65 ch=0 rep=0 ext=0 scan=30",
                                   }));
}

TEST(HeadlessRun, ClockJumpsToTheDeadlineOrTheNextCommand) {
    Probe p;
    // Deadlines pass at 30, 60 and 90; the next would be 120, but the key at 100 ends that wait.
    // The probe then waits 30 ms from 100 and ticks at 130, and the deadline at 160 is never
    // reached.
    p.go("wait 100\nkey A\nwait 50\n", "timer 30");
    EXPECT_EQ(p.result.status, 3);
    EXPECT_EQ(lines(p.result.out), (std::vector<std::string>{
                                       "tick 30",
                                       "tick 60",
                                       "tick 90",
                                       "100 keydown 160 100 vk=65 ch=97 rep=0 ext=0 scan=30",
                                       "100 keyup 160 100 vk=65 ch=0 rep=0 ext=0 scan=30",
                                       "tick 130",
                                   }))
        << "the run ends at 150 when the script's last wait is over";
}

TEST(HeadlessRun, NoScriptEndsAtTheFirstWait) {
    Probe p;
    // With no script there is nothing to wait for, so the first wait ends the run.
    p.go("", "echo");
    EXPECT_EQ(p.result.status, 3);
    EXPECT_EQ(p.result.out, "");
}

TEST(HeadlessRun, BusyLoopsSeeTimePassAndScriptedInput) {
    Probe p;
    // Each empty poll lets 1 ms pass, so the key turns up at 30 and the loop ends at 50. The
    // script still has 80 ms left, and the program's own exit gives the status.
    p.go("wait 30\nkey A\nwait 100\n", "busy 50");
    EXPECT_EQ(p.result.status, 0);
    EXPECT_EQ(lines(p.result.out), (std::vector<std::string>{
                                       "30 keydown 160 100 vk=65 ch=97 rep=0 ext=0 scan=30",
                                       "30 keyup 160 100 vk=65 ch=0 rep=0 ext=0 scan=30",
                                       "done 50",
                                   }));
    Probe q;
    // The script is over at 20, long before 5000, so "done" is never printed.
    q.go("wait 20\n", "busy 5000");
    EXPECT_EQ(q.result.status, 3) << "a busy loop past the script's end ends the run too";
    EXPECT_EQ(q.result.out, "");
}

TEST(HeadlessRun, ProgramThatEndsByItselfKeepsItsStatus) {
    Probe p;
    // The probe exits before it waits at all; the script's 1000 ms neither hold it up nor change
    // its status.
    p.go("wait 1000\n", "exit 7");
    EXPECT_EQ(p.result.status, 7);
}

TEST(HeadlessRun, DoubleClickTypeAndHeldKeys) {
    Probe p;
    // The second click comes 5 ms after the first, yet "wait 10" counts from the start of
    // dblclick, so the typing falls at 10 and not at 15.
    p.go("dblclick 5 6\nwait 10\ntype aB!\nkeydown CONTROL\nkey c\nkeyup CONTROL\nkeydown "
         "LEFT\nkeydown LEFT\n",
         "echo");
    EXPECT_EQ(p.result.status, 3);
    // lbutton is the state when the line is printed, not when the event arose. Press and release
    // share one instant here, so it is already 0 on the "down" lines. Typing B or ! wraps the key
    // in a shift press and release (vk 16), Control with C gives character 3, and the second LEFT
    // without a release is marked as a repeat.
    EXPECT_EQ(lines(p.result.out), (std::vector<std::string>{
                                       "0 move 5 6 lbutton=0",
                                       "0 down 5 6 lbutton=0",
                                       "0 up 5 6 lbutton=0",
                                       "5 down 5 6 lbutton=0",
                                       "5 up 5 6 lbutton=0",
                                       "10 keydown 5 6 vk=65 ch=97 rep=0 ext=0 scan=30",
                                       "10 keyup 5 6 vk=65 ch=0 rep=0 ext=0 scan=30",
                                       "10 keydown 5 6 vk=16 ch=0 rep=0 ext=0 scan=42",
                                       "10 keydown 5 6 vk=66 ch=66 rep=0 ext=0 scan=48",
                                       "10 keyup 5 6 vk=66 ch=0 rep=0 ext=0 scan=48",
                                       "10 keyup 5 6 vk=16 ch=0 rep=0 ext=0 scan=42",
                                       "10 keydown 5 6 vk=16 ch=0 rep=0 ext=0 scan=42",
                                       "10 keydown 5 6 vk=49 ch=33 rep=0 ext=0 scan=2",
                                       "10 keyup 5 6 vk=49 ch=0 rep=0 ext=0 scan=2",
                                       "10 keyup 5 6 vk=16 ch=0 rep=0 ext=0 scan=42",
                                       "10 keydown 5 6 vk=17 ch=0 rep=0 ext=0 scan=29",
                                       "10 keydown 5 6 vk=67 ch=3 rep=0 ext=0 scan=46",
                                       "10 keyup 5 6 vk=67 ch=0 rep=0 ext=0 scan=46",
                                       "10 keyup 5 6 vk=17 ch=0 rep=0 ext=0 scan=29",
                                       "10 keydown 5 6 vk=37 ch=0 rep=0 ext=1 scan=75",
                                       "10 keydown 5 6 vk=37 ch=0 rep=1 ext=1 scan=75",
                                   }));
}

TEST(HeadlessRun, TypedCharactersWithoutAKeyArriveAsCharacters) {
    Probe p;
    // The two bytes are the UTF-8 form of a single character, 233, so one press and one release
    // arrive, with no key code or scan code.
    p.go("type \xC3\xA9\n", "echo");
    EXPECT_EQ(lines(p.result.out), (std::vector<std::string>{
                                       "0 keydown 160 100 vk=0 ch=233 rep=0 ext=0 scan=0",
                                       "0 keyup 160 100 vk=0 ch=0 rep=0 ext=0 scan=0",
                                   }));
}

TEST(HeadlessRun, InjectedInputIsHandledAsRealInput) {
    Probe p;
    p.go("wait 10\nkeyup A\n", "inject");
    EXPECT_EQ(p.result.status, 3);
    // Injecting changes the key state at once: the first line is printed before any event is read,
    // with the right button up again and A held. A's scan code is 0 when injected, as the probe
    // sets none, and 30 when the script releases it.
    EXPECT_EQ(lines(p.result.out), (std::vector<std::string>{
                                       "right=0 a=1",
                                       "0 move 7 8 lbutton=0",
                                       "0 down 7 8 lbutton=0",
                                       "0 up 7 8 lbutton=0",
                                       "0 keydown 7 8 vk=65 ch=97 rep=0 ext=0 scan=0",
                                       "10 keyup 7 8 vk=65 ch=0 rep=0 ext=0 scan=30",
                                   }));
}

TEST(HeadlessRun, MouseIsClampedToTheScreenAndTheClipRectangle) {
    Probe p;
    // The right and bottom edges are outside the rectangle, so x runs from 10 to 19 and y from 10
    // to 29. Setting the clip pulls the cursor from 160 100 to 19 29 before any move.
    p.go("move 1000 -5\nwait 1\nmove 15 15\nwait 1\nmove 0 0\n", "clip 10 10 20 30");
    EXPECT_EQ(lines(p.result.out), (std::vector<std::string>{
                                       "cursor 19 29",
                                       "0 move 19 10 lbutton=0",
                                       "1 move 15 15 lbutton=0",
                                       "2 move 10 10 lbutton=0",
                                   }));
    Probe q;
    // Without a clip the screen itself is the limit: x stops at 319 and y at 0.
    q.go("move 1000 -5\n", "echo");
    EXPECT_EQ(lines(q.result.out), (std::vector<std::string>{"0 move 319 0 lbutton=0"}));
}

TEST(HeadlessRun, ShotShowsTheScreenWhenTheProgramIsIdle) {
    Probe p;
    std::string shot = p.dir.file("shot.png"), final_shot = p.dir.file("final.png");
    std::string trace = p.dir.file("trace.json");
    // One picture is asked for by the script at 40, the other by an option of the run; the probe
    // paints once before it waits, so both must match.
    p.go("wait 40\nshot " + shot + "\nwait 10\n", "paint",
         {"--screenshot", final_shot, "--trace", trace});
    EXPECT_EQ(p.result.status, 3);
    for (const std::string& file : {shot, final_shot}) {
        host_test::Image image;
        ASSERT_TRUE(host_test::read_png(file, &image)) << file;
        ASSERT_EQ(image.width, 320);
        ASSERT_EQ(image.height, 200);
        EXPECT_EQ(image.pixels[0], 0x00005Au);
        // The pixel at x 300, y 199. The pattern keeps the low byte of x, 300 - 256 = 44, so the
        // value is 0x2CC75A; a column past 255 also shows that rows are 320 wide.
        EXPECT_EQ(image.pixels[199 * 320 + 300],
                  static_cast<uint32_t>(300 & 0xFF) << 16 | 199 << 8 | 0x5A);
    }
    std::ifstream in(trace);
    // Only the last line is kept: the trace must close with the exit event, at 40 + 10 = 50.
    std::string line, last;
    while (std::getline(in, line))
        last = line;
    EXPECT_EQ(last, R"({"t":50,"ev":"exit","status":3})");
}

TEST(HeadlessRun, MalformedScriptExitsTwoNamingTheLine) {
    Probe p;
    p.go("wait 10\nclick 1\n", "echo");
    EXPECT_EQ(p.result.status, 2);
    EXPECT_NE(p.result.err.find("ev.txt:2:"), std::string::npos) << p.result.err;
    EXPECT_EQ(std::count(p.result.err.begin(), p.result.err.end(), '\n'), 1);
    EXPECT_EQ(p.result.out, "");

    // A script that cannot be opened gives 2 as well, which keeps it apart from the 3 of a script
    // that ran out.
    host_test::Run missing =
        run(HOST_PROBE, {"--headless", "--events", "/nonexistent/ev.txt", "echo"});
    EXPECT_EQ(missing.status, 2);
}

TEST(HeadlessRun, BadOptionExitsTwo) {
    host_test::Run r = run(HOST_PROBE, {"--headless", "--bogus", "echo"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--bogus"), std::string::npos);
}

TEST(HeadlessRun, AudioDrainsAtThePaceOfTheVirtualClock) {
    Probe p;
    // 22050 frames at 44100 a second last 500 ms. The script must outlast the sound, or the run
    // would end with status 3 before the drain.
    p.go("wait 5000\n", "audio 44100 22050");
    EXPECT_EQ(p.result.status, 0);
    EXPECT_EQ(lines(p.result.out), (std::vector<std::string>{"queued 22050", "drained 500"}));

    Probe paused;
    // By 200 ms, 1600 of the 4000 frames have played and 2400 are left. The pause holds them until
    // 1200, and at 8000 a second they need 300 ms more, which gives 1500.
    paused.go("wait 5000\n", "audio 8000 4000 200 1000");
    EXPECT_EQ(paused.result.status, 0);
    EXPECT_EQ(lines(paused.result.out),
              (std::vector<std::string>{"queued 4000", "paused 2400", "drained 1500"}))
        << "a paused stream keeps its frames";
}

TEST(HeadlessRun, RealtimeRunsTheScriptOnTheWallClock) {
    Probe p;
    // The first 25 ms deadline falls well before the key at 60, so the output has to open with a
    // tick.
    p.go("wait 60\nkey A\n", "timer 25", {"--realtime"});
    EXPECT_EQ(p.result.status, 3);
    std::vector<std::string> out = lines(p.result.out);
    ASSERT_GE(out.size(), 2u);
    // Ticks while waiting, then the key; its time is the wall clock's, at least 60.
    auto key = std::find_if(out.begin(), out.end(), [](const std::string& l) {
        return l.find("keydown") != std::string::npos;
    });
    // Stops the test if no key came, since the next line dereferences the iterator.
    ASSERT_NE(key, out.end());
    // stoul reads the leading time and stops at the blank after it.
    EXPECT_GE(std::stoul(*key), 60u);
    EXPECT_EQ(out.front().rfind("tick ", 0), 0u);
}

// The wall clock's tick count is the time since the machine booted (so a seed taken from
// it differs from run to run); the virtual clock starts at 0 every run.
TEST(HeadlessRun, TheWallClockCountsFromBootAndTheVirtualClockFromZero) {
    // Reads the uptime in seconds and turns it into milliseconds, wrapped at 2^32 to match the
    // 32-bit tick count: 4294968 s becomes 704.
    auto uptime_ms = [] {
        std::ifstream in("/proc/uptime");
        double seconds = 0;
        in >> seconds;
        return static_cast<uint64_t>(seconds * 1000) % (uint64_t{1} << 32);
    };
    // The number starts at index 5, after "done ". Shorter output yields 0, so that a failed run
    // is reported by the checks and not by an exception from stoul.
    auto done = [](const host_test::Run& r) {
        EXPECT_EQ(r.out.rfind("done ", 0), 0u) << r.out;
        return r.out.size() > 5 ? std::stoul(r.out.substr(5)) : 0ul;
    };
    Probe a, b;
    const uint64_t before = uptime_ms();
    const unsigned long first = done(a.go("", "busy 30", {"--realtime"}));
    const unsigned long second = done(b.go("", "busy 30", {"--realtime"}));
    const uint64_t after = uptime_ms();
    // The first run starts after "before" was read and lasts at least 30 ms; the 100 allows for
    // the two clocks not agreeing exactly.
    EXPECT_GE(first + 100, before + 30) << "counted from boot: " << before;
    EXPECT_LE(second, after + 100);
    // A clock that began at 0 in each run would put both ends near 30 and their difference near 0.
    EXPECT_GE(second - first, 30u) << "the second run starts where the first has ended";
    for (int run = 0; run < 2; ++run) {
        Probe p;
        EXPECT_EQ(p.go("wait 100\n", "busy 30").out, "done 30\n");
    }
}

TEST(DisplayRun, NoDisplayExitsOneWithOneLine) {
    // Copied into a string before the variable is removed, as the pointer from getenv may not
    // outlive that; it is put back after the run.
    std::string saved = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    host_test::Run r = run(HOST_PROBE, {"echo"});
    if (!saved.empty())
        setenv("DISPLAY", saved.c_str(), 1);
    // The probe's main returns 1 when the host cannot start, which differs from the 2 of a bad
    // option.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("display"), std::string::npos) << r.err;
}

} // namespace

// Only the one blank after the word parts it from the text: leading blanks are typed.
TEST(HeadlessRun, TypeKeepsLeadingBlanks) {
    Probe p;
    p.go("type  a\n", "echo");
    const std::vector<std::string> out = lines(p.result.out);
    // Two characters make a press and a release each. The count is asserted because the lines are
    // indexed below, where 0 and 2 are the presses; a release carries ch=0.
    ASSERT_EQ(out.size(), 4u) << p.result.out;
    EXPECT_NE(out[0].find("ch=32"), std::string::npos) << out[0];
    EXPECT_NE(out[2].find("ch=97"), std::string::npos) << out[2];
}
