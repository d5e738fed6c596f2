// The platform's own media drivers, one class with three personalities:
//
//   avivideo   any file FFmpeg plays. Draws into the window of MCI_WINDOW, at the
//              destination of MCI_PUT (default: the clip's own size at the window's
//              top-left corner), stretched only when MCI_ANIM_WINDOW_ENABLE_STRETCH.
//   ReelMagic  an MPEG decoder board: opens MPEG-1/2 program and video streams only,
//              always scales, and its destination defaults to the whole client area of
//              its window. Its picture is an overlay keyed to that window: it shows
//              where the window is visible on the screen (so a dialog over the window
//              stays on top, and a full-screen parent shows it everywhere). Answers
//              "info reelmagic version" and loads a new file into an open device.
//   waveaudio  sound only; no window commands and no video.
//
// Playing with MCI_WAIT shows each frame at its time on the platform clock: the device
// waits for the frame's due time through the window manager, so under the virtual clock
// the clock jumps and a clip plays as fast as it decodes. The yield procedure runs
// between frames (and when input arrives while waiting); a non-zero answer, MCI_STOP or
// MCI_CLOSE from inside it ends the play, leaving the last frame drawn on the screen.
// A play without MCI_WAIT returns at once and goes on in the background, driven by a
// timer of the message loop (so it runs in the thread of the window procedures and
// paints between their messages); its notification comes at its end, and MCI_STOP, a
// new play, MCI_SEEK or MCI_CLOSE end it.
#include "media/decoder.h"
#include "media/device.h"
#include "media/mci_internal.h"

#include "gdi/dc.h"
#include "host/host.h"
#include "user/user.h"
#include "win/user.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace media {

namespace {

enum class Kind { Avi, ReelMagic, Wave };

constexpr int kMaxDrawSide = 4096;    // pixels; larger destinations are not drawn
constexpr int64_t kAudioLeadMs = 250; // sound queued ahead of the clock (sound only)
constexpr int kLateFrames = 2;        // frames behind the clock before one is dropped
constexpr int kSpinLimit = 3;         // wake-ups without progress before a plain wait
constexpr uint32_t kHeldMs = 100;     // a yield this long held the clip (ms)
// How far the stated length may run past the last picture or sound before the rest is
// taken for damage and not waited out (ms).
constexpr int64_t kEndSlackMs = 1000;

const char* product_name(Kind k) {
    switch (k) {
    case Kind::Avi:
        return "Video for the Vantle platform";
    case Kind::ReelMagic:
        return "ReelMagic MPEG decoder";
    case Kind::Wave:
        return "Wave audio";
    }
    return "";
}

const char* version_text(Kind k) {
    switch (k) {
    case Kind::Avi:
        return "1.10";
    case Kind::ReelMagic:
        return "1.05";
    case Kind::Wave:
        return "1.00";
    }
    return "";
}

DWORD copy_answer(const std::string& text, const MCI_INFO_PARMS* p) {
    if (!p->lpstrReturn || p->dwRetSize == 0) {
        return MCIERR_PARAM_OVERFLOW;
    }
    size_t n = std::min<size_t>(text.size(), p->dwRetSize - 1);
    std::memcpy(p->lpstrReturn, text.data(), n);
    p->lpstrReturn[n] = '\0';
    return n < text.size() ? MCIERR_PARAM_OVERFLOW : 0;
}

class ClipDevice;

// The device watches the WM_PAINT of the window it draws into (after the window's own
// procedure has run) and draws the last frame again, so the frame stays on the screen
// when the window is uncovered, and it learns when the window goes away.
const char kDeviceProp[] = "MciVideoDevice";
const char kOldProcProp[] = "MciVideoWindowProc";
LRESULT video_window_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

class ClipDevice : public Device {
public:
    explicit ClipDevice(Kind kind) : kind_(kind) {
        stretch_ = kind == Kind::ReelMagic;
        time_format_ = kind == Kind::Wave ? MCI_FORMAT_MILLISECONDS : MCI_FORMAT_FRAMES;
    }

    ~ClipDevice() override {
        stop_timer();
        host::hide_picture(this, true); // the last frame stays on the screen
        watch_window(0);
        if (stream_) {
            host::audio_close(stream_);
        }
    }

    DWORD open(const OpenRequest& request, DeviceSite* site) override {
        site_ = site;
        if (request.element.empty()) {
            return 0;
        }
        return load(request.element, request.file);
    }

    void interrupt() override {
        if (timer_) {
            end_background(MCI_NOTIFY_ABORTED);
        }
        stop_ = playing_;
        if (stream_) {
            host::audio_clear(stream_);
        }
    }

    DWORD command(UINT message, DWORD flags, DWORD_PTR parms, UINT* notify) override {
        switch (message) {
        case MCI_CLOSE:
            interrupt();
            return 0;
        case MCI_PLAY:
            return play(flags, reinterpret_cast<const MCI_PLAY_PARMS*>(parms), notify);
        case MCI_STOP:
        case MCI_PAUSE:
            if (!decoder_) {
                return MCIERR_NONAPPLICABLE_FUNCTION;
            }
            interrupt();
            return 0;
        case MCI_SEEK:
            return seek(flags, reinterpret_cast<const MCI_SEEK_PARMS*>(parms));
        case MCI_STATUS:
            return status(flags, reinterpret_cast<MCI_STATUS_PARMS*>(parms));
        case MCI_INFO:
            return info(flags, reinterpret_cast<MCI_INFO_PARMS*>(parms));
        case MCI_GETDEVCAPS:
            return devcaps(flags, reinterpret_cast<MCI_GETDEVCAPS_PARMS*>(parms));
        case MCI_SET:
            return set(flags, reinterpret_cast<const MCI_SET_PARMS*>(parms));
        case MCI_WINDOW:
            return window(flags, reinterpret_cast<const MCI_ANIM_WINDOW_PARMS*>(parms));
        case MCI_PUT:
            return put(flags, reinterpret_cast<const MCI_ANIM_RECT_PARMS*>(parms));
        case MCI_WHERE:
            return where(flags, reinterpret_cast<MCI_ANIM_RECT_PARMS*>(parms));
        case MCI_LOAD:
            return load_command(flags, reinterpret_cast<const MCI_LOAD_PARMS*>(parms));
        case MCI_UPDATE:
        case MCI_REALIZE:
            // 32-bit frames need no palette; an update repaints the last frame.
            if (message == MCI_UPDATE && kind_ != Kind::Wave) {
                redraw();
            }
            return kind_ == Kind::Wave ? MCIERR_UNSUPPORTED_FUNCTION : 0;
        default:
            return MCIERR_UNSUPPORTED_FUNCTION;
        }
    }

private:
    bool video() const { return kind_ != Kind::Wave; }

