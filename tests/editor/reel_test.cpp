// The reel as the editor and the saver meet it: what Delete may erase and when, moves and
// drops that must not lose entries, a reel with one over-long entry, a reel far longer
// than a 16-bit film, and a library that lists a copied clip once.
#include "editor_fixture.h"

#include <algorithm>
#include <cctype>
#include <fstream>

using namespace editor_test;
using saver_test::Box;

namespace {

// The editor on a 640 x 480 screen: its client area's screen origin, and the reel strip
// (515 x 83 at (48, 218) in the client area).
constexpr int kX = 14, kY = 31 + kClientTop;
const Box kReel{kX + 48, kY + 218, kX + 563, kY + 301};
const Box kLibrary{kX + 33, kY + 26, kX + 579, kY + 188};
// Screen points: the library's first picture, a reel cell's picture, the Delete button
// (template 120, 163, 38, 19) and the arrow that moves the film toward its end.
const std::string kLibraryCell0 =
    std::to_string(kLibrary.left + 60) + " " + std::to_string(kLibrary.top + 40);
std::string ReelCell(int i) {
    return std::to_string(kReel.left + 4 + 116 * i + 56) + " " + std::to_string(kReel.top + 40);
}
const std::string kDeleteButton = std::to_string(kX + 278) + " " + std::to_string(kY + 345);
const std::string kReelEndArrow = std::to_string(kX + 48 + 547) + " " + std::to_string(kY + 259);
constexpr uint32_t kSelection = 0x7F00FF;

// A drag with the left button from one screen point to another, through a point between.
std::string Drag(const std::string& from, const std::string& to) {
    return "down " + from + "\nwait 50\nmove 320 250\nwait 50\nmove " + to + "\nwait 50\nup " + to +
           "\nwait 200\n";
}

// The files deleted, in upper case (names match without regard to case).
std::vector<std::string> Deleted(const Editor& s) {
    std::vector<std::string> out;
    for (const shell_test::Event& e : s.of("delete")) {
        std::string path = e.str("path");
        for (char& ch : path)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        out.push_back(path);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Deleting files reclaims the copies the program made from the CD-ROM, when the reel is
// saved; a clip the user put in the movie folder stays, and Cancel deletes nothing.
TEST(DeleteFiles, OnlyTheProgramsCopiesGoAndOnlyWhenOkSavesTheReel) {
    Editor s;
    host_test::TempDir disc;
    std::filesystem::create_directories(disc.path / "CLIPS");
    std::filesystem::copy_file(saver_test::ClipFolder() / "GREEN.AVI",
                               disc.path / "CLIPS" / "GREEN.AVI");
    std::ofstream(disc.path / "CLIPS" / "GREEN.BMP", std::ios::binary) << "a picture";
    const std::vector<std::string> drive{"--drive", "D=" + disc.path.string() + ",cdrom"};
    s.library_clip("RED.AVI", saver_test::kRed); // the user's own clip
    s.settings({"DoNotDisplayCopyDlg=1"});
    s.reel({"D:\\CLIPS\\GREEN.AVI", "C:\\VANTLE\\MOVIES\\RED.AVI"});

    // OK copies the disc's clip into the movie folder.
    s.editor(std::string(kAfterSplash) + "key RETURN\n", drive);
    const std::string saved =
        ReelBytes({"C:\\VANTLE\\MOVIES\\GREEN.AVI", "C:\\VANTLE\\MOVIES\\RED.AVI"});
    ASSERT_EQ(s.find("", "REEL.LST"), saved);
    ASSERT_TRUE(std::filesystem::exists(s.c("VANTLE/MOVIES/GREEN.AVI")));

    const std::string deleteBoth = "key R\nwait 100\nkey DELETE\nwait 100\nkey DELETE\nwait 100\n";
    // Cancel: both entries were removed, yet nothing is deleted and the reel stays.
    s.editor(std::string(kAfterSplash) + deleteBoth + "key ESCAPE\n", drive);
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(Deleted(s).empty()) << s.trace_text;
    EXPECT_EQ(s.find("", "REEL.LST"), saved);
    EXPECT_TRUE(std::filesystem::exists(s.c("VANTLE/MOVIES/GREEN.AVI")));

    // OK: the copy and its picture go; the user's clip and picture stay.
    s.editor(std::string(kAfterSplash) + deleteBoth + "key RETURN\n", drive);
    EXPECT_EQ(s.find("", "REEL.LST"), ReelBytes({}));
    EXPECT_EQ(Deleted(s), (std::vector<std::string>{"C:\\VANTLE\\MOVIES\\GREEN.AVI",
                                                    "C:\\VANTLE\\MOVIES\\GREEN.BMP"}))
        << s.trace_text;
    EXPECT_FALSE(std::filesystem::exists(s.c("VANTLE/MOVIES/GREEN.AVI")));
    EXPECT_TRUE(std::filesystem::exists(s.c("VANTLE/MOVIES/RED.AVI")));
    EXPECT_TRUE(std::filesystem::exists(s.c("VANTLE/MOVIES/RED.BMP")));
    EXPECT_TRUE(std::filesystem::exists(disc.path / "CLIPS" / "GREEN.AVI"));
}

// Delete takes drops from the reel only: a library clip dropped on it leaves the reel's
// selected entry alone, a reel clip dropped on it is removed.
TEST(DeleteFiles, ALibraryClipDroppedOnDeleteDeletesNothing) {
    Editor s;
    s.library_clip("RED.AVI", saver_test::kRed);
    s.reel({"C:\\CLIPS\\GREEN.AVI", "C:\\CLIPS\\BLUE.AVI"});
    s.editor(std::string(kAfterSplash) + Drag(kLibraryCell0, kDeleteButton) +
             Drag(ReelCell(1), kDeleteButton) + "key RETURN\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(s.find("", "REEL.LST"), ReelBytes({"C:\\CLIPS\\GREEN.AVI"}));
    EXPECT_TRUE(Deleted(s).empty()) << s.trace_text;
    EXPECT_TRUE(std::filesystem::exists(s.c("VANTLE/MOVIES/RED.AVI")));
}

// A move needs the clip to be where it was: one whose file is gone is refused, with the
// insertion's warning, and keeps its place.
TEST(ReelMove, AnEntryWhoseClipIsGoneStaysWhereItWas) {
    Editor s;
    const std::vector<std::string> reel{"C:\\CLIPS\\GONE.AVI", "C:\\CLIPS\\GREEN.AVI",
                                        "C:\\CLIPS\\BLUE.AVI"};
    s.reel(reel);
    s.editor(std::string(kAfterSplash) + Drag(ReelCell(0), ReelCell(2)) +
             "key RETURN\nwait 100\nkey RETURN\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(s.find("", "REEL.LST"), ReelBytes(reel));
    const auto boxes = s.of("msgbox");
    ASSERT_EQ(boxes.size(), 1u) << s.trace_text;
    EXPECT_EQ(boxes[0].str("text"), "Error: The clip being inserted doesn't exist!");
}

// One entry longer than a path buffer holds is left out; the rest of the reel plays and
// edits as usual.
TEST(LongEntry, OnlyThatEntryIsLeftOut) {
    Editor s;
    s.reel_bytes(ReelBytes(
        {"C:\\CLIPS\\GREEN.AVI", "C:\\" + std::string(300, 'X') + ".AVI", "C:\\CLIPS\\BLUE.AVI"}));
    s.settings({"Random=0"});
    s.saver("wait 3500\nmove 10 10\nwait 100\n");
    const std::vector<std::string> opened = s.opened();
    ASSERT_GE(opened.size(), 3u) << s.trace_text;
    EXPECT_EQ(opened[0], "C:\\CLIPS\\GREEN.AVI");
    EXPECT_EQ(opened[1], "C:\\CLIPS\\BLUE.AVI");
    EXPECT_EQ(opened[2], "C:\\CLIPS\\GREEN.AVI");

    s.editor(std::string(kAfterSplash) + "key RETURN\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(s.of("msgbox").empty()) << s.trace_text;
    EXPECT_EQ(s.find("", "REEL.LST"), ReelBytes({"C:\\CLIPS\\GREEN.AVI", "C:\\CLIPS\\BLUE.AVI"}));
}

// A film of 32,000 cells runs for 3.7 million pixels: it still scrolls, End shows the last
// clip in its selection frame and Home the first.
TEST(LongReel, ThirtyTwoThousandEntriesScrollAndShowBothEnds) {
    Editor s;
    s.library_clip("GREEN.AVI", saver_test::kGreen);
    s.library_clip("RED.AVI", saver_test::kRed);
    s.library_clip("BLUE.AVI", saver_test::kBlue);
    std::vector<std::string> reel(32000, "C:\\VANTLE\\MOVIES\\RED.AVI");
    reel.front() = "C:\\VANTLE\\MOVIES\\GREEN.AVI";
    reel.back() = "C:\\VANTLE\\MOVIES\\BLUE.AVI";
    s.reel(reel);
    s.editor(std::string(kAfterSplash) + "key R\nwait 100\nclick " + kReelEndArrow +
             "\nwait 100\nshot scrolled.png\nkey END\nwait 100\nshot end.png\n"
             "key HOME\nwait 100\nshot home.png\nkey ESCAPE\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;

    // One step toward the end: the first picture, 4 pixels in, now starts 6 pixels out.
    const saver_test::Shot scrolled = s.shot("scrolled.png");
    ASSERT_TRUE(scrolled.ok);
    int n = 0;
    Box green = BoxIn(scrolled, saver_test::kGreen, kReel, &n);
    EXPECT_EQ(n, 106 * kShownPictureRows) << green;
    EXPECT_EQ(green.left, kReel.left);

    // The selected clip whole, inside its frame of the selection colour.
    struct Case {
        const char* shot;
        uint32_t colour;
    };
    for (const Case& c :
         {Case{"end.png", saver_test::kBlue}, Case{"home.png", saver_test::kGreen}}) {
        SCOPED_TRACE(c.shot);
        const saver_test::Shot shot = s.shot(c.shot);
        ASSERT_TRUE(shot.ok);
        const Box picture = BoxIn(shot, c.colour, kReel, &n);
        EXPECT_EQ(n, kShownPicture) << picture;
        const Box frame{picture.left - 4, picture.top - 4, picture.right + 4, picture.top + 75 + 4};
        int framed = 0;
        BoxIn(shot, kSelection, frame, &framed);
        EXPECT_EQ(framed, 120 * 83 - 112 * 75) << picture;
    }
}

// A clip copied from the CD-ROM into the movie folder shows once in the library.
TEST(Library, AClipCopiedFromTheCdromIsListedOnce) {
    Editor s;
    host_test::TempDir disc;
    std::filesystem::create_directories(disc.path / "CLIPS");
    s.library_clip("RED.AVI", saver_test::kRed);
    s.library_clip("BLUE.AVI", saver_test::kBlue);
    for (const char* name : {"RED.AVI", "RED.BMP", "BLUE.AVI", "BLUE.BMP"})
        std::filesystem::copy_file(s.c("VANTLE/MOVIES") / name, disc.path / "CLIPS" / name);
    std::filesystem::remove(s.c("VANTLE/MOVIES/BLUE.AVI")); // only on the disc
    s.settings({"CDROMPath=D:\\CLIPS"});
    s.editor(std::string(kAfterSplash) + "shot library.png\nkey ESCAPE\n",
             {"--drive", "D=" + disc.path.string() + ",cdrom"});
    const saver_test::Shot shot = s.shot("library.png");
    ASSERT_TRUE(shot.ok);
    for (uint32_t colour : {saver_test::kRed, saver_test::kBlue}) {
        int n = 0;
        BoxIn(shot, colour, kLibrary, &n);
        EXPECT_EQ(n, kShownPicture) << std::hex << colour;
    }
}
