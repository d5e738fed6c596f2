// The host: the one place that knows SDL, the wall clock, the terminal and the host's
// file system layout. Everything above it sees one screen, one input stream and one
// clock. The API here is plain C++ (no classic types) so that host/ depends on nothing.
//
// Two backends exist: headless (an in-memory screen and a virtual clock driven by the
// events script) and SDL2 (a real window or full screen, the wall clock). The choice is
// made once, by host::start(), from the command-line options.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// ---- Options --------------------------------------------------------------------------

struct DriveMapping {
    char letter = 'C'; // upper case
    std::string path;  // host folder (UTF-8)
    std::string type;  // "fixed", "cdrom", "removable" or "remote"
};

struct Options {
    std::string data_dir;             // --data, default $XDG_DATA_HOME/vantle
    std::vector<DriveMapping> drives; // --drive, in command-line order
    std::vector<std::string> videos;  // --videos, absolute, for this run only
    int screen_width = 640;           // --screen WxH
    int screen_height = 480;
    bool screen_set = false; // --screen was given (else full screen uses the display's size)
    int scale = 1;           // --scale N (display only)
    bool scale_set = false;  // --scale was given (else full screen fits the display)
    bool windowed = false;   // --windowed
    std::string renderer;    // --renderer NAME; "" picks the cheapest that is fast
    // --gpu-pictures: whether a GPU renderer scales clips itself ("auto": only where its
    // GL is in hardware; a software rasteriser scales them slower than the host does).
    std::string gpu_pictures = "auto";
    // --sharp-pictures: a clip larger than its place on the screen is drawn at the
    // output's resolution (off: into the screen, scaled up with it).
    bool sharp_pictures = true;
    // Set by the module before start(): with a display, its screen is a normal desktop
    // window (configuration mode), not full screen.
    bool desktop_window = false;
    bool headless = false;       // --headless
    bool realtime = false;       // --realtime (headless on the wall clock)
    bool standard_mode = false;  // --standard-mode
    std::string events_file;     // --events
    std::string screenshot_file; // --screenshot
    std::string trace_file;      // --trace
    std::string command_line;    // what follows the host options, joined by spaces
    // Hack mode: drawing into a window another program owns (a screen-saver daemon's,
    // a locker's, a settings program's preview), switched on by -root, -window-id ID
    // (anywhere on the line, single or double dash) or $XSCREENSAVER_WINDOW. No window,
    // input, grab or pointer of our own; the module's command line defaults to /s.
    bool hack = false;
    unsigned long hack_window = 0; // its X id; 0: the root window of the default screen
    bool own_window = false;       // -window: the hack conventions' "a window of its own"
    bool sound = false;            // --sound: sound in hack mode, which is silent otherwise
    // Keys of the module's own settings section that this run's switches set (--sound,
    // --no-sound, --full-screen, --keep-aspect, --clip-time, --shuffle...), in
    // command-line order (a later one wins). Read, never written.
    std::vector<std::pair<std::string, std::string>> settings;
    // --wayland or --x11: the window system; "" takes Wayland where WAYLAND_DISPLAY is
    // set (XWayland only when asked), else X.
    std::string window_system;
    // --layer: a Wayland surface behind the desktop ("background", "bottom") on the
    // output --output names (or $SWAYLOCK_PLUGIN_OUTPUT_NAME), playing as a hack does.
    std::string layer;
    std::string output_name; // --output; "" the first output
};

// Parses argv. On --help prints the options and returns std::nullopt with *exit_status 0;
// on a bad option prints one line to stderr and returns std::nullopt with *exit_status 2.
// First the screen-saver hack conventions are taken out wherever they stand (also after
// `--`, where a settings program appends them): -root, -window-id ID, -window and the
// ignored -fps, -no-fps, -mono, -install, -noinstall, -visual V, each with one dash or
// two. Then host options come first; `--` ends them, and so does the first argument that
// does not start with `--`. Everything after is the module's command line, joined by
// single spaces; with -root, -window-id, $XSCREENSAVER_WINDOW or -window an empty one
// becomes "/s". Both `--opt VALUE` and `--opt=VALUE` are accepted; --data and --drive
// paths become absolute. A window id is hex (0x60000F) or decimal (4194306).
std::optional<Options> parse_command_line(int argc, char** argv, int* exit_status);

// The options in force (valid after start()).
const Options& options();

// Opens the backend: the screen, the clock, the events script and the trace. Returns
// false (after printing one line) when a display was wanted and none could be opened;
// the caller then exits 1. An unreadable or malformed events script, or a trace file
// that cannot be created, is reported in one line and the process exits 2 at once.
bool start(const Options& options);

// Ends the run: writes --screenshot, the trace's "exit" line, ends the audio and
// exits the process with `status`. Never returns. Static destructors do not run (the
// run may end from inside a nested wait), so callers finish their own work first.
[[noreturn]] void exit_process(int status);

