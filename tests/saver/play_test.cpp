// The play loop seen from outside: which clips play in what order, where they play,
// what the screen shows behind them, and that input ends the saver in every case.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>

#include "encoder.h"
#include "saver_fixture.h"

namespace saver_test {
namespace {

const std::string kRedClip = "C:\\CLIPS\\RED.AVI";
const std::string kGreenClip = "C:\\CLIPS\\GREEN.AVI";
const std::string kBlueClip = "C:\\CLIPS\\BLUE.AVI";
const std::string kMagentaClip = "C:\\CLIPS\\MAGENTA.AVI";

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

std::vector<std::string> upper(std::vector<std::string> v) {
    for (auto& s : v)
        s = upper(s);
    return v;
}

// A point of the theatre picture outside its frame (the left curtain).
constexpr int kCurtainX = 60, kCurtainY = 200;

// ---- Order ------------------------------------------------------------------------------

TEST(PlayOrder, ReelOrderWrapsRound) {
    Saver s;
    s.settings({"PlayType=0", "Random=0"});
    s.reel({kRedClip, kGreenClip, kBlueClip});
    s.saver("wait 7500\nmove 10 10\nwait 100\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    std::vector<std::string> got = upper(s.opened());
    ASSERT_GE(got.size(), 6u) << s.trace_text;
    got.resize(6);
    EXPECT_EQ(got, (std::vector<std::string>{kRedClip, kGreenClip, kBlueClip, kRedClip, kGreenClip,
                                             kBlueClip}));
}

TEST(PlayOrder, RandomOrderDrawsEachClipFromTheWholeReel) {
    Saver s;
    s.settings({"PlayType=0", "Random=1"});
    s.reel({kRedClip, kGreenClip, kBlueClip});
    s.saver("wait 14500\nmove 10 10\nwait 100\n");
    const std::vector<std::string> got = upper(s.opened());
    ASSERT_GE(got.size(), 12u) << s.trace_text;
    const std::set<std::string> reel{kRedClip, kGreenClip, kBlueClip};
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), reel);
    bool cyclic = true;
    for (size_t i = 3; i < got.size(); ++i)
        cyclic = cyclic && got[i] == got[i - 3];
    EXPECT_FALSE(cyclic) << "random choices repeat the reel order";
}

// Shuffle: each round of the list is every clip once, in an order of its own, and a
// round never starts with the clip that ended the one before.
TEST(PlayOrder, ShuffleShowsEveryClipOnceBeforeAnyRepeats) {
    Saver s;
    std::vector<std::string> reel;
    const uint32_t colours[] = {kRed, kGreen, kBlue, kMagenta};
    for (int i = 0; i < 10; ++i) {
        const std::string name = "CLIPS/C" + std::to_string(i) + ".AVI";
        std::string error;
        ASSERT_TRUE(sampledisc::encode_clip(
            sampledisc::solid_clip(s.c(name).string(), sampledisc::Container::Avi, 32, 24, 10, 5,
                                   [&](int) { return colours[i % 4]; }),
            &error))
            << error;
        reel.push_back("C:\\CLIPS\\C" + std::to_string(i) + ".AVI");
    }
    s.settings({"PlayType=0", "Random=1", "Shuffle=1"});
    s.reel(reel);
    s.saver("wait 15500\nmove 10 10\nwait 100\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const std::vector<std::string> got = upper(s.opened());
    ASSERT_GE(got.size(), 30u) << s.trace_text;
    const std::set<std::string> all(reel.begin(), reel.end());
    std::vector<std::vector<std::string>> rounds;
    for (size_t r = 0; r < 3; ++r) {
        rounds.emplace_back(got.begin() + r * 10, got.begin() + (r + 1) * 10);
        EXPECT_EQ(std::set<std::string>(rounds[r].begin(), rounds[r].end()), all) << "round " << r;
    }
    EXPECT_NE(rounds[0], rounds[1]);
    EXPECT_NE(rounds[1], rounds[2]);
    EXPECT_NE(rounds[0], reel) << "not the reel's order";
    for (size_t i = 1; i < got.size(); ++i)
        EXPECT_NE(got[i], got[i - 1]) << "the same clip twice running at " << i;
}

void ExpectAPartOfFiveSeconds(const std::string& setting, const std::vector<std::string>& options);

// With a longest time per clip (the setting, or the switch over a setting of none), a
// clip longer than it plays a part of that length from a random point past its start; a
// shorter one plays whole. The trace gives each play's part in milliseconds.
TEST(PlayLength, ALongClipPlaysAPartOfTheLongestTime) {
    struct Case {
        const char* name;
        std::string setting;
        std::vector<std::string> options;
    };
    for (const Case& c : {Case{"setting", "MaxClipTime=5", {}},
                          Case{"switch", "MaxClipTime=0", {"--clip-time", "5"}}}) {
        SCOPED_TRACE(c.name);
        ExpectAPartOfFiveSeconds(c.setting, c.options);
    }
}

void ExpectAPartOfFiveSeconds(const std::string& setting, const std::vector<std::string>& options) {
    Saver s;
    std::string error;
    ASSERT_TRUE(sampledisc::encode_clip(sampledisc::solid_clip(s.c("CLIPS/MINUTE.AVI").string(),
                                                               sampledisc::Container::Avi, 32, 24,
                                                               2, 120, [](int) { return kBlue; }),
                                        &error))
        << error;
    s.settings({"PlayType=0", "Random=0", setting});
    s.reel({"C:\\CLIPS\\MINUTE.AVI", kRedClip});
    s.saver("wait 12500\nmove 10 10\nwait 100\n", options);
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const std::vector<std::string> got = upper(s.opened());
    const std::vector<long> at = s.opened_at();
    ASSERT_GE(got.size(), 4u) << s.trace_text;
    EXPECT_EQ(got[0], "C:\\CLIPS\\MINUTE.AVI");
    EXPECT_GE(at[1] - at[0], 5000) << "five seconds of the long clip";
    EXPECT_LT(at[1] - at[0], 5200);
    EXPECT_LT(at[2] - at[1], 1200) << "the short clip whole, not held to five seconds";
    // Each clip's last play (after its first frame) gives the part.
    std::vector<std::pair<long, long>> parts; // from, to; -1: none given
    for (const shell_test::Event& e : s.of("mci"))
        if (e.num("command") == 0x0806 && e.line.find("\"from\":") != std::string::npos) {
            const bool to = e.line.find("\"to\":") != std::string::npos;
            if (to && e.num("to") == e.num("from"))
                continue; // the first frame, shown before the play
            parts.emplace_back(e.num("from"), to ? e.num("to") : -1);
        }
    ASSERT_GE(parts.size(), 3u) << s.trace_text;
    for (size_t i : {size_t(0), size_t(2)}) {
        SCOPED_TRACE("long clip, play " + std::to_string(i));
        EXPECT_GT(parts[i].first, 0) << "past its start";
        EXPECT_EQ(parts[i].second - parts[i].first, 5000);
        EXPECT_LE(parts[i].second, 60000);
    }
    EXPECT_NE(parts[0].first, parts[2].first) << "a new point each time";
    EXPECT_EQ(parts[1], (std::pair<long, long>{0, -1})) << "the short clip from 0 to its end";
}

// A reel that yields no clips gives way to the library, without a message.
TEST(PlayOrder, EmptyDamagedOrMissingReelPlaysTheLibrary) {
    const std::string empty =
        std::string("\xFF\xFF\x00\x00\x0A\x00", 6) + "CMovieList" + std::string("\x00\x00", 2);
    const std::string damaged = std::string("\xFF\xFF\x00\x00\x0A\x00", 6) + "CMovieLixt" +
                                std::string("\x01\x00\x07\x00", 4);
    for (const std::string* bytes : {&empty, &damaged, static_cast<const std::string*>(nullptr)}) {
        SCOPED_TRACE(bytes == &empty ? "empty" : bytes == &damaged ? "damaged" : "missing");
        Saver s;
        s.settings({"PlayType=0"});
        if (bytes)
            s.reel_bytes(*bytes);
        else
            s.settings({"ReelPath=C:\\NOREEL.LST"});
        s.library("RED.AVI");
        s.library("GREEN.AVI");
        s.saver("wait 4500\nmove 10 10\nwait 100\n");
        EXPECT_EQ(s.result.status, 0);
        const std::vector<std::string> got = upper(s.opened());
        ASSERT_GE(got.size(), 3u) << s.trace_text;
        for (const std::string& p : got)
            EXPECT_TRUE(p == "C:\\VANTLE\\MOVIES\\RED.AVI" || p == "C:\\VANTLE\\MOVIES\\GREEN.AVI")
                << p;
        EXPECT_TRUE(s.of("msgbox").empty()) << s.trace_text;
    }
}

TEST(PlayOrder, AClipWhoseTypeHasNoDeviceIsSkipped) {
    Saver s;
    s.settings({"PlayType=0", "Random=0"});
    s.reel({"C:\\CLIPS\\ODD.XYZ", kRedClip});
    s.saver("wait 1500\nshot a.png\nwait 1000\nshot b.png\nmove 10 10\nwait 100\n");
    for (const std::string& p : s.opened())
        EXPECT_EQ(upper(p), kRedClip);
    EXPECT_GE(s.opened().size(), 2u) << s.trace_text;
    EXPECT_TRUE(s.shot("a.png").is(320, 240, kRed));
    EXPECT_TRUE(s.shot("b.png").is(320, 240, kRed));
}

// No clip plays, so nothing but the loop itself can let the input through; the virtual
// clock only moves while the program waits, so a spinning loop would never see the move.
TEST(PlayOrder, AReelOfUnplayableClipsStillEndsAtTheFirstMouseMove) {
    const std::vector<std::vector<std::string>> reels = {
        {"C:\\CLIPS\\ODD.XYZ"},
        {"C:\\CLIPS\\BROKEN.AVI"},
        {"C:\\CLIPS\\ODD.XYZ", "C:\\CLIPS\\BROKEN.AVI", "C:\\CLIPS\\MISSING.AVI"},
    };
    for (const auto& reel : reels) {
        SCOPED_TRACE(reel.back());
        Saver s;
        s.reel(reel);
        s.saver("wait 3000\nmove 10 10\nwait 60000\n");
        EXPECT_EQ(s.result.status, 0) << s.result.err;
        const auto exits = s.of("exit");
        ASSERT_EQ(exits.size(), 1u);
        EXPECT_GE(exits[0].num("t"), 3000);
        EXPECT_LT(exits[0].num("t"), 4000);
    }
}

// ---- Placement ---------------------------------------------------------------------------

struct PlacementCase {
    const char* name;
    const char* screen;
    std::vector<std::string> settings;
    Box expect;          // where the clip is; empty: anywhere, 160 x 120, not at `frame`
    Box frame;           // the frame position a random place must not be
    uint32_t backdropAt; // colour class at the curtain point: 1 not black, 0 black
};

TEST(Placement, TheClipGoesWhereTheSettingsSay) {
    const PlacementCase cases[] = {
        {"no backdrop: middle of the screen",
         "640x480",
         {"PlayType=0"},
         {160, 120, 480, 360},
         {},
         0},
        {"theatre frame from the offsets",
         "640x480",
         {"BackgroundX=100", "BackgroundY=50"},
         {100, 50, 420, 290},
         {},
         1},
        {"theatre frame on 800 x 600",
         "800x600",
         {"BackgroundX=100", "BackgroundY=50"},
         {180, 110, 500, 350},
         {},
         1},
        {"theatre keeps the frame with random placement",
         "640x480",
         {"RandomPlacement=1"},
         {160, 92, 480, 332},
         {},
         1},
        {"wallpaper with random placement",
         "640x480",
         {"Background=3", "RandomPlacement=1"},
         {},
         {160, 92, 480, 332},
         1},
        {"user picture with random placement",
         "640x480",
         {"Background=4", "BackgroundPath=C:\\VANTLE\\NEWS.BMP", "RandomPlacement=1"},
         {},
         {160, 92, 480, 332},
         1},
        {"black screen with random placement",
         "640x480",
         {"PlayType=0", "RandomPlacement=1"},
         {},
         {160, 120, 480, 360},
         0},
        {"a screen with no room for random places",
         "320x240",
         {"PlayType=0", "RandomPlacement=1"},
         {0, 0, 160, 120},
         {},
         2},
        {"full screen, proportions kept (the player keeps the bottom 20 lines)",
         "640x480",
         {"FullScreen=1"},
         {13, 0, 626, 460},
         {},
         2},
        {"missing picture: black, frame at the corner",
         "640x480",
         {"Background=4", "BackgroundPath=C:\\NONE.BMP", "BackgroundX=100"},
         {0, 0, 320, 240},
         {},
         0},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        Saver s(c.screen);
        s.settings({"Random=0"});
        for (const std::string& line : c.settings)
            s.settings({line});
        // The wallpaper is the desktop's own setting.
        s.set_ini("WINDOWS/WIN.INI", "Desktop", "Wallpaper=C:\\VANTLE\\TV.BMP");
        s.reel({kMagentaClip});
        s.saver("wait 500\nshot a.png\nwait 1000\nshot b.png\nmove 10 10\nwait 100\n");
        const Shot a = s.shot("a.png");
        ASSERT_TRUE(a.ok);
        const Box got = a.box_of(kMagenta);
        if (!c.expect.empty()) {
            EXPECT_EQ(got, c.expect);
        } else {
            EXPECT_EQ(got.width(), 160);
            EXPECT_EQ(got.height(), 120);
            EXPECT_NE(got.left, c.frame.left);
            // The next clip goes somewhere else.
            EXPECT_NE(s.shot("b.png").box_of(kMagenta), got);
        }
        const int dx = (a.image.width - 640) / 2, dy = (a.image.height - 480) / 2;
        if (c.backdropAt == 1) {
            EXPECT_NE(a.at(kCurtainX + dx, kCurtainY + dy), 0u) << "the backdrop shows";
        } else if (c.backdropAt == 0) {
            EXPECT_EQ(a.at(630, 470), 0u) << "the screen is black";
        }
    }
}

// ---- What the screen shows between clips --------------------------------------------------

// The pixels of a box that none of the boxes drawn over it hide.
int Uncovered(const Box& b, const std::vector<Box>& over) {
    int n = 0;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            n += std::none_of(over.begin(), over.end(), [&](const Box& o) {
                return x >= o.left && x < o.right && y >= o.top && y < o.bottom;
            });
    return n;
}

// Clips at random places on the black screen, one a second, a screenshot while each
// plays. Without Overlap only the clip that plays is on the screen; with it the last
// frames of the earlier clips stay where they played, under the later ones, until the
// first clip that starts after more than Interval ticks clears the screen (the fifth
// clip, with a 2-second interval: the first starts at once, and each starts just before
// the tick of its second).
TEST(Screen, OverlapKeepsEarlierClipsUntilTheIntervalClearsTheScreen) {
    const uint32_t colours[] = {kRed, kGreen, kBlue, kMagenta, kRed};
    struct Case {
        const char* overlap;
        std::vector<int> since; // per shot: the first clip still on the screen
    };
    const Case cases[] = {
        {"Overlap=0", {0, 1, 2, 3, 4}},
        {"Overlap=1", {0, 0, 0, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlap);
        Saver s;
        s.settings({"PlayType=0", "Random=0", "RandomPlacement=1", "Interval=2", c.overlap});
        s.reel({kRedClip, kGreenClip, kBlueClip, kMagentaClip});
        std::string script = "wait 500\nshot s0.png\n";
        for (int i = 1; i < 5; ++i)
            script += "wait 1000\nshot s" + std::to_string(i) + ".png\n";
        s.saver(script + "move 10 10\nwait 100\n");
        std::vector<Box> placed; // where clip i played, taken from the shot while it played
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE("shot " + std::to_string(i));
            const Shot shot = s.shot("s" + std::to_string(i) + ".png");
            ASSERT_TRUE(shot.ok);
            int n = 0;
            placed.push_back(shot.box_of(colours[i], &n));
            EXPECT_EQ(placed[i].width(), 160);
            EXPECT_EQ(placed[i].height(), 120);
            // Nothing else of that colour: the fifth clip's is the first one's, which has
            // been cleared away by then either way.
            EXPECT_EQ(n, 160 * 120);
            for (int j = std::max(i - 3, 0); j < i; ++j) {
                std::vector<Box> later(placed.begin() + j + 1, placed.end());
                const int expected = j >= c.since[i] ? Uncovered(placed[j], later) : 0;
                shot.box_of(colours[j], &n);
                EXPECT_EQ(n, expected) << "clip " << j << " at " << placed[j];
            }
        }
        // The random places differ, so the kept frames show.
        if (c.since[2] == 0) {
            EXPECT_GT(Uncovered(placed[0], {placed[1], placed[2]}), 0);
        }
    }
}

// The AVI player keeps its last clip's window until its next clip; without Overlap the
// clear before an MPEG clip must still take that picture away, and the pictures drawn
// over it since.
TEST(Screen, WithoutOverlapTheClearRemovesAnAviClipThatAnMpegClipFollows) {
    Saver s;
    s.settings({"PlayType=0", "Random=0", "RandomPlacement=1", "Overlap=0"});
    s.reel({kRedClip, "C:\\CLIPS\\GREEN.MPG", "C:\\CLIPS\\BLUE.MPG"});
    s.saver("wait 500\nshot s0.png\nwait 1000\nshot s1.png\nwait 1000\nshot s2.png\n"
            "move 10 10\nwait 100\n");
    const uint32_t colours[] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("shot " + std::to_string(i));
        const Shot shot = s.shot("s" + std::to_string(i) + ".png");
        ASSERT_TRUE(shot.ok);
        for (int j = 0; j < 3; ++j) {
            int n = 0;
            shot.box_of(colours[j], &n);
            if (j == i)
                EXPECT_GT(n, 0) << "the clip that plays";
            else
                EXPECT_EQ(n, 0) << "clip " << j;
        }
    }
}

// PlayType 1 with a 2-second interval: the backdrop first, then black from the first clip
// that starts after more than 2 ticks, then the backdrop again.
TEST(Screen, AlternatingBackdropChangesAtTheInterval) {
    Saver s;
    s.settings({"PlayType=1", "Interval=2", "Random=0"});
    s.reel({kRedClip, kGreenClip, kBlueClip});
    std::string script;
    for (int t = 1; t <= 8; ++t)
        script += "wait " + std::to_string(t == 1 ? 1500 : 1000) + "\nshot s" + std::to_string(t) +
                  ".png\n";
    s.saver(script + "move 10 10\nwait 100\n");
    std::string phases;
    for (int t = 1; t <= 8; ++t)
        phases += s.shot("s" + std::to_string(t) + ".png").at(kCurtainX, kCurtainY) ? 'B' : '-';
    const std::vector<long> at = s.opened_at();
    ASSERT_GE(at.size(), 8u);
    // Clips start once a second from the start, each just before that second's tick:
    // the counter is above 2 at the fifth clip (4 s), then again three clips after each
    // change.
    EXPECT_EQ(phases, "BBB---BB") << s.trace_text;
}

TEST(Screen, ATiledPictureRepeatsOverTheScreen) {
    Saver s;
    // 32 x 32: the top-left quarter yellow, the rest blue.
    std::vector<uint32_t> px(32 * 32, 0x0000FF);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            px[y * 32 + x] = 0xFFFF00;
    ASSERT_TRUE(sampledisc::write_bmp24(s.c("TILE.BMP").string(), 32, 32, px.data()));
    s.settings({"PlayType=2", "Background=4", "BackgroundPath=C:\\TILE.BMP", "Tiled=1",
                "BackgroundX=300", "BackgroundY=200", "Random=0"});
    s.reel({kRedClip});
    s.saver("wait 1500\nshot a.png\nmove 10 10\nwait 100\n");
    const Shot a = s.shot("a.png");
    ASSERT_TRUE(a.ok);
    // The frame: (640 - 640) / 2 + 300, likewise 200.
    const Box clip{300, 200, 620, 440};
    EXPECT_EQ(a.box_of(kRed), clip);
    int tiles = 0, visible = 0;
    for (int ty = 0; ty < 15; ++ty)
        for (int tx = 0; tx < 20; ++tx) {
            const int x = tx * 32, y = ty * 32;
            if (x + 32 > clip.left && x < clip.right && y + 32 > clip.top && y < clip.bottom)
                continue; // under the clip
            ++visible;
            tiles += a.is(x + 2, y + 2, 0xFFFF00) && a.is(x + 14, y + 14, 0xFFFF00) &&
                     a.is(x + 20, y + 2, 0x0000FF) && a.is(x + 2, y + 30, 0x0000FF);
        }
    EXPECT_EQ(tiles, visible);
    EXPECT_GT(visible, 200);
}

// A picture may store its rows from the top (a negative height in its header): it is
// placed and tiled by its number of rows, upright, as the same picture stored bottom-up.
TEST(Screen, ATopDownPictureIsCentredAndTiledByItsRows) {
    for (const bool tiled : {false, true}) {
        SCOPED_TRACE(tiled ? "tiled" : "centred");
        Saver s;
        // 64 x 48: the top half yellow, the bottom half blue.
        std::vector<uint32_t> px(64 * 48, 0x0000FF);
        std::fill(px.begin(), px.begin() + 64 * 24, 0xFFFF00);
        ASSERT_TRUE(sampledisc::write_bmp24(s.c("TOPDOWN.BMP").string(), 64, 48, px.data()));
        // The same picture stored from the top: rows reversed, the height negated.
        std::string bmp = s.read(s.c("TOPDOWN.BMP"));
        const size_t row = 64 * 3, bits = 54;
        std::string flipped = bmp.substr(0, bits);
        for (int y = 47; y >= 0; --y)
            flipped += bmp.substr(bits + y * row, row);
        const int32_t height = -48;
        std::memcpy(&flipped[22], &height, 4);
        std::ofstream(s.c("TOPDOWN.BMP"), std::ios::binary | std::ios::trunc) << flipped;
        s.settings({"PlayType=2", "Background=4", "BackgroundPath=C:\\TOPDOWN.BMP",
                    std::string("Tiled=") + (tiled ? "1" : "0"), "BackgroundX=320",
                    "BackgroundY=240", "Random=0"});
        s.reel({kRedClip});
        s.saver("wait 1500\nshot a.png\nmove 10 10\nwait 100\n");
        const Shot a = s.shot("a.png");
        ASSERT_TRUE(a.ok);
        if (!tiled) {
            // Centred: ((640 - 64) / 2, (480 - 48) / 2), the yellow half on top.
            EXPECT_EQ(a.box_of(0xFFFF00), (Box{288, 216, 352, 240}));
            EXPECT_TRUE(a.is(300, 250, 0x0000FF));
            EXPECT_TRUE(a.is(300, 270, 0x000000));
        } else {
            int tiles = 0;
            for (int y = 0; y + 48 <= 200; y += 48) // above the clip
                for (int x = 0; x + 64 <= 640; x += 64)
                    tiles += a.is(x + 2, y + 2, 0xFFFF00) && a.is(x + 60, y + 22, 0xFFFF00) &&
                             a.is(x + 2, y + 26, 0x0000FF) && a.is(x + 60, y + 46, 0x0000FF);
            EXPECT_EQ(tiles, 10 * 4);
        }
    }
}

TEST(Screen, FullScreenClipsAlwaysPlayOnTopOfTheLastClipsFrame) {
    Saver s;
    // The AVI clip's window stays with its last frame; the MPEG clips after it play on the
    // saver window itself, and the AVI clip after them in a window of its own again.
    s.settings({"FullScreen=1", "Random=0"});
    s.reel({kRedClip, "C:\\CLIPS\\GREEN.MPG", "C:\\CLIPS\\BLUE.MPG", kMagentaClip});
    s.saver("wait 500\nshot s0.png\nwait 1000\nshot s1.png\nwait 1000\nshot s2.png\n"
            "wait 1000\nshot s3.png\nmove 10 10\nwait 100\n");
    const uint32_t colours[] = {kRed, kGreen, kBlue, kMagenta};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("shot " + std::to_string(i));
        const Shot shot = s.shot("s" + std::to_string(i) + ".png");
        ASSERT_TRUE(shot.ok);
        int n = 0;
        shot.box_of(colours[i], &n);
        EXPECT_GT(n, 640 * 440) << "the clip that plays fills the screen";
    }
}

// A switch overrides the file's setting for the run, and is not written to it.
TEST(Screen, TheFullScreenSwitchOverridesTheSettingForTheRun) {
    Saver s;
    s.settings({"FullScreen=0", "PlayType=0", "Random=0"});
    s.reel({kMagentaClip});
    s.saver("wait 500\nshot a.png\nmove 10 10\nwait 100\n", {"--full-screen"});
    int n = 0;
    s.shot("a.png").box_of(kMagenta, &n);
    EXPECT_GT(n, 600 * 440) << "across the screen";
    EXPECT_NE(s.read(s.c("WINDOWS/CONTROL.INI")).find("FullScreen=0"), std::string::npos);
    s.saver("wait 500\nshot b.png\nmove 10 10\nwait 100\n");
    s.shot("b.png").box_of(kMagenta, &n);
    EXPECT_EQ(n, 320 * 240) << "the next run plays in the standard frame again";
}

} // namespace
} // namespace saver_test
