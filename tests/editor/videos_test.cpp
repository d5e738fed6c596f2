// The user's own video folders from outside: the desktop's video folder listed in the
// library without being asked, with its subfolders and the links that stay inside it,
// played where it is, never copied or deleted; --videos for one run.
#include "editor_fixture.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

using namespace editor_test;
namespace fs = std::filesystem;

namespace {

const saver_test::Box kLibrary{14 + 33, 31 + kClientTop + 26, 14 + 579, 31 + kClientTop + 188};
const char* const kClickOk = "click 55 398\n";

// HOME (and the desktop's folder settings) pointed at a folder of the test for as long
// as the object lives, so that the program finds that "Videos" folder.
class Home {
public:
    explicit Home(const fs::path& home) {
        save("HOME");
        save("XDG_CONFIG_HOME");
        fs::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    ~Home() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    void save(const std::string& name) {
        const char* v = std::getenv(name.c_str());
        m_saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

// Every file under a folder with its size, to see that nothing was added, changed or
// removed.
std::map<std::string, uintmax_t> Listing(const fs::path& root) {
    std::map<std::string, uintmax_t> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        out[fs::relative(e.path(), root).string()] =
            e.is_regular_file() && !e.is_symlink() ? e.file_size() : 0;
    }
    return out;
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// How often a DOS path is in the list, without regard to case.
int Count(const std::vector<std::string>& list, const std::string& item) {
    return static_cast<int>(std::count_if(
        list.begin(), list.end(), [&](const std::string& p) { return Upper(p) == Upper(item); }));
}

} // namespace

TEST(VideoFolder, TheDesktopsVideosAreListedPlayedAndNeverCopiedOrDeleted) {
    host_test::TempDir tmp;
    const Home home(tmp.path / "home");
    const fs::path videos = tmp.path / "home" / "Videos";
    fs::create_directories(videos / "Trip");
    fs::copy_file(saver_test::ClipFolder() / "RED.AVI",
                  videos / "Trip" / "clip with a long name.mp4");
    fs::copy_file(saver_test::ClipFolder() / "GREEN.AVI", videos / "zebra.avi");
    // A link inside the folder is followed; one leading out of it is not.
    fs::create_symlink("Trip/clip with a long name.mp4", videos / "again.mp4");
    fs::create_directories(tmp.path / "elsewhere");
    fs::copy_file(saver_test::ClipFolder() / "BLUE.AVI", tmp.path / "elsewhere" / "BLUE.AVI");
    fs::create_symlink(tmp.path / "elsewhere" / "BLUE.AVI", videos / "out.avi");
    const auto before = Listing(videos);

    Editor s; // its first run finds the folder
    s.settings({"ReelPath="});
    const std::string ini = s.read(s.data() / "videos.ini");
    EXPECT_NE(ini.find("V=" + videos.string()), std::string::npos) << ini;

    // The library lists the folder's clips (its own first, then the subfolder's); the
    // first goes into the reel, and OK keeps it.
    s.editor(std::string(kAfterSplash) + "wait 3000\nshot library.png\nkey INSERT\nwait 100\n" +
             kClickOk);
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const std::string reel = s.find("WINDOWS", "MOVIE.LST");
    EXPECT_NE(Upper(reel).find("V:\\AGAIN.MP4"), std::string::npos) << reel;
    int red = 0, green = 0, blue = 0;
    BoxIn(s.shot("library.png"), saver_test::kRed, kLibrary, &red);
    BoxIn(s.shot("library.png"), saver_test::kGreen, kLibrary, &green);
    BoxIn(s.shot("library.png"), saver_test::kBlue, kLibrary, &blue);
    EXPECT_GE(red, 2 * 100 * 60) << "both names of the red clip show its picture";
    EXPECT_GE(green, 100 * 60);
    EXPECT_EQ(blue, 0) << "the link out of the folder is not listed";

    // The saver plays the reel's clip where it is, on the next run too.
    s.saver("wait 3000\n");
    EXPECT_GE(Count(s.opened(), "V:\\AGAIN.MP4"), 1) << s.trace_text;
    // Without a reel the saver plays the whole library, the subfolder's clip too.
    s.settings({"ReelPath=C:\\NONE.LST", "Random=0"});
    s.saver("wait 8000\n");
    const std::vector<std::string> all = s.opened();
    EXPECT_GE(Count(all, "V:\\ZEBRA.AVI"), 1) << s.trace_text;
    EXPECT_GE(Count(all, "V:\\Trip\\CLIPWI~1.MP4"), 1) << s.trace_text;

    // Deleting the entry and OK: the user's clip stays, and nothing was ever written into
    // the video folder (the pictures live in the program's own folder).
    s.editor(std::string(kAfterSplash) + "key R\nwait 100\nkey DELETE\nwait 100\n" + kClickOk);
    EXPECT_EQ(Listing(videos), before);
    EXPECT_TRUE(s.of("delete").empty()) << s.trace_text;
    EXPECT_FALSE(fs::exists(s.c("VANTLE/MOVIES/AGAIN.MP4")));
}

TEST(VideoFolder, MoreFoldersForOneRunAndNoneWithoutAVideosFolder) {
    host_test::TempDir tmp;
    const Home home(tmp.path / "home"); // no Videos folder at all
    Editor s;
    EXPECT_FALSE(fs::exists(s.data() / "videos.ini"));
    const fs::path extra = tmp.path / "camera";
    fs::create_directories(extra / "DCIM" / "100MEDIA");
    fs::copy_file(saver_test::ClipFolder() / "BLUE.AVI",
                  extra / "DCIM" / "100MEDIA" / "VID_0001.AVI");
    s.settings({"ReelPath=C:\\NONE.LST", "Random=0"});
    s.saver("wait 3000\n", {"--videos", extra.string()});
    EXPECT_GE(Count(s.opened(), "V:\\DCIM\\100MEDIA\\VID_0001.AVI"), 1) << s.trace_text;
    EXPECT_FALSE(fs::exists(s.data() / "videos.ini")) << "--videos holds for one run";
}

// An installation whose CD-ROM has a catalogue (the sample disc has one) lists the disc's
// clips first, and the video folder's still after them.
TEST(VideoFolder, TheVideosFollowADiscWhoseCatalogueLeads) {
    host_test::TempDir tmp;
    const Home home(tmp.path / "home");
    fs::create_directories(tmp.path / "home" / "Videos");
    fs::copy_file(saver_test::ClipFolder() / "BLUE.AVI", tmp.path / "home" / "Videos" / "lake.avi");
    Editor s;
    const fs::path disc = tmp.path / "disc";
    fs::create_directories(disc);
    fs::copy_file(saver_test::ClipFolder() / "GREEN.AVI", disc / "GREEN.AVI");
    std::ofstream(disc / "MOVIEAM.VCL", std::ios::binary) << ReelBytes({"D:\\GREEN.AVI"});
    s.settings({"ReelPath=C:\\NONE.LST", "Random=0", "CDROMPath=D:\\"});
    s.saver("wait 8000\n", {"--drive", "D=" + disc.string() + ",cdrom"});
    const std::vector<std::string> all = s.opened();
    EXPECT_GE(Count(all, "D:\\GREEN.AVI"), 1) << s.trace_text;
    EXPECT_GE(Count(all, "V:\\LAKE.AVI"), 1) << s.trace_text;
}

TEST(VideoFolder, DroppedFoldersAndClipsAreAddedAndAnythingElseIsRefused) {
    host_test::TempDir tmp;
    const Home home(tmp.path / "home");
    Editor s;
    s.settings({"ReelPath="});
    const fs::path folder = tmp.path / "Holiday 2026";
    fs::create_directories(folder);
    fs::copy_file(saver_test::ClipFolder() / "GREEN.AVI", folder / "beach.avi");
    const fs::path loose = tmp.path / "loose";
    fs::create_directories(loose);
    fs::copy_file(saver_test::ClipFolder() / "BLUE.AVI", loose / "the drone flight.mp4");
    const std::string notes = tmp.file("notes.txt", "not a clip");

    // A folder dropped on the library, a clip on the reel, then a text file.
    const int reelX = 14 + 300, reelY = 31 + kClientTop + 260;
    s.editor(std::string(kAfterSplash) + "drop 300 150 " + folder.string() +
             "\nwait 3000\nshot library.png\ndrop " + std::to_string(reelX) + " " +
             std::to_string(reelY) + " " + (loose / "the drone flight.mp4").string() +
             "\nwait 500\ndrop 300 150 " + notes + "\nwait 500\nkey RETURN\nwait 100\n" + kClickOk);
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    int green = 0;
    BoxIn(s.shot("library.png"), saver_test::kGreen, kLibrary, &green);
    EXPECT_GE(green, 100 * 60) << "the dropped folder's clip is in the library";
    const std::string ini = s.read(s.data() / "videos.ini");
    EXPECT_NE(ini.find(folder.string()), std::string::npos) << ini;
    EXPECT_NE(ini.find(loose.string()), std::string::npos) << ini;
    const std::string reel = s.find("WINDOWS", "MOVIE.LST");
    EXPECT_NE(Upper(reel).find("\\THEDRO~1.MP4"), std::string::npos) << reel;
    const auto boxes = s.of("msgbox");
    ASSERT_EQ(boxes.size(), 1u) << s.trace_text;
    EXPECT_NE(boxes[0].str("text").find("\"notes.txt\": not a film clip"), std::string::npos)
        << boxes[0].line;
    // The folders are the user's: nothing was copied out of them or into them.
    EXPECT_EQ(Listing(folder).size(), 1u);
    EXPECT_EQ(Listing(loose).size(), 1u);
}

namespace {

// The pixels of a rectangle of a screenshot, row by row.
std::vector<uint32_t> Pixels(const saver_test::Shot& shot, const saver_test::Box& b) {
    std::vector<uint32_t> out;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            out.push_back(shot.at(x, y));
    return out;
}

int Count(const std::vector<uint32_t>& pixels, uint32_t colour) {
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
}

// Pixels whose every channel is at least (bright) or at most (dark) a level: the text is
// smoothed, so few of its pixels are pure white or black.
int Brighter(const std::vector<uint32_t>& pixels, int level) {
    return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) {
        return static_cast<int>((p >> 16) & 0xFF) >= level &&
               static_cast<int>((p >> 8) & 0xFF) >= level && static_cast<int>(p & 0xFF) >= level;
    }));
}
int Darker(const std::vector<uint32_t>& pixels, int level) {
    return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) {
        return static_cast<int>((p >> 16) & 0xFF) <= level &&
               static_cast<int>((p >> 8) & 0xFF) <= level && static_cast<int>(p & 0xFF) <= level;
    }));
}

} // namespace