// ---- Signals --------------------------------------------------------------------------

// Installs the host's signal handlers. A program calls it first thing in main, so that a
// signal sent while it starts (a daemon's deactivation, a next-clip request) finds them;
// start() calls it where main did not. Until start() has finished, an ending signal ends
// the process at once with status 0 and SIGUSR1 does nothing.
void catch_signals();

// From start() on the host catches SIGTERM, SIGINT and SIGHUP (end the run) and SIGUSR1
// (go on to the next clip). In hack mode an ending signal ends the process at once, in
// the handler, with status 0: the window drawn into may already be gone, so nothing is
// left to finish. So does a second ending signal in any mode. Otherwise the request is
// handed to `on_end` on the main thread, from the next wait_event, poll_event or
// let_time_pass (a wait then returns as if its deadline had come), so that the program
// closes as it would on its own; a run still there 3 s later is ended. With no `on_end`
// the run ends there with status 0. SIGUSR1 calls `on_next` the same way; without one
// it does nothing. Either may be empty.
void set_signal_handlers(std::function<void()> on_end, std::function<void()> on_next);

// ---- Screen ---------------------------------------------------------------------------

// The screen surface: 32-bit XRGB (0x00RRGGBB), `width` pixels a row, no padding.
struct Screen {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};
Screen& screen();

// Marks a rectangle of the screen (right and bottom exclusive) as changed, so the next
// presentation copies it to the display. Cheap; called by every drawing primitive.
void mark_dirty(int left, int top, int right, int bottom);

// Copies the changed rectangles to the display now (no-op headless). Called by the
// platform when a video frame lands; waiting for input presents by itself.
void present();

// Holds the presentations the host makes by itself (when the program waits for input,
// and the 16 ms refresh while it is busy) until the next present() (a video frame
// landing), the first input event taken, or `max_ms` from now, whichever comes first;
// so that a screen being built for its first picture (a backdrop whose clip is still
// opening) appears whole, together with that picture.
void hold_presentation(uint32_t max_ms);

// ---- Pictures the display scales ----------------------------------------------------
//
// A clip's frames can go to the display instead of being scaled into the screen, so that
// they show at the output's own resolution while the rest of the screen keeps its
// whole-pixel scale. Two ways: a GPU renderer takes each frame at its own size and scales
// it (display_scales_pictures); any other display (the framebuffer, SDL's software
// renderer, a GPU renderer on software GL, a foreign window) has the host draw it through
// the owner's `fill`, straight from the decoded frame to its rectangle in output pixels,
// once a frame (display_sharpens_pictures). While such a picture is shown the screen under
// it is not kept up to date; the host makes it so (through `fill` at the screen's size)
// whenever it is needed: a drawing into that area by anything else (which also ends a
// GPU's picture, and takes that part out of one the host draws, so that windows above it
// show), hide_picture, and every reader of the screen's pixels (settle_screen).

// A picture at its own size: 8-bit YUV 4:2:0 in three planes, or one XRGB plane.
struct Picture {
    enum class Format { XRGB, I420 };
    Format format = Format::XRGB;
    bool full_range = false; // I420 with levels 0-255 (JPEG) rather than 16-235
    int width = 0, height = 0;
    const uint8_t* planes[3] = {};
    int pitches[3] = {}; // bytes a row, positive
};

// Draws the owner's current picture scaled to width x height into `dst` (XRGB, `stride`
// pixels a row); false when it has none.
using PictureFill = std::function<bool(uint32_t* dst, int width, int height, int stride)>;

// True when the display scales pictures itself: a GPU renderer whose GL is in hardware
// (or --gpu-pictures on); false headless and on the framebuffer, software and
// foreign-window paths.
bool display_scales_pictures();

// True when pictures shown over the screen are drawn at the output's resolution and
// that is finer than the screen's (the screen is shown at more than one output pixel a
// screen pixel), on any display; false headless, at scale 1 and with --sharp-pictures
// off. Where the display does not also scale pictures itself, show_picture reads only
// the picture's size, and the host draws it through `fill` at its output size.
bool display_sharpens_pictures();

// A rectangle of the screen (right, bottom exclusive).
struct PictureRect {
    int left, top, right, bottom;
};

// Shows `picture` scaled over the screen rectangle (right, bottom exclusive) from the
// next presentation on, replacing the owner's earlier picture (a new frame: `fill` now
// gives it). `visible`, when not empty, are the parts of the rectangle it shows in (its
// window's visible region): windows above the rest keep their pixels, and drawing there
// does not end the picture. False when the display cannot (headless, no texture for it,
// a GPU's picture partly covered): the caller draws into the screen.
bool show_picture(const void* owner, const Picture& picture, int left, int top, int right,
                  int bottom, PictureFill fill, const std::vector<PictureRect>& visible = {});
