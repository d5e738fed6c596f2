// The host command line: options, their errors and where the module's command line begins.
#include "host/host.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Feeds literal argument lists to host::parse_command_line and checks the options that come back,
// or the status when none do. Each test goes through parse(), which returns both in a Parsed whose
// status starts at -1, so that a 0 or 2 seen later must come from the parser. The environment is
// an input too: the tests set or clear $XSCREENSAVER_WINDOW, $XDG_DATA_HOME and $HOME for the
// whole process, so a value left behind reaches the parses that follow.
struct Parsed {
    std::optional<host::Options> options;
    int status = -1;
};

// argv needs writable strings, so the literals are copied behind a program name. The pointers are
// taken only once storage is complete: a vector that grows moves its strings, and pointers taken
// earlier would dangle.
Parsed parse(std::initializer_list<const char*> args) {
    std::vector<std::string> storage{"vantle"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    // Ends argv with a null as main's does, without counting it: parse({"/s"}) passes a count of 2
    // and three pointers.
    argv.push_back(nullptr);
    Parsed p;
    p.options = host::parse_command_line(static_cast<int>(storage.size()), argv.data(), &p.status);
    return p;
}

TEST(Options, DefaultsWithNoArguments) {
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    // A window id found here would make the run a hack with "/s" as its command line, and the last
    // two checks on p would fail.
    unsetenv("XSCREENSAVER_WINDOW");
    Parsed p = parse({});
    ASSERT_TRUE(p.options);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.options->data_dir, "/xdg/data/vantle");
    EXPECT_EQ(p.options->screen_width, 640);
    EXPECT_EQ(p.options->screen_height, 480);
    EXPECT_FALSE(p.options->screen_set);
    EXPECT_EQ(p.options->scale, 1);
    EXPECT_FALSE(p.options->headless);
    EXPECT_TRUE(p.options->command_line.empty());
    EXPECT_FALSE(p.options->hack);

    // Without $XDG_DATA_HOME the data directory falls back to .local/share under $HOME.
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(parse({}).options->data_dir, "/home/someone/.local/share/vantle");
}

TEST(Options, EveryOption) {
    // Both spellings of a value are mixed on purpose: as the next argument and after "=". In
    // "--drive=e=/x" only the first "=" ends the option's name; the second parts the letter from
    // the path.
    Parsed p = parse({"--data",
                      "/d",
                      "--drive",
                      "d=/cd,cdrom",
                      "--drive=e=/x",
                      "--drive",
                      "F=/net,remote",
                      "--screen",
                      "800x600",
                      "--scale=2",
                      "--windowed",
                      "--standard-mode",
                      "--events",
                      "ev.txt",
                      "--screenshot",
                      "out.png",
                      "--trace",
                      "t.json",
                      "--realtime",
                      "--gpu-pictures=on",
                      "--sharp-pictures=off",
                      "/s"});
    ASSERT_TRUE(p.options) << p.status;
    const host::Options& o = *p.options;
    EXPECT_EQ(o.data_dir, "/d");
    ASSERT_EQ(o.drives.size(), 3u);
    // Drive letters are stored in upper case, and the drives keep their command-line order.
    EXPECT_EQ(o.drives[0].letter, 'D');
    EXPECT_EQ(o.drives[0].path, "/cd");
    EXPECT_EQ(o.drives[0].type, "cdrom");
    EXPECT_EQ(o.drives[1].letter, 'E');
    // Nothing follows a comma in "e=/x", so the type is the default.
    EXPECT_EQ(o.drives[1].type, "fixed");
    EXPECT_EQ(o.drives[2].letter, 'F');
    EXPECT_EQ(o.drives[2].type, "remote");
    EXPECT_EQ(o.screen_width, 800);
    EXPECT_EQ(o.screen_height, 600);
    EXPECT_TRUE(o.screen_set);
    EXPECT_EQ(o.scale, 2);
    EXPECT_TRUE(o.windowed);
    EXPECT_TRUE(o.standard_mode);
    EXPECT_TRUE(o.realtime);
    EXPECT_TRUE(o.headless) << "--realtime runs headless";
    EXPECT_EQ(o.events_file, "ev.txt");
    EXPECT_EQ(o.screenshot_file, "out.png");
    EXPECT_EQ(o.trace_file, "t.json");
    // This option keeps its word as text, while sharp_pictures becomes a flag.
    EXPECT_EQ(o.gpu_pictures, "on");
    EXPECT_FALSE(o.sharp_pictures);
    EXPECT_EQ(o.command_line, "/s");
}

