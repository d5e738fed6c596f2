// The SDL2 display: a full-screen (or windowed) view of the virtual screen, presented
// from dirty rectangles, with real mouse and keyboard input turned into InputEvents.
#include "host/internal.h"
#include "host/keys.h"
#include "host/present.h"
#include "host/x11_covers.h"
#include "host/x11_grab.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace host {

namespace {

constexpr uint32_t kWarpEchoMs = 200;    // a warp's own motion event arrives within this
constexpr Uint32 kPlacementWaitMs = 500; // a window manager places a new window within this
constexpr uint32_t kCoverPollMs = 50;    // input on another monitor is seen within this
constexpr int kFrameAllowance = 16;      // pixels a window manager's frame may add across
constexpr int kTitleAllowance = 48;      // and down, with its title bar
constexpr uint32_t kGrabWaitMs = 1000;   // another client's grab may end within this
constexpr uint32_t kRegrabMs = 250;      // held grabs are taken again this often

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

// How the screen reaches the window. Each presenter keeps what the window shows in step
// with the screen from the dirty rectangles alone; `full` asks for everything again.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual const char* name() const = 0;
    // Returns false when the path can no longer present (the caller picks another).
    virtual bool present(const View& v, const std::vector<Rect>& dirty, bool full) = 0;
    // Pictures scaled by the renderer over the screen (see host.h); only a GPU does it.
    virtual bool scales_pictures() const { return false; }
    virtual bool set_picture(const void* /*owner*/, const Picture& /*p*/, const Rect& /*dest*/) {
        return false;
    }
    virtual void drop_picture(const void* /*owner*/) {}
    // Pictures drawn at the output's resolution through the host (present.h), where the
    // presenter does not scale them itself.
    virtual bool composes_pictures() const { return false; }
};

bool is_xrgb(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
}

// Scales the dirty rectangles straight into the window's own framebuffer and pushes only
// those output rectangles (XShm on a local X server). No GL anywhere.
class FramebufferPresenter final : public Presenter {
public:
    explicit FramebufferPresenter(SDL_Window* w) : window_(w) {}
    const char* name() const override { return "framebuffer"; }
    bool composes_pictures() const override { return true; }

    bool present(const View& v, const std::vector<Rect>& dirty, bool full) override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface || !is_xrgb(surface->format))
            return false;
        if (surface != surface_ || surface->w != out_w_ || surface->h != out_h_) {
            surface_ = surface; // a new size: everything again
            out_w_ = surface->w;
            out_h_ = surface->h;
            full = true;
        }
        const Screen& s = screen();
        auto* dst = static_cast<uint32_t*>(surface->pixels);
        int pitch = surface->pitch / 4;
        drawn_.clear();
        if (full) {
            SDL_FillRect(surface, nullptr, 0);
            scale_rect(v, s.pixels, dst, pitch, Rect{0, 0, s.width, s.height});
            compose_pictures(v, dst, pitch, true, &drawn_);
            return SDL_UpdateWindowSurface(window_) == 0;
        }
        for (const Rect& r : dirty) {
            scale_rect(v, s.pixels, dst, pitch, r);
            drawn_.push_back(to_output(v, r));
        }
        compose_pictures(v, dst, pitch, false, &drawn_);
        rects_.clear();
        for (const Rect& o : drawn_)
            rects_.push_back(SDL_Rect{o.left, o.top, o.right - o.left, o.bottom - o.top});
        return rects_.empty() || SDL_UpdateWindowSurfaceRects(window_, rects_.data(),
                                                              static_cast<int>(rects_.size())) == 0;
    }

private:
    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;
    int out_w_ = 0, out_h_ = 0;
    std::vector<Rect> drawn_;
    std::vector<SDL_Rect> rects_;
};

// The GL_RENDERER string of the current GL context ("" without one).
std::string current_gl_renderer() {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    if (!SDL_GL_GetCurrentContext())
        return "";
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = get ? get(kGlRenderer) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}

