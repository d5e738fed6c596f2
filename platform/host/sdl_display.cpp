// The SDL2 display: a full-screen (or windowed) view of the virtual screen, presented
// from dirty rectangles, with real mouse and keyboard input turned into InputEvents.
#include "host/internal.h"
#include "host/keys.h"

#include <SDL.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace host {

namespace {

constexpr uint32_t kWarpEchoMs = 200; // a warp's own motion event arrives within this

// SDL scancodes to virtual keys. Letters are taken from the keycode (the layout's
// letter), everything else by position. `nav` is the key a keypad key means with Num
// Lock off; keypad keys are never extended, the grey ones always.
struct KeyRow {
    SDL_Scancode sc;
    uint16_t vk;
    uint16_t nav;
    int ext; // 0: as the key says, 1: extended, -1: never
};

// clang-format off
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_RETURN, vk::RETURN, 0, 0},     {SDL_SCANCODE_ESCAPE, vk::ESCAPE, 0, 0},
    {SDL_SCANCODE_BACKSPACE, vk::BACK, 0, 0},    {SDL_SCANCODE_TAB, vk::TAB, 0, 0},
    {SDL_SCANCODE_SPACE, vk::SPACE, 0, 0},       {SDL_SCANCODE_MINUS, vk::OEM_MINUS, 0, 0},
    {SDL_SCANCODE_EQUALS, vk::OEM_PLUS, 0, 0},   {SDL_SCANCODE_LEFTBRACKET, vk::OEM_4, 0, 0},
    {SDL_SCANCODE_RIGHTBRACKET, vk::OEM_6, 0, 0}, {SDL_SCANCODE_BACKSLASH, vk::OEM_5, 0, 0},
    {SDL_SCANCODE_NONUSHASH, vk::OEM_5, 0, 0},   {SDL_SCANCODE_SEMICOLON, vk::OEM_1, 0, 0},
    {SDL_SCANCODE_APOSTROPHE, vk::OEM_7, 0, 0},  {SDL_SCANCODE_GRAVE, vk::OEM_3, 0, 0},
    {SDL_SCANCODE_COMMA, vk::OEM_COMMA, 0, 0},   {SDL_SCANCODE_PERIOD, vk::OEM_PERIOD, 0, 0},
    {SDL_SCANCODE_SLASH, vk::OEM_2, 0, 0},       {SDL_SCANCODE_NONUSBACKSLASH, 0xE2, 0, 0},
    {SDL_SCANCODE_CAPSLOCK, vk::CAPITAL, 0, 0},  {SDL_SCANCODE_PRINTSCREEN, vk::SNAPSHOT, 0, 1},
    {SDL_SCANCODE_SCROLLLOCK, vk::SCROLL, 0, 0}, {SDL_SCANCODE_PAUSE, vk::PAUSE, 0, 0},
    {SDL_SCANCODE_INSERT, vk::INSERT, 0, 0},     {SDL_SCANCODE_HOME, vk::HOME, 0, 0},
    {SDL_SCANCODE_PAGEUP, vk::PRIOR, 0, 0},      {SDL_SCANCODE_DELETE, vk::DEL, 0, 0},
    {SDL_SCANCODE_END, vk::END, 0, 0},           {SDL_SCANCODE_PAGEDOWN, vk::NEXT, 0, 0},
    {SDL_SCANCODE_RIGHT, vk::RIGHT, 0, 0},       {SDL_SCANCODE_LEFT, vk::LEFT, 0, 0},
    {SDL_SCANCODE_DOWN, vk::DOWN, 0, 0},         {SDL_SCANCODE_UP, vk::UP, 0, 0},
    {SDL_SCANCODE_NUMLOCKCLEAR, vk::NUMLOCK, 0, 0},
    {SDL_SCANCODE_KP_DIVIDE, vk::DIVIDE, 0, 1},  {SDL_SCANCODE_KP_MULTIPLY, vk::MULTIPLY, 0, 0},
    {SDL_SCANCODE_KP_MINUS, vk::SUBTRACT, 0, 0}, {SDL_SCANCODE_KP_PLUS, vk::ADD, 0, 0},
    {SDL_SCANCODE_KP_ENTER, vk::RETURN, 0, 1},
    {SDL_SCANCODE_KP_1, vk::NUMPAD0 + 1, vk::END, -1},  {SDL_SCANCODE_KP_2, vk::NUMPAD0 + 2, vk::DOWN, -1},
    {SDL_SCANCODE_KP_3, vk::NUMPAD0 + 3, vk::NEXT, -1}, {SDL_SCANCODE_KP_4, vk::NUMPAD0 + 4, vk::LEFT, -1},
    {SDL_SCANCODE_KP_5, vk::NUMPAD0 + 5, vk::CLEAR, -1}, {SDL_SCANCODE_KP_6, vk::NUMPAD0 + 6, vk::RIGHT, -1},
    {SDL_SCANCODE_KP_7, vk::NUMPAD0 + 7, vk::HOME, -1}, {SDL_SCANCODE_KP_8, vk::NUMPAD0 + 8, vk::UP, -1},
    {SDL_SCANCODE_KP_9, vk::NUMPAD0 + 9, vk::PRIOR, -1}, {SDL_SCANCODE_KP_0, vk::NUMPAD0, vk::INSERT, -1},
    {SDL_SCANCODE_KP_PERIOD, vk::DECIMAL, vk::DEL, -1},
    {SDL_SCANCODE_LCTRL, vk::CONTROL, 0, 0},     {SDL_SCANCODE_RCTRL, vk::CONTROL, 0, 1},
    {SDL_SCANCODE_LSHIFT, vk::SHIFT, 0, 0},      {SDL_SCANCODE_RSHIFT, vk::SHIFT, 0, 0},
    {SDL_SCANCODE_LALT, vk::MENU, 0, 0},         {SDL_SCANCODE_RALT, vk::MENU, 0, 1},
};
// clang-format on

