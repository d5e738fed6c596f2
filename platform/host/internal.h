// What the host's own files share: the display backend interface, the input queue that
// backends and the events script feed, and helpers for text and time.
#pragma once

#include "host/host.h"

#include <memory>

namespace host {

// cp1252 <-> Unicode, one character; and a cp1252 string as a quoted JSON string.
uint32_t cp1252_to_unicode(uint8_t c);
std::optional<uint8_t> unicode_to_cp1252(uint32_t cp);
std::string json_quote_cp1252(std::string_view s);

struct Rect {
    int left, top, right, bottom;
};

struct View; // present.h

// A pipe that wakes a presenter's poll from another thread (Display::wake): the read end
// goes into the poll, wake() writes a byte, drain() empties it once the poll returned.
class WakePipe {
public:
    WakePipe() = default;
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;
    ~WakePipe() { close(); }
    bool open();       // false when no pipe can be made
    void close();      // both ends
    void wake() const; // never blocks: a full pipe wakes the poll already
    void drain() const;
    int read_fd() const { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
};

// A real display. Headless there is none; every caller checks for that, so the
// headless backend is simply "no display". All calls come from the main thread.
class Display {
public:
    virtual ~Display() = default;
    // The virtual screen size the display settled on.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Uploads the dirty rectangles of the screen and shows the result.
    virtual void present(const std::vector<Rect>& dirty) = 0;
    // Moves pending real input into the input queue (through post_mouse / post_key /
    // post_event); waits at most `timeout_ms` (UINT32_MAX: forever) for some first.
    virtual void pump(uint32_t timeout_ms) = 0;
    virtual void warp(int x, int y) = 0;
    // Keeps the real pointer inside `r` (screen pixels), or lets it go.
    virtual void confine(bool on, const Rect& r) = 0;
    // Where the real pointer is, in screen pixels (possibly off the screen).
    virtual void pointer(int* x, int* y) = 0;
    virtual int make_cursor(const uint32_t* argb, int width, int height, int hot_x, int hot_y) = 0;
    virtual void set_cursor(int cursor_id) = 0;
    // The title and icon of a window the desktop frames; a display that is no such
    // window (full screen, a foreign window) keeps the defaults.
    virtual bool framed() const { return false; }
    virtual void set_title(const std::string& /*utf8*/) {}
    virtual void set_icon(const uint32_t* /*argb*/, int /*width*/, int /*height*/) {}
    // Pictures the display scales (see host.h): shown from the next present() over the
    // screen rectangle `dest` until dropped. A display without a GPU renderer says no.
    virtual bool scales_pictures() const { return false; }
    virtual bool set_picture(const void* /*owner*/, const Picture& /*picture*/,
                             const Rect& /*dest*/) {
        return false;
    }
    virtual void drop_picture(const void* /*owner*/) {}
    // Where the screen shows in the output now (false without an output of pixels).
    virtual bool output_view(View* /*view*/) const { return false; }
    // Whether the presenter draws pictures at the output's resolution itself, through
    // compose_pictures or output_pictures (present.h), when it does not scale them.
    virtual bool composes_pictures() const { return false; }
    virtual void close() = 0;
    // Makes a pump that waits return soon. Called from another thread (a signal came).
    virtual void wake() {}
    // Takes the keyboard and pointer for the screen's window, as a locker does (see
    // hold_input in host.h). A display that cannot says no.
    virtual bool hold_input() { return false; }
};

// Whether the program runs in a Wayland session: --wayland, or WAYLAND_DISPLAY names one
// and no window system was asked for.
bool wayland_session(const Options& options);

// Opens the SDL window for `options` (the screen size comes from --screen or the
// display). On failure returns null with a one-line reason in *error.
std::unique_ptr<Display> open_sdl_display(const Options& options, std::string* error);

// The X presenter for a window another program owns (hack mode): draws into it and
// nothing else. On failure returns null with a one-line reason in *error.
std::unique_ptr<Display> open_foreign_window(const Options& options, std::string* error);

// The Wayland presenter (wayland_display.cpp): layer surfaces over every output (or one
// behind the desktop), or xdg toplevels. On failure returns null with a reason.
std::unique_ptr<Display> open_wayland_display(const Options& options, std::string* error);

// Input from a backend or the script. Mouse positions are clamped to the screen and the
// clip rectangle; a button event at a new position is preceded by a MouseMove. Key
// events get the repeat flag from the key state. Each updates the state that cursor_pos
// and key_down report, stamps the event with the clock and queues it.
void post_mouse(InputKind kind, MouseButton button, int x, int y);
// A turn of the mouse wheel at the cursor.
void post_wheel(int notches);
// A file or folder (host path, UTF-8) dropped at a screen point: the mouse moves there
// first.
void post_drop(int x, int y, const std::string& path);
void post_key(InputKind kind, uint16_t vk, uint16_t scan, bool extended, uint8_t ch);
// Key releases for every key still held (not the mouse buttons): a window that lost the
// keyboard never hears of the keys let go elsewhere.
void release_held_keys();
void post_event(const InputEvent& e);
// The most recently queued event if it is still queued, else null (the SDL backend
// fills in the character of a key from the text-input event that follows it).
InputEvent* last_queued_event();

// The milliseconds since start() began: what the events script and the trace count in.
uint32_t run_ms();

// Audio: whether streams may use a real device, and closing them all at exit.
void audio_use_device(bool real);
void audio_shutdown();
void audio_beep(int type);

// The trace file, opened by start() and closed by exit_process().
bool trace_open(const std::string& path);
void trace_close();

} // namespace host
