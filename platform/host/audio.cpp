// Audio streams: an SDL audio device per stream when a display runs and a device opens;
// otherwise a stream that discards its samples but drains at the pace of the host
// clock, so that a player waiting for its queue to empty still finishes.
#include "host/internal.h"

#include <SDL.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

namespace host {

namespace {

constexpr int kDeviceBufferFrames = 1024; // SDL device buffer: ~23 ms at 44.1 kHz
constexpr int kBeepRate = 22050;          // Hz
constexpr int kBeepMs = 120;

struct Stream {
    SDL_AudioDeviceID device = 0; // 0: the discarding stream
    int rate = 0;
    // Discarding stream: the clock time, in ms * rate units, at which the queue runs out;
    // while paused, what is left of the queue in the same units.
    int64_t end_ticks = 0;
    bool paused = false;
    int64_t paused_left = 0;
};

std::mutex g_audio_mutex;
std::map<int, Stream> g_streams;
int g_next_id = 1;
bool g_use_device = false;
bool g_sdl_audio_tried = false;
bool g_sdl_audio_ok = false;
int g_beep_stream = 0;

int64_t now_ticks(const Stream& s) {
    return static_cast<int64_t>(now_ms()) * s.rate;
}

size_t discard_queued(const Stream& s) {
    int64_t left = s.paused ? s.paused_left : s.end_ticks - now_ticks(s);
    return left <= 0 ? 0 : static_cast<size_t>((left + 999) / 1000);
}

// Whether this machine could play sound at all: a sound card, or a sound server. Asking
// SDL on a machine with neither (a CI box under Xvfb) fills stderr with the sound
// library's complaints for nothing.
bool sound_possible() {
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER"))
        return true;
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec))
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime)
        return false;
    std::filesystem::path dir(runtime);
    return std::filesystem::exists(dir / "pulse" / "native", ec) ||
           std::filesystem::exists(dir / "pipewire-0", ec);
}

SDL_AudioDeviceID open_device(int rate) {
    if (!g_use_device)
        return 0;
    if (!g_sdl_audio_tried) {
        g_sdl_audio_tried = true;
        g_sdl_audio_ok = sound_possible() && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (!g_sdl_audio_ok)
        return 0;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceBufferFrames;
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (dev)
        SDL_PauseAudioDevice(dev, 0);
    return dev;
}

} // namespace

void audio_use_device(bool real) {
    std::lock_guard lock(g_audio_mutex);
    g_use_device = real;
}

int audio_open(int rate) {
    if (rate < 1000 || rate > 384000)
        return 0;
    std::lock_guard lock(g_audio_mutex);
    Stream s;
    s.rate = rate;
    s.device = open_device(rate);
    int id = g_next_id++;
    g_streams[id] = s;
    return id;
}

void audio_queue(int stream, const int16_t* samples, size_t frames) {
    std::lock_guard lock(g_audio_mutex);
    auto it = g_streams.find(stream);
    if (it == g_streams.end() || frames == 0)
        return;
    Stream& s = it->second;
    if (s.device) {
        SDL_QueueAudio(s.device, samples, static_cast<Uint32>(frames * 4));
    } else if (s.paused) {
        s.paused_left += static_cast<int64_t>(frames) * 1000;
    } else {
        s.end_ticks = std::max(s.end_ticks, now_ticks(s)) + static_cast<int64_t>(frames) * 1000;
    }
}

size_t audio_queued_frames(int stream) {
    std::lock_guard lock(g_audio_mutex);
    auto it = g_streams.find(stream);
    if (it == g_streams.end())
        return 0;
    const Stream& s = it->second;
    return s.device ? SDL_GetQueuedAudioSize(s.device) / 4 : discard_queued(s);
}

void audio_clear(int stream) {
    std::lock_guard lock(g_audio_mutex);
    auto it = g_streams.find(stream);
    if (it == g_streams.end())
        return;
    if (it->second.device)
        SDL_ClearQueuedAudio(it->second.device);
    it->second.end_ticks = 0;
    it->second.paused_left = 0;
}

void audio_pause(int stream, bool paused) {
    std::lock_guard lock(g_audio_mutex);
    auto it = g_streams.find(stream);
    if (it == g_streams.end() || it->second.paused == paused)
        return;
    Stream& s = it->second;
    if (s.device)
        SDL_PauseAudioDevice(s.device, paused ? 1 : 0);
    if (paused)
        s.paused_left = std::max<int64_t>(0, s.end_ticks - now_ticks(s));
    else
        s.end_ticks = now_ticks(s) + s.paused_left;
    s.paused = paused;
}

void audio_close(int stream) {
    std::lock_guard lock(g_audio_mutex);
    auto it = g_streams.find(stream);
    if (it == g_streams.end())
        return;
    if (it->second.device)
        SDL_CloseAudioDevice(it->second.device);
    g_streams.erase(it);
}

void audio_shutdown() {
    std::lock_guard lock(g_audio_mutex);
    for (auto& [id, s] : g_streams)
        if (s.device)
            SDL_CloseAudioDevice(s.device);
    g_streams.clear();
    g_beep_stream = 0;
}

void audio_beep(int type) {
    {
        std::lock_guard lock(g_audio_mutex);
        if (!g_use_device)
            return;
    }
    if (!g_beep_stream)
        g_beep_stream = audio_open(kBeepRate);
    if (!g_beep_stream)
        return;
    // The standard beep (-1, 0) is a plain tone; the icon beeps differ in pitch.
    double hz = type == 0x10   ? 440.0
                : type == 0x20 ? 660.0
                : type == 0x30 ? 550.0
                : type == 0x40 ? 990.0
                               : 880.0;
    constexpr int kFrames = kBeepRate * kBeepMs / 1000;
    std::vector<int16_t> pcm(kFrames * 2);
    for (int i = 0; i < kFrames; ++i) {
        double fade = std::min(1.0, std::min(i, kFrames - i) / 200.0); // no clicks
        auto v = static_cast<int16_t>(6000 * fade * std::sin(2 * M_PI * hz * i / kBeepRate));
        pcm[i * 2] = pcm[i * 2 + 1] = v;
    }
    audio_clear(g_beep_stream);
    audio_queue(g_beep_stream, pcm.data(), kFrames);
}

} // namespace host
