// Clips as the user's folders hold them, seen from outside: damaged timing that must not
// hold the reel, and pictures drawn with their proportions kept.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "encoder.h"
#include "saver_fixture.h"

namespace saver_test {
namespace {

std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A copy of a test AVI whose video stream header claims dwScale / dwRate as given.
void write_retimed_avi(const std::filesystem::path& from, const std::filesystem::path& to,
                       uint32_t scale, uint32_t rate) {
    std::string bytes = read_bytes(from);
    size_t at = bytes.find("strh");
    while (at != std::string::npos && bytes.compare(at + 8, 4, "vids") != 0)
        at = bytes.find("strh", at + 4);
    ASSERT_NE(at, std::string::npos);
    // strh: fcc, size, fccType, fccHandler, dwFlags, wPriority, wLanguage,
    // dwInitialFrames, then dwScale and dwRate.
    put32(bytes, at + 28, scale);
    put32(bytes, at + 32, rate);
    std::ofstream(to, std::ios::binary | std::ios::trunc) << bytes;
}

// A frame that claims a picture every 6,553 seconds (or never) once held the saver on its
// first picture for hours; the clip after it plays within seconds.
TEST(DamagedClip, AbsurdTimingDoesNotHoldTheReel) {
    struct Case {
        const char* name;
        uint32_t scale, rate;
    } cases[] = {
        {"dwScale 0xFFFF at dwRate 10", 0xFFFF, 10},
        {"one frame in 3 seconds", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Saver s;
        s.settings({"PlayType=0", "Random=0"});
        write_retimed_avi(ClipFolder() / "BLUE.AVI", s.c("CLIPS/SLOW.AVI"), c.scale, c.rate);
        s.reel({"C:\\CLIPS\\SLOW.AVI", "C:\\CLIPS\\RED.AVI"});
        s.saver("wait 6000\nshot a.png\nmove 10 10\nwait 100\n");
        EXPECT_EQ(s.result.status, 0) << s.result.err;
        const std::vector<std::string> got = s.opened();
        const std::vector<long> at = s.opened_at();
        if (got.size() < 2) {
            ADD_FAILURE() << "the next clip never played";
            continue;
        }
        EXPECT_EQ(got[1], "C:\\CLIPS\\RED.AVI");
        EXPECT_LT(at[1], 5000) << "the next clip waited for the damaged one";
        EXPECT_TRUE(s.shot("a.png").is(320, 240, kRed));
    }
}

// A clip whose pictures jump 100 s ahead after half a second (ffmpeg writes it) ends at the
// jump instead of holding its last picture until then.
TEST(DamagedClip, APictureDueLongAfterTheOneBeforeEndsTheClip) {
    Saver s;
    s.settings({"PlayType=0", "Random=0"});
    const std::string out = s.c("CLIPS/JUMP.MKV").string();
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -f lavfi -i color=c=blue:s=160x120:"
                           "r=10:d=2 -vf 'setpts=PTS+if(gte(N\\,5)\\,100/TB\\,0)' -c:v mpeg4 '" +
                           out + "'")
                              .c_str()),
              0);
    s.reel({"C:\\CLIPS\\JUMP.MKV", "C:\\CLIPS\\RED.AVI"});
    // From the start: the damaged clip until its jump (1.5 s), then a second of red.
    s.saver("wait 4500\nshot a.png\nmove 10 10\nwait 100\n");
    const std::vector<std::string> got = s.opened();
    const std::vector<long> at = s.opened_at();
    ASSERT_GE(got.size(), 2u) << s.trace_text;
    EXPECT_EQ(got[1], "C:\\CLIPS\\RED.AVI");
    EXPECT_LT(at[1], 5000);
    EXPECT_TRUE(s.shot("a.png").is(320, 240, kRed));
}

// A green clip of w x h pixels, each pixel_num / pixel_den as wide as it is high.
void write_green_avi(const std::filesystem::path& to, int w, int h, int pixel_num = 1,
                     int pixel_den = 1) {
    sampledisc::ClipSpec clip = sampledisc::solid_clip(to.string(), sampledisc::Container::Avi, w,
                                                       h, 10, 10, [](int) { return kGreen; });
    clip.pixel_aspect_num = pixel_num;
    clip.pixel_aspect_den = pixel_den;
    std::string error;
    ASSERT_TRUE(sampledisc::encode_clip(clip, &error)) << error;
}