struct KeyInfo {
    uint16_t vk = 0;
    uint16_t scan = 0;
    bool extended = false;
};

KeyInfo map_key(const SDL_Keysym& k) {
    KeyInfo info;
    SDL_Scancode sc = k.scancode;
    if (k.sym >= 'a' && k.sym <= 'z') {
        info.vk = static_cast<uint16_t>(k.sym - 'a' + 'A');
    } else if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        info.vk = static_cast<uint16_t>('A' + (sc - SDL_SCANCODE_A));
    } else if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) {
        info.vk = static_cast<uint16_t>(sc == SDL_SCANCODE_0 ? '0' : '1' + (sc - SDL_SCANCODE_1));
    } else if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) {
        info.vk = static_cast<uint16_t>(vk::F1 + (sc - SDL_SCANCODE_F1));
    } else {
        for (const KeyRow& row : kKeys) {
            if (row.sc != sc)
                continue;
            bool nav = row.nav && !(k.mod & KMOD_NUM);
            info.vk = nav ? row.nav : row.vk;
            info.extended = row.ext == 1 || (row.ext == 0 && vk::extended(info.vk));
            info.scan = vk::scan_code(row.nav ? row.nav : row.vk);
            return info;
        }
        return info;
    }
    info.scan = vk::scan_code(info.vk);
    return info;
}

// A cp1252 rendering of UTF-8 text; empty when it holds what the code page lacks.
std::string text_to_cp1252(const char* utf8) {
    std::string out;
    if (!utf8_to_cp1252(utf8, &out))
        out.clear();
    return out;
}

class SdlDisplay final : public Display {
public:
    ~SdlDisplay() override { close(); }

    bool open(const Options& o, std::string* error);

    int width() const override { return width_; }
    int height() const override { return height_; }
    void present(const std::vector<Rect>& dirty) override;
    void pump(uint32_t timeout_ms) override;
    void warp(int x, int y) override;
    void pointer(int* x, int* y) override;
    void confine(bool on, const Rect& r) override;
    int make_cursor(const uint32_t* argb, int w, int h, int hot_x, int hot_y) override;
    void set_cursor(int cursor_id) override;
    void close() override;
    void wake() override {
        SDL_Event e{};
        e.type = SDL_USEREVENT; // thread-safe; ends an SDL_WaitEvent, and pump ignores it
        SDL_PushEvent(&e);
    }

private:
    void handle(const SDL_Event& e);
    void text_input(const char* utf8);
    // The releases of keys held when the window lost the keyboard never reach it.
    void release_keys();
    // Where the window shows the screen: the offset of its top left corner in the window
    // and the factor by which it is scaled.
    struct View {
        double x, y, scale;
    };
    View view() const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    bool render_needed_ = true;
    std::vector<SDL_Cursor*> cursors_;

    // A warp moves the real pointer, and X reports that as motion: drop that echo.
    bool warp_pending_ = false;
    int warp_x_ = 0, warp_y_ = 0;
    uint32_t warp_time_ = 0;

    // The last key down made a printable character from the US table; the text-input
    // event that follows gives the layout's real character.
    bool down_awaits_text_ = false;
    uint16_t awaited_vk_ = 0;
    uint8_t fallback_ch_ = 0;
};