bool software_gl(const std::string& gl);
std::string sdl_reason(const char* what);

// An SDL renderer: the dirty rectangles go up into a screen-sized texture. A software
// renderer keeps its target, so it redraws only those rectangles; a GPU redraws the
// whole texture, which costs it next to nothing.
class RendererPresenter final : public Presenter {
public:
    ~RendererPresenter() override {
        for (auto& [owner, p] : pictures_)
            SDL_DestroyTexture(p.texture);
        for (auto& [owner, o] : outputs_)
            SDL_DestroyTexture(o.texture);
        if (texture_)
            SDL_DestroyTexture(texture_);
        if (renderer_)
            SDL_DestroyRenderer(renderer_);
    }
    const char* name() const override { return name_.c_str(); }
    bool scales_pictures() const override { return scales_; }
    bool composes_pictures() const override { return !scales_; }
    const std::string& gl() const { return gl_; }

    // The picture goes up at its own size into a streaming texture of its format; the
    // GPU converts YUV and scales it (linear) when the screen is drawn.
    bool set_picture(const void* owner, const Picture& p, const Rect& dest) override {
        if (!scales_ || p.width <= 0 || p.height <= 0)
            return false;
        const bool yuv = p.format == Picture::Format::I420;
        const Uint32 format = yuv ? SDL_PIXELFORMAT_IYUV : SDL_PIXELFORMAT_RGB888;
        if (yuv && !has_iyuv_)
            return false;
        Shown& shown = pictures_[owner];
        if (!shown.texture || shown.format != format || shown.w != p.width || shown.h != p.height) {
            if (shown.texture)
                SDL_DestroyTexture(shown.texture);
            shown.texture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING,
                                              p.width, p.height);
            if (!shown.texture) {
                pictures_.erase(owner);
                return false;
            }
            SDL_SetTextureScaleMode(shown.texture, SDL_ScaleModeLinear);
            shown.format = format;
            shown.w = p.width;
            shown.h = p.height;
        }
        int rc = yuv ? SDL_UpdateYUVTexture(shown.texture, nullptr, p.planes[0], p.pitches[0],
                                            p.planes[1], p.pitches[1], p.planes[2], p.pitches[2])
                     : SDL_UpdateTexture(shown.texture, nullptr, p.planes[0], p.pitches[0]);
        if (rc != 0) {
            drop_picture(owner);
            return false;
        }
        shown.full_range = p.full_range;
        shown.dest = dest;
        return true;
    }

    void drop_picture(const void* owner) override {
        if (auto it = outputs_.find(owner); it != outputs_.end()) {
            SDL_DestroyTexture(it->second.texture);
            outputs_.erase(it);
        }
        auto it = pictures_.find(owner);
        if (it == pictures_.end())
            return;
        SDL_DestroyTexture(it->second.texture);
        pictures_.erase(it);
    }

    // `gpu_pictures` is the --gpu-pictures choice: auto, on or off.
    bool open(SDL_Window* window, int index, const Screen& s, const std::string& gpu_pictures,
              std::string* error) {
        SDL_RendererInfo info{};
        SDL_GetRenderDriverInfo(index, &info);
        name_ = info.name ? info.name : "?";
        software_ = name_ == "software";
        renderer_ = SDL_CreateRenderer(window, index, software_ ? 0 : SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_ && !software_)
            renderer_ = SDL_CreateRenderer(window, index, 0);
        if (!renderer_) {
            *error = std::string("cannot draw into the window with '") + name_ +
                     "': " + sdl_reason("SDL gave no reason");
            return false;
        }
        SDL_RendererInfo made{};
        if (SDL_GetRendererInfo(renderer_, &made) == 0)
            for (Uint32 i = 0; i < made.num_texture_formats; ++i)
                has_iyuv_ = has_iyuv_ || made.texture_formats[i] == SDL_PIXELFORMAT_IYUV;
        // A GL renderer leaves its context current: what runs it decides whether the
        // GPU should scale clips (a software rasteriser does that slower than the host).
        gl_ = name_.rfind("opengl", 0) == 0 ? current_gl_renderer() : "";
        bool hardware = (made.flags & SDL_RENDERER_ACCELERATED) && !software_ &&
                        !(name_.rfind("opengl", 0) == 0 && software_gl(gl_));
        scales_ = !software_ && (gpu_pictures == "on" || (gpu_pictures == "auto" && hardware));
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     s.width, s.height);
        if (!texture_) {
            *error =
                std::string("cannot make the screen texture: ") + sdl_reason("SDL gave no reason");
            return false;
        }
        return true;
    }

    bool present(const View& v, const std::vector<Rect>& dirty, bool full) override {
        const Screen& s = screen();
        for (const Rect& r : dirty) {
            SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
            SDL_UpdateTexture(texture_, &area,
                              s.pixels + static_cast<size_t>(r.top) * s.width + r.left,
                              s.width * 4);
        }
        SDL_SetTextureScaleMode(texture_, v.k ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        if (software_ && !full && v.k) {
            for (const Rect& r : dirty) {
                SDL_Rect from{r.left, r.top, r.right - r.left, r.bottom - r.top};
                Rect o = to_output(v, r);
                SDL_Rect to{o.left, o.top, o.right - o.left, o.bottom - o.top};
                SDL_RenderCopy(renderer_, texture_, &from, &to);
            }
        } else {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            SDL_Rect to{v.x, v.y, v.w, v.h};
            SDL_RenderCopy(renderer_, texture_, nullptr, &to);
        }
        for (auto& [owner, p] : pictures_) {
            Rect o = to_output(v, p.dest);
            SDL_Rect to{o.left, o.top, o.right - o.left, o.bottom - o.top};
            if (p.format == SDL_PIXELFORMAT_IYUV)
                SDL_SetYUVConversionMode(p.full_range ? SDL_YUV_CONVERSION_JPEG
                                                      : SDL_YUV_CONVERSION_AUTOMATIC);
            SDL_RenderCopy(renderer_, p.texture, nullptr, &to);
        }
        if (!scales_)
            draw_output_pictures(v);
        SDL_RenderPresent(renderer_);
        return true;
    }

private:
    // Pictures the host draws at the output's resolution: a texture of that size each,
    // filled once a frame straight from the decoded frame and copied 1:1.
    void draw_output_pictures(const View& v) {
        for (const OutputPicture& p : output_pictures(v)) {
            const int w = p.out.right - p.out.left, h = p.out.bottom - p.out.top;
            Output& o = outputs_[p.owner];
            bool fill = p.fresh;
            if (!o.texture || o.w != w || o.h != h) {
                if (o.texture)
                    SDL_DestroyTexture(o.texture);
                o.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                              SDL_TEXTUREACCESS_STREAMING, w, h);
                o.w = w;
                o.h = h;
                fill = true;
            }
            if (!o.texture)
                continue;
            void* pixels = nullptr;
            int pitch = 0;
            if (fill && SDL_LockTexture(o.texture, nullptr, &pixels, &pitch) == 0) {
                (*p.fill)(static_cast<uint32_t*>(pixels), w, h, pitch / 4);
                SDL_UnlockTexture(o.texture);
            }
            SDL_Rect to{p.out.left, p.out.top, w, h};
            if (p.parts.empty()) {
                SDL_RenderCopy(renderer_, o.texture, nullptr, &to);
                continue;
            }
            for (const Rect& part : p.parts) { // around the windows above it
                SDL_Rect clip{part.left, part.top, part.right - part.left, part.bottom - part.top};
                SDL_RenderSetClipRect(renderer_, &clip);
                SDL_RenderCopy(renderer_, o.texture, nullptr, &to);
            }
            SDL_RenderSetClipRect(renderer_, nullptr);
        }
    }

    struct Output {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    std::map<const void*, Output> outputs_;

    struct Shown {
        SDL_Texture* texture = nullptr;
        Uint32 format = 0;
        int w = 0, h = 0;
        bool full_range = false;
        Rect dest{0, 0, 0, 0};
    };

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::string name_;
    std::string gl_;
    bool software_ = false;
    bool scales_ = false; // clips go to the GPU at their own size
    bool has_iyuv_ = false;
    std::map<const void*, Shown> pictures_;
};

