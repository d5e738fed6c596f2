// Loading the reel and building the clip library.
#include <gtest/gtest.h>

#include <memory>

#include "reels/Library.h"
#include "reels_fixture.h"

namespace {

// The vector outlives each test, so SetUp has to clear it before a test can assert on exactly
// which ids arrived.
std::vector<UINT> g_reported;
void record(UINT id) {
    g_reported.push_back(id);
}

} // namespace

// Each test runs with `record` installed as the reel error hook and an empty CD-ROM drive D, so an
// error shows up as an id in `g_reported`. TearDown puts the former hook back before the base
// fixture is torn down.
class LibraryTest : public ReelsTest {
protected:
    void SetUp() override {
        ReelsTest::SetUp();
        g_reported.clear();
        old_ = SetReelErrorProc(record);
        cd_ = mount('D', kernel::DriveType::Cdrom);
    }
    void TearDown() override {
        SetReelErrorProc(old_);
        ReelsTest::TearDown();
    }
    // A null setting name makes LoadClipList build the library from catalogues and directory
    // listings instead of reading one reel. The caller owns the returned list.
    std::unique_ptr<CMovieList> library() {
        return std::unique_ptr<CMovieList>(LoadClipList(nullptr, TRUE));
    }
    ReelErrorProc old_ = nullptr;
    std::filesystem::path cd_;
};

TEST_F(LibraryTest, ReelComesFromItsSetting) {
    // No setting and no MOVIE.LST: an empty reel, nothing said.
    std::unique_ptr<CMovieList> reel(LoadClipList("ReelPath", TRUE));
    ASSERT_NE(reel, nullptr);
    EXPECT_TRUE(reel->IsEmpty());

    // With ReelPath still unset, the reel is looked for as MOVIE.LST in the Windows directory.
    write_reel("C:\\WINDOWS\\MOVIE.LST", {"C:\\A.AVI"});
    reel.reset(LoadClipList("ReelPath", TRUE));
    EXPECT_EQ(paths_of(reel.get()), std::vector<std::string>{"C:\\A.AVI"});

    std::filesystem::create_directories(c("REELS"));
    write_reel("C:\\REELS\\MINE.LST", {"C:\\B.AVI", "C:\\C.MPG"});
    set("ReelPath", "C:\\REELS\\MINE.LST");
    reel.reset(LoadClipList("ReelPath", TRUE));
    EXPECT_EQ(paths_of(reel.get()), (std::vector<std::string>{"C:\\B.AVI", "C:\\C.MPG"}));
    EXPECT_TRUE(g_reported.empty());
}

TEST_F(LibraryTest, DamagedReelIsReportedOnlyWhenAsked) {
    write_reel("C:\\WINDOWS\\MOVIE.LST", {"C:\\A.AVI", "C:\\B.AVI"});
    // Cutting four bytes ends the data in the middle of the second path, which then has 4 of its 8
    // characters. The first clip is still whole, yet the result is an empty list, not a partial
    // one.
    std::string data = read(c("WINDOWS/MOVIE.LST"));
    write(c("WINDOWS/MOVIE.LST"), data.substr(0, data.size() - 4));

    std::unique_ptr<CMovieList> reel(LoadClipList("ReelPath", FALSE));
    ASSERT_NE(reel, nullptr);
    EXPECT_TRUE(reel->IsEmpty());
    EXPECT_TRUE(g_reported.empty());

    reel.reset(LoadClipList("ReelPath", TRUE));
    ASSERT_NE(reel, nullptr);
    EXPECT_TRUE(reel->IsEmpty());
    EXPECT_EQ(g_reported, std::vector<UINT>{500});
}

