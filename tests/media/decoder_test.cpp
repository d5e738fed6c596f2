// The FFmpeg core alone: what it reads from a file, the frames it gives, seeking, and
// damaged input ending decoding cleanly.
#include "media_fixture.h"

#include "encoder.h"
#include "media/decoder.h"

#include <cmath>
#include <fstream>

namespace media_test {

namespace {

std::string clip(const char* name) {
    return (clips_dir() / name).string();
}

} // namespace

TEST(Decoder, ReadsSizeLengthAndStreams) {
    struct {
        const char* file;
        int width, height;
        int64_t frames;
        bool audio;
        bool mpeg;
    } cases[] = {
        {"RED.AVI", 320, 240, 30, true, false},
        {"SWITCH.AVI", 160, 120, 30, false, false},
        {"RED.MPG", 320, 240, 50, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        auto d = media::Decoder::open(clip(c.file), &error);
        ASSERT_TRUE(d) << error;
        EXPECT_TRUE(d->has_video());
        EXPECT_EQ(d->has_audio(), c.audio);
        EXPECT_EQ(d->width(), c.width);
        EXPECT_EQ(d->height(), c.height);
        EXPECT_EQ(d->frame_count(), c.frames);
        // The length must agree with count and rate: at 15 frames a second, 30 frames last 2000
        // ms. The margin of 60 is a little less than one such frame, 66.7 ms.
        EXPECT_NEAR(double(d->duration_ms()), c.frames * 1000.0 / d->frame_rate(), 60.0);
        EXPECT_EQ(d->is_mpeg(), c.mpeg);
    }
    auto wav = media::Decoder::open(clip("TONE.WAV"), nullptr);
    ASSERT_TRUE(wav);
    EXPECT_FALSE(wav->has_video());
    EXPECT_TRUE(wav->has_audio());
    EXPECT_NEAR(double(wav->duration_ms()), 1000.0, 5.0);
}

TEST(Decoder, GivesEveryFrameInOrderScaledToAnySize) {
    auto d = media::Decoder::open(clip("SWITCH.AVI"), nullptr);
    ASSERT_TRUE(d);
    std::vector<uint32_t> px(40 * 30);
    int frames = 0;
    // Starting below zero lets the first frame, at time 0, pass the strictly rising check.
    int64_t last = -1;
    media::Decoder::Kind k;
    while ((k = d->next()) != media::Decoder::Kind::End) {
        // This clip has no sound, so anything before End has to be a picture.
        ASSERT_EQ(k, media::Decoder::Kind::Video);
        EXPECT_GT(d->frame_time_ms(), last);
        last = d->frame_time_ms();
        ASSERT_TRUE(d->scale_to(px.data(), 40, 30, 40));
        // Row 15, column 20 is the middle of the 40 x 30 picture, and the mask drops the top byte,
        // which is not colour. Frames 0 to 14 are green and 15 to 29 blue, so a lost or repeated
        // frame shows up as a wrong colour at the switch.
        EXPECT_TRUE(similar(px[15 * 40 + 20] & 0xFFFFFF, frames < 15 ? kGreen : kBlue))
            << frames << " " << std::hex << px[15 * 40 + 20];
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(d->next(), media::Decoder::Kind::End); // End repeats
}

// With a frame size set, each picture is scaled as it is decoded and only that size can
// be taken; without one, any size.
TEST(Decoder, ScalesAtTheSetFrameSizeAsItDecodes) {
    auto d = media::Decoder::open(clip("SWITCH.AVI"), nullptr);
    ASSERT_TRUE(d);
    d->set_frame_size(40, 30);
    // The buffer is 64 pixels wide, so the 40-pixel picture is written with a row step of 64 and
    // its middle is found at 15 * 64 + 20.
    std::vector<uint32_t> px(64 * 48);
    ASSERT_EQ(d->next(), media::Decoder::Kind::Video);
    EXPECT_FALSE(d->scale_to(px.data(), 64, 48, 64));
    ASSERT_TRUE(d->scale_to(px.data(), 40, 30, 64));
    EXPECT_TRUE(similar(px[15 * 64 + 20] & 0xFFFFFF, kGreen)) << std::hex << px[15 * 64 + 20];
    // Zero by zero clears the set size. Another picture is decoded before the larger size is asked
    // for again.
    d->set_frame_size(0, 0);
    ASSERT_EQ(d->next(), media::Decoder::Kind::Video);
    EXPECT_TRUE(d->scale_to(px.data(), 64, 48, 64));
}

TEST(Decoder, SeeksToAFrameTime) {
    for (const char* file : {"SWITCH.AVI", "RED.MPG"}) {
        SCOPED_TRACE(file);
        auto d = media::Decoder::open(clip(file), nullptr);
        ASSERT_TRUE(d);
        // With sound off, the first output after a seek must be a picture, which the checks below
        // rely on.
        d->set_audio_enabled(false);
        d->seek(1500);
        ASSERT_EQ(d->next(), media::Decoder::Kind::Video);
        EXPECT_NEAR(double(d->frame_time_ms()), 1500.0, 50.0);
        d->seek(0);
        ASSERT_EQ(d->next(), media::Decoder::Kind::Video);
        EXPECT_EQ(d->frame_time_ms(), 0);
    }
}

// A program stream whose pictures are large (detail, not flat colour) and that carries
// sound: its packs' times run ahead of the pictures they hold, so a seek by time alone
// lands past the picture that starts a group, and playing from the start lost the first
// half second.
TEST(Decoder, SeeksInADetailedProgramStreamFromItsFirstPicture) {
    std::string path = (clips_dir() / "DETAIL.MPG").string();
    sampledisc::ClipSpec job;
    job.path = path;
    job.container = sampledisc::Container::Mpeg;
    job.width = 160;
    job.height = 120;
    job.fps = 25;
    job.frames = 100;
    // Each frame is noise from its own seed, which compresses badly and so makes the pictures
    // large. Seeding by index keeps the clip the same on each run. The shift leaves a 24-bit
    // colour.
    job.draw = [](int index, uint32_t* px) {
        uint32_t seed = 1234u + static_cast<uint32_t>(index);
        for (int i = 0; i < 160 * 120; ++i) {
            seed = seed * 1103515245u + 12345u;
            px[i] = seed >> 8;
        }
    };
    job.sound = [](double t) { return 0.3 * std::sin(2 * 3.14159265 * 440 * t); };
    std::string error;
    ASSERT_TRUE(sampledisc::encode_clip(job, &error)) << error;

    auto d = media::Decoder::open(path, &error);
    ASSERT_TRUE(d) << error;
    d->set_audio_enabled(false);
    // The list starts at the first picture, goes forward twice, then back to the start. At 25
    // frames a second a frame lasts 40 ms, so a margin of 20 leaves no room for landing a whole
    // frame away.
    for (int64_t target : {int64_t{0}, int64_t{1000}, int64_t{2000}, int64_t{0}}) {
        SCOPED_TRACE(target);
        d->seek(target);
        ASSERT_EQ(d->next(), media::Decoder::Kind::Video);
        EXPECT_NEAR(double(d->frame_time_ms()), double(target), 20.0);
    }
    // The last seek's check has already taken the first picture, so the count starts at one and
    // must reach the full 100.
    int frames = 1;
    while (d->next() != media::Decoder::Kind::End) {
        ++frames;
    }
    EXPECT_EQ(frames, 100);
}

TEST(Decoder, DamagedInputFailsOrEnds) {
    for (const char* file : {"JUNK.AVI", "EMPTY.AVI", "SONG.MID", "MISSING.AVI"}) {
        std::string error;
        EXPECT_FALSE(media::Decoder::open(clip(file), &error)) << file;
        EXPECT_FALSE(error.empty());
    }
    for (const char* file : {"CUT.AVI", "CUT.MPG"}) {
        auto d = media::Decoder::open(clip(file), nullptr);
        // A truncated file may be refused or opened; if it opens, decoding has to reach End. The
        // limit of 10000 outputs turns an endless loop into a failure.
        if (!d) {
            continue;
        }
        int outputs = 0;
        while (d->next() != media::Decoder::Kind::End) {
            ASSERT_LT(++outputs, 10000) << file;
        }
    }
    // Garbage spliced into the middle of a good clip.
    std::ifstream in(clip("RED.MPG"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Up to 20000 bytes from one third of the way in are replaced by a fixed pattern, so the start
    // of the file stays whole and each run sees the same damage. The second bound stops at the end
    // of a short file.
    for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 20000 && i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 131);
    }
    std::string spliced = (clips_dir() / "SPLICED.MPG").string();
    std::ofstream(spliced, std::ios::binary) << bytes;
    auto d = media::Decoder::open(spliced, nullptr);
    ASSERT_TRUE(d);
    int videos = 0;
    media::Decoder::Kind k;
    std::vector<uint32_t> px(320 * 240);
    while ((k = d->next()) != media::Decoder::Kind::End) {
        if (k == media::Decoder::Kind::Video) {
            ++videos;
            // The result is not checked: the point is to run the scaler on pictures decoded from
            // damaged data.
            d->scale_to(px.data(), 320, 240, 320);
        }
        ASSERT_LT(videos, 1000);
    }
    // The clip has 50 pictures, and a good number of them come before the damage.
    EXPECT_GT(videos, 5);
}

} // namespace media_test