TEST(Options, DriveDefaultsToFixedAndPathsBecomeAbsolute) {
    Parsed p = parse({"--drive", "g=relative/dir", "--data", "data"});
    ASSERT_TRUE(p.options);
    ASSERT_EQ(p.options->drives.size(), 1u);
    EXPECT_EQ(p.options->drives[0].type, "fixed");
    // The prefix depends on the directory the test runs in, so only the leading slash and the
    // given tail are checked.
    EXPECT_EQ(p.options->drives[0].path.front(), '/');
    EXPECT_NE(p.options->drives[0].path.find("relative/dir"), std::string::npos);
    EXPECT_EQ(p.options->data_dir.front(), '/');
}

// Host options end at the first word that is not one, or at "--", which is itself dropped. What
// follows is joined with single blanks and no longer read as options: after "-s", "--headless" is
// mere text and headless stays false. Blanks inside one argument survive, as in "two  words".
TEST(Options, ModuleCommandLine) {
    struct Case {
        std::initializer_list<const char*> args;
        const char* command_line;
        bool headless;
    };
    const Case cases[] = {
        {{"/s"}, "/s", false},
        {{"--headless", "/c:1234"}, "/c:1234", true},
        {{"--headless", "--", "--windowed", "x"}, "--windowed x", true},
        {{"-s", "--headless"}, "-s --headless", false},
        {{"--headless", "c", "two  words", "--data"}, "c two  words --data", true},
        {{"--"}, "", false},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        ASSERT_TRUE(p.options) << c.command_line;
        EXPECT_EQ(p.options->command_line, c.command_line);
        EXPECT_EQ(p.options->headless, c.headless) << c.command_line;
    }
}