int render_driver(const std::string& name) {
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && name == info.name)
            return i;
    }
    return -1;
}

std::string renderer_names() {
    std::string names = "framebuffer";
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name)
            names += std::string(", ") + info.name;
    }
    return names;
}

// The name of the OpenGL implementation a window would get, or "" when there is none.
// Without a GPU device node there is no hardware GL to find, and loading a software one
// only to learn that costs memory and time.
std::string gl_renderer() {
    bool device = access("/dev/dri", F_OK) == 0 || access("/dev/nvidia0", F_OK) == 0;
    if (!device)
        return "";
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe)
        return "";
    std::string name;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        name = current_gl_renderer();
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return name;
}

bool software_gl(const std::string& gl) {
    if (gl.empty())
        return true;
    if (const char* env = std::getenv("LIBGL_ALWAYS_SOFTWARE"); env && *env && *env != '0')
        return true;
    for (const char* soft :
         {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
        if (gl.find(soft) != std::string::npos)
            return true;
    return false;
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
    bool framed() const override { return framed_; }
    bool scales_pictures() const override { return presenter_->scales_pictures(); }
    bool set_picture(const void* owner, const Picture& p, const Rect& dest) override {
        render_needed_ = true;
        return presenter_->set_picture(owner, p, dest);
    }
    void drop_picture(const void* owner) override {
        // The host presents where a picture it composed was; a GPU's must be redrawn.
        render_needed_ = render_needed_ || presenter_->scales_pictures();
        presenter_->drop_picture(owner);
    }
    bool output_view(View* v) const override {
        *v = view();
        return true;
    }
    bool composes_pictures() const override { return presenter_->composes_pictures(); }
    void set_title(const std::string& utf8) override;
    void set_icon(const uint32_t* argb, int w, int h) override;
    void close() override;
    bool hold_input() override;
    void wake() override {
        SDL_Event e{};
        e.type = SDL_USEREVENT; // thread-safe; ends an SDL_WaitEvent, and pump ignores it
        SDL_PushEvent(&e);
    }

private:
    bool open_presenter(const Options& o, std::string* error);
    // One path: "framebuffer", an SDL renderer's name, or "" for the first GPU one.
    bool try_presenter(const std::string& want, const Options& o, std::string* error);
    void handle(const SDL_Event& e);
    void await_placement();
    void text_input(const char* utf8);
    // Where the window shows the screen, for its size now.
    View view() const;
    // A window position (of the main window) in screen pixels.
    void window_to_screen(int wx, int wy, int* x, int* y) const;
    // Black windows over the other monitors, so that none keeps showing the desktop.
    void open_covers();
    void poll_covers();

    SDL_Window* window_ = nullptr;
    bool framed_ = false;
    std::unique_ptr<Covers> covers_;
    std::unique_ptr<Presenter> presenter_;
    std::string gl_;
    int width_ = 0, height_ = 0;
    bool render_needed_ = true;
    std::vector<SDL_Cursor*> cursors_;

    // The keyboard and pointer grabs, on SDL's own connection (the grab's events go to
    // the client that grabs). SDL lets them go when its window loses the focus.
    ::Display* grab_display_ = nullptr;
    unsigned long grab_window_ = 0;
    uint32_t last_grab_ = 0;
    void keep_grabs(bool now);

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
    // The window's own framebuffer goes straight to the X server (shared memory), not
    // through a GL texture that a software rasteriser would redraw whole.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Only a real display will do: SDL would otherwise fall back to its off-screen
    // driver when none is there. Wayland is tried only where a session could run it.
    // On a Wayland session its own driver comes first, unless X is asked for (--x11).
    if (!std::getenv("SDL_VIDEODRIVER")) {
        std::string drivers;
        bool wayland_first = wayland_session(o);
        if (wayland_first)
            drivers += "wayland,";
        if (const char* d = std::getenv("DISPLAY"); d && *d)
            drivers += "x11,";
        if (!wayland_first && o.window_system != "x11" &&
            (std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR")))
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
    framed_ = o.windowed || o.desktop_window;
    if (o.desktop_window && !o.windowed) {
        // A normal window on the desktop, centred in its work area at the largest
        // integral scale that leaves room for the window manager's frame.
        SDL_Rect work = bounds;
        if (SDL_GetDisplayUsableBounds(0, &work) != 0)
            work = bounds;
        width_ = o.screen_set ? o.screen_width : 640;
        height_ = o.screen_set ? o.screen_height : 480;
        if (!o.scale_set)
            scale = std::max(1, std::min((work.w - kFrameAllowance) / width_,
                                         (work.h - kTitleAllowance) / height_));
        int w = width_ * scale, h = height_ * scale;
        window_ = SDL_CreateWindow("Vantle", work.x + std::max(0, (work.w - w) / 2),
                                   work.y + std::max(0, (work.h - h) / 2), w, h, SDL_WINDOW_SHOWN);
    } else if (o.screen_set || o.windowed) {
        width_ = o.screen_width;
        height_ = o.screen_height;
    } else if (o.scale_set) {
        width_ = std::max(16, bounds.w / scale);
        height_ = std::max(16, bounds.h / scale);
    } else {
        ScreenFit fit = fit_screen(bounds.w, bounds.h);
        width_ = fit.width;
        height_ = fit.height;
    }

    if (!window_ && o.windowed) {
        window_ = SDL_CreateWindow("Vantle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width_ * scale, height_ * scale, SDL_WINDOW_SHOWN);
    } else if (!window_) {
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
    if (!framed_)
        open_covers();
    SDL_RaiseWindow(window_);
    await_placement();
    if (!open_presenter(o, error))
        return false;
    View v = view();
    int ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ow, &oh);
    TraceLine line("display");
    line.str("renderer", presenter_->name())
        .num("width", width_)
        .num("height", height_)
        .num("output_width", ow)
        .num("output_height", oh)
        .num("scale", v.k)
        .num("gpu_pictures", presenter_->scales_pictures() ? 1 : 0);
    if (!gl_.empty())
        line.str("gl", gl_);
    SDL_StartTextInput();
    return true;
}

void SdlDisplay::open_covers() {
    // SDL lists the monitors of every X screen, each screen's from (0, 0): which of them
    // are beside the window only the X server can say.
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    covers_ = host::open_covers(Covers::Area{x, y, w, h});
}

void SdlDisplay::poll_covers() {
    if (!covers_)
        return;
    // Input on another monitor counts as input anywhere: a move there is a move here.
    for (const Covers::Input& in : covers_->poll()) {
        int x = static_cast<int>(in.fx * (width_ - 1)), y = static_cast<int>(in.fy * (height_ - 1));
        MouseButton b = in.button == 3   ? MouseButton::Right
                        : in.button == 2 ? MouseButton::Middle
                                         : MouseButton::Left;
        if (in.kind == Covers::Input::Move)
            post_mouse(InputKind::MouseMove, b, x, y);
        else if (in.button >= 1 && in.button <= 3)
            post_mouse(in.kind == Covers::Input::Down ? InputKind::ButtonDown : InputKind::ButtonUp,
                       b, x, y);
    }
}

// SDL's last error, or what failed when SDL gave none (its framebuffer emulation on
// some window systems fails without a word).
std::string sdl_reason(const char* what) {
    const char* e = SDL_GetError();
    return e && *e ? std::string(e) : std::string(what);
}

bool SdlDisplay::try_presenter(const std::string& want, const Options& o, std::string* error) {
    if (want == "framebuffer") {
        SDL_ClearError();
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface && is_xrgb(surface->format)) {
            presenter_ = std::make_unique<FramebufferPresenter>(window_);
            return true;
        }
        *error = std::string("the window's framebuffer cannot be used: ") +
                 (surface ? "not 32-bit XRGB"
                          : sdl_reason("the window system gives SDL no framebuffer"));
        return false;
    }
    Screen s{nullptr, width_, height_};
    if (want.empty()) { // a GPU: the first accelerated renderer SDL offers that opens
        std::string reasons;
        for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
            SDL_RendererInfo info{};
            if (SDL_GetRenderDriverInfo(i, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED))
                continue;
            auto r = std::make_unique<RendererPresenter>();
            std::string why;
            SDL_ClearError();
            if (r->open(window_, i, s, o.gpu_pictures, &why)) {
                if (gl_.empty())
                    gl_ = r->gl();
                presenter_ = std::move(r);
                return true;
            }
            reasons += (reasons.empty() ? "" : "; ") + why;
        }
        *error = reasons.empty() ? "no GPU renderer" : reasons;
        return false;
    }
    int index = render_driver(want);
    if (index < 0) {
        *error = "unknown renderer '" + want + "' (" + renderer_names() + ")";
        return false;
    }
    auto r = std::make_unique<RendererPresenter>();
    SDL_ClearError();
    if (!r->open(window_, index, s, o.gpu_pictures, error))
        return false;
    if (gl_.empty())
        gl_ = r->gl();
    presenter_ = std::move(r);
    return true;
}

bool SdlDisplay::open_presenter(const Options& o, std::string* error) {
    if (!o.renderer.empty())
        return try_presenter(o.renderer, o, error);
    // The default: the cheapest path first, and the next whenever one cannot draw on
    // this window system (SDL's Wayland driver, for one, has no framebuffer of its own).
    gl_ = gl_renderer();
    const std::vector<std::string> order =
        software_gl(gl_) ? std::vector<std::string>{"framebuffer", "software", ""}
                         : std::vector<std::string>{"", "framebuffer", "software"};
    std::string reasons;
    for (const std::string& want : order) {
        std::string why;
        if (try_presenter(want, o, &why))
            return true;
        reasons += (reasons.empty() ? "" : "; ") + why;
    }
    *error = "no renderer can draw into the window (" + reasons + ")";
    return false;
}

void SdlDisplay::present(const std::vector<Rect>& dirty) {
    if (dirty.empty() && !render_needed_ && !pictures_pending())
        return;
    presenter_->present(view(), dirty, render_needed_);
    render_needed_ = false;
}

void SdlDisplay::pump(uint32_t timeout_ms) {
    // The covers' connection does not wake SDL's wait: look at it every so often. The
    // caller waits again when nothing came.
    if (covers_)
        timeout_ms = std::min(timeout_ms, kCoverPollMs);
    if (timeout_ms == UINT32_MAX)
        SDL_WaitEvent(nullptr);
    else if (timeout_ms > 0)
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(timeout_ms, INT_MAX)));
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(e);
    poll_covers();
    keep_grabs(false);
}

bool SdlDisplay::hold_input() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    if (!x11_grab_input(info.info.x11.display, info.info.x11.window, kGrabWaitMs))
        return false;
    grab_display_ = info.info.x11.display;
    grab_window_ = info.info.x11.window;
    last_grab_ = SDL_GetTicks();
    return true;
}

void SdlDisplay::keep_grabs(bool now) {
    if (!grab_display_ || (!now && SDL_GetTicks() - last_grab_ < kRegrabMs))
        return;
    x11_regrab_input(grab_display_, grab_window_);
    last_grab_ = SDL_GetTicks();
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
            release_held_keys(); // their releases never reach the window
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            keep_grabs(true);
        break;
    case SDL_MOUSEMOTION: {
        int x = 0, y = 0;
        window_to_screen(e.motion.x, e.motion.y, &x, &y);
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
        int x = 0, y = 0;
        window_to_screen(e.button.x, e.button.y, &x, &y);
        post_mouse(e.type == SDL_MOUSEBUTTONDOWN ? InputKind::ButtonDown : InputKind::ButtonUp, b,
                   x, y);
        break;
    }
    case SDL_MOUSEWHEEL: {
        const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (notches != 0)
            post_wheel(notches);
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
    case SDL_DROPFILE: {
        // The drop carries no position: the pointer is where the user let go (the
        // server's own idea of it, since the dragging program holds the pointer).
        if (e.drop.file != nullptr) {
            int gx = 0, gy = 0, wx = 0, wy = 0, x = 0, y = 0;
            SDL_GetGlobalMouseState(&gx, &gy);
            SDL_GetWindowPosition(window_, &wx, &wy);
            window_to_screen(gx - wx, gy - wy, &x, &y);
            post_drop(x, y, e.drop.file);
            SDL_free(e.drop.file);
        }
        break;
    }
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

View SdlDisplay::view() const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    return make_view(width_, height_, ww, wh);
}

void SdlDisplay::window_to_screen(int wx, int wy, int* x, int* y) const {
    to_screen(view(), wx, wy, x, y);
}

void SdlDisplay::warp(int x, int y) {
    // Relative to the root, so that it works before the window is first shown too.
    View v = view();
    Rect o = to_output(v, Rect{x, y, x + 1, y + 1});
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window_, &wx, &wy);
    SDL_WarpMouseGlobal(wx + (o.left + o.right) / 2, wy + (o.top + o.bottom) / 2);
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
    Rect o = to_output(view(), r);
    SDL_Rect area{o.left, o.top, std::max(1, o.right - o.left), std::max(1, o.bottom - o.top)};
    SDL_SetWindowMouseRect(window_, &area);
}

void SdlDisplay::await_placement() {
    // A window manager places (and decorates) a new window after SDL has shown it: until
    // its events are in, the window's position, and so where the pointer is over it, are
    // a guess, and the pointer's entry would then look like a movement.
    const Uint32 until = SDL_GetTicks() + kPlacementWaitMs;
    while (!SDL_TICKS_PASSED(SDL_GetTicks(), until)) {
        SDL_PumpEvents();
        SDL_Event events[32];
        int n = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        for (int i = 0; i < n; ++i)
            if (events[i].window.event == SDL_WINDOWEVENT_EXPOSED)
                return;
        SDL_Delay(2);
    }
}

void SdlDisplay::pointer(int* x, int* y) {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    if (SDL_GetMouseFocus() == window_) {
        // Over the window: where the server last said the pointer is inside it.
        SDL_GetMouseState(&gx, &gy);
        window_to_screen(gx, gy, x, y);
        return;
    }
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window_, &wx, &wy);
    window_to_screen(gx - wx, gy - wy, x, y);
}

int SdlDisplay::make_cursor(const uint32_t* argb, int w, int h, int hot_x, int hot_y) {
    // Show the cursor at the size of the screen's pixels.
    View v = view();
    int k = std::max(1, v.w / v.sw);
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

void SdlDisplay::set_title(const std::string& utf8) {
    if (framed_)
        SDL_SetWindowTitle(window_, utf8.c_str());
}

void SdlDisplay::set_icon(const uint32_t* argb, int w, int h) {
    if (!framed_)
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), w, h, 32,
                                                              w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

void SdlDisplay::close() {
    if (!window_)
        return;
    for (SDL_Cursor* c : cursors_)
        SDL_FreeCursor(c);
    cursors_.clear();
    presenter_.reset();
    covers_.reset();
    SDL_DestroyWindow(window_);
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
