// Writes clips with FFmpeg's encoders: AVI (Cinepak video, 16-bit PCM sound) or MPEG-1
// system streams (MPEG-1 video, MP2 sound), and 24-bit BMP pictures. Output is
// deterministic: bit-exact encoder flags, one thread, no version tags.
// Used by the sample-disc generator and by tests that need clips of known content.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sampledisc {

enum class Container { Avi, Mpeg };

// The video codec of an AVI: Cinepak (the sample disc) or MPEG-4 part 2 (quick to encode,
// for tests). MPEG files always hold MPEG-1 video.
enum class AviCodec { Cinepak, Mpeg4 };

struct ClipSpec {
    std::string path; // host path of the file to write
    Container container = Container::Avi;
    AviCodec avi_codec = AviCodec::Cinepak;
    int width = 320;
    int height = 240;
    int fps = 15; // Mpeg needs a standard MPEG-1 rate: 24, 25 or 30
    // The shape of one pixel, width over height (MPEG-4 AVI clips; 1:1 is square).
    int pixel_aspect_num = 1;
    int pixel_aspect_den = 1;
    int frames = 60;
    // Draws frame `index` into `px` (0x00RRGGBB, width * height).
    std::function<void(int index, uint32_t* px)> draw;
    // One mono sample at time t (seconds) in [-1, 1]; empty: no sound track.
    std::function<double(double t)> sound;
};

// A clip of `frames` frames at `fps`, w x h, each frame filled with colour(frame)
// (0xRRGGBB); AVI clips are MPEG-4, quick to encode. For tests that tell clips apart by
// their colour.
ClipSpec solid_clip(const std::string& path, Container container, int w, int h, int fps, int frames,
                    std::function<uint32_t(int frame)> colour);

// Writes the clip. False with a reason in *error.
bool encode_clip(const ClipSpec& clip, std::string* error);

// Writes a bottom-up 24-bit BMP of width x height 0x00RRGGBB pixels.
bool write_bmp24(const std::string& path, int width, int height, const uint32_t* px);

} // namespace sampledisc
