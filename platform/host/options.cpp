// The host's command line: host options first, then the module's own command line.
#include "host/host.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace host {

namespace {

// Turns argv into an Options value in two passes. The first walks the whole line, acts on the X
// screen saver words and copies the rest into a new argument list; the second reads that list from
// the left and applies host options up to the first word that isn't one. What remains is joined
// into the module's command line. The small parsers return false for a bad value and leave the
// message to parse_command_line. No Options comes back after an error (status 2), nor after --help
// or --version (status 0).
constexpr int kMaxScreenSide = 8192; // pixels; coordinates must fit the 16-bit API
constexpr int kMinScreenSide = 16;
// The messages for a bad --scale or --screen spell these limits out as text, so a change here must
// be made there too.
constexpr int kMaxScale = 16;

// --help prints each entry as one line. Adjacent literals without a comma between them are a
// single entry, as for --output.
constexpr const char* kHelp[] = {
    "--data DIR            folder of the virtual drives (default $XDG_DATA_HOME/vantle)",
    "--drive X=PATH[,TYPE] map drive X: to PATH; TYPE fixed (default), cdrom, removable, remote",
    "--videos DIR          list the clips of DIR (and its subfolders) in the library, this run",
    "--screen WxH          virtual screen size (default 640x480, full screen: the display's)",
    "--scale N             with a display: show each screen pixel as N x N",
    "--windowed            with a display: a window instead of full screen",
    "--renderer NAME       with a display: framebuffer, software, opengl... (default: cheapest)",
    "--gpu-pictures WHEN   clips scaled by a GPU renderer: auto (where GL is in hardware),",
    "                      on, off",
    "--wayland, --x11      the window system (default: Wayland where WAYLAND_DISPLAY is set)",
    "--layer LAYER         Wayland: play behind the desktop (background or bottom), no input",
    "--output NAME         Wayland: the output that shows the screen "
    "($SWAYLOCK_PLUGIN_OUTPUT_NAME)",
    "--sharp-pictures WHEN clips larger than their place drawn at the display's own",
    "                      resolution: on (default), off (at the screen's, scaled up)",
    "--headless            no display: virtual clock, sound discarded",
    "--realtime            headless, but on the wall clock",
    "--standard-mode       report standard mode instead of 386 enhanced mode",
    "--events FILE         run the automation script FILE",
    "--screenshot FILE     at the end of the run, write the screen as PNG",
    "--trace FILE          write what the platform observed as JSON lines",
    "--sound, --no-sound   the clips' sound on or off for this run (NoSound); a hack is",
    "                      silent unless --sound",
    "--full-screen, --no-full-screen  clips across the whole screen or not (FullScreen)",
    "--keep-aspect HOW     fit (whole picture, black bars), fill (cropped to the screen's",
    "                      proportions) or stretch (KeepAspect)",
    "--clip-time SECONDS   longest time a clip plays, from a random point (MaxClipTime;",
    "                      0: whole clips)",
    "--shuffle, --no-shuffle  random play shows every clip once before any repeats",
    "                      (Shuffle)",
    "--help (or -h)        show these options",
    "--version             show the version",
    "--                    end of host options; the rest is the module's command line",
    "-root, -window-id ID  hack mode: draw into the root window or window ID (hex or",
    "                      decimal; also $XSCREENSAVER_WINDOW), anywhere on the line",
    "-window               a window of its own; -fps -mono -install -visual V: ignored",
};

// The hack conventions of X screen savers, taken with one leading dash or two.
enum class HackWord { None, Root, WindowId, Window, Ignored, IgnoredWithValue };

// Strips the dashes and compares the rest, so -root and --root are the same word. The longer
// prefix is tested first; otherwise "--root" would lose one dash and match nothing. A name without
// a dash is None, which leaves a plain "root" to the module.
HackWord hack_word(std::string_view name) {
    if (name.rfind("--", 0) == 0)
        name.remove_prefix(2);
    else if (name.rfind("-", 0) == 0)
        name.remove_prefix(1);
    else
        return HackWord::None;
    if (name == "root")
        return HackWord::Root;
    if (name == "window-id")
        return HackWord::WindowId;
    if (name == "window")
        return HackWord::Window;
    if (name == "fps" || name == "no-fps" || name == "mono" || name == "install" ||
        name == "noinstall")
        return HackWord::Ignored;
    // Its value has to be swallowed with it: left in the list, the V of "-visual V" would end the
    // host options in the second pass.
    if (name == "visual")
        return HackWord::IgnoredWithValue;
    return HackWord::None;
}

// An X window id as screen-saver daemons and lockers pass it: hex with 0x, or decimal.
bool parse_window_id(std::string_view s, unsigned long* out) {
    int base = 10;
    // A bare "0x" is too short for this test, stays decimal and fails on the x.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    // Eight hex digits or ten decimal ones can't overflow the 64-bit sum. Leading zeros count
    // towards the limit.
    if (s.empty() || s.size() > 8 + (base == 10 ? 2 : 0))
        return false;
    unsigned long long v = 0;
    for (char c : s) {
        // In base 16 'f' gives 5 + 10 = 15; in base 10 a letter gives -1 and is refused.
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                    ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                    : -1;
        if (d < 0)
            return false;
        v = v * base + d;
    }
    // Ten decimal digits reach 9999999999, so the 32-bit bound still needs its own test. *out is
    // written only after it, so a failed call leaves the caller's value alone.
    if (v == 0 || v > 0xFFFFFFFFull)
        return false; // X ids are 29-bit; 0 is None
    *out = static_cast<unsigned long>(v);
    return true;
}

// A relative or empty XDG_DATA_HOME is passed over. An empty HOME is too, and the user's password
// entry then stands in for it; with neither, the path starts at the root, as
// "/.local/share/vantle".
std::string default_data_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/vantle";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h)
        home = h;
    else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        home = pw->pw_dir;
    return home + "/.local/share/vantle";
}