TEST_F(LibraryTest, CatalogueNameFollowsTheDevices) {
    std::filesystem::create_directories(c("MOVIES"));
    set("MoviePath", "C:\\MOVIES");
    struct Case {
        std::vector<std::pair<const char*, const char*>> devices;
        const char* name;
    };
    // An A in the name stands for a device registered for avi and an M for one registered for mpg.
    // The last case gives avi an empty device, which counts as none, so the name has no letter at
    // all.
    const Case cases[] = {
        {{{"avi", "avivideo"}, {"mpg", "ReelMagic"}}, "MOVIEAM.VCL"},
        {{{"avi", "avivideo"}}, "MOVIEA.VCL"},
        {{{"mpg", "ReelMagic"}}, "MOVIEM.VCL"},
        {{{"avi", ""}}, "MOVIE.VCL"},
    };
    for (const Case& t : cases) {
        // A null key deletes the whole section, so no device from the previous case carries over
        // into this one.
        WriteProfileString("mci extensions", nullptr, nullptr);
        for (const auto& [ext, device] : t.devices) {
            WriteProfileString("mci extensions", ext, device);
        }
        // All four names are removed, so only the name under test can supply a catalogue.
        for (const char* other : {"MOVIEAM.VCL", "MOVIEA.VCL", "MOVIEM.VCL", "MOVIE.VCL"}) {
            std::filesystem::remove(c(std::string("MOVIES/") + other));
        }
        // The recorded drive and folder are unrelated to the library; only the file name survives,
        // so X:\ANY\CAT.AVI comes back as C:\MOVIES\CAT.AVI.
        write_reel((std::string("C:\\MOVIES\\") + t.name).c_str(), {"X:\\ANY\\CAT.AVI"});
        std::unique_ptr<CMovieList> list(ReadCatalogue("C:\\MOVIES"));
        ASSERT_NE(list, nullptr) << t.name;
        EXPECT_EQ(paths_of(list.get()), std::vector<std::string>{"C:\\MOVIES\\CAT.AVI"}) << t.name;
    }
    // Under any other name there is no catalogue.
    std::filesystem::rename(c("MOVIES/MOVIE.VCL"), c("MOVIES/MOVIEAM.VCL"));
    // This relies on the last loop case having left avi without a device: only MOVIE.VCL is looked
    // for, and an intact catalogue named MOVIEAM.VCL is passed over.
    EXPECT_EQ(ReadCatalogue("C:\\MOVIES"), nullptr);
}