    // ---- Files ---------------------------------------------------------------------------

    DWORD load(const std::string& element, const MediaFile& file) {
        std::string error;
        auto dec = Decoder::open(file.path, &error, file.hold);
        if (!dec) {
            return MCIERR_INVALID_FILE;
        }
        if (kind_ == Kind::ReelMagic && !dec->is_mpeg()) {
            return MCIERR_INVALID_FILE; // the board decodes MPEG streams only
        }
        if (kind_ == Kind::Wave) {
            if (!dec->has_audio()) {
                return MCIERR_INVALID_FILE;
            }
            dec->set_video_enabled(false);
        }
        decoder_ = std::move(dec);
        element_ = element;
        position_ms_ = 0;
        if (stream_ && rate_ != decoder_->audio_rate()) {
            host::audio_close(stream_);
            stream_ = 0;
        }
        have_frame_ = false;
        return 0;
    }

    DWORD load_command(DWORD flags, const MCI_LOAD_PARMS* p) {
        if (kind_ != Kind::ReelMagic) {
            return MCIERR_UNSUPPORTED_FUNCTION;
        }
        if (!(flags & MCI_LOAD_FILE) || !p || !p->lpfilename) {
            return MCIERR_MISSING_PARAMETER;
        }
        if (playing_ && !timer_) {
            return MCIERR_DEVICE_NOT_READY;
        }
        end_background(MCI_NOTIFY_ABORTED);
        MediaFile file;
        if (!resolve_media_file(p->lpfilename, &file)) {
            return MCIERR_FILE_NOT_FOUND;
        }
        return load(p->lpfilename, file);
    }

    // ---- Time ----------------------------------------------------------------------------

    double fps() const { return decoder_ ? decoder_->frame_rate() : 15.0; }
    int64_t frame_ms() const { return static_cast<int64_t>(std::lround(1000.0 / fps())); }

    int64_t length_ms() const {
        if (!decoder_) {
            return 0;
        }
        int64_t ms = decoder_->duration_ms();
        if (decoder_->has_video() && kind_ != Kind::Wave) {
            ms = std::max<int64_t>(ms, to_ms(decoder_->frame_count()));
        }
        return ms;
    }

    int64_t to_ms(int64_t value) const {
        if (time_format_ == MCI_FORMAT_FRAMES) {
            return static_cast<int64_t>(std::llround(value * 1000.0 / fps()));
        }
        return value;
    }

    DWORD from_ms(int64_t ms) const {
        if (time_format_ == MCI_FORMAT_FRAMES) {
            return static_cast<DWORD>(std::llround(ms * fps() / 1000.0));
        }
        return static_cast<DWORD>(std::max<int64_t>(ms, 0));
    }

    DWORD length_units() const {
        if (time_format_ == MCI_FORMAT_FRAMES && decoder_ && decoder_->has_video()) {
            return static_cast<DWORD>(decoder_->frame_count());
        }
        return from_ms(length_ms());
    }

    // The clock time at which media time `ms` of the current play is due.
    uint32_t due_of(int64_t ms) const {
        return clock_start_ + static_cast<uint32_t>(std::max<int64_t>(ms - play_from_, 0));
    }

    // Calls the yield procedure. Time spent inside it beyond a moment (a held clip, a
    // dialog run from it) does not count as playing time: the clip goes on from where it
    // was instead of skipping ahead. True when the wait is to end.
    bool yield_now() {
        uint32_t before = host::now_ms();
        bool abort = site_->yield();
        uint32_t spent = host::now_ms() - before;
        if (spent >= kHeldMs) {
            clock_start_ += spent;
        }
        if (abort) {
            aborted_ = true;
        }
        return abort;
    }

    // Waits until media time `ms` is due, servicing the yield procedure when input
    // arrives. False when the wait was aborted (yield, MCI_STOP, MCI_CLOSE).
    bool wait_until(int64_t ms) {
        int spins = 0;
        for (;;) {
            if (stop_) {
                return false;
            }
            uint32_t due = due_of(ms);
            uint32_t now = host::now_ms();
            if (static_cast<int32_t>(now - due) >= 0) {
                return true;
            }
            bool waiting = user::wait_input(due);
            if (!waiting) {
                continue;
            }
            if (site_->has_yield() && spins < kSpinLimit) {
                if (yield_now()) {
                    return false;
                }
                spins = host::now_ms() == now ? spins + 1 : 0;
                continue;
            }
            // Nobody takes what is waiting: wait for the time alone, keeping any input.
            host::InputEvent ev;
            if (host::wait_event(due, &ev)) {
                user::inject_input(ev);
            }
            spins = 0;
        }
    }

    // ---- Playing -------------------------------------------------------------------------