// If the path can't be made absolute, it comes back as given. Otherwise it is tidied as text
// alone, without resolving links: "a/../b" in /home becomes "/home/b".
std::string absolute(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// Takes digits alone, so a sign or a blank fails. At most nine digits keep the sum within an int,
// and *out changes only on success.
bool parse_int(std::string_view s, int lo, int hi, int* out) {
    if (s.empty() || s.size() > 9)
        return false;
    int v = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// "d=/srv/cd,cdrom" gives letter D, path /srv/cd and type cdrom. *d may be partly filled when this
// returns false, so the caller must not use it then.
bool parse_drive(const std::string& value, DriveMapping* d) {
    if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0])))
        return false;
    d->letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    std::string rest = value.substr(2);
    d->type = "fixed";
    // A comma introduces the type; a path that itself holds a comma names its type.
    if (auto comma = rest.rfind(','); comma != std::string::npos) {
        // The cut is at the last comma: "C=/a,b" fails on the type "b", while "C=/a,b,fixed" maps
        // the path "/a,b".
        d->type = rest.substr(comma + 1);
        rest.resize(comma);
        if (d->type != "fixed" && d->type != "cdrom" && d->type != "removable" &&
            d->type != "remote")
            return false;
    }
    // Catches a value such as "C=,cdrom", which is long enough for the first test but names no
    // path.
    if (rest.empty())
        return false;
    d->path = absolute(rest);
    return true;
}

} // namespace

