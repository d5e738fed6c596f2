// Copying clips from drives that are not fixed disks into the movie directory while a
// reel is written, and the one-time notice.
#include <gtest/gtest.h>

#include <memory>

#include "reels/ClipCopy.h"
#include "reels_fixture.h"

namespace {

int g_shown = 0;
int g_result = IDOK;
BOOL g_checked = FALSE;

int notice(BOOL* pbDoNotShow) {
    ++g_shown;
    *pbDoNotShow = g_result == IDOK ? g_checked : FALSE; // the box counts only after OK
    return g_result;
}

// A compressed file in the classic tool's format holding `text` as literals.
std::string szdd(const std::string& text) {
    std::string out("SZDD\x88\xF0\x27\x33", 8);
    out += 'A';
    out += 'I';
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((text.size() >> (8 * i)) & 0xFF);
    }
    for (size_t pos = 0; pos < text.size(); pos += 8) {
        const std::string group = text.substr(pos, 8);
        out += static_cast<char>((1u << group.size()) - 1);
        out += group;
    }
    return out;
}

} // namespace

class CopyTest : public ReelsTest {
protected:
    void SetUp() override {
        ReelsTest::SetUp();
        CopyNoticeShown = 0;
        g_shown = 0;
        g_result = IDOK;
        g_checked = FALSE;
        old_ = SetCopyNoticeProc(notice);
        cd_ = mount('D', kernel::DriveType::Cdrom);
        write(cd_ / "CLIPS" / "SURF.AVI", "surf clip");
        write(cd_ / "CLIPS" / "SURF.BMP", "surf picture");
        write(cd_ / "CLIPS" / "WAVE.MPG", "wave clip");
        std::filesystem::create_directories(c("MOVIES"));
        set("MoviePath", "C:\\MOVIES");
    }
    void TearDown() override {
        SetCopyNoticeProc(old_);
        ReelsTest::TearDown();
    }
    // Writes a reel of these clips; returns the paths the file records.
    std::vector<std::string> store(const std::vector<std::string>& paths) {
        CMovieList list;
        for (const std::string& p : paths) {
            list.AddTail(new CMovie(p.c_str()));
        }
        SaveClipList("C:\\REEL.LST", &list);
        // The clips in memory keep their paths.
        EXPECT_EQ(paths_of(&list), paths);
        CFile file;
        EXPECT_TRUE(file.Open("C:\\REEL.LST", CFile::modeRead));
        std::unique_ptr<CMovieList> back(ReadClipList(&file));
        return paths_of(back.get());
    }
    std::vector<std::string> movies() const {
        // Profile writes reach the disk when the program waits; this test never does.
        WritePrivateProfileString(nullptr, nullptr, nullptr, "VANTCOPY.INI");
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(c("MOVIES"))) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    CopyNoticeProc old_ = nullptr;
    std::filesystem::path cd_;
};

TEST_F(CopyTest, CdromClipsAreCopiedWithTheirPictures) {
    EXPECT_EQ(store({"D:\\CLIPS\\SURF.AVI", "d:\\clips\\wave.mpg"}),
              (std::vector<std::string>{"C:\\MOVIES\\SURF.AVI", "C:\\MOVIES\\wave.mpg"}));
    // The picture name is formed with ".bmp"; a new file keeps the case it is given. The
    // record of the copies lies beside them.
    EXPECT_EQ(movies(),
              (std::vector<std::string>{"SURF.AVI", "SURF.bmp", "VANTCOPY.INI", "wave.mpg"}));
    for (const char* copy :
         {"C:\\MOVIES\\SURF.AVI", "c:\\movies\\surf.bmp", "C:\\MOVIES\\WAVE.MPG"}) {
        EXPECT_TRUE(IsRecordedCopy(copy)) << copy;
    }
    EXPECT_FALSE(IsRecordedCopy("D:\\CLIPS\\SURF.AVI"));
    EXPECT_EQ(read(c("MOVIES/SURF.AVI")), "surf clip");
    EXPECT_EQ(read(c("MOVIES/SURF.bmp")), "surf picture");
    EXPECT_EQ(g_shown, 1);
    EXPECT_EQ(CopyNoticeShown, 1);
    EXPECT_EQ(get("DoNotDisplayCopyDlg"), "0");

    // Storing again copies again (over the old copies) without a second notice.
    write(cd_ / "CLIPS" / "SURF.AVI", "newer clip");
    store({"D:\\CLIPS\\SURF.AVI"});
    EXPECT_EQ(read(c("MOVIES/SURF.AVI")), "newer clip");
    EXPECT_EQ(g_shown, 1);
}