    // One play, from its start to its end, whether waited for or running on a timer.
    struct Session {
        DWORD flags = 0;
        int64_t from = 0;
        int64_t to = 0;
        int64_t length = 0;
        bool single = false; // from == to: the one frame at that position
        bool show_video = false;
        bool sound = false;
        int64_t reached = 0;   // media time of the last output taken
        int64_t sound_end = 0; // media time at which the last sound block taken ends
        bool undrawn = false;  // the last frame was dropped for being late
        bool ended = false;    // the decoder has nothing more to give within `to`
        bool pending = false;  // an output decoded but not yet due
        Decoder::Kind kind = Decoder::Kind::End;
        HWND callback = 0; // MM_MCINOTIFY at the end of a play without MCI_WAIT
    };

    enum class Step { Took, TookFrame, NotYet, Finished };

    DWORD play(DWORD flags, const MCI_PLAY_PARMS* p, UINT* notify) {
        if (!decoder_) {
            return MCIERR_NONAPPLICABLE_FUNCTION;
        }
        if ((flags & (MCI_FROM | MCI_TO)) && !p) {
            return MCIERR_NULL_PARAMETER_BLOCK;
        }
        if (playing_ && !timer_) {
            return MCIERR_DEVICE_NOT_READY; // a play that is being waited for
        }
        int64_t length = length_ms();
        int64_t from = (flags & MCI_FROM) ? to_ms(p->dwFrom) : position_ms_;
        int64_t to = (flags & MCI_TO) ? to_ms(p->dwTo) : length;
        if (length > 0 && ((flags & MCI_FROM) && from > length)) {
            return MCIERR_OUTOFRANGE;
        }
        if ((flags & MCI_TO) && ((length > 0 && to > length) || to < from)) {
            return MCIERR_OUTOFRANGE;
        }
        end_background(MCI_NOTIFY_SUPERSEDED);
        if (length > 0 && from >= length && !(flags & MCI_TO)) {
            position_ms_ = length; // at the end already: nothing to play
            *notify = MCI_NOTIFY_SUCCESSFUL;
            return 0;
        }
        begin(flags, from, to, length);
        if (!(flags & MCI_WAIT)) {
            // In the background: a timer of the message loop takes the outputs as they
            // fall due; the notification, if asked for, comes at the end.
            session_.callback =
                (flags & MCI_NOTIFY) && p ? static_cast<HWND>(p->dwCallback & 0xFFFF) : 0;
            timer_ = ::SetTimer(0, 0, tick_ms(), &ClipDevice::on_timer);
            if (timer_) {
                timers()[timer_] = this;
                *notify = 0; // posted when the play ends
                on_tick();
                return 0;
            }
        }
        for (;;) {
            Step step = advance(true);
            if (step == Step::Finished) {
                break;
            }
            if (step == Step::TookFrame && session_.single) {
                break;
            }
            if ((step == Step::TookFrame || (step == Step::Took && !session_.show_video)) &&
                (yield_now() || stop_)) {
                break;
            }
        }
        *notify = finish(true);
        return 0;
    }

    void begin(DWORD flags, int64_t from, int64_t to, int64_t length) {
        Session& s = session_;
        s = Session{};
        s.flags = flags;
        s.from = from;
        s.to = to;
        s.length = length;
        s.reached = from;
        s.show_video = video() && decoder_->has_video();
        s.single = s.show_video && (flags & MCI_TO) && to == from;
        s.sound = audio_on_ && decoder_->has_audio() && !s.single;
        playing_ = true;
        stop_ = false;
        aborted_ = false;
        decoder_->set_audio_enabled(s.sound);
        if (s.show_video) {
            set_frame_size();
        }
        decoder_->seek(from);
        if (s.sound && !stream_) {
            rate_ = decoder_->audio_rate();
            stream_ = host::audio_open(rate_);
        }
        if (stream_) {
            host::audio_clear(stream_);
        }
        clock_start_ = host::now_ms();
        play_from_ = from;
    }

    // Takes the next output of the decoder when it is due: waits for it when `wait`,
    // else leaves it pending. Finished at the end of the clip (or of `to`) and when a
    // wait was aborted.
    Step advance(bool wait) {
        Session& s = session_;
        if (stop_) {
            return Step::Finished;
        }
        for (;;) {
            if (!s.pending) {
                s.kind = decoder_->next();
                s.pending = true;
            }
            if (s.kind == Decoder::Kind::End) {
                s.pending = false;
                s.ended = true;
                return Step::Finished;
            }
            if (s.kind == Decoder::Kind::Audio) {
                int64_t ams = decoder_->audio_time_ms();
                if (ams >= s.to && !s.single) {
                    s.pending = false;
                    if (!s.show_video) {
                        s.ended = true;
                        return Step::Finished;
                    }
                    continue;
                }
                if (!s.show_video) {
                    // Sound alone: keep a short lead over the clock.
                    if (!due(ams - kAudioLeadMs, wait)) {
                        return stop_ || aborted_ ? Step::Finished : Step::NotYet;
                    }
                    s.reached = ams;
                }
                s.pending = false;
                if (s.sound && stream_) {
                    queue_audio();
                }
                s.sound_end = std::max<int64_t>(
                    s.sound_end, ams + static_cast<int64_t>(decoder_->audio_frames()) * 1000 /
                                           std::max(decoder_->audio_rate(), 1));
                return Step::Took;
            }
            if (!s.show_video) {
                s.pending = false;
                continue;
            }
            int64_t fms = decoder_->frame_time_ms();
            if (!s.single && fms > s.to) {
                s.pending = false;
                s.ended = true;
                return Step::Finished;
            }
            if (!s.single && !due(fms, wait)) {
                return stop_ || aborted_ ? Step::Finished : Step::NotYet;
            }
            s.pending = false;
            have_frame_ = true;
            uint32_t now = host::now_ms();
            bool late = !host::virtual_clock() &&
                        static_cast<int32_t>(now - due_of(fms)) > kLateFrames * frame_ms();
            if (late) {
                s.undrawn = true;
                scaled_valid_ = false;
            } else {
                draw_frame();
                s.undrawn = false;
            }
            s.reached = fms;
            position_ms_ = fms;
            return Step::TookFrame;
        }
    }

