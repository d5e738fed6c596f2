// The vantle program as a user starts it: the command-line rule, the saver's look and
// its end on input, one saver per data folder, standard mode, and the configuration
// dialog with its OK, Cancel and F1.
#include "process.h"
#include "shell_fixture.h"

#include <signal.h>

#include <chrono>
#include <thread>

using namespace shell_test;

namespace {

// The move needs a moment after it: a clip plays from the start, and a run whose script
// is over ends before the program has taken the last input.
const char* const kEndSaver = "wait 200\nmove 400 400\nwait 100\n";
// The start-up picture stays five seconds before the editor opens.
const char* const kCancelEditor = "wait 5200\nkey ESCAPE\n";

// One row of the command-line table: the text passed after "--", and whether it must start the
// saver (true) or the editor (false). An empty text passes no argument at all, because
// Session::run leaves it out.
struct ModeCase {
    const char* command_line;
    bool saver;
};

class CommandLine : public ::testing::TestWithParam<ModeCase> {};

// The script has to suit the mode expected: a mouse move ends a saver, while the editor needs
// ESCAPE once its start-up picture has gone. Both kinds of window are counted, so a run that opens
// both or neither fails too.
TEST_P(CommandLine, ChoosesTheMode) {
    const ModeCase& c = GetParam();
    Session s;
    s.vantle(c.saver ? kEndSaver : kCancelEditor, c.command_line);
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(s.windows(kSaverClass).size(), c.saver ? 1u : 0u) << s.trace_text;
    size_t editors = 0;
    for (const Event& e : s.of("window"))
        editors += e.str("title") == kEditorTitle;
    EXPECT_EQ(editors, c.saver ? 0u : 1u) << s.trace_text;
}

// A lone s in either case, bare or after "/" or "-", starts the saver; every other row opens the
// editor. "/s 1234" reaches the program as one argument, not two, and does not count as "/s".
INSTANTIATE_TEST_SUITE_P(Table, CommandLine,
                         ::testing::Values(ModeCase{"/s", true}, ModeCase{"/S", true},
                                           ModeCase{"-s", true}, ModeCase{"S", true},
                                           ModeCase{"/c", false}, ModeCase{"-C", false},
                                           ModeCase{"c", false}, ModeCase{"", false},
                                           ModeCase{"/x", false}, ModeCase{"ss", false},
                                           ModeCase{"/s 1234", false}));

// With no clip to play, the screen stays black.
TEST(Saver, CoversTheScreenInBlack) {
    Session s;
    // This run has to come first: set_ini creates no folders, so WINDOWS must exist before
    // CONTROL.INI can be changed.
    s.vantle("wait 0\n", "/s"); // installed
    s.set_ini("WINDOWS/CONTROL.INI", "Screen Saver.Vantle", "CDROMPath=C:\\NONE");
    const std::string shot = (s.dir.path / "saver.png").string();
    // The picture is taken before the move, since the move ends the saver.
    s.vantle("wait 500\nshot " + shot + "\nmove 400 400\n", "/s");
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    const auto saver = s.windows(kSaverClass);
    ASSERT_EQ(saver.size(), 1u);
    EXPECT_NE(saver[0].line.find("\"rect\":[0,0,640,480]"), std::string::npos) << saver[0].line;
    EXPECT_EQ(saver[0].str("title"), "");
    host_test::Image image;
    ASSERT_TRUE(host_test::read_png(shot, &image));
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    size_t lit = 0;
    // The mask keeps the low 24 bits, so whatever the top byte of a pixel holds does not count as
    // lit.
    for (uint32_t p : image.pixels)
        lit += (p & 0xFFFFFF) != 0;
    EXPECT_EQ(lit, 0u);
}

struct InputCase {
    // Becomes the end of the test's name through the lambda below, so it must be unique and hold
    // only letters, digits and underscores.
    const char* name;
    const char* script;
    bool ends;
};

class SaverInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(SaverInput, EndsTheSaverOrNot) {
    Session s;
    s.vantle(GetParam().script, "/s");
    // 3: the script ran out while the saver still ran.
    EXPECT_EQ(s.result.status, GetParam().ends ? 0 : 3) << s.result.err;
}

// The distance is across plus down, measured from the starting point, and 4 ends the saver. In
// three_pixels both stops are 3 from the centre (3+0, then 1+2), and the saver stays although the
// second step alone is 2+2. In small_steps_add_up each step is only 2, but the second stop is 4
// from the centre.
INSTANTIATE_TEST_SUITE_P(
    Table, SaverInput,
    ::testing::Values(
        // The mouse starts at the centre (320, 240).
        InputCase{"three_pixels", "wait 200\nmove 323 240\nwait 300\nmove 321 242\nwait 300\n",
                  false},
        InputCase{"four_pixels", "wait 200\nmove 322 242\nwait 300\n", true},
        InputCase{"small_steps_add_up",
                  "wait 200\nmove 322 240\nwait 100\nmove 324 240\nwait 300\n", true},
        InputCase{"key", "wait 200\nkey A\nwait 300\n", true},
        InputCase{"button", "wait 200\nclick 320 240\nwait 300\n", true},
        InputCase{"nothing", "wait 2000\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts vantle in the background on the wall clock, its output discarded.
vtest::Child start_background(const std::string& data, const std::string& script,
                              const std::string& trace) {
    // Session::run returns only after the program has ended, so a saver that must overlap another
    // run is started here instead. Unlike there, `script` is the path of a script file, not its
    // text.
    vtest::Child::Options quiet;
    quiet.stderr_file = "/dev/null";
    return vtest::Child({VANTLE_EXE, "--headless", "--realtime", "--data", data, "--events", script,
                         "--trace", trace, "--", "/s"},
                        quiet);
}

TEST(Saver, SecondSaverOnTheSameDataFolderEndsAtOnce) {
    Session first;
    const std::string trace = (first.dir.path / "first.jsonl").string();
    vtest::Child background =
        start_background(first.data().string(), first.dir.file("first.txt", "wait 5000\n"), trace);
    const pid_t pid = background.pid();
    ASSERT_GT(pid, 0);
    bool up = false;
    // Polls the trace for up to 100 x 50 ms, 5 seconds. Without this wait the second saver could
    // start before the first has its window, and the test would no longer show which one gives
    // way.
    for (int i = 0; i < 100 && !up; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        up = first.read(trace).find(kSaverClass) != std::string::npos;
    }
    ASSERT_TRUE(up) << "the first saver never showed its window";

    Session second;
    second.data_folder = first.data();
    second.vantle("wait 2000\n", "/s");
    // The script holds only a wait, so no input can end this saver. One still running when the
    // script ran out would give status 3, as in SaverInput.
    EXPECT_EQ(second.result.status, 0) << "ends by itself, before the script runs out";
    EXPECT_TRUE(second.windows(kSaverClass).empty()) << second.trace_text;

    // The first saver must be gone before the third run, which expects to get the folder for
    // itself.
    background.stop(SIGTERM);

    Session third;
    third.data_folder = first.data();
    third.vantle(kEndSaver, "/s");
    EXPECT_EQ(third.windows(kSaverClass).size(), 1u) << "the folder is free again";
}

TEST(StandardMode, SaverShowsTheMessageThenABlackSaverThatEndsOnInput) {
    Session s;
    // RETURN answers the message box; the later move ends the saver that follows it.
    s.vantle("wait 200\nkey RETURN\nwait 200\nmove 400 400\n", "/s", {"--standard-mode"});
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const auto boxes = s.of("msgbox");
    ASSERT_EQ(boxes.size(), 1u) << s.trace_text;
    EXPECT_EQ(boxes[0].str("caption"), "Vantle Screen Saver");
    // Event::str turns the escaped line break of the trace back into a real one, so the text is
    // compared as the user sees it.
    EXPECT_EQ(boxes[0].str("text"), "Error: This screen saver can only\nrun under Enhanced Mode.");
    EXPECT_EQ(boxes[0].num("style"), 0);
    EXPECT_EQ(s.windows(kSaverClass).size(), 1u);
    bool beeped = false;
    // One beep of this type is enough; beeps of other types do not matter.
    for (const Event& e : s.of("beep"))
        beeped |= e.num("type") == 0x30;
    EXPECT_TRUE(beeped) << "a failed start-up beeps MB_ICONEXCLAMATION";
}

TEST(StandardMode, ConfigurationShowsTheMessageAndEnds) {
    Session s;
    // The long last wait is there to tell the outcomes apart: status 0 means the program ended by
    // itself before the script ran out.
    s.vantle("wait 200\nkey RETURN\nwait 2000\n", "/c", {"--standard-mode"});
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    ASSERT_EQ(s.of("msgbox").size(), 1u) << s.trace_text;
    for (const Event& e : s.of("window"))
        EXPECT_NE(e.str("title"), kEditorTitle);
}

TEST(Configuration, OkWritesTheProtectionFlagAsUnsignedText) {
    Session s;
    // -1 stored as its 16-bit pattern comes back unchanged.
    s.append("WINDOWS/CONTROL.INI", "[Screen Saver.Vantle]\nPWProtected=65535\n");
    // RETURN takes the dialog's OK. Written as a signed number, the flag would come out as "-1"
    // instead of "65535".
    s.vantle("wait 5200\nkey RETURN\n", "");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const auto w = s.writes("PWProtected");
    ASSERT_EQ(w.size(), 1u) << s.trace_text;
    EXPECT_EQ(w[0].str("section"), "Screen Saver.Vantle");
    EXPECT_EQ(w[0].str("value"), "65535");
    // The file held this text before the run, so the traced write above shows that OK saved the
    // flag; this line shows that the value is still there afterwards.
    EXPECT_NE(s.read(s.c("WINDOWS/CONTROL.INI")).find("PWProtected=65535"), std::string::npos);
}

TEST(Configuration, OkOnAFreshInstallationWritesZero) {
    Session s;
    s.vantle("wait 5200\nkey RETURN\n", "/c");
    // No flag was stored beforehand, so the "0" comes from the program's own default.
    const auto w = s.writes("PWProtected");
    ASSERT_EQ(w.size(), 1u) << s.trace_text;
    EXPECT_EQ(w[0].str("value"), "0");
}

TEST(Configuration, CancelWritesNothing) {
    Session s;
    s.vantle(kCancelEditor, "/c");
    EXPECT_EQ(s.result.status, 0);
    // writes() goes by the key alone, so a PWProtected write in any section would fail this. Other
    // keys are not looked at.
    EXPECT_TRUE(s.writes("PWProtected").empty()) << s.trace_text;
}

TEST(Configuration, F1OpensTheEditorsHelp) {
    Session s;
    // Two ESCAPEs where kCancelEditor needs one: the extra one is for the help that F1 opened.
    s.vantle("wait 5200\nkey F1\nwait 200\nkey ESCAPE\nwait 200\nkey ESCAPE\n", "/c");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const auto help = s.of("winhelp");
    ASSERT_EQ(help.size(), 1u) << s.trace_text;
    EXPECT_EQ(help[0].str("file"), "vantle.hlp");
    EXPECT_EQ(help[0].num("command"), 3);
    EXPECT_TRUE(s.of("msgbox").empty()) << s.trace_text;
    EXPECT_TRUE(s.writes("PWProtected").empty());
}

TEST(Start, WithoutADisplayItSaysSoAndExits1) {
    Session s;
    // The values are copied into strings because unsetenv may invalidate the pointers getenv
    // returned.
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    std::string wayland = getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Calls host_test::run directly because Session::run always adds --headless, which would do
    // without a display.
    const host_test::Run r = host_test::run(VANTLE_EXE, {"--data", s.data().string(), "--", "/s"});
    // The environment belongs to the whole test process, so it is put back for the tests that run
    // after this one.
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty())
        setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(host_test::lines(r.err).size(), 1u) << r.err;
}

TEST(Installation, ShipsThePasswordHelpFile) {
    Session s;
    s.vantle(kCancelEditor, "/c");
    // rfind with position 0 matches only at the very start of the file. A missing file reads as ""
    // and fails as well.
    EXPECT_EQ(s.read(s.c("WINDOWS/CONTROL.HLP")).rfind("#HELP", 0), 0u);
}

} // namespace