// Whether the owner's picture is still shown (a drawing over it ends it).
bool picture_shown(const void* owner);
// Whether any picture is shown (cheap: drawing code asks before every screen access).
bool pictures_shown();
// Ends the owner's picture; with `settle` the screen under it holds it first.
void hide_picture(const void* owner, bool settle);
// Makes the screen under the rectangle hold the pictures shown over it, for code about
// to read those pixels.
void settle_screen(int left, int top, int right, int bottom);

// How a screen fits an output of `output_width` x `output_height` pixels (a display, a
// monitor, a foreign window). An output of at least 640 x 480 gets a screen of
// (w / k) x (h / k) shown at the integral scale k = max(1, min(w / 640, h / 480)); a
// smaller one gets a 640 x 480 screen scaled down to fit, with black bars. `dest` is
// where the screen lands in the output (centred; what it leaves is black); `scale` is k,
// or 0 when the screen is scaled down.
struct ScreenFit {
    int width = 640;
    int height = 480;
    int scale = 1;
    int dest_x = 0, dest_y = 0, dest_width = 640, dest_height = 480;
};
ScreenFit fit_screen(int output_width, int output_height);

// True when the screen is shown in a window that the desktop's window manager frames
// (--windowed, or a desktop window): its title bar and icon are the window's, set here.
bool framed_window();
void set_window_title(std::string_view cp1252_title);
void set_window_icon(const uint32_t* argb, int width, int height);

// For a saver that a password protects: takes the keyboard and the pointer for the
// screen's window as a screen locker does, so that no other program and no window
// manager's shortcut (another desktop, another window) gets input while it runs. Waits
// up to a second while another client holds them. False, after one line on standard
// error, when they cannot be had (or the display cannot grab): then they are not
// held, and input still goes where the server sends it. Headless it holds nothing and
// returns true. Held until the process ends. It is no lock of the session: a switch
// to another virtual terminal is beyond any X client.
bool hold_input();

// Writes the current screen as a PNG file. Returns false on an I/O error. While the
// display draws a picture at its own resolution (display_sharpens_pictures), the file is
// what the display shows: the screen at the output's scale with the picture over it.
bool write_png(const std::string& path);

// ---- Clock ----------------------------------------------------------------------------

// The tick count in milliseconds. With a display or with --realtime it is the wall
// clock's count since the host booted (so it starts elsewhere each run, and wraps after
// 49.7 days); headless it is the virtual clock, which starts at 0 and repeats each run.
uint32_t now_ms();
bool virtual_clock();

// For loops that watch the clock without waiting (a GetTickCount busy-wait, a PeekMessage
// loop with nothing to do): under the virtual clock, lets up to `ms` pass as a wait with
// nothing happening would, stopping at the next script command's time. Past the end of
// an exhausted script it ends the run with status 3, as a wait does. No-op on the wall
// clock.
void let_time_pass(uint32_t ms);

// Nanoseconds since 1970 on the clock the host's file system stamps modification times
// with (the real time, whatever clock the run uses), for judging how fresh a stamp is.
int64_t file_clock_ns();

// Registers work to run whenever the program is about to wait for input, and once more
// when the run ends (before the screenshot and the exit line): the kernel writes its
// pending profile changes there. Hooks run in registration order.
void add_idle_hook(void (*hook)());

// ---- Input ----------------------------------------------------------------------------

// Quit: the user asked the display to close (the window's close button, SDL_QUIT, the
// session ending). It carries no key or button; the window system answers it by
// posting WM_CLOSE to the active top-level window. Never produced headless.
enum class InputKind { MouseMove, ButtonDown, ButtonUp, KeyDown, KeyUp, Wheel, Drop, Quit };

enum class MouseButton { Left, Right, Middle };

struct InputEvent {
    InputKind kind = InputKind::MouseMove;
    uint32_t time = 0; // clock time of the event
    int x = 0, y = 0;  // screen position of the mouse (all kinds)
    MouseButton button = MouseButton::Left;
    int wheel = 0;       // Wheel: notches turned, away from the user > 0
    uint16_t vk = 0;     // virtual-key code (VK_* values of the classic API)
    uint16_t scan = 0;   // scan code for the lParam bits
    bool repeat = false; // auto-repeat of a held key
    bool extended = false;
    // For KeyDown: the character the key produces with the current shift state (cp1252),
    // or 0. The window system's TranslateMessage turns it into WM_CHAR. Letters, digits,
    // punctuation, space, RETURN 0x0D, ESCAPE 0x1B, TAB 9, BACK 8; control+letter gives
    // 1..26. A character no key makes (an accented letter typed through an input method
    // or by a script's `type`) arrives as a KeyDown with vk 0 and the character in ch.
    uint8_t ch = 0;
    // For Drop: the host path (UTF-8) of the file or folder a file manager dropped at
    // (x, y); one event per item.
    std::string path;
};