    // True when media time `ms` is due (after waiting for it when `wait`).
    bool due(int64_t ms, bool wait) {
        if (wait) {
            return wait_until(ms);
        }
        return static_cast<int32_t>(host::now_ms() - due_of(ms)) >= 0;
    }

    // The media time the play lasts to: its end, not just its last frame's start. The
    // stated length counts only while it stays near what was played: a damaged header
    // may claim hours after the last picture.
    int64_t end_time() const {
        const Session& s = session_;
        if (s.flags & MCI_TO) {
            return s.to;
        }
        int64_t played = std::max(s.reached + (s.show_video ? frame_ms() : 0),
                                  s.sound ? s.sound_end : int64_t{0});
        return std::max(played, std::min({s.length, s.to, played + kEndSlackMs}));
    }

    // Ends the play (after waiting out its end when `wait`); the notification code.
    UINT finish(bool wait) {
        Session& s = session_;
        if (s.undrawn && s.show_video) {
            draw_frame(); // the last frame stays on the screen
        }
        if (s.ended && !s.single) {
            if (!wait || wait_until(end_time())) {
                position_ms_ = (s.flags & MCI_TO) ? s.to : s.length;
            }
        } else if (s.single) {
            position_ms_ = s.from;
        }
        playing_ = false;
        bool cut = aborted_ || stop_;
        if (cut && stream_) {
            host::audio_clear(stream_);
        }
        stop_ = false;
        return cut ? MCI_NOTIFY_ABORTED : MCI_NOTIFY_SUCCESSFUL;
    }

    // ---- Playing in the background ----------------------------------------------------------

    static std::map<UINT, ClipDevice*>& timers() {
        static std::map<UINT, ClipDevice*> map;
        return map;
    }

    UINT tick_ms() const { return static_cast<UINT>(std::clamp<int64_t>(frame_ms() / 2, 5, 50)); }

    static void on_timer(HWND, UINT, UINT id, DWORD) {
        auto it = timers().find(id);
        if (it != timers().end()) {
            it->second->on_tick();
        }
    }

    void on_tick() {
        Step step;
        while ((step = advance(false)) == Step::Took || step == Step::TookFrame) {
            if (step == Step::TookFrame && session_.single) {
                step = Step::Finished;
                break;
            }
        }
        if (step != Step::Finished) {
            return;
        }
        if (session_.ended && !session_.single && !stop_ &&
            static_cast<int32_t>(host::now_ms() - due_of(end_time())) < 0) {
            return; // the last frame's time is not over yet
        }
        HWND callback = session_.callback;
        UINT code = finish(false);
        stop_timer();
        if (callback && ::IsWindow(callback)) {
            ::PostMessage(callback, MM_MCINOTIFY, static_cast<WPARAM>(code),
                          static_cast<LPARAM>(site_->id()));
        }
    }

    void stop_timer() {
        if (timer_) {
            ::KillTimer(0, timer_);
            timers().erase(timer_);
            timer_ = 0;
        }
    }

    // Ends a play running in the background (superseded by a new play, or stopped).
    void end_background(UINT code) {
        if (!timer_) {
            return;
        }
        HWND callback = session_.callback;
        stop_ = true;
        finish(false);
        stop_timer();
        if (callback && ::IsWindow(callback)) {
            ::PostMessage(callback, MM_MCINOTIFY, static_cast<WPARAM>(code),
                          static_cast<LPARAM>(site_->id()));
        }
    }

    void queue_audio() {
        size_t frames = decoder_->audio_frames();
        if (!frames) {
            return;
        }
        const int16_t* s = decoder_->audio();
        if (left_on_ && right_on_) {
            host::audio_queue(stream_, s, frames);
            return;
        }
        mix_.assign(s, s + frames * 2);
        for (size_t i = 0; i < frames; ++i) {
            if (!left_on_) {
                mix_[i * 2] = 0;
            }
            if (!right_on_) {
                mix_[i * 2 + 1] = 0;
            }
        }
        host::audio_queue(stream_, mix_.data(), frames);
    }

    RECT destination() const {
        if (dest_set_) {
            return dest_;
        }
        RECT r{0, 0, 0, 0};
        if (kind_ == Kind::ReelMagic && hwnd_ && IsWindow(hwnd_)) {
            GetClientRect(hwnd_, &r);
        } else if (decoder_) {
            r.right = static_cast<INT>(decoder_->width());
            r.bottom = static_cast<INT>(decoder_->height());
        }
        return r;
    }

    struct Layout {
        int dw = 0, dh = 0; // the drawn area: the destination, or the clip's own size
        int fw = 0, fh = 0; // the picture inside it, centred
    };

    // Where a frame is drawn now; false when it is not drawn at all.
    bool layout(Layout* l) const {
        if (!video_on_ || !hwnd_ || !IsWindow(hwnd_) || !decoder_ || !decoder_->has_video()) {
            return false;
        }
        RECT d = destination();
        l->dw = stretch_ ? d.right - d.left : decoder_->width();
        l->dh = stretch_ ? d.bottom - d.top : decoder_->height();
        if (l->dw <= 0 || l->dh <= 0 || l->dw > kMaxDrawSide || l->dh > kMaxDrawSide) {
            return false;
        }
        // Kept proportions: the picture centred in the destination, black bars around.
        l->fw = l->dw;
        l->fh = l->dh;
        double aspect = decoder_->display_aspect();
        if (stretch_ && crop_ && aspect > 0) {
            // Cropped: the picture covers the destination, its middle drawn.
            l->fh = static_cast<int>(std::lround(l->dw / aspect));
            if (l->fh < l->dh) {
                l->fh = l->dh;
                l->fw = static_cast<int>(std::lround(l->dh * aspect));
            }
            l->fw = std::clamp(l->fw, l->dw, kMaxDrawSide);
            l->fh = std::clamp(l->fh, l->dh, kMaxDrawSide);
        } else if (stretch_ && keep_aspect_ && aspect > 0) {
            l->fh = static_cast<int>(std::lround(l->dw / aspect));
            if (l->fh > l->dh) {
                l->fh = l->dh;
                l->fw = static_cast<int>(std::lround(l->dh * aspect));
            }
            l->fw = std::clamp(l->fw, 1, l->dw);
            l->fh = std::clamp(l->fh, 1, l->dh);
        }
        return true;
    }