// The screen-saver hack conventions: argv and $XSCREENSAVER_WINDOW to the window drawn
// into (none, the root, an id) and the module's command line.
TEST(Options, HackConventions) {
    // The two negative marks cannot meet a real window id. Zero can stand for the root because an
    // explicit id of 0 is refused, as a row below shows.
    constexpr long kNoHack = -1, kRoot = 0, kError = -2;
    struct Case {
        std::initializer_list<const char*> args;
        const char* env_window; // $XSCREENSAVER_WINDOW, or null
        long window;            // kNoHack, kRoot, kError or the id
        const char* command_line;
        bool own_window = false;
    };
    // An id on the command line beats the variable (77 over 0x99), and the variable's id beats
    // -root. --window-id is still found after "--" and taken out of the module's words, while
    // -window asks for a window of its own and ignores the variable. Switches such as -fps, -mono
    // and -visual with its value are accepted and leave no trace in the command line. A malformed
    // id is an error even when the variable holds a good one.
    const Case cases[] = {
        {{"--root"}, nullptr, kRoot, "/s"},
        {{"-root"}, nullptr, kRoot, "/s"},
        {{"-window-id", "4194306"}, nullptr, 4194306, "/s"},
        {{"--", "/s", "--window-id", "0x1A"}, nullptr, 0x1A, "/s"},
        {{"--root", "--", "/s", "--window-id", "0x60000F"}, nullptr, 0x60000F, "/s"},
        {{"--window-id=0x2b"}, nullptr, 0x2B, "/s"},
        {{}, "0x99", 0x99, "/s"},
        {{"-root"}, "0x99", 0x99, "/s"},
        {{"--window-id", "77"}, "0x99", 77, "/s"},
        {{"-fps", "--root"}, nullptr, kRoot, "/s"},
        {{"--root", "-no-fps", "-mono", "--install", "-noinstall", "-visual", "default"},
         nullptr,
         kRoot,
         "/s"},
        {{"--visual=best", "--headless", "-root", "/s"}, nullptr, kRoot, "/s"},
        {{"--root", "/c"}, nullptr, kRoot, "/c"},
        {{"-window"}, nullptr, kNoHack, "/s", true},
        {{"-window"}, "0x99", kNoHack, "/s", true},
        {{"-window", "/c"}, nullptr, kNoHack, "/c", true},
        {{"/s"}, nullptr, kNoHack, "/s"},
        {{"--headless", "-s"}, nullptr, kNoHack, "-s"},
        {{"--window-id", "0x"}, nullptr, kError, ""},
        {{"--window-id", "12ab"}, nullptr, kError, ""},
        {{"-window-id"}, nullptr, kError, ""},
        {{"-window-id", ""}, nullptr, kError, ""},
        {{"--window-id="}, "0x99", kError, ""},
        {{"--root", "-window-id", "0"}, nullptr, kError, ""},
        {{"-visual"}, nullptr, kError, ""},
        {{}, "junk", kError, ""},
    };
    for (const Case& c : cases) {
        // Rows have no names, so the arguments and the variable are spelled out for the failure
        // messages.
        std::string what;
        for (const char* a : c.args)
            what += std::string(a) + " ";
        if (c.env_window) {
            setenv("XSCREENSAVER_WINDOW", c.env_window, 1);
            what += std::string("with $XSCREENSAVER_WINDOW=") + c.env_window;
        } else {
            // Without this a row would inherit the id of the row before: "-fps --root" follows one
            // with 0x99 and would no longer get the root.
            unsetenv("XSCREENSAVER_WINDOW");
        }
        Parsed p = parse(c.args);
        // A refused line leaves no options to look into, so the row ends here, before anything is
        // dereferenced.
        if (c.window == kError) {
            EXPECT_FALSE(p.options) << what;
            EXPECT_EQ(p.status, 2) << what;
            continue;
        }
        ASSERT_TRUE(p.options) << what;
        EXPECT_EQ(p.options->hack, c.window != kNoHack) << what;
        if (c.window != kNoHack) {
            EXPECT_EQ(static_cast<long>(p.options->hack_window), c.window) << what;
        }
        EXPECT_EQ(p.options->command_line, c.command_line) << what;
        EXPECT_EQ(p.options->own_window, c.own_window) << what;
        EXPECT_EQ(p.options->windowed, c.own_window) << what;
    }
    // The last row left "junk" in the variable, which was just seen to be refused; it must go
    // before the next parses.
    unsetenv("XSCREENSAVER_WINDOW");
    Parsed sound = parse({"--root", "--sound"});
    ASSERT_TRUE(sound.options);
    EXPECT_TRUE(sound.options->sound);
    EXPECT_FALSE(parse({"--root"}).options->sound);
}

// The saver's switches give its settings for the run, in command-line order.
TEST(Options, SaverSwitchesSetTheSettingsOfTheRun) {
    // Each switch adds a pair, repeats included, so applying the list in order lets the last one
    // win: KeepAspect is 2 from "fill", then 0 from "stretch".
    Parsed p = parse({"--full-screen", "--keep-aspect", "fill", "--clip-time=90", "--shuffle",
                      "--no-sound", "--keep-aspect", "stretch", "--no-shuffle", "/s"});
    ASSERT_TRUE(p.options);
    const std::vector<std::pair<std::string, std::string>> want{
        {"FullScreen", "1"}, {"KeepAspect", "2"}, {"MaxClipTime", "90"}, {"Shuffle", "1"},
        {"NoSound", "1"},    {"KeepAspect", "0"}, {"Shuffle", "0"}};
    EXPECT_EQ(p.options->settings, want);
    EXPECT_FALSE(p.options->sound);
    EXPECT_EQ(p.options->command_line, "/s");
    // Sound is stored the other way round, --sound giving NoSound 0. "fit" is 1, and a clip time
    // of 0 is the lowest accepted, since -1 is refused below.
    Parsed q = parse({"--sound", "--no-full-screen", "--keep-aspect", "fit", "--clip-time", "0"});
    ASSERT_TRUE(q.options);
    EXPECT_TRUE(q.options->sound);
    EXPECT_EQ(
        q.options->settings,
        (std::vector<std::pair<std::string, std::string>>{
            {"NoSound", "0"}, {"FullScreen", "0"}, {"KeepAspect", "1"}, {"MaxClipTime", "0"}}));
}

