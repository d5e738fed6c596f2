// mciMakeClipPicture: pictures of clips made on a worker thread, written from the
// message loop.
//
// The caller's thread checks the paths and queues the job; one worker thread decodes
// the frame and builds the .bmp bytes (FFmpeg and memory only: no platform state); a
// timer of the message loop takes finished jobs, writes each file through the kernel
// (never over an existing one) and invalidates the window that asked. Under the virtual
// clock the timer waits for the jobs queued so far, so a run gives the same pixels
// every time.
#include "media/decoder.h"

#include "host/host.h"
#include "kernel/drives.h"
#include "kernel/install.h"
#include "mmsystem.h"
#include "win/user.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace media {

namespace {

constexpr int64_t kPictureAtMs = 3000; // the frame shown: this far in, or half a short clip
constexpr UINT kPollMs = 50;           // how often the message loop looks for finished jobs
constexpr int kMaxPictureSide = 1024;  // pixels; larger requests are refused

struct Job {
    std::string clip_host;
    std::string picture_dos;
    int cx = 0, cy = 0;
    HWND notify = 0;
    std::string bmp; // the file's bytes once made; empty when the clip gave no frame
};

void put16(std::string& b, size_t at, uint32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A bottom-up 24-bit BMP file of w x h 0x00RRGGBB pixels.
std::string bmp_file(const std::vector<uint32_t>& px, int w, int h) {
    const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    std::string b(54 + size_t(row) * h, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<uint32_t>(b.size()));
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, static_cast<uint32_t>(w));
    put32(b, 22, static_cast<uint32_t>(h));
    put16(b, 26, 1);
    put16(b, 28, 24);
    put32(b, 34, row * static_cast<uint32_t>(h));
    for (int y = 0; y < h; ++y) {
        size_t at = 54 + size_t(h - 1 - y) * row;
        for (int x = 0; x < w; ++x) {
            uint32_t c = px[size_t(y) * w + x];
            b[at++] = static_cast<char>(c & 0xFF);
            b[at++] = static_cast<char>((c >> 8) & 0xFF);
            b[at++] = static_cast<char>((c >> 16) & 0xFF);
        }
    }
    return b;
}

// The picture of a clip: a frame a few seconds in, fitted into w x h with black bars.
std::string make_picture(const std::string& host_path, int w, int h) {
    auto dec = Decoder::open(host_path, nullptr);
    if (!dec || !dec->has_video()) {
        return {};
    }
    dec->set_audio_enabled(false);
    int64_t at = std::min(kPictureAtMs, dec->duration_ms() / 2);
    dec->seek(at);
    Decoder::Kind k = dec->next();
    if (k != Decoder::Kind::Video && at > 0) {
        dec->seek(0); // a clip whose length was wrong: its first frame
        k = dec->next();
    }
    if (k != Decoder::Kind::Video) {
        return {};
    }
    int fw = w, fh = h;
    double aspect = dec->display_aspect();
    if (aspect > 0) {
        fh = static_cast<int>(w / aspect + 0.5);
        if (fh > h) {
            fh = h;
            fw = static_cast<int>(h * aspect + 0.5);
        }
        fw = std::clamp(fw, 1, w);
        fh = std::clamp(fh, 1, h);
    }
    std::vector<uint32_t> px(size_t(w) * h, 0u);
    uint32_t* corner = px.data() + size_t((h - fh) / 2) * w + (w - fw) / 2;
    if (!dec->scale_to(corner, fw, fh, w)) {
        return {};
    }
    return bmp_file(px, w, h);
}

class PictureMaker {
public:
    ~PictureMaker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable()) {
            worker_.join();
        }
    }

    bool request(const std::string& clip, const std::string& picture, int cx, int cy, HWND notify) {
        std::string clip_full, picture_full;
        if (cx <= 0 || cy <= 0 || cx > kMaxPictureSide || cy > kMaxPictureSide ||
            !kernel::full_dos_path(clip, &clip_full) ||
            !kernel::full_dos_path(picture, &picture_full)) {
            return false;
        }
        std::string key = picture_full;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (!asked_.insert(key).second) {
            return false;
        }
        auto c = kernel::resolve(clip_full);
        auto p = kernel::resolve(picture_full);
        std::string clip_host;
        if (!c || !c->exists || c->is_dir || !p || p->exists || kernel::is_cdrom(p->drive) ||
            !kernel::real_host_path(*c, &clip_host)) {
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            todo_.push_back(Job{clip_host, picture_full, cx, cy, notify, {}});
            ++pending_;
            if (!worker_.joinable()) {
                worker_ = std::thread([this] { work(); });
            }
        }
        wake_.notify_one();
        if (!timer_) {
            timer_ = ::SetTimer(0, 0, kPollMs, &PictureMaker::on_timer);
        }
        return true;
    }

private:
    static void on_timer(HWND, UINT, UINT, DWORD);

    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || !todo_.empty(); });
            if (quit_) {
                return;
            }
            // The newest first: the page on show now, not the ones paged past.
            Job job = std::move(todo_.back());
            todo_.pop_back();
            lock.unlock();
            job.bmp = make_picture(job.clip_host, job.cx, job.cy);
            lock.lock();
            done_.push_back(std::move(job));
            finished_.notify_all();
        }
    }

    // In the message loop's thread: writes what is finished.
    void collect() {
        std::deque<Job> done;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (host::virtual_clock()) {
                // No wall time passes for the program: the job is part of this moment.
                finished_.wait(lock, [this] { return done_.size() == pending_; });
            }
            done.swap(done_);
            pending_ -= done.size();
            if (pending_ == 0 && timer_) {
                ::KillTimer(0, timer_);
                timer_ = 0;
            }
        }
        for (const Job& job : done) {
            if (!job.bmp.empty() && kernel::install_file(job.picture_dos, job.bmp) && job.notify &&
                ::IsWindow(job.notify)) {
                ::InvalidateRect(job.notify, nullptr, FALSE);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;     // the worker: a job or the end
    std::condition_variable finished_; // the message loop: a job done
    std::deque<Job> todo_;
    std::deque<Job> done_;
    size_t pending_ = 0; // queued and not yet collected
    bool quit_ = false;
    std::thread worker_;
    // Touched by the message loop's thread only.
    std::set<std::string> asked_;
    UINT timer_ = 0;
};

PictureMaker& maker() {
    static PictureMaker m;
    return m;
}

void PictureMaker::on_timer(HWND, UINT, UINT, DWORD) {
    maker().collect();
}

} // namespace

} // namespace media

BOOL mciMakeClipPicture(LPCSTR lpszClip, LPCSTR lpszPicture, INT cx, INT cy, HWND hwndNotify) {
    if (!lpszClip || !lpszPicture) {
        return FALSE;
    }
    return media::maker().request(lpszClip, lpszPicture, cx, cy, hwndNotify) ? TRUE : FALSE;
}