    // Tells the decoder the size frames are drawn at, so that it scales each one as it
    // is decoded and keeps nothing larger.
    void set_frame_size() {
        Layout l;
        if (!layout(&l)) {
            if (decoder_) {
                decoder_->set_frame_size(0, 0);
            }
        } else if (display_may_scale(l)) {
            decoder_->set_frame_size(0, 0); // pictures stay at their own size for the GPU
        } else {
            decoder_->set_frame_size(l.fw, l.fh);
        }
    }

    // Whether the display may take this layout's pictures: a stretched picture, and
    // either a GPU renderer scaling a clip not much larger than the picture it is drawn as
    // (a large clip is reduced as it is decoded, to keep its memory small), or a clip
    // larger than its place on a display whose pixels are finer than the screen's, which
    // then shows it at that resolution (scaled once, from the decoded frame).
    bool display_may_scale(const Layout& l) const {
        if (!stretch_ || cropped(l)) {
            return false;
        }
        int64_t own = int64_t(decoder_->width()) * decoder_->height();
        int64_t place = int64_t(l.fw) * l.fh;
        if (own > place && host::display_sharpens_pictures()) {
            return true;
        }
        bool same = l.fw == decoder_->width() && l.fh == decoder_->height();
        return !same && own <= 4 * place && host::display_scales_pictures();
    }

    // A picture larger than the destination, cut to it.
    static bool cropped(const Layout& l) { return l.fw > l.dw || l.fh > l.dh; }

    // The screen rectangle of the picture inside the destination (a cropped one: the
    // destination).
    gdi::Rect picture_rect(const Layout& l) const {
        RECT d = destination();
        const int w = std::min(l.fw, l.dw), h = std::min(l.fh, l.dh);
        POINT at{static_cast<INT>(d.left + (l.dw - w) / 2),
                 static_cast<INT>(d.top + (l.dh - h) / 2)};
        ClientToScreen(hwnd_, &at);
        return gdi::Rect(at.x, at.y, at.x + w, at.y + h);
    }

    // Hands the current frame to the display at its own size, where it may be: the
    // picture is wholly visible, and the screen already holds this layout's bars and a
    // frame from a drawing of its own (the first frame of a layout is drawn here).
    bool show_on_display(const Layout& l) {
        if (!display_may_scale(l)) {
            return false;
        }
        gdi::Rect at = picture_rect(l);
        if (software_rect_ != at) {
            return false;
        }
        // Windows above the picture keep their pixels: it shows only where its window is
        // visible (a GPU draws the whole rectangle, so only a wholly visible one goes there).
        gdi::Region shows = user::visible_region(hwnd_, true, true);
        std::vector<host::PictureRect> visible;
        if (!shows.contains_rect(at)) {
            shows.intersect(at);
            if (shows.empty() || host::display_scales_pictures()) {
                return false;
            }
            for (const gdi::Rect& r : shows) {
                visible.push_back({r.left, r.top, r.right, r.bottom});
            }
        }
        host::Picture pic;
        Decoder::Planes planes;
        if (!host::display_scales_pictures()) {
            // The host draws it at the output's size through `fill`: only the size counts.
            pic.width = decoder_->width();
            pic.height = decoder_->height();
        } else if (decoder_->yuv420_planes(&planes)) {
            pic.format = host::Picture::Format::I420;
            pic.full_range = planes.full_range;
            pic.width = planes.width;
            pic.height = planes.height;
            for (int i = 0; i < 3; ++i) {
                pic.planes[i] = planes.data[i];
                pic.pitches[i] = planes.pitches[i];
            }
        } else {
            int w = decoder_->width(), h = decoder_->height();
            own_size_.resize(size_t(w) * h);
            if (!decoder_->scale_to(own_size_.data(), w, h, w)) {
                return false;
            }
            pic.width = w;
            pic.height = h;
            pic.planes[0] = reinterpret_cast<const uint8_t*>(own_size_.data());
            pic.pitches[0] = w * 4;
        }
        auto fill = [this](uint32_t* dst, int w, int h, int stride) {
            return decoder_ && decoder_->scale_to(dst, w, h, stride);
        };
        if (!host::show_picture(this, pic, at.left, at.top, at.right, at.bottom, fill, visible)) {
            return false;
        }
        host::present();
        return true;
    }

    // Scales the current frame for the destination and draws it into the window.
    void draw_frame() {
        Layout l;
        if (!layout(&l)) {
            host::hide_picture(this, true);
            scaled_valid_ = false;
            return;
        }
        if (show_on_display(l)) {
            scaled_valid_ = false; // what scaled_ holds is older than the shown frame
            return;
        }
        host::hide_picture(this, true);
        scaled_.resize(size_t(l.dw) * l.dh);
        if (l.fw != l.dw || l.fh != l.dh) {
            std::fill(scaled_.begin(), scaled_.end(), 0u);
        }
        bool drawn;
        if (cropped(l)) {
            // Scaled to cover the destination, then its middle kept.
            uncropped_.resize(size_t(l.fw) * l.fh);
            drawn = decoder_->scale_to(uncropped_.data(), l.fw, l.fh, l.fw);
            const uint32_t* from =
                uncropped_.data() + size_t((l.fh - l.dh) / 2) * l.fw + (l.fw - l.dw) / 2;
            for (int y = 0; drawn && y < l.dh; ++y) {
                std::memcpy(scaled_.data() + size_t(y) * l.dw, from + size_t(y) * l.fw,
                            size_t(l.dw) * 4);
            }
        } else {
            uint32_t* at = scaled_.data() + size_t((l.dh - l.fh) / 2) * l.dw + (l.dw - l.fw) / 2;
            drawn = decoder_->scale_to(at, l.fw, l.fh, l.dw);
        }
        if (!drawn) {
            // The destination changed since this frame was decoded: the next one fits.
            set_frame_size();
            scaled_valid_ = false;
            return;
        }
        scaled_w_ = l.dw;
        scaled_h_ = l.dh;
        scaled_valid_ = true;
        redraw();
        software_rect_ = picture_rect(l);
    }