// Waits until an input event is available or the clock reaches `deadline_ms`
// (UINT32_MAX: no deadline). Presents the screen first. Returns true with the event in
// *out, or false when the deadline came. Under the virtual clock, the clock jumps to the
// earlier of the deadline and the next script command; when the script is exhausted
// and nothing else can happen (no deadline, or the program still waits after the last
// command), the run ends with exit status 3. Exhausted: every command has run and the
// script's last `wait` is over (headless without --events the script is empty). The
// wait that would pass the end ends the run; one whose deadline comes first, or has
// already passed, returns false as usual. With a display and no --events there is no
// script and the run never ends this way.
bool wait_event(uint32_t deadline_ms, InputEvent* out);

// Events scripts: each command happens once the clock has reached its script time and
// the program looks for input with none pending, one command at a time. Input commands
// run in wait_event and poll_event; a `shot` runs only in wait_event, when the program
// has gone idle, so a `shot` after a `click` shows the screen after the program handled
// the click and repainted. With a display or --realtime the script runs on the wall
// clock and its input arrives alongside real input. A `dblclick` is two clicks 5 ms
// apart. wait_event, poll_event and present are for the main thread only.

// Takes an input event that is already available without waiting (and without moving
// the virtual clock). Returns false when there is none. Presents the screen when 16 ms
// have passed since the last presentation. Runs a script input command that has come due.
bool poll_event(InputEvent* out);

// Queues an input event as if it had just happened (tests, automation from inside the
// process). It is handled as real input is: the position is clamped, a button event at a
// new position is preceded by a MouseMove, the time is the clock's, and the state that
// cursor_pos and key_down report follows it.
void inject_input(const InputEvent& e);

// The state of the real (or scripted) input, for GetCursorPos and GetAsyncKeyState. The
// state changes when an event happens (is queued), not when it is taken. key_down also
// answers for the mouse buttons: VK_LBUTTON 1, VK_RBUTTON 2, VK_MBUTTON 4.
void cursor_pos(int* x, int* y);
bool key_down(uint16_t vk);

// Moves the pointer (SetCursorPos); confines it to a rectangle (ClipCursor, right and
// bottom exclusive), or frees it when `clip` is false. Moving the pointer produces no
// MouseMove event; scripted and real movement stay inside the clip rectangle.
void set_cursor_pos(int x, int y);
void clip_cursor(bool clip, int left, int top, int right, int bottom);

// The host cursor, made from a cursor resource: `width` x `height` ARGB pixels
// (0 alpha = transparent) with its hot spot. An id from make_cursor is passed to
// set_cursor; 0 means no cursor (hidden).
int make_cursor(const uint32_t* argb, int width, int height, int hot_x, int hot_y);
void set_cursor(int cursor_id);

// A short sound for MessageBeep (no-op headless).
void beep(int type);

// ---- Audio ----------------------------------------------------------------------------

// One audio stream, 16-bit signed stereo at `rate` (interleaved, `frames` frames of two
// samples). Headless, or when no audio device opens, the samples are discarded but the
// queue drains at `rate` frames a second of the host clock, so waiting for it to empty
// ends. audio_queued_frames counts frames not yet played. Returns 0 on failure.
int audio_open(int rate);
void audio_queue(int stream, const int16_t* samples, size_t frames);
size_t audio_queued_frames(int stream);
void audio_clear(int stream);
// Holds playback (the queue keeps its frames, and a discarding stream stops draining)
// or resumes it. Streams open playing.
void audio_pause(int stream, bool paused);
void audio_close(int stream);

// ---- Trace ----------------------------------------------------------------------------

// One line of the --trace file: {"t":now,"ev":"..."} followed by the fields added.
// Strings given here are cp1252 and are written as UTF-8 JSON strings.
class TraceLine {
public:
    explicit TraceLine(std::string_view ev);
    ~TraceLine(); // writes the line (if a trace file is open)
    TraceLine(const TraceLine&) = delete;
    TraceLine& operator=(const TraceLine&) = delete;

    TraceLine& str(std::string_view key, std::string_view cp1252_value);
    TraceLine& null(std::string_view key);
    TraceLine& num(std::string_view key, long long value);
    TraceLine& rect(std::string_view key, int left, int top, int right, int bottom);

private:
    std::string text_;
    bool active_;
};

bool tracing();

// ---- Text conversion ------------------------------------------------------------------

std::string cp1252_to_utf8(std::string_view s);
// Characters with no cp1252 form become '?'. Returns false when any did.
bool utf8_to_cp1252(std::string_view s, std::string* out);

} // namespace host
