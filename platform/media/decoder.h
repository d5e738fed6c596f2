// The decoding core of the media devices: one clip file read with libavformat, its first
// video stream decoded with libavcodec and scaled to 32-bit XRGB with libswscale, its
// first audio stream decoded and converted to 16-bit stereo with libswresample.
//
// Robust against damaged files: every FFmpeg error ends decoding (next() returns End),
// a file that holds neither a decodable video nor audio stream fails to open, and a
// stream that keeps failing to decode is given up after a bounded number of packets.
// Not thread-safe; one Decoder is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media {

class Decoder {
public:
    // What one call of next() produced.
    enum class Kind { Video, Audio, End };

    // Opens a host file (UTF-8 path). Returns null with a short reason in *error when
    // the file cannot be opened or holds nothing playable. `hold` is kept for as long as
    // the decoder lives (the descriptor a /proc/self/fd path names, which a start over
    // opens again).
    static std::unique_ptr<Decoder> open(const std::string& host_path, std::string* error,
                                         std::shared_ptr<void> hold = nullptr);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool has_video() const;
    bool has_audio() const;
    int width() const; // the clip's own frame size (0 without video)
    int height() const;
    double frame_rate() const; // frames per second of the video (15 when unknown)
    // Width over height of the picture as it is meant to be seen: the frame size with
    // the sample (pixel) aspect ratio applied; 0 without video.
    double display_aspect() const;
    int64_t duration_ms() const; // the longest stream, 0 when unknown
    int64_t frame_count() const; // video frames in duration_ms (at least 1 with video)
    // The container's short name as libavformat calls it ("avi", "mpeg", "wav"...).
    const std::string& format_name() const;
    // True for an MPEG-1/MPEG-2 program or elementary video stream.
    bool is_mpeg() const;
    int audio_rate() const; // sample rate of next()'s audio output (44100 without audio)

    // Sets the position: the next video frame is the first whose time is at or after
    // `ms` (decoded from the key frame before it; earlier frames are dropped), audio
    // continues from there too. False when the container cannot seek (the decoder then
    // reopens itself at the start and skips forward).
    bool seek(int64_t ms);

    // Decodes up to the next output: a video frame (frame_time_ms(), scale_to()) or a
    // block of audio (audio(), audio_frames(), audio_time_ms()). End at the end of the
    // clip or at the first error that cannot be skipped; End repeats after that.
    Kind next();

    // The presentation time of the last video frame, from the start of the clip.
    int64_t frame_time_ms() const { return frame_ms_; }
    // The size the pictures are wanted at (0 x 0: none). Set, each picture is scaled
    // as soon as it is decoded and the decoded picture is released at once, so a large
    // clip holds one small picture instead of one at its own size; scale_to then gives
    // that size only.
    void set_frame_size(int width, int height);
    // Scales the last video frame into `dst` (0x00RRGGBB pixels, `stride` pixels a row)
    // at width x height. False without a frame or on a scaler error, and for another
    // size than set_frame_size's while one is set.
    bool scale_to(uint32_t* dst, int width, int height, int stride);

    // The planes of the last video frame at its own size, while it is kept (no frame
    // size set): 8-bit YUV 4:2:0 with positive row lengths only. False otherwise.
    struct Planes {
        int width = 0, height = 0;
        bool full_range = false; // levels 0-255 (JPEG) rather than 16-235
        const uint8_t* data[3] = {};
        int pitches[3] = {};
    };
    bool yuv420_planes(Planes* out) const;

    // The last audio block: interleaved stereo 16-bit samples.
    const int16_t* audio() const { return audio_.data(); }
    size_t audio_frames() const { return audio_.size() / 2; }
    int64_t audio_time_ms() const { return audio_ms_; }

    // Each stream is decoded only when wanted (sound off saves the work; a sound-only
    // device ignores the pictures).
    void set_audio_enabled(bool on) { audio_enabled_ = on; }
    void set_video_enabled(bool on) { video_enabled_ = on; }

private:
    struct Impl;
    explicit Decoder(std::unique_ptr<Impl> impl);
    bool reopen();

    std::unique_ptr<Impl> impl_;
    std::shared_ptr<void> hold_;
    int64_t frame_ms_ = 0;
    int64_t audio_ms_ = 0;
    std::vector<int16_t> audio_;
    bool audio_enabled_ = true;
    bool video_enabled_ = true;
    int out_w_ = 0;
    int out_h_ = 0;
};

} // namespace media
