// The saver test fixture: test clips, installation, settings, reels and screenshots.
#include "saver_fixture.h"

#include <cstdio>
#include <fstream>
#include <ostream>

#include "encoder.h"

namespace saver_test {

namespace {

// Encoding happens in the constructor, into a temporary folder that the struct owns, so the clips
// stay available as long as the one instance in ClipFolder() does.
struct ClipCache {
    host_test::TempDir dir;
    ClipCache() {
        auto solid = [&](const std::string& name, uint32_t colour, int seconds) {
            const bool mpeg = name.ends_with(".MPG");
            // The frame count follows from the rate: a one-second clip has 25 frames as MPEG and
            // 10 as AVI, and LONG.AVI has 4 * 10 = 40.
            const int fps = mpeg ? 25 : 10;
            const sampledisc::ClipSpec clip = sampledisc::solid_clip(
                (dir.path / name).string(),
                mpeg ? sampledisc::Container::Mpeg : sampledisc::Container::Avi, 160, 120, fps,
                fps * seconds, [colour](int) { return colour; });
            std::string error;
            // ADD_FAILURE does not stop the constructor, so the remaining clips are still encoded;
            // the failure counts against whichever test asked for the folder first.
            if (!sampledisc::encode_clip(clip, &error))
                ADD_FAILURE() << name << ": " << error;
        };
        solid("RED.AVI", kRed, 1);
        solid("GREEN.AVI", kGreen, 1);
        solid("BLUE.AVI", kBlue, 1);
        solid("MAGENTA.AVI", kMagenta, 1);
        solid("LONG.AVI", kMagenta, 4);
        solid("RED.MPG", kRed, 1);
        solid("GREEN.MPG", kGreen, 1);
        solid("BLUE.MPG", kBlue, 1);
        dir.file("BROKEN.AVI", "RIFF this is no clip at all");
        dir.file("ODD.XYZ", "nothing plays this");
    }
};

// Low byte first, whatever the host's byte order: 0x8003 gives 03 80. Bits above the sixteenth are
// dropped.
std::string le16(unsigned v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

} // namespace

const std::filesystem::path& ClipFolder() {
    // Built on the first call and kept until the program exits, so later sessions only copy files.
    static ClipCache cache;
    return cache.dir.path;
}

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "]";
}

// Outside the image, or with no image, the result is above 0xFFFFFF and so cannot be mistaken for
// a pixel; real pixels have their top byte masked off.
uint32_t Shot::at(int x, int y) const {
    if (!ok || x < 0 || y < 0 || x >= image.width || y >= image.height)
        return 0xFFFFFFFF;
    return image.pixels[static_cast<size_t>(y) * image.width + x] & 0xFFFFFF;
}

bool Shot::near(uint32_t c, uint32_t target) {
    // Without this check the marker from at() would pass for white, as only the low 24 bits are
    // compared below.
    if (c > 0xFFFFFF)
        return false;
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((c >> shift) & 0xFF);
        const int b = static_cast<int>((target >> shift) & 0xFF);
        // With a target channel of 255, 207 still matches and 206 does not.
        if (std::abs(a - b) > 48)
            return false;
    }
    return true;
}

Box Shot::box_of(uint32_t target, int* count) const {
    // Starts inside out so that the first match sets all four edges. Right and bottom are
    // exclusive: a single match at (5, 7) gives [5, 7, 6, 8].
    Box b{image.width, image.height, 0, 0};
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (near(at(x, y), target)) {
                ++n;
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    if (count)
        *count = n;
    // With no match the inside-out box must not escape; callers get all zeros, and a count of 0 if
    // they asked for it.
    return n ? b : Box{};
}

Saver::Saver(std::string screen_size) : screen(std::move(screen_size)) {
    // The sample disc stays out of these runs: the tests build their own clips.
    setenv("VANTLE_SAMPLEDISC", (dir.path / "no-disc").string().c_str(), 1);
    // This run does the installing, so the variable has to be set before it. Here screen is the
    // member, already initialised from the parameter.
    vantle("wait 0\n", "/s", {"--screen", screen});
    std::filesystem::create_directories(c("CLIPS"));
    for (const auto& entry : std::filesystem::directory_iterator(ClipFolder()))
        std::filesystem::copy_file(entry.path(), c("CLIPS") / entry.path().filename());
}

void Saver::settings(std::initializer_list<std::string> lines) {
    for (const std::string& line : lines)
        set_ini("WINDOWS/CONTROL.INI", "Screen Saver.Vantle", line);
}

void Saver::reel_bytes(const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any run can read it.
    std::ofstream(c("REEL.LST"), std::ios::binary | std::ios::trunc) << bytes;
    settings({"ReelPath=C:\\REEL.LST"});
}

std::string ReelBytes(const std::vector<std::string>& paths) {
    // The 10 here and the 6 below are the lengths of the class names that follow them and must
    // change with the names. An empty list ends after its zero count.
    std::string bytes = le16(0xFFFF) + le16(0) + le16(10) + "CMovieList" + le16(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        bytes += i == 0 ? le16(0xFFFF) + le16(0) + le16(6) + "CMovie" : le16(0x8003);
        // A path of 254 characters gets the single byte FE; one of 255 gets FF FF 00.
        if (paths[i].size() < 255)
            bytes += static_cast<char>(paths[i].size());
        else
            bytes += "\xFF" + le16(paths[i].size());
        bytes += paths[i];
    }
    return bytes;
}

void Saver::reel(const std::vector<std::string>& paths) {
    reel_bytes(ReelBytes(paths));
}

void Saver::library(const std::string& name) {
    // copy_file throws if the target exists, so each clip can be added only once per session.
    std::filesystem::copy_file(ClipFolder() / name, c("VANTLE/MOVIES") / name);
}

const host_test::Run& Saver::saver(const std::string& script, std::vector<std::string> extra) {
    extra.insert(extra.end(), {"--screen", screen});
    // Screenshots land in the session's folder.
    std::string text;
    // Only lines that begin with "shot " are rewritten, their file name becoming a full path;
    // shot() later builds the same path from the same name.
    for (const std::string& line : host_test::lines(script))
        text += (line.rfind("shot ", 0) == 0 ? "shot " + shot_path(line.substr(5)) : line) + "\n";
    return vantle(text, "/s", std::move(extra));
}

Shot Saver::shot(const std::string& name) const {
    Shot s;
    s.ok = host_test::read_png(shot_path(name), &s.image);
    // For looking at what a test saw: VANTLE_KEEP_SHOTS=FOLDER keeps a copy of each shot.
    if (const char* keep = std::getenv("VANTLE_KEEP_SHOTS"); keep && *keep && s.ok) {
        std::error_code ec;
        // The error_code overload keeps a failed copy from throwing into the test. Shots of the
        // same name overwrite each other.
        std::filesystem::copy_file(shot_path(name), std::filesystem::path(keep) / name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    return s;
}

std::vector<std::string> Saver::opened() const {
    std::vector<std::string> out;
    // Events without a file name are skipped; a clip opened twice is listed twice.
    for (const shell_test::Event& e : of("mci"))
        if (e.num("command") == 0x0803 && !e.str("arg").empty())
            out.push_back(e.str("arg"));
    return out;
}

std::vector<long> Saver::opened_at() const {
    std::vector<long> out;
    // Same filter as opened(), so index i means the same event in both lists; change the two
    // together.
    for (const shell_test::Event& e : of("mci"))
        if (e.num("command") == 0x0803 && !e.str("arg").empty())
            out.push_back(e.num("t"));
    return out;
}

} // namespace saver_test