TEST(Names, EveryPictureShowsItsClipsNameAndTheLineBelowThePage) {
    Editor s;
    // Ten clips of one colour, so that only their names tell them apart: two pages.
    const char* const names[] = {"Holiday.avi", "drone 4K.avi", "dr.avi", "d.avi", "e.avi",
                                 "f.avi",       "g.avi",        "h.avi",  "i.avi", "j.avi"};
    for (const char* name : names)
        s.library_clip(name, saver_test::kRed, "RED.AVI");
    s.editor(std::string(kAfterSplash) + "shot page1.png\nkey NEXT\nwait 100\nshot page2.png\n" +
             "key ESCAPE\n");
    const saver_test::Shot page1 = s.shot("page1.png");
    ASSERT_TRUE(page1.ok);
    const saver_test::Box firstCell{kLibrary.left, kLibrary.top, kLibrary.left + 120,
                                    kLibrary.top + 79};
    const saver_test::Box first = BoxIn(page1, saver_test::kRed, firstCell);
    ASSERT_EQ(first.height(), kShownPictureRows) << first;
    // The bands under the first two pictures: white text on black, and not the same text.
    const saver_test::Box band1{first.left, first.bottom, first.left + 112,
                                first.bottom + kCaptionRows};
    const saver_test::Box second = BoxIn(
        page1, saver_test::kRed, {first.right + 4, first.top, first.right + 200, first.bottom});
    const saver_test::Box band2{second.left, band1.top, second.left + 112, band1.bottom};
    const auto text1 = Pixels(page1, band1), text2 = Pixels(page1, band2);
    EXPECT_GT(Brighter(text1, 0x80), 20);
    EXPECT_GT(Count(text1, 0x000000), 112 * kCaptionRows / 2);
    EXPECT_NE(text1, text2) << "\"Holiday\" and \"drone 4K\" look different";

    // The line between the page and the reel tells the pages apart.
    const saver_test::Box line{14 + 10, kLibrary.bottom + 2, 14 + 600, kLibrary.bottom + 16};
    const saver_test::Shot page2 = s.shot("page2.png");
    EXPECT_GT(Darker(Pixels(page1, line), 0x80), 50) << "text on the line";
    EXPECT_NE(Pixels(page1, line), Pixels(page2, line));
}
