// sampledisc OUTDIR: writes the sample clips and their pictures into OUTDIR (the CLIPS
// folder of the sample disc): six short scenes with tunes, AVI and MPEG, 320 x 240 and
// 160 x 120, each with a 112 x 75 BMP picture of its middle frame.
#include "encoder.h"
#include "scenes.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using sampledisc::Container;

// Builds the sample disc's clips from a fixed table. For each row, main looks up the scene by
// name, wraps its drawing and tune functions into an encoding job, writes the clip and then writes
// a small still beside it. The still is drawn afresh from the scene rather than read back from the
// encoded file. The first failure ends the run with a message, and clips already written stay in
// place.
struct DiscClip {
    // Has to equal a name in scenes(), and is also the base name of the files written.
    const char* scene;
    Container container;
    int width, height;
    int fps;
    double seconds;
};

// The disc: each size in each container at least once.
const DiscClip kDisc[] = {
    {"SUNRISE", Container::Avi, 320, 240, 15, 5.0},
    {"BOUNCE", Container::Mpeg, 320, 240, 25, 4.0},
    {"WAVES", Container::Avi, 160, 120, 15, 4.0},
    {"STARS", Container::Mpeg, 320, 240, 25, 4.0},
    {"PINWHEEL", Container::Mpeg, 160, 120, 25, 4.0},
    {"AURORA", Container::Avi, 320, 240, 15, 5.0},
};

constexpr int kPictureWidth = 112;
constexpr int kPictureHeight = 75;

// Compares the text, not the pointers. The result points into the static list held by scenes(), so
// it stays valid for the whole run. An unknown name gives null.
const sampledisc::Scene* find_scene(const char* name) {
    for (const auto& s : sampledisc::scenes()) {
        if (std::string(s.name) == name) {
            return &s;
        }
    }
    return nullptr;
}

// The picture: the middle frame, cut to the picture's shape around its centre and
// reduced by averaging the pixels each picture pixel covers.
std::vector<uint32_t> picture(const sampledisc::Scene& scene, const DiscClip& clip) {
    int w = clip.width, h = clip.height;
    std::vector<uint32_t> frame(size_t(w) * h);
    scene.draw(clip.seconds / 2, clip.seconds, w, h, frame.data());
    // One side keeps its full size and the other is cut. For 320 x 240, ch is 320 * 75 / 112 = 214
    // and cw stays 320, as 358 would be too wide; y0 is then 13, dropping 13 rows above and below.
    int ch = std::min(h, w * kPictureHeight / kPictureWidth);
    int cw = std::min(w, h * kPictureWidth / kPictureHeight);
    int x0 = (w - cw) / 2, y0 = (h - ch) / 2;
    std::vector<uint32_t> out(size_t(kPictureWidth) * kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y) {
        // Source spans are cut by integer division, so neighbours meet without gaps or overlap. At
        // cw = 320, columns 0 and 1 cover 0 to 1 and 2 to 4. The max keeps a span at least one
        // pixel wide, so n is never 0 in the division below.
        int sy0 = y0 + y * ch / kPictureHeight,
            sy1 = std::max(sy0 + 1, y0 + (y + 1) * ch / kPictureHeight);
        for (int x = 0; x < kPictureWidth; ++x) {
            int sx0 = x0 + x * cw / kPictureWidth,
                sx1 = std::max(sx0 + 1, x0 + (x + 1) * cw / kPictureWidth);
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int sy = sy0; sy < sy1; ++sy) {
                for (int sx = sx0; sx < sx1; ++sx) {
                    uint32_t p = frame[size_t(sy) * w + sx];
                    r += (p >> 16) & 255;
                    g += (p >> 8) & 255;
                    b += p & 255;
                    ++n;
                }
            }
            out[size_t(y) * kPictureWidth + x] = ((r / n) << 16) | ((g / n) << 8) | (b / n);
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sampledisc OUTDIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    // The error-code form doesn't throw. A folder that already exists is fine, and files in it
    // with the same names are overwritten.
    std::filesystem::create_directories(dir, ec);
    for (const DiscClip& clip : kDisc) {
        const sampledisc::Scene* scene = find_scene(clip.scene);
        if (!scene) {
            std::fprintf(stderr, "sampledisc: no scene %s\n", clip.scene);
            return 1;
        }
        std::string base = (dir / clip.scene).string();
        sampledisc::ClipSpec job;
        job.path = base + (clip.container == Container::Avi ? ".AVI" : ".MPG");
        job.container = clip.container;
        job.width = clip.width;
        job.height = clip.height;
        job.fps = clip.fps;
        // Adding 0.5 rounds to the nearest frame: 5.0 s at 15 fps gives int(75.5) = 75.
        job.frames = int(clip.seconds * clip.fps + 0.5);
        double length = clip.seconds;
        auto draw = scene->draw;
        auto tune = scene->tune;
        int fps = clip.fps, w = clip.width, h = clip.height;
        // Turns the frame number into the scene's time in seconds: frame 30 at 15 fps is drawn at
        // t = 2.0. The lambdas hold copies, so they don't depend on the loop's variables.
        job.draw = [=](int i, uint32_t* px) { draw(double(i) / fps, length, w, h, px); };
        job.sound = [=](double t) { return tune(t, length); };
        std::string tmp = job.path;
        std::string error;
        if (!sampledisc::encode_clip(job, &error)) {
            std::fprintf(stderr, "sampledisc: %s: %s\n", job.path.c_str(), error.c_str());
            return 1;
        }
        std::vector<uint32_t> pic = picture(*scene, clip);
        if (!sampledisc::write_bmp24(base + ".BMP", kPictureWidth, kPictureHeight, pic.data())) {
            std::fprintf(stderr, "sampledisc: cannot write %s.BMP\n", base.c_str());
            return 1;
        }
    }
    return 0;
}