// A copy never lands on a file that is there: the user's SURF.AVI keeps its bytes and
// stays unrecorded, and the clip goes beside it with its picture under one new name.
TEST_F(CopyTest, AFileThatWasThereBeforeTheCopyStaysTheUsers) {
    write(c("MOVIES/SURF.AVI"), "the user's own");
    const std::vector<std::string> stored = store({"D:\\CLIPS\\SURF.AVI"});
    EXPECT_EQ(read(c("MOVIES/SURF.AVI")), "the user's own");
    EXPECT_EQ(movies(), (std::vector<std::string>{"SURF (2).AVI", "SURF (2).bmp", "SURF.AVI",
                                                  "VANTCOPY.INI"}));
    EXPECT_EQ(read(c("MOVIES/SURF (2).AVI")), "surf clip");
    EXPECT_EQ(read(c("MOVIES/SURF (2).bmp")), "surf picture");
    ASSERT_EQ(stored.size(), 1u);
    char longPath[260] = "";
    GetLongPathName(stored[0].c_str(), longPath, sizeof longPath);
    EXPECT_STREQ(longPath, "C:\\MOVIES\\SURF (2).AVI") << stored[0];
    EXPECT_TRUE(IsRecordedCopy(stored[0].c_str()));
    EXPECT_FALSE(IsRecordedCopy("C:\\MOVIES\\SURF.AVI"));
    EXPECT_FALSE(DeleteRecordedCopy("C:\\MOVIES\\SURF.AVI"));
    EXPECT_TRUE(std::filesystem::exists(c("MOVIES/SURF.AVI")));
    // Stored again, the recorded copy serves: nothing new is made.
    EXPECT_EQ(store({"D:\\CLIPS\\SURF.AVI"}), stored);
    EXPECT_EQ(movies().size(), 4u);
    EXPECT_TRUE(DeleteRecordedCopy(stored[0].c_str()));
    EXPECT_FALSE(std::filesystem::exists(c("MOVIES/SURF (2).AVI")));
    EXPECT_FALSE(IsRecordedCopy(stored[0].c_str())); // and out of the record
}

TEST_F(CopyTest, FixedDisksAndDrivelessPathsStay) {
    write(c("CLIPS/LOCAL.AVI"), "x");
    EXPECT_EQ(store({"C:\\CLIPS\\LOCAL.AVI", "CLIPS\\REL.AVI", "\\ROOT.AVI"}),
              (std::vector<std::string>{"C:\\CLIPS\\LOCAL.AVI", "CLIPS\\REL.AVI", "\\ROOT.AVI"}));
    EXPECT_TRUE(movies().empty());
    EXPECT_EQ(g_shown, 0);
}