// The clip frame of the theatre sits at (100, 50), 320 x 240; full screen is 640 x 460.
TEST(KeptProportions, AWideClipGetsBlackBarsUnlessKeepAspectIsOff) {
    struct Case {
        const char* name;
        int w, h, pixel_num, pixel_den;
        std::vector<std::string> settings;
        Box expect;
        Box bars; // a box that must be black, or empty
    } cases[] = {
        {"16:9 in the frame", 320, 180, 1, 1, {}, {100, 80, 420, 260}, {100, 50, 420, 80}},
        {"16:9 made of wide pixels", 240, 180, 4, 3, {}, {100, 80, 420, 260}, {100, 260, 420, 290}},
        {"KeepAspect=0 stretches", 320, 180, 1, 1, {"KeepAspect=0"}, {100, 50, 420, 290}, {}},
        {"full screen", 320, 180, 1, 1, {"FullScreen=1"}, {0, 50, 640, 410}, {0, 0, 640, 50}},
        {"a 4:3 clip fills the frame", 160, 120, 1, 1, {}, {100, 50, 420, 290}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Saver s;
        s.settings({"Random=0", "BackgroundX=100", "BackgroundY=50"});
        for (const std::string& line : c.settings)
            s.settings({line});
        write_green_avi(s.c("CLIPS/WIDE.AVI"), c.w, c.h, c.pixel_num, c.pixel_den);
        s.reel({"C:\\CLIPS\\WIDE.AVI"});
        s.saver("wait 1500\nshot a.png\nmove 10 10\nwait 100\n");
        const Shot a = s.shot("a.png");
        ASSERT_TRUE(a.ok);
        EXPECT_EQ(a.box_of(kGreen), c.expect);
        for (int y = c.bars.top; y < c.bars.bottom; y += 5)
            for (int x = c.bars.left; x < c.bars.right; x += 5)
                ASSERT_EQ(a.at(x, y), 0u) << "bar at " << x << ", " << y;
    }
}

// Fill: the picture covers its place with its proportions kept, the sides that stick
// out cut off. A 16:9 clip with red bands at its left and right edges, in the 4:3 frame
// and across the screen (the setting, or the switch): green everywhere in the place,
// the bands cut away. Fit, for comparison, shows them.
TEST(KeptProportions, FillCropsTheClipToItsPlace) {
    struct Case {
        const char* name;
        std::vector<std::string> settings, options;
        Box place;
        bool bands;
    } cases[] = {
        {"fill in the frame", {"KeepAspect=2"}, {}, {100, 50, 420, 290}, false},
        {"fill across the screen",
         {"FullScreen=1"},
         {"--keep-aspect", "fill"},
         {0, 0, 640, 460},
         false},
        {"fit in the frame", {"KeepAspect=2"}, {"--keep-aspect", "fit"}, {100, 80, 420, 260}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Saver s;
        s.settings({"Random=0", "BackgroundX=100", "BackgroundY=50"});
        for (const std::string& line : c.settings)
            s.settings({line});
        sampledisc::ClipSpec clip =
            sampledisc::solid_clip(s.c("CLIPS/BANDS.AVI").string(), sampledisc::Container::Avi, 320,
                                   180, 10, 10, [](int) { return kGreen; });
        clip.draw = [](int, uint32_t* px) {
            for (int y = 0; y < 180; ++y)
                for (int x = 0; x < 320; ++x)
                    px[y * 320 + x] = x < 24 || x >= 296 ? kRed : kGreen;
        };
        std::string error;
        ASSERT_TRUE(sampledisc::encode_clip(clip, &error)) << error;
        s.reel({"C:\\CLIPS\\BANDS.AVI"});
        s.saver("wait 500\nshot a.png\nmove 10 10\nwait 100\n", c.options);
        const Shot a = s.shot("a.png");
        ASSERT_TRUE(a.ok);
        int red = 0;
        a.box_of(kRed, &red);
        if (c.bands) {
            EXPECT_GT(red, 2000) << "the bands show";
            continue;
        }
        // Green fills the place (within the codec's blur at the cut edges).
        const Box got = a.box_of(kGreen);
        EXPECT_EQ(got, c.place);
        EXPECT_EQ(red, 0) << "the bands are cut off";
    }
}

// A PNG or JPEG picture of the user's is the backdrop behind the clip (ImageMagick draws
// the fixtures: one colour over the whole screen).
TEST(UserPicture, PngAndJpegShowBehindTheClip) {
    constexpr uint32_t kSky = 0x2050E0;
    for (const char* name : {"SKY.PNG", "SKY.JPG"}) {
        SCOPED_TRACE(name);
        Saver s;
        std::filesystem::create_directories(s.c("PICS"));
        const std::string out = (s.c("PICS") / name).string();
        ASSERT_EQ(std::system(("convert -size 640x480 xc:'#2050E0' '" + out + "'").c_str()), 0);
        s.settings({"Random=0", "Background=4", std::string("BackgroundPath=C:\\PICS\\") + name,
                    "BackgroundX=100", "BackgroundY=50"});
        s.reel({"C:\\CLIPS\\MAGENTA.AVI"});
        s.saver("wait 1500\nshot a.png\nmove 10 10\nwait 100\n");
        const Shot a = s.shot("a.png");
        ASSERT_TRUE(a.ok);
        EXPECT_EQ(a.box_of(kMagenta), (Box{100, 50, 420, 290}));
        for (auto [x, y] : {std::pair{20, 20}, {600, 400}, {60, 300}})
            EXPECT_TRUE(a.is(x, y, kSky)) << x << "," << y << std::hex << " " << a.at(x, y);
    }
}

// The pixels of a 24-bit bottom-up .bmp file, top row first; empty when it is none.
std::vector<uint32_t> bmp_pixels(const std::filesystem::path& p, int* w, int* h) {
    const std::string b = read_bytes(p);
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
               uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
    };
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0 || (u32(28) & 0xFFFF) != 24)
        return {};
    *w = static_cast<int>(u32(18));
    *h = static_cast<int>(u32(22));
    const size_t row = (size_t(*w) * 3 + 3) & ~size_t{3};
    if (b.size() < u32(10) + row * *h)
        return {};
    std::vector<uint32_t> px;
    for (int y = *h - 1; y >= 0; --y)
        for (int x = 0; x < *w; ++x) {
            const size_t at = u32(10) + row * y + size_t(x) * 3;
            px.push_back(uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
                         uint32_t(uint8_t(b[at + 2])) << 16);
        }
    return px;
}