bool SdlDisplay::open(const Options& o, std::string* error) {
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Only a real display will do: SDL would otherwise fall back to its off-screen
    // driver when none is there. Wayland is tried only where a session could run it.
    if (!std::getenv("SDL_VIDEODRIVER")) {
        std::string drivers;
        if (const char* d = std::getenv("DISPLAY"); d && *d)
            drivers += "x11,";
        if (std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR"))
            drivers += "wayland,";
        drivers += "KMSDRM";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = std::string("no display to open (") + SDL_GetError() +
                 "); use --headless to run without one";
        return false;
    }
    SDL_Rect bounds{0, 0, 640, 480};
    if (SDL_GetDisplayBounds(0, &bounds) != 0) {
        *error = std::string("cannot read the display's size: ") + SDL_GetError();
        return false;
    }
    int scale = std::max(1, o.scale);
    if (o.screen_set || o.windowed) {
        width_ = o.screen_width;
        height_ = o.screen_height;
    } else {
        width_ = std::max(16, bounds.w / scale);
        height_ = std::max(16, bounds.h / scale);
    }

    if (o.windowed) {
        window_ = SDL_CreateWindow("Vantle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width_ * scale, height_ * scale, SDL_WINDOW_SHOWN);
    } else {
        // A borderless, top-most window over the display's bounds covers the display
        // with or without a window manager; with one, full-screen state keeps panels off.
        window_ = SDL_CreateWindow("Vantle", bounds.x, bounds.y, bounds.w, bounds.h,
                                   SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS |
                                       SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    if (!window_) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_RaiseWindow(window_);
    bool integral = o.windowed || (bounds.w % width_ == 0 && bounds.h % height_ == 0 &&
                                   bounds.w / width_ == bounds.h / height_);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, integral ? "nearest" : "linear");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_)
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
        *error = std::string("cannot draw into the window: ") + SDL_GetError();
        return false;
    }
    SDL_RenderSetLogicalSize(renderer_, width_, height_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 width_, height_);
    if (!texture_) {
        *error = std::string("cannot make the screen texture: ") + SDL_GetError();
        return false;
    }
    SDL_StartTextInput();
    return true;
}

void SdlDisplay::present(const std::vector<Rect>& dirty) {
    if (dirty.empty() && !render_needed_)
        return;
    const Screen& s = screen();
    for (const Rect& r : dirty) {
        SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
        SDL_UpdateTexture(texture_, &area, s.pixels + static_cast<size_t>(r.top) * s.width + r.left,
                          s.width * 4);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    render_needed_ = false;
}

void SdlDisplay::pump(uint32_t timeout_ms) {
    if (timeout_ms == UINT32_MAX)
        SDL_WaitEvent(nullptr);
    else if (timeout_ms > 0)
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(timeout_ms, INT_MAX)));
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(e);
}