    // Draws into `hwnd` from now on (0: no window), watching its painting.
    void watch_window(HWND hwnd) {
        if (hwnd_ && ::IsWindow(hwnd_) &&
            user::get_prop_value(hwnd_, kDeviceProp) == reinterpret_cast<uintptr_t>(this)) {
            // Leave the procedure in the chain (another may have subclassed after it);
            // without a device it only passes messages on.
            user::set_prop_value(hwnd_, kDeviceProp, 0);
        }
        hwnd_ = hwnd;
        if (!hwnd_) {
            return;
        }
        if (!user::get_prop_value(hwnd_, kOldProcProp)) {
            WNDPROC old = ::SubclassWindow(hwnd_, video_window_proc);
            user::set_prop_value(hwnd_, kOldProcProp, reinterpret_cast<uintptr_t>(old));
        }
        user::set_prop_value(hwnd_, kDeviceProp, reinterpret_cast<uintptr_t>(this));
    }

public:
    // The window was painted by its own procedure: put the frame back.
    void window_painted() { redraw(); }
    // The window is being destroyed.
    void window_gone() {
        host::hide_picture(this, false);
        hwnd_ = 0;
        scaled_valid_ = false;
        software_rect_.reset();
    }

private:
    // Draws the last scaled frame again (after an expose, MCI_UPDATE).
    void redraw() {
        if (host::picture_shown(this)) {
            // The window's own painting went under the display's picture: draw the
            // frame into the screen again (the display takes it up at the next frame).
            host::hide_picture(this, false);
            software_rect_.reset();
            draw_frame();
            return;
        }
        if (!scaled_valid_ || !video_on_ || !hwnd_ || !IsWindow(hwnd_)) {
            return;
        }
        RECT d = destination();
        int cw = scaled_w_, ch = scaled_h_;
        if (!stretch_) {
            // Unstretched: the frame at its own size, cut to the destination.
            cw = std::min(cw, d.right - d.left);
            ch = std::min(ch, d.bottom - d.top);
            if (cw <= 0 || ch <= 0) {
                return;
            }
        }
        HDC dc = GetDC(hwnd_);
        if (!dc) {
            return;
        }
        gdi::PixelSource src{scaled_.data(), scaled_w_, scaled_h_, scaled_w_};
        gdi::draw_pixels(dc, d.left, d.top, cw, ch, src, 0, 0, cw, ch);
        ReleaseDC(hwnd_, dc);
        host::present();
    }

    // ---- Other commands ------------------------------------------------------------------

    DWORD seek(DWORD flags, const MCI_SEEK_PARMS* p) {
        if (!decoder_) {
            return MCIERR_NONAPPLICABLE_FUNCTION;
        }
        if (playing_ && !timer_) {
            return MCIERR_DEVICE_NOT_READY;
        }
        end_background(MCI_NOTIFY_ABORTED);
        if (flags & MCI_SEEK_TO_START) {
            position_ms_ = 0;
        } else if (flags & MCI_SEEK_TO_END) {
            position_ms_ = length_ms();
        } else if (flags & MCI_TO) {
            if (!p) {
                return MCIERR_NULL_PARAMETER_BLOCK;
            }
            int64_t ms = to_ms(p->dwTo);
            if (ms > length_ms()) {
                return MCIERR_OUTOFRANGE;
            }
            position_ms_ = ms;
        } else {
            return MCIERR_MISSING_PARAMETER;
        }
        return 0;
    }

    DWORD status(DWORD flags, MCI_STATUS_PARMS* p) {
        if (!p) {
            return MCIERR_NULL_PARAMETER_BLOCK;
        }
        if (!(flags & MCI_STATUS_ITEM)) {
            return MCIERR_MISSING_PARAMETER;
        }
        bool need_file = p->dwItem == MCI_STATUS_LENGTH || p->dwItem == MCI_STATUS_POSITION;
        if (need_file && !decoder_) {
            return MCIERR_NONAPPLICABLE_FUNCTION;
        }
        switch (p->dwItem) {
        case MCI_STATUS_LENGTH:
            p->dwReturn = length_units();
            return 0;
        case MCI_STATUS_POSITION:
            p->dwReturn = (flags & MCI_STATUS_START) ? 0 : from_ms(position_ms_);
            if (!(flags & MCI_STATUS_START) && position_ms_ >= length_ms()) {
                p->dwReturn = length_units();
            }
            return 0;
        case MCI_STATUS_MODE:
            p->dwReturn = playing_ ? MCI_MODE_PLAY : decoder_ ? MCI_MODE_STOP : MCI_MODE_NOT_READY;
            return 0;
        case MCI_STATUS_MEDIA_PRESENT:
            p->dwReturn = decoder_ ? TRUE : FALSE;
            return 0;
        case MCI_STATUS_READY:
            p->dwReturn = TRUE;
            return 0;
        case MCI_STATUS_TIME_FORMAT:
            p->dwReturn = time_format_;
            return 0;
        case MCI_STATUS_NUMBER_OF_TRACKS:
        case MCI_STATUS_CURRENT_TRACK:
            p->dwReturn = 1;
            return 0;
        case MCI_ANIM_STATUS_HWND:
            if (!video()) {
                return MCIERR_UNSUPPORTED_FUNCTION;
            }
            p->dwReturn = hwnd_;
            return 0;
        default:
            return MCIERR_BAD_CONSTANT;
        }
    }