// A clip of the movie folder without a picture gets one made from the clip when the
// library shows it: 112 x 75, proportions kept. A picture that exists stays as it is,
// and nothing is written on a CD-ROM.
TEST(ClipPictures, TheLibraryMakesTheMissingPictureFromTheClip) {
    Saver s;
    write_green_avi(s.c("VANTLE/MOVIES/WIDE.AVI"), 320, 180);
    std::filesystem::copy_file(ClipFolder() / "BLUE.AVI", s.c("VANTLE/MOVIES/BLUE.AVI"));
    std::ofstream(s.c("VANTLE/MOVIES/BLUE.BMP"), std::ios::binary) << "the user's own file";
    s.vantle("wait 9500\nshot " + s.shot_path("a.png") + "\n", "/c", {"--screen", s.screen});

    int w = 0, h = 0;
    const std::vector<uint32_t> px = bmp_pixels(s.c("VANTLE/MOVIES/WIDE.bmp"), &w, &h);
    ASSERT_FALSE(px.empty()) << "no picture made";
    ASSERT_EQ(w, 112);
    ASSERT_EQ(h, 75);
    // 112 x 63 of the clip, six black rows above and below.
    EXPECT_EQ(px[2 * w + 56], 0u);
    EXPECT_EQ(px[72 * w + 56], 0u);
    for (auto [x, y] : {std::pair{56, 37}, {3, 10}, {108, 64}})
        EXPECT_TRUE(Shot::near(px[size_t(y) * w + x], kGreen)) << x << "," << y;
    EXPECT_EQ(read_bytes(s.c("VANTLE/MOVIES/BLUE.BMP")), "the user's own file");
    // The library page shows it: the second cell of the first row, at (193, 85).
    const Shot a = s.shot("a.png");
    EXPECT_TRUE(a.is(249, 120, kGreen)) << std::hex << a.at(249, 120);
    EXPECT_EQ(a.at(249, 87), 0u);

    // A movie folder on a CD-ROM drive: the clip keeps its placeholder.
    Saver cd;
    const std::filesystem::path disc = cd.dir.path / "disc";
    std::filesystem::create_directories(disc);
    write_green_avi(disc / "WIDE.AVI", 320, 180);
    cd.settings({"MoviePath=D:\\"});
    cd.vantle("wait 9500\n", "/c",
              {"--screen", cd.screen, "--drive", "D=" + disc.string() + ",cdrom"});
    EXPECT_FALSE(std::filesystem::exists(disc / "WIDE.bmp"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disc),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
} // namespace saver_test