TEST_F(CopyTest, NetworkDrivesCopyAndTheMovieDirectoryItselfDoesNot) {
    const auto e = mount('E', kernel::DriveType::Remote);
    write(e / "NET" / "FAR.AVI", "far");
    EXPECT_EQ(store({"E:\\NET\\FAR.AVI"}), std::vector<std::string>{"C:\\MOVIES\\FAR.AVI"});
    EXPECT_EQ(read(c("MOVIES/FAR.AVI")), "far");

    // A clip already in the movie directory (compared ignoring case) is not copied.
    set("MoviePath", "e:\\net");
    EXPECT_EQ(store({"E:\\NET\\FAR.AVI"}), std::vector<std::string>{"E:\\NET\\FAR.AVI"});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(e / "NET"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(CopyTest, TheCheckBoxIsRemembered) {
    g_checked = TRUE;
    store({"D:\\CLIPS\\SURF.AVI"});
    EXPECT_EQ(get("DoNotDisplayCopyDlg"), "1");
    // Never again, not even in a new run.
    CopyNoticeShown = 0;
    store({"D:\\CLIPS\\SURF.AVI"});
    EXPECT_EQ(g_shown, 1);

    // Escape or Close: written as unchecked, and shown again next run.
    set("DoNotDisplayCopyDlg", "0");
    CopyNoticeShown = 0;
    g_result = IDCANCEL;
    store({"D:\\CLIPS\\SURF.AVI"});
    EXPECT_EQ(g_shown, 2);
    EXPECT_EQ(get("DoNotDisplayCopyDlg"), "0");
    CopyNoticeShown = 0;
    store({"D:\\CLIPS\\SURF.AVI"});
    EXPECT_EQ(g_shown, 3);
}

TEST_F(CopyTest, MissingSourceCreatesNothing) {
    EXPECT_EQ(store({"D:\\CLIPS\\GONE.AVI"}), std::vector<std::string>{"C:\\MOVIES\\GONE.AVI"});
    EXPECT_TRUE(movies().empty());
    // A removed disc: the drive has no folder at all.
    kernel::unmount('D');
    EXPECT_EQ(store({"D:\\CLIPS\\SURF.AVI"}), std::vector<std::string>{"C:\\MOVIES\\SURF.AVI"});
    EXPECT_TRUE(movies().empty());
}

TEST_F(CopyTest, CompressedSourcesAreExpanded) {
    write(cd_ / "CLIPS" / "PACKED.AVI", szdd("a clip that was compressed"));
    EXPECT_EQ(store({"D:\\CLIPS\\PACKED.AVI"}), std::vector<std::string>{"C:\\MOVIES\\PACKED.AVI"});
    EXPECT_EQ(read(c("MOVIES/PACKED.AVI")), "a clip that was compressed");
}

TEST_F(CopyTest, OverlongDestinationsAreNotMade) {
    const std::string deep(240, 'D');
    set("MoviePath", ("C:\\" + deep).c_str());
    char out[260];
    const std::string path = "D:\\CLIPS\\" + std::string(20, 'N') + ".AVI";
    CopyToMovieDirectory(path.c_str(), out);
    EXPECT_EQ(std::string(out), path);
}

// With no MoviePath the copy goes to the current directory, its record beside it.
TEST_F(CopyTest, AnEmptyMoviePathCopiesIntoTheCurrentDirectory) {
    set("MoviePath", "");
    EXPECT_EQ(store({"D:\\CLIPS\\SURF.AVI"}), std::vector<std::string>{"SURF.AVI"});
    EXPECT_EQ(read(c("SURF.AVI")), "surf clip");
    EXPECT_TRUE(IsRecordedCopy("SURF.AVI"));
    EXPECT_TRUE(IsRecordedCopy("C:\\SURF.bmp"));
    EXPECT_FALSE(std::filesystem::exists(c("WINDOWS/VANTCOPY.INI")));
}

// An entry of the older record form (the source path alone) still reads, and counts for
// nothing: it cannot tell its copy from a file that took the name, so that file is
// neither served as the copy nor deleted; the entry goes when Delete meets it.
TEST_F(CopyTest, AnOlderEntryWithoutTheCopysStampIsNeverActedOn) {
    write(c("MOVIES/SURF.AVI"), "surf clip");
    WritePrivateProfileString(kCopyRecordSection, "SURF.AVI", "D:\\CLIPS\\SURF.AVI",
                              "C:\\MOVIES\\VANTCOPY.INI");
    EXPECT_FALSE(IsRecordedCopy("C:\\MOVIES\\SURF.AVI"));
    EXPECT_EQ(store({"D:\\CLIPS\\SURF.AVI"}), std::vector<std::string>{"C:\\MOVIES\\SURF(2~1.AVI"});
    EXPECT_FALSE(DeleteRecordedCopy("C:\\MOVIES\\SURF.AVI"));
    EXPECT_EQ(read(c("MOVIES/SURF.AVI")), "surf clip");
    char value[64] = "";
    GetPrivateProfileString(kCopyRecordSection, "SURF.AVI", "", value, sizeof value,
                            "C:\\MOVIES\\VANTCOPY.INI");
    EXPECT_STREQ(value, "");
    EXPECT_TRUE(IsRecordedCopy("C:\\MOVIES\\SURF (2).AVI"));
}