TEST_F(LibraryTest, CatalogueClipsAreReRootedAndItsDirectoryCanBeElsewhere) {
    const auto e = mount('E', kernel::DriveType::Remote);
    std::filesystem::create_directories(e / "MOVIES");
    std::filesystem::create_directories(c("CATALOG"));
    write_reel("E:\\MOVIES\\MOVIEAM.VCL", {"D:\\CLIPS\\A.AVI", "D:\\B.MPG"});
    std::unique_ptr<CMovieList> list(ReadCatalogue("E:\\MOVIES"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(paths_of(list.get()),
              (std::vector<std::string>{"E:\\MOVIES\\A.AVI", "E:\\MOVIES\\B.MPG"}));

    // The setting is keyed by the library directory itself, and its value says where the catalogue
    // lies. The first catalogue stays in E:\MOVIES, so getting C.AVI alone proves that the
    // redirected one was read. Its clip is still rooted at E:\MOVIES, not at C:\CATALOG.
    write_reel("C:\\CATALOG\\MOVIEAM.VCL", {"Z:\\ELSEWHERE\\C.AVI"});
    set("E:\\MOVIES", "C:\\CATALOG");
    list.reset(ReadCatalogue("E:\\MOVIES"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(paths_of(list.get()), std::vector<std::string>{"E:\\MOVIES\\C.AVI"});

    // A damaged catalogue is no catalogue, and nobody is told.
    std::string data = read(c("CATALOG/MOVIEAM.VCL"));
    // The list header and count take 18 bytes, so 20 bytes end just inside the first clip's
    // record.
    write(c("CATALOG/MOVIEAM.VCL"), data.substr(0, 20));
    // There is no falling back: E:\MOVIES still holds its own intact catalogue, but the redirected
    // directory alone decides.
    EXPECT_EQ(ReadCatalogue("E:\\MOVIES"), nullptr);
    EXPECT_TRUE(g_reported.empty());
}

TEST_F(LibraryTest, CatalogueEntriesThatNameNoFileAreLeftOut) {
    // Re-rooted, a directory, "." or ".." would name the library folder or its parent.
    std::filesystem::create_directories(c("MOVIES"));
    // What follows the last backslash, slash or colon is empty or only dots in the first five
    // entries. They are dropped one by one, and the good entry after them is kept.
    write_reel("C:\\MOVIES\\MOVIEAM.VCL",
               {"D:\\CLIPS\\", "D:..", ".", "D:\\CLIPS\\...", "D:/", "D:\\CLIPS\\A.AVI"});
    std::unique_ptr<CMovieList> list(ReadCatalogue("C:\\MOVIES"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(paths_of(list.get()), std::vector<std::string>{"C:\\MOVIES\\A.AVI"});
}

TEST_F(LibraryTest, CataloguesAndListingsComeInOrder) {
    // NOTES.TXT and NOEXT must stay out of the listings, because only files whose extension has a
    // registered device are listed.
    for (const char* name : {"M1.AVI", "M2.MPG", "NOTES.TXT", "NOEXT"}) {
        write(c(std::string("MOVIES/") + name), "x");
    }
    for (const char* name : {"D1.AVI", "D2.AVI"}) {
        write(cd_ / "CLIPS" / name, "x");
    }
    set("MoviePath", "C:\\MOVIES");
    set("CDROMPath", "D:\\CLIPS");
    const std::vector<std::string> movieListing = {"C:\\MOVIES\\M1.AVI", "C:\\MOVIES\\M2.MPG"};
    const std::vector<std::string> cdListing = {"D:\\CLIPS\\D1.AVI", "D:\\CLIPS\\D2.AVI"};
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };

    // No catalogues: both listings, movie directory first.
    EXPECT_EQ(paths_of(library().get()), join(movieListing, cdListing));

    // A CD-ROM catalogue replaces its listing and comes first.
    write_reel("D:\\CLIPS\\MOVIEAM.VCL", {"D:\\CLIPS\\CAT1.AVI"});
    // CAT1.AVI was never created on the disk: catalogue entries are listed without looking for the
    // file.
    EXPECT_EQ(paths_of(library().get()), join({"D:\\CLIPS\\CAT1.AVI"}, movieListing));

    // A movie-directory catalogue wins; the CD-ROM is then listed file by file.
    write_reel("C:\\MOVIES\\MOVIEAM.VCL", {"C:\\MOVIES\\CAT2.AVI"});
    // Both catalogues exist now. The one on D: is ignored, so D1.AVI and D2.AVI return and
    // CAT1.AVI disappears.
    EXPECT_EQ(paths_of(library().get()), join({"C:\\MOVIES\\CAT2.AVI"}, cdListing));

    // Without a MoviePath the Windows directory is the movie directory.
    set("MoviePath", nullptr);
    set("CDROMPath", nullptr);
    write(c("WINDOWS/W.AVI"), "x");
    EXPECT_EQ(paths_of(library().get()), std::vector<std::string>{"C:\\WINDOWS\\W.AVI"});
    EXPECT_TRUE(g_reported.empty());
}

TEST_F(LibraryTest, PreferredExtensionHidesSiblings) {
    for (const char* name : {"A.AVI", "A.MPG", "B.AVI", "README.TXT"}) {
        write(c(std::string("MOVIES/") + name), "x");
    }
    // Each scan fills a new list, so the results for one setting cannot mix with those for the
    // next.
    auto scan = [] {
        CMovieList list;
        ScanMovieDirectory("C:\\MOVIES", &list);
        return paths_of(&list);
    };
    EXPECT_EQ(scan(), (std::vector<std::string>{"C:\\MOVIES\\A.AVI", "C:\\MOVIES\\A.MPG",
                                                "C:\\MOVIES\\B.AVI"}));
    set("PreferredExt", ".mpg");
    // A.AVI gives way to A.MPG, while B.AVI stays because it has no sibling with the preferred
    // extension. The match ignores case.
    EXPECT_EQ(scan(), (std::vector<std::string>{"C:\\MOVIES\\A.MPG", "C:\\MOVIES\\B.AVI"}));
    // Without its dot the extension never equals a file's own, so both siblings go.
    set("PreferredExt", "mpg");
    EXPECT_EQ(scan(), std::vector<std::string>{"C:\\MOVIES\\B.AVI"});

    set("PreferredExt", nullptr);
    // Any registered extension counts as a clip, whatever its device is, so README.TXT now
    // appears.
    WriteProfileString("mci extensions", "txt", "notepad");
    EXPECT_EQ(scan(), (std::vector<std::string>{"C:\\MOVIES\\A.AVI", "C:\\MOVIES\\A.MPG",
                                                "C:\\MOVIES\\B.AVI", "C:\\MOVIES\\README.TXT"}));
    // A missing directory contributes nothing.
    CMovieList none;
    ScanMovieDirectory("C:\\NOWHERE", &none);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(LibraryTest, DosSearchSpeaksTheWindowsCharacterSet) {
    write(c("MOVIES/\xC3\x89T\xC3\x89.AVI"), "x"); // E acute, UTF-8 on the host
    // This is the 43-byte DOS find buffer. It carries the search state from DosFindFirst to
    // DosFindNext, and the found name starts at offset 30.
    BYTE dta[43] = {};
    char name[260] = "";
    ASSERT_EQ(DosFindFirst(name, "C:\\MOVIES\\\xC9*.*", 0, dta), 0);
    EXPECT_STREQ(name, "\xC9T\xC9.AVI");
    EXPECT_STREQ(reinterpret_cast<char*>(dta + 30), "\x90T\x90.AVI"); // the OEM form
    // 18 is the DOS code for no more files, and a first search without a match returns it too.
    EXPECT_EQ(DosFindNext(name, dta), 18);
    // Matching ignores case, accented letters included.
    EXPECT_EQ(DosFindFirst(name, "C:\\MOVIES\\\xE9t\xE9.avi", 0, dta), 0);
    EXPECT_EQ(DosFindFirst(nullptr, "C:\\MOVIES\\*.TXT", 0, dta), 18);
}