// A background surface plays as a hack does (no input of its own, silent, /s by default).
TEST(Options, WaylandLayerAndOutput) {
    // The second parse expects no hack, which an id in the variable would turn into one.
    unsetenv("XSCREENSAVER_WINDOW");
    Parsed p = parse({"--layer", "background", "--output=DP-1", "--wayland"});
    ASSERT_TRUE(p.options);
    EXPECT_EQ(p.options->layer, "background");
    EXPECT_EQ(p.options->output_name, "DP-1");
    EXPECT_EQ(p.options->window_system, "wayland");
    // Neither --root nor a window id was given: the layer alone makes this a hack.
    EXPECT_TRUE(p.options->hack);
    EXPECT_EQ(p.options->command_line, "/s");
    Parsed x = parse({"--x11", "/s"});
    ASSERT_TRUE(x.options);
    EXPECT_EQ(x.options->window_system, "x11");
    EXPECT_FALSE(x.options->hack);
    EXPECT_TRUE(x.options->layer.empty());
}

TEST(Options, BadOptionsExitWithStatusTwo) {
    // The rows cover missing and empty values, numbers out of range, unknown words, and a value
    // given to a plain switch, as in "--headless=yes". A drive needs a letter, "=", a path that is
    // not empty and, after a comma, a known type.
    const std::initializer_list<const char*> bad[] = {
        {"--frobnicate"},
        {"--data"},
        {"--screen", "640"},
        {"--screen", "0x480"},
        {"--screen", "ax b"},
        {"--screen", "99999x480"},
        {"--scale", "0"},
        {"--scale", "x"},
        {"--drive", "C"},
        {"--drive", "1=/x"},
        {"--drive", "D=/x,floppy"},
        {"--drive", "D=,cdrom"},
        {"--headless=yes"},
        {"--events="},
        {"--window-id"},
        {"--gpu-pictures", "always"},
        {"--keep-aspect", "crop"},
        {"--keep-aspect"},
        {"--clip-time", "-1"},
        {"--clip-time", "65536"},
        {"--shuffle=yes"},
        {"--layer", "overlay"},
        {"--output"},
        {"--sharp-pictures", "auto"},
    };
    for (const auto& args : bad) {
        // Captured row by row, so that the newline count below proves one line of error for each
        // bad command line.
        testing::internal::CaptureStderr();
        Parsed p = parse(args);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(p.options) << *args.begin();
        EXPECT_EQ(p.status, 2) << *args.begin();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST(Options, HelpListsEveryOptionAndExitsZero) {
    testing::internal::CaptureStdout();
    Parsed p = parse({"--headless", "--help"});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(p.options);
    // Help gives no options either, so only the status tells it from an error: 0 here, 2 there.
    EXPECT_EQ(p.status, 0);
    for (const char* name :
         {"--data", "--drive", "--screen", "--scale", "--windowed", "--headless", "--realtime",
          "--standard-mode", "--events", "--screenshot", "--trace", "--gpu-pictures",
          "--sharp-pictures", "--sound,", "--full-screen,", "--keep-aspect", "--clip-time",
          "--shuffle,", "--layer", "--output", "--videos", "--help"})
        EXPECT_NE(out.find(std::string("\n  ") + name + " "), std::string::npos) << name;

    // -h is the same help, wherever host options may stand.
    for (auto args : {std::initializer_list<const char*>{"-h"}, {"--data", "/d", "-h", "/s"}}) {
        // The whole text must equal that of --help. In the second list -h stands after "--data /d"
        // but before "/s", where host options are still read.
        testing::internal::CaptureStdout();
        Parsed h = parse(args);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), out);
        EXPECT_FALSE(h.options);
        EXPECT_EQ(h.status, 0);
    }
}

} // namespace