void SdlDisplay::handle(const SDL_Event& e) {
    if (e.type != SDL_TEXTINPUT && e.type != SDL_KEYUP)
        down_awaits_text_ = e.type == SDL_KEYDOWN && down_awaits_text_;
    switch (e.type) {
    case SDL_QUIT: {
        InputEvent q;
        q.kind = InputKind::Quit;
        cursor_pos(&q.x, &q.y);
        post_event(q);
        break;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            render_needed_ = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            release_keys();
        break;
    case SDL_MOUSEMOTION: {
        int x = e.motion.x, y = e.motion.y;
        if (warp_pending_) {
            bool echo = std::abs(x - warp_x_) <= 1 && std::abs(y - warp_y_) <= 1;
            if (echo || SDL_GetTicks() - warp_time_ > kWarpEchoMs)
                warp_pending_ = false;
            if (echo)
                break;
        }
        post_mouse(InputKind::MouseMove, MouseButton::Left, x, y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        MouseButton b;
        if (e.button.button == SDL_BUTTON_LEFT)
            b = MouseButton::Left;
        else if (e.button.button == SDL_BUTTON_RIGHT)
            b = MouseButton::Right;
        else if (e.button.button == SDL_BUTTON_MIDDLE)
            b = MouseButton::Middle;
        else
            break;
        post_mouse(e.type == SDL_MOUSEBUTTONDOWN ? InputKind::ButtonDown : InputKind::ButtonUp, b,
                   e.button.x, e.button.y);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        KeyInfo k = map_key(e.key.keysym);
        if (!k.vk)
            break;
        if (e.type == SDL_KEYUP) {
            post_key(InputKind::KeyUp, k.vk, k.scan, k.extended, 0);
            break;
        }
        SDL_Keymod mod = static_cast<SDL_Keymod>(e.key.keysym.mod);
        uint8_t ch = vk::char_for_key(k.vk, mod & KMOD_SHIFT, mod & KMOD_CTRL, mod & KMOD_CAPS);
        post_key(InputKind::KeyDown, k.vk, k.scan, k.extended, ch);
        down_awaits_text_ = ch >= 0x20;
        awaited_vk_ = k.vk;
        fallback_ch_ = ch;
        break;
    }
    case SDL_TEXTINPUT:
        text_input(e.text.text);
        break;
    default:
        break;
    }
}

void SdlDisplay::text_input(const char* utf8) {
    std::string text = text_to_cp1252(utf8);
    if (text.empty())
        return;
    size_t from = 0;
    if (down_awaits_text_) {
        InputEvent* last = last_queued_event();
        if (last && last->kind == InputKind::KeyDown && last->vk == awaited_vk_) {
            last->ch = static_cast<uint8_t>(text[0]);
            from = 1;
        } else if (static_cast<uint8_t>(text[0]) == fallback_ch_) {
            from = 1; // the program already has this character
        }
    }
    down_awaits_text_ = false;
    for (size_t i = from; i < text.size(); ++i) {
        post_key(InputKind::KeyDown, 0, 0, false, static_cast<uint8_t>(text[i]));
        post_key(InputKind::KeyUp, 0, 0, false, 0);
    }
}

void SdlDisplay::release_keys() {
    for (uint16_t v = 1; v < 256; ++v) {
        if (v == vk::LBUTTON || v == vk::RBUTTON || v == vk::MBUTTON || !key_down(v))
            continue;
        post_key(InputKind::KeyUp, v, vk::scan_code(v), vk::extended(v), 0);
    }
}

SdlDisplay::View SdlDisplay::view() const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    double k = std::min(static_cast<double>(ww) / width_, static_cast<double>(wh) / height_);
    return View{(ww - width_ * k) / 2, (wh - height_ * k) / 2, k};
}

void SdlDisplay::warp(int x, int y) {
    // Relative to the root, so that it works before the window is first shown too.
    View v = view();
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window_, &wx, &wy);
    SDL_WarpMouseGlobal(wx + static_cast<int>(v.x + (x + 0.5) * v.scale),
                        wy + static_cast<int>(v.y + (y + 0.5) * v.scale));
    warp_pending_ = true;
    warp_x_ = x;
    warp_y_ = y;
    warp_time_ = SDL_GetTicks();
}

void SdlDisplay::confine(bool on, const Rect& r) {
    if (!on) {
        SDL_SetWindowMouseRect(window_, nullptr);
        return;
    }
    View v = view();
    SDL_Rect area{static_cast<int>(v.x + r.left * v.scale), static_cast<int>(v.y + r.top * v.scale),
                  std::max(1, static_cast<int>((r.right - r.left) * v.scale)),
                  std::max(1, static_cast<int>((r.bottom - r.top) * v.scale))};
    SDL_SetWindowMouseRect(window_, &area);
}

void SdlDisplay::pointer(int* x, int* y) {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window_, &wx, &wy);
    View v = view();
    *x = static_cast<int>(std::floor((gx - wx - v.x) / v.scale));
    *y = static_cast<int>(std::floor((gy - wy - v.y) / v.scale));
}

int SdlDisplay::make_cursor(const uint32_t* argb, int w, int h, int hot_x, int hot_y) {
    // Show the cursor at the size of the screen's pixels.
    int k = std::max(1, static_cast<int>(std::floor(view().scale)));
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, w * k, h * k, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return 0;
    for (int y = 0; y < h * k; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                y * surface->pitch);
        for (int x = 0; x < w * k; ++x)
            row[x] = argb[(y / k) * w + x / k];
    }
    SDL_Cursor* c = SDL_CreateColorCursor(surface, hot_x * k, hot_y * k);
    SDL_FreeSurface(surface);
    if (!c)
        return 0;
    cursors_.push_back(c);
    return static_cast<int>(cursors_.size());
}

void SdlDisplay::set_cursor(int cursor_id) {
    if (cursor_id <= 0 || cursor_id > static_cast<int>(cursors_.size())) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_SetCursor(cursors_[cursor_id - 1]);
    SDL_ShowCursor(SDL_ENABLE);
}

void SdlDisplay::close() {
    if (!window_)
        return;
    for (SDL_Cursor* c : cursors_)
        SDL_FreeCursor(c);
    cursors_.clear();
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_Quit();
}

} // namespace

std::unique_ptr<Display> open_sdl_display(const Options& options, std::string* error) {
    auto display = std::make_unique<SdlDisplay>();
    if (!display->open(options, error)) {
        display->close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return display;
}

} // namespace host