    DWORD info(DWORD flags, MCI_INFO_PARMS* p) {
        if (!p) {
            return MCIERR_NULL_PARAMETER_BLOCK;
        }
        if (flags & MCI_INFO_PRODUCT) {
            return copy_answer(product_name(kind_), p);
        }
        if (flags & MCI_INFO_FILE) {
            if (!decoder_) {
                return MCIERR_NONAPPLICABLE_FUNCTION;
            }
            return copy_answer(element_, p);
        }
        if (flags & MCI_INFO_VERSION) {
            return copy_answer(version_text(kind_), p);
        }
        return MCIERR_MISSING_PARAMETER;
    }

    DWORD devcaps(DWORD flags, MCI_GETDEVCAPS_PARMS* p) {
        if (!p) {
            return MCIERR_NULL_PARAMETER_BLOCK;
        }
        if (!(flags & MCI_GETDEVCAPS_ITEM)) {
            return MCIERR_MISSING_PARAMETER;
        }
        switch (p->dwItem) {
        case MCI_GETDEVCAPS_HAS_VIDEO:
            p->dwReturn = video() ? TRUE : FALSE;
            return 0;
        case MCI_GETDEVCAPS_HAS_AUDIO:
        case MCI_GETDEVCAPS_CAN_PLAY:
        case MCI_GETDEVCAPS_USES_FILES:
        case MCI_GETDEVCAPS_COMPOUND_DEVICE:
            p->dwReturn = TRUE;
            return 0;
        case MCI_GETDEVCAPS_CAN_RECORD:
        case MCI_GETDEVCAPS_CAN_EJECT:
        case MCI_GETDEVCAPS_CAN_SAVE:
            p->dwReturn = FALSE;
            return 0;
        case MCI_GETDEVCAPS_DEVICE_TYPE:
            p->dwReturn = video() ? MCI_DEVTYPE_DIGITAL_VIDEO : MCI_DEVTYPE_WAVEFORM_AUDIO;
            return 0;
        default:
            return MCIERR_BAD_CONSTANT;
        }
    }

    DWORD set(DWORD flags, const MCI_SET_PARMS* p) {
        if (!p) {
            return MCIERR_NULL_PARAMETER_BLOCK;
        }
        if ((flags & MCI_SET_ON) && (flags & MCI_SET_OFF)) {
            return MCIERR_FLAGS_NOT_COMPATIBLE;
        }
        if (flags & (MCI_SET_DOOR_OPEN | MCI_SET_DOOR_CLOSED)) {
            return MCIERR_UNSUPPORTED_FUNCTION;
        }
        if (flags & MCI_SET_TIME_FORMAT) {
            DWORD f = p->dwTimeFormat;
            if (f != MCI_FORMAT_MILLISECONDS && !(f == MCI_FORMAT_FRAMES && video())) {
                return MCIERR_BAD_TIME_FORMAT;
            }
            time_format_ = f;
        }
        if (flags & MCI_SET_AUDIO) {
            if (!(flags & (MCI_SET_ON | MCI_SET_OFF))) {
                return MCIERR_MISSING_PARAMETER;
            }
            bool on = flags & MCI_SET_ON;
            switch (p->dwAudio) {
            case MCI_SET_AUDIO_ALL:
                left_on_ = right_on_ = on;
                break;
            case MCI_SET_AUDIO_LEFT:
                left_on_ = on;
                break;
            case MCI_SET_AUDIO_RIGHT:
                right_on_ = on;
                break;
            default:
                return MCIERR_BAD_CONSTANT;
            }
            audio_on_ = left_on_ || right_on_;
            if (!audio_on_ && stream_) {
                host::audio_clear(stream_);
            }
        }
        if (flags & MCI_SET_VIDEO) {
            if (!video()) {
                return MCIERR_UNSUPPORTED_FUNCTION;
            }
            if (!(flags & (MCI_SET_ON | MCI_SET_OFF))) {
                return MCIERR_MISSING_PARAMETER;
            }
            video_on_ = flags & MCI_SET_ON;
        }
        return 0;
    }

    DWORD window(DWORD flags, const MCI_ANIM_WINDOW_PARMS* p) {
        if (!video()) {
            return MCIERR_UNSUPPORTED_FUNCTION;
        }
        if (!p) {
            return MCIERR_NULL_PARAMETER_BLOCK;
        }
        if (((flags & MCI_ANIM_WINDOW_ENABLE_STRETCH) &&
             (flags & MCI_ANIM_WINDOW_DISABLE_STRETCH)) ||
            __builtin_popcount(flags & (MCI_ANIM_WINDOW_KEEP_ASPECT | MCI_ANIM_WINDOW_FILL |
                                        MCI_ANIM_WINDOW_CROP)) > 1) {
            return MCIERR_FLAGS_NOT_COMPATIBLE;
        }
        if (flags & MCI_ANIM_WINDOW_HWND) {
            // 0 is the device's default window: it has none of its own, so frames are
            // decoded and timed but drawn nowhere until a window is given.
            if (p->hWnd && !IsWindow(p->hWnd)) {
                return MCIERR_BAD_INTEGER; // not a window handle
            }
            watch_window(p->hWnd);
            scaled_valid_ = false;
        }
        if (flags & MCI_ANIM_WINDOW_ENABLE_STRETCH) {
            stretch_ = true;
        }
        if (flags & MCI_ANIM_WINDOW_DISABLE_STRETCH) {
            stretch_ = kind_ == Kind::ReelMagic; // the board always scales
        }
        if (flags & (MCI_ANIM_WINDOW_KEEP_ASPECT | MCI_ANIM_WINDOW_FILL | MCI_ANIM_WINDOW_CROP)) {
            keep_aspect_ = (flags & MCI_ANIM_WINDOW_KEEP_ASPECT) != 0;
            crop_ = (flags & MCI_ANIM_WINDOW_CROP) != 0;
            scaled_valid_ = false;
        }
        if ((flags & MCI_ANIM_WINDOW_STATE) && hwnd_) {
            ShowWindow(hwnd_, static_cast<INT>(p->nCmdShow));
        }
        if ((flags & MCI_ANIM_WINDOW_TEXT) && hwnd_ && p->lpstrText) {
            SetWindowText(hwnd_, p->lpstrText);
        }
        return 0;
    }