// Both --help and a mistake return nullopt, so the caller has to tell them apart by *exit_status,
// which is set on every return. argv[0] must exist: it is copied without a look at argc.
std::optional<Options> parse_command_line(int argc, char** argv, int* exit_status) {
    Options o;
    o.data_dir = default_data_dir();

    auto fail = [&](const std::string& message) -> std::optional<Options> {
        std::fprintf(stderr, "vantle: %s (try --help)\n", message.c_str());
        *exit_status = 2;
        return std::nullopt;
    };

    // The hack conventions first, wherever they stand.
    bool root = false;
    std::string window_id;
    bool window_id_given = false; // an empty id is a bad one, not none
    // argv[0] keeps its place so that both passes can start at index 1. The list holds argv's own
    // pointers, not copies of the strings.
    std::vector<char*> args{argv[0]};
    // A "--" does not end this pass, so a hack word after it is still taken out of the line.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view name = arg, value;
        bool has_value = false;
        // Only a word that starts with a dash is split, and at its first '='; a later one stays in
        // the value.
        if (auto eq = arg.find('='); eq != std::string_view::npos && arg.rfind("-", 0) == 0) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        HackWord word = hack_word(name);
        // A switch written with a value isn't taken as a hack word. In the second pass "--root=1"
        // is then refused, while "-root=1" starts the module's command line.
        if (word == HackWord::None ||
            (has_value && word != HackWord::WindowId && word != HackWord::IgnoredWithValue)) {
            args.push_back(argv[i]);
            continue;
        }
        if (word == HackWord::WindowId || word == HackWord::IgnoredWithValue) {
            if (!has_value) {
                if (i + 1 >= argc)
                    return fail("option '" + std::string(name) + "' needs a value");
                // The next word is the value whatever it looks like, even with a leading dash. The
                // increment keeps it from being read again as an option.
                value = argv[++i];
            }
            if (word == HackWord::WindowId) {
                window_id = value;
                window_id_given = true;
            }
        } else if (word == HackWord::Root) {
            root = true;
        } else if (word == HackWord::Window) {
            o.own_window = true;
        }
    }
    const char* env_window = std::getenv("XSCREENSAVER_WINDOW");
    // The variable is a fallback: an id on the line or -window goes before it, and an empty one
    // counts as unset.
    if (!window_id_given && env_window && *env_window && !o.own_window) {
        window_id = env_window;
        window_id_given = true;
    }
    // An id wins over -root. With -root alone hack_window keeps its default.
    if (window_id_given) {
        if (!parse_window_id(window_id, &o.hack_window))
            return fail("bad window id '" + window_id + "' (want hex 0x... or decimal)");
        o.hack = true;
    } else if (root) {
        o.hack = true; // the root window
    }
    // -window overrides both: "-root -window" gives a window and no hack. An id on the line has
    // been checked by now, so a bad one still fails.
    if (o.own_window) {
        o.hack = false;
        o.hack_window = 0;
        o.windowed = true;
    }
    // From here on argc and argv mean the shortened list. args must not grow any more, since argv
    // points into its storage.
    argc = static_cast<int>(args.size());
    argv = args.data();

    // Declared outside the loop because its final value marks where the module's command line
    // starts.
    int i = 1;
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h")
            arg = "--help"; // the short form every program answers to
        // Skipping the marker keeps it out of the module's command line; a second "--" would be
        // passed on.
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg.rfind("--", 0) != 0)
            break; // the module's command line starts here

        std::string name = arg, value;
        bool has_value = false;
        // The split is at the first '=', so "--drive=C=/x" gives the name "--drive" and the value
        // "C=/x".
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        // A new option with a value must be listed here as well as in the chain below. Otherwise
        // "--name=value" is refused, and in "--name value" the value is read as the next word.
        auto needs_value = [](const std::string& n) {
            return n == "--data" || n == "--drive" || n == "--videos" || n == "--screen" ||
                   n == "--scale" || n == "--events" || n == "--screenshot" || n == "--trace" ||
                   n == "--renderer" || n == "--gpu-pictures" || n == "--sharp-pictures" ||
                   n == "--keep-aspect" || n == "--clip-time" || n == "--layer" || n == "--output";
        };
        if (needs_value(name)) {
            if (!has_value) {
                if (i + 1 >= argc)
                    return fail("option '" + name + "' needs a value");
                value = argv[++i];
            }
            // Catches "--data=" as well as an empty next word.
            if (value.empty())
                return fail("option '" + name + "' needs a value");
        } else if (has_value) {
            return fail("option '" + name + "' takes no value");
        }

        // Acts as soon as it is met: later options aren't looked at, but a mistake before it has
        // already ended the parse.
        if (name == "--help") {
            std::printf("usage: vantle [HOST OPTIONS] [--] [COMMAND LINE]\n");
            for (const char* line : kHelp)
                std::printf("  %s\n", line);
            *exit_status = 0;
            return std::nullopt;
        } else if (name == "--version") {
            std::printf("vantle %s\n", VANTLE_VERSION);
            *exit_status = 0;
            return std::nullopt;
        } else if (name == "--data") {
            o.data_dir = absolute(value);
        } else if (name == "--drive") {
            DriveMapping d;
            if (!parse_drive(value, &d))
                return fail("bad --drive '" + value +
                            "' (want X=PATH[,fixed|cdrom|removable|remote])");
            o.drives.push_back(d);
        } else if (name == "--videos") {
            o.videos.push_back(absolute(value));
        } else if (name == "--screen") {
            // For "800x600" x is 3, which gives "800" and "600". A second x stays in the height
            // and fails there as a non-digit.
            auto x = value.find_first_of("xX");
            int w = 0, h = 0;
            if (x == std::string::npos ||
                !parse_int(std::string_view(value).substr(0, x), kMinScreenSide, kMaxScreenSide,
                           &w) ||
                !parse_int(std::string_view(value).substr(x + 1), kMinScreenSide, kMaxScreenSide,
                           &h))
                return fail("bad --screen '" + value + "' (want WxH, each 16 to 8192)");
            o.screen_width = w;
            o.screen_height = h;
            // Without this flag a full-screen display works out its own size from the monitor.
            o.screen_set = true;
        } else if (name == "--scale") {
            if (!parse_int(value, 1, kMaxScale, &o.scale))
                return fail("bad --scale '" + value + "' (want 1 to 16)");
            // Tells "--scale 1" from no --scale at all; only without it may the display choose a
            // scale or a size to its liking.
            o.scale_set = true;
        } else if (name == "--windowed") {
            o.windowed = true;
        } else if (name == "--renderer") {
            o.renderer = value;
        } else if (name == "--gpu-pictures") {
            if (value != "auto" && value != "on" && value != "off")
                return fail("bad --gpu-pictures '" + value + "' (want auto, on or off)");
            o.gpu_pictures = value;
        } else if (name == "--wayland" || name == "--x11") {
            // Cutting the two dashes leaves "wayland" or "x11"; the later option wins.
            o.window_system = name.substr(2);
        } else if (name == "--layer") {
            if (value != "background" && value != "bottom")
                return fail("bad --layer '" + value + "' (want background or bottom)");
            o.layer = value;
            o.hack = true; // plays as a hack does: no input of its own, silent
        } else if (name == "--output") {
            o.output_name = value;
        } else if (name == "--sharp-pictures") {
            if (value != "on" && value != "off")
                return fail("bad --sharp-pictures '" + value + "' (want on or off)");
            o.sharp_pictures = value == "on";
        } else if (name == "--headless") {
            o.headless = true;
        } else if (name == "--realtime") {
            o.realtime = true;
            o.headless = true;
        } else if (name == "--standard-mode") {
            o.standard_mode = true;
        } else if (name == "--events") {
            o.events_file = value;
        } else if (name == "--screenshot") {
            o.screenshot_file = value;
        } else if (name == "--trace") {
            o.trace_file = value;
        } else if (name == "--sound" || name == "--no-sound") {
            // Settings of the saver's own section, for this run only (never written).
            o.sound = name == "--sound";
            // The setting is a negation, so --sound stores "0". Each use appends a pair, and
            // "--sound --no-sound" leaves both in the list in that order.
            o.settings.emplace_back("NoSound", o.sound ? "0" : "1");
        } else if (name == "--full-screen" || name == "--no-full-screen") {
            o.settings.emplace_back("FullScreen", name == "--full-screen" ? "1" : "0");
        } else if (name == "--shuffle" || name == "--no-shuffle") {
            o.settings.emplace_back("Shuffle", name == "--shuffle" ? "1" : "0");
        } else if (name == "--keep-aspect") {
            const char* v = value == "fit"       ? "1"
                            : value == "fill"    ? "2"
                            : value == "stretch" ? "0"
                                                 : nullptr;
            if (!v)
                return fail("bad --keep-aspect '" + value + "' (want fit, fill or stretch)");
            o.settings.emplace_back("KeepAspect", v);
        } else if (name == "--clip-time") {
            int seconds = 0;
            if (!parse_int(value, 0, 65535, &seconds))
                return fail("bad --clip-time '" + value + "' (want seconds, 0 to 65535)");
            // Written back from the number, so "007" is stored as "7".
            o.settings.emplace_back("MaxClipTime", std::to_string(seconds));
        } else {
            // Only words with two dashes get this far, so a misspelt host option is an error and
            // doesn't slip into the module's command line.
            return fail("unknown option '" + name + "'");
        }
    }
    // Words are joined by one blank without quoting: the arguments "a b" and "c" become "a b c".
    for (; i < argc; ++i) {
        if (!o.command_line.empty())
            o.command_line += ' ';
        o.command_line += argv[i];
    }
    // A default for a run with no words left; any word for the module replaces it. --layer counts
    // here too, since it sets hack.
    if (o.command_line.empty() && (o.hack || o.own_window))
        o.command_line = "/s";
    *exit_status = 0;
    return o;
}

} // namespace host