    DWORD put(DWORD flags, const MCI_ANIM_RECT_PARMS* p) {
        if (!video()) {
            return MCIERR_UNSUPPORTED_FUNCTION;
        }
        if (flags & MCI_ANIM_PUT_SOURCE) {
            return MCIERR_UNSUPPORTED_FUNCTION; // the whole frame is always shown
        }
        if (!(flags & MCI_ANIM_PUT_DESTINATION)) {
            return MCIERR_MISSING_PARAMETER;
        }
        if (!(flags & MCI_ANIM_RECT)) {
            dest_set_ = false; // back to the default destination
            return 0;
        }
        if (!p) {
            return MCIERR_NULL_PARAMETER_BLOCK;
        }
        if (p->rc.right < p->rc.left || p->rc.bottom < p->rc.top) {
            return MCIERR_OUTOFRANGE;
        }
        dest_ = p->rc;
        dest_set_ = true;
        scaled_valid_ = false;
        return 0;
    }

    // Rectangles are answered as RECTs: right and bottom are coordinates, so the size is
    // right - left by bottom - top.
    DWORD where(DWORD flags, MCI_ANIM_RECT_PARMS* p) {
        if (!video()) {
            return MCIERR_UNSUPPORTED_FUNCTION;
        }
        if (!p) {
            return MCIERR_NULL_PARAMETER_BLOCK;
        }
        if (flags & MCI_ANIM_WHERE_SOURCE) {
            if (!decoder_) {
                return MCIERR_NONAPPLICABLE_FUNCTION;
            }
            p->rc = RECT{0, 0, static_cast<INT>(decoder_->width()),
                         static_cast<INT>(decoder_->height())};
            return 0;
        }
        if (flags & MCI_ANIM_WHERE_DESTINATION) {
            if (!decoder_ && !dest_set_ && kind_ != Kind::ReelMagic) {
                return MCIERR_NONAPPLICABLE_FUNCTION;
            }
            p->rc = destination();
            return 0;
        }
        return MCIERR_MISSING_PARAMETER;
    }

    Kind kind_;
    DeviceSite* site_ = nullptr;
    std::unique_ptr<Decoder> decoder_;
    std::string element_;

    HWND hwnd_ = 0;
    bool stretch_ = false;
    bool keep_aspect_ = true;         // a stretched picture keeps its display aspect ratio
    bool crop_ = false;               // a stretched picture covers its destination, cut to it
    std::vector<uint32_t> uncropped_; // a cropped frame at its covering size
    bool dest_set_ = false;
    RECT dest_{0, 0, 0, 0};
    bool video_on_ = true;

    DWORD time_format_ = MCI_FORMAT_FRAMES;
    int64_t position_ms_ = 0;
    bool playing_ = false;
    bool stop_ = false;
    bool aborted_ = false;
    bool have_frame_ = false;
    Session session_;
    UINT timer_ = 0;           // the timer of a play without MCI_WAIT
    uint32_t clock_start_ = 0; // clock time of play_from_ in the current play
    int64_t play_from_ = 0;

    bool audio_on_ = true;
    bool left_on_ = true;
    bool right_on_ = true;
    int stream_ = 0;
    int rate_ = 0;
    std::vector<int16_t> mix_;

    std::vector<uint32_t> scaled_; // the last frame as drawn, for repaints
    int scaled_w_ = 0;
    int scaled_h_ = 0;
    bool scaled_valid_ = false;
    // Where the picture of the last frame the device drew into the screen itself went:
    // the display may scale later frames of the same layout.
    std::optional<gdi::Rect> software_rect_;
    std::vector<uint32_t> own_size_; // a frame at its own size, for the display
};

LRESULT video_window_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto old = reinterpret_cast<WNDPROC>(user::get_prop_value(hwnd, kOldProcProp));
    LRESULT result = old ? ::CallWindowProc(old, hwnd, msg, wParam, lParam)
                         : ::DefWindowProc(hwnd, msg, wParam, lParam);
    auto* device = reinterpret_cast<ClipDevice*>(user::get_prop_value(hwnd, kDeviceProp));
    if (msg == WM_PAINT && device) {
        device->window_painted();
    } else if (msg == WM_NCDESTROY) {
        if (device) {
            device->window_gone();
        }
        user::remove_prop_value(hwnd, kDeviceProp);
        user::remove_prop_value(hwnd, kOldProcProp);
    }
    return result;
}

} // namespace

void register_builtin_drivers() {
    auto avi = [] { return std::make_unique<ClipDevice>(Kind::Avi); };
    auto reel = [] { return std::make_unique<ClipDevice>(Kind::ReelMagic); };
    auto wave = [] { return std::make_unique<ClipDevice>(Kind::Wave); };
    register_driver("mciavi.drv", avi);
    register_driver("avivideo", avi);
    register_driver("rmagic.drv", reel);
    register_driver("ReelMagic", reel);
    register_driver("mciwave.drv", wave);
    register_driver("waveaudio", wave);
}

} // namespace media
