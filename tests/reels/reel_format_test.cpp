// The reel file byte for byte, both ways, and every way reading it can fail.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../classcore/platform_fixture.h"
#include "pictures/Dib.h"
#include "reels/Movie.h"

namespace {

// A class seen for the first time is written as the tag FF FF, a schema word, a name length word
// and the name without a terminator, 16 bytes here. Words are stored low byte first.
const std::string kListHeader = bytes({0xFF, 0xFF, 0, 0, 10, 0}) + "CMovieList";
const std::string kMovieClass = bytes({0xFF, 0xFF, 0, 0, 6, 0}) + "CMovie";

// The low byte comes first, so 259 (0x0103) becomes 03 01.
std::string count(WORD n) {
    return bytes({n & 0xFF, n >> 8});
}

// Lengths up to 254 take one byte. From 255 on, the byte FF announces a length word, so 259 is
// written as FF 03 01. This helper covers only lengths below 0xFFFF, where the word form is
// enough.
std::string path_string(const std::string& path) {
    if (path.size() < 255) {
        return std::string(1, static_cast<char>(path.size())) + path;
    }
    return bytes({0xFF}) + count(static_cast<WORD>(path.size())) + path;
}

// A clip with an empty path holds a null pointer, which must not be turned into a std::string, so
// it is shown as "(null)".
std::vector<std::string> paths_of(const CMovieList& list) {
    std::vector<std::string> out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        const CMovie* m = static_cast<const CMovie*>(list.GetNext(pos));
        out.push_back(m->m_lpszPath ? m->m_lpszPath : "(null)");
    }
    return out;
}

} // namespace

// These tests go through a real file, C:\REEL.LST: one helper writes a list and returns its raw
// bytes, the other plants raw bytes and reads them as a reel. Either direction can therefore be
// checked against bytes built by hand, without relying on the other.
class ReelFormatTest : public PlatformTest {
protected:
    std::string write_list(CMovieList& list) {
        CFile file;
        EXPECT_TRUE(file.Open("C:\\REEL.LST", CFile::modeCreate | CFile::modeWrite));
        WriteClipList(&file, &list);
        // The file is closed before its bytes are read back through the host, so nothing is still
        // pending.
        file.Close();
        return read(c("REEL.LST"));
    }
    // Reads `data` as a reel; returns the list or null and the archive cause in *cause.
    CMovieList* read_list(const std::string& data, int* cause) {
        write(c("REEL.LST"), data);
        CFile file;
        EXPECT_TRUE(file.Open("C:\\REEL.LST", CFile::modeRead));
        *cause = CArchiveException::none;
        try {
            // The caller owns the list. Only archive exceptions become a cause; an exception of
            // another type leaves this helper and fails the test.
            return ReadClipList(&file);
        } catch (const CArchiveException& e) {
            *cause = e.m_cause;
        }
        return nullptr;
    }
    // The list owns its clips and the caller owns the list, so deleting the list is enough.
    static CMovieList* list_of(const std::vector<std::string>& paths) {
        auto* list = new CMovieList;
        for (const std::string& p : paths) {
            list->AddTail(new CMovie(p.c_str()));
        }
        return list;
    }
};

TEST_F(ReelFormatTest, ThreeClipsBothWays) {
    const std::vector<std::string> paths = {"C:\\A.AVI", "C:\\B.AVI", "C:\\C.MPG"};
    // Only the first clip spells out its class. Classes and objects share one numbering: the list
    // class is 1, the list 2 and CMovie 3. Later clips therefore start with 03 80, the word
    // 0x8003, whose top bit marks a class reference and whose remaining bits give the index 3.
    const std::string expected = kListHeader + count(3) + kMovieClass + bytes({8}) + "C:\\A.AVI" +
                                 bytes({0x03, 0x80, 8}) + "C:\\B.AVI" + bytes({0x03, 0x80, 8}) +
                                 "C:\\C.MPG";
    std::unique_ptr<CMovieList> list(list_of(paths));
    EXPECT_EQ(write_list(*list), expected);

    int cause = 0;
    std::unique_ptr<CMovieList> back(read_list(expected, &cause));
    ASSERT_NE(back, nullptr) << cause;
    EXPECT_EQ(paths_of(*back), paths);
    EXPECT_TRUE(back->IsKindOf(RUNTIME_CLASS(CMovieList)));
}

TEST_F(ReelFormatTest, EmptyListIsEighteenBytes) {
    CMovieList list;
    const std::string data = write_list(list);
    // The header's 16 bytes and the count's two make 18. CMovie is not mentioned, because a class
    // is written only with its first object.
    EXPECT_EQ(data, kListHeader + count(0));
    EXPECT_EQ(data.size(), 18u);
    int cause = 0;
    std::unique_ptr<CMovieList> back(read_list(data, &cause));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsEmpty());
}

TEST_F(ReelFormatTest, PathLengthFormsAt254And255) {
    // The three characters of "C:\" are part of each length, so 251 more make 254, the longest
    // path with a one-byte length. 255 is the first to need the word form, since FF itself is the
    // marker.
    const std::string p254 = "C:\\" + std::string(251, 'A');
    const std::string p255 = "C:\\" + std::string(252, 'B');
    const std::string p259 = "C:\\" + std::string(256, 'C');
    std::unique_ptr<CMovieList> list(list_of({p254, p255, p259}));
    const std::string data = write_list(*list);
    EXPECT_EQ(data, kListHeader + count(3) + kMovieClass + bytes({254}) + p254 +
                        bytes({0x03, 0x80, 0xFF, 0xFF, 0x00}) + p255 +
                        bytes({0x03, 0x80, 0xFF, 0x03, 0x01}) + p259);
    int cause = 0;
    std::unique_ptr<CMovieList> back(read_list(data, &cause));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(paths_of(*back), (std::vector<std::string>{p254, p255, p259}));
    EXPECT_EQ(std::strlen(static_cast<CMovie*>(back->GetHead())->m_lpszPath), 254u);
}

TEST_F(ReelFormatTest, TheSameClipTwiceIsAReference) {
    CMovieList list;
    CMovie* clip = new CMovie("C:\\SURF.AVI");
    list.AddTail(clip);
    list.AddTail(new CMovie("C:\\WAVE.AVI"));
    list.AddTail(clip);
    // The third entry is only 04 00. Without the top bit, the word refers to an object already
    // written, not to a class from which a new one follows.
    const std::string data = write_list(list);
    // List class 1, list 2, CMovie class 3, clips 4 and 5; the third entry names clip 4.
    EXPECT_EQ(data, kListHeader + count(3) + kMovieClass + path_string("C:\\SURF.AVI") +
                        bytes({0x03, 0x80}) + path_string("C:\\WAVE.AVI") + bytes({0x04, 0x00}));
    list.RemoveTail(); // the list owns each clip once

    int cause = 0;
    std::unique_ptr<CMovieList> back(read_list(data, &cause));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(paths_of(*back),
              (std::vector<std::string>{"C:\\SURF.AVI", "C:\\WAVE.AVI", "C:\\SURF.AVI"}));
    // Read back as two objects, so the list can own (and delete) both.
    EXPECT_NE(back->GetHead(), back->GetTail());
}

TEST_F(ReelFormatTest, AnOverlongPathLeavesOutThatEntryAlone) {
    // Clips 4 (A), 5 (too long), then a reference to 5 and a clip of class 3 (B): only the
    // entries that name the long path are left out.
    const std::string data = kListHeader + count(4) + kMovieClass + path_string("C:\\A.AVI") +
                             bytes({0x03, 0x80}) + path_string("C:\\" + std::string(257, 'X')) +
                             bytes({0x05, 0x00}) + bytes({0x03, 0x80}) + path_string("C:\\B.AVI");
    int cause = 0;
    // The long path has 3 + 257 = 260 characters, one more than is accepted. Its clip still takes
    // index 5 although it is left out; otherwise the reference 05 00 would point at nothing and
    // the whole file would be refused. The count of 4 covers records in the file, so the list may
    // end up shorter.
    std::unique_ptr<CMovieList> list(read_list(data, &cause));
    ASSERT_NE(list, nullptr) << cause;
    EXPECT_EQ(paths_of(*list), (std::vector<std::string>{"C:\\A.AVI", "C:\\B.AVI"}));
    // 259 characters still fit.
    const std::string fits = "C:\\" + std::string(256, 'Y');
    list.reset(read_list(kListHeader + count(1) + kMovieClass + path_string(fits), &cause));
    ASSERT_NE(list, nullptr) << cause;
    EXPECT_EQ(paths_of(*list), (std::vector<std::string>{fits}));
}

TEST_F(ReelFormatTest, DamagedFilesFailWithTheirCause) {
    const std::string one = kListHeader + count(1) + kMovieClass + path_string("C:\\A.AVI");
    // The count promises two clips but only one follows, so a case can append the second entry it
    // wants to test.
    const std::string two = kListHeader + count(2) + kMovieClass + path_string("C:\\A.AVI");
    struct Case {
        const char* what;
        std::string data;
        int cause;
    };
    // Each case goes wrong at one point, and the cause tells which check stopped it. Index 2 is
    // the list object: as a class reference (02 80) it is a bad index, because no class has that
    // number, but as an object reference (02 00) it is a bad class, because the object exists and
    // is no clip. An over-long path is skipped, yet its bytes must all be there, so a short file
    // still fails. The 4 GB length gives generic and not endOfFile, so it is refused before its
    // characters are read.
    const Case cases[] = {
        {"empty file", "", CArchiveException::endOfFile},
        {"ends inside the header", kListHeader.substr(0, 9), CArchiveException::endOfFile},
        {"ends before the count", kListHeader + bytes({1}), CArchiveException::endOfFile},
        {"ends inside a path", one.substr(0, one.size() - 3), CArchiveException::endOfFile},
        {"ends inside a long length", kListHeader + count(1) + kMovieClass + bytes({0xFF, 0x10}),
         CArchiveException::endOfFile},
        {"count beyond the records",
         kListHeader + count(2) + kMovieClass + path_string("C:\\A.AVI"),
         CArchiveException::endOfFile},
        {"first class is CMovie", kMovieClass + path_string("C:\\A.AVI"),
         CArchiveException::badClass},
        {"name in other case", bytes({0xFF, 0xFF, 0, 0, 10, 0}) + "CMovieLIST" + count(0),
         CArchiveException::badClass},
        {"name of 64 bytes", bytes({0xFF, 0xFF, 0, 0, 64, 0}) + std::string(64, 'C'),
         CArchiveException::badClass},
        {"schema 1", bytes({0xFF, 0xFF, 1, 0, 10, 0}) + "CMovieList" + count(0),
         CArchiveException::badSchema},
        {"clip schema 1",
         kListHeader + count(1) + bytes({0xFF, 0xFF, 1, 0, 6, 0}) + "CMovie" +
             path_string("C:\\A.AVI"),
         CArchiveException::badSchema},
        {"top class reference", bytes({0x01, 0x80}) + count(0), CArchiveException::badIndex},
        {"top null entry", bytes({0, 0}), CArchiveException::badIndex},
        {"clip class reference to nothing", kListHeader + count(1) + bytes({0x05, 0x80, 1, 'A'}),
         CArchiveException::badIndex},
        {"clip class reference to the list object", kListHeader + count(1) + bytes({0x02, 0x80}),
         CArchiveException::badIndex},
        {"clip of class CMovieList", kListHeader + count(1) + bytes({0x01, 0x80}) + count(0),
         CArchiveException::badClass},
        {"empty entry in the list", kListHeader + count(1) + bytes({0, 0}),
         CArchiveException::badIndex},
        {"reference to the list itself", kListHeader + count(1) + bytes({0x02, 0x00}),
         CArchiveException::badClass},
        {"reference to a class", two + bytes({0x03, 0x00}), CArchiveException::badIndex},
        {"reference ahead", two + bytes({0x09, 0x00}), CArchiveException::badIndex},
        {"ends inside an over-long path",
         kListHeader + count(1) + kMovieClass +
             path_string("C:\\" + std::string(257, 'X')).substr(0, 200),
         CArchiveException::endOfFile},
        {"claimed 4 GB path",
         kListHeader + count(1) + kMovieClass + bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         CArchiveException::generic},
    };
    for (const Case& t : cases) {
        int cause = 0;
        CMovieList* list = read_list(t.data, &cause);
        EXPECT_EQ(list, nullptr) << t.what;
        // This is normally a null pointer, which delete accepts; it frees the list if a case is
        // read without an error.
        delete list;
        EXPECT_EQ(cause, t.cause) << t.what;
    }
}

TEST_F(ReelFormatTest, AtMost32762ClipsCanBeWritten) {
    std::unique_ptr<CMovieList> list(new CMovieList);
    // The limit comes from the index numbers. The list class, the list and CMovie use 1 to 3, so
    // 32,762 clips take 4 to 32,765 (0x7FFD). One more clip is refused with badIndex.
    for (int i = 0; i < 32762; ++i) {
        list->AddTail(new CMovie("C:\\A.AVI"));
    }
    const std::string data = write_list(*list);
    // The sum is 18 bytes for header and count, 12 for the CMovie class, 9 for each path (a length
    // byte and 8 characters) and a two-byte class reference for every clip but the first: 360,410
    // bytes.
    EXPECT_EQ(data.size(), 18u + 12 + 32762u * 9 + 2 * 32761u);
    int cause = 0;
    std::unique_ptr<CMovieList> back(read_list(data, &cause));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCount(), 32762);

    list->AddTail(new CMovie("C:\\B.AVI"));
    CFile file;
    ASSERT_TRUE(file.Open("C:\\BIG.LST", CFile::modeCreate | CFile::modeWrite));
    try {
        WriteClipList(&file, list.get());
        // This is reached only when no exception was thrown, so writing too many clips cannot pass
        // unnoticed.
        ADD_FAILURE() << "32,763 clips were written";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
}

TEST_F(ReelFormatTest, SavingReplacesTheOldReelOnlyWhenComplete) {
    write(c("REEL.LST"), "the old reel");
    std::unique_ptr<CMovieList> big(new CMovieList);
    // One clip over the limit makes the save fail only at the last record, when the rest has
    // already been accepted. That is the moment when an old file written in place would be lost.
    for (int i = 0; i < 32763; ++i) {
        big->AddTail(new CMovie("C:\\A.AVI"));
    }
    EXPECT_THROW(SaveClipList("C:\\REEL.LST", big.get()), CArchiveException);
    EXPECT_EQ(read(c("REEL.LST")), "the old reel");
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(c())) {
        // Only regular files directly in the root of C: count, so directories there do not matter.
        // The old reel must be the only one.
        files += e.is_regular_file();
    }
    EXPECT_EQ(files, 1) << "a temporary file was left behind";

    std::unique_ptr<CMovieList> small(list_of({"C:\\A.AVI"}));
    SaveClipList("C:\\REEL.LST", small.get());
    EXPECT_EQ(read(c("REEL.LST")), kListHeader + count(1) + kMovieClass + path_string("C:\\A.AVI"));

    // Here the file itself cannot be created, so the error is a file exception, not an archive
    // exception.
    EXPECT_THROW(SaveClipList("C:\\NO\\SUCH\\DIR\\REEL.LST", small.get()), CFileException);
}

TEST_F(ReelFormatTest, CopiesOwnTheirPathAndPicture) {
    CMovie src("C:\\SURF.AVI");
    CMovie copy(src);
    ASSERT_NE(copy.m_lpszPath, nullptr);
    // Each clip releases its own path, so a pointer shared by both would be freed twice.
    EXPECT_NE(copy.m_lpszPath, src.m_lpszPath);
    EXPECT_STREQ(copy.m_lpszPath, "C:\\SURF.AVI");
    ASSERT_NE(copy.m_pPicture, nullptr); // empty, loaded at the first drawing
    EXPECT_FALSE(copy.m_pPicture->IsValid());

    CMovie empty("");
    // An empty path is stored as null, not as an empty string, so copying has to accept a null
    // path as well.
    EXPECT_EQ(empty.m_lpszPath, nullptr);
    CMovie emptyCopy(empty);
    EXPECT_EQ(emptyCopy.m_lpszPath, nullptr);

    // Removing a clip from a list leaves it alive; the list deletes the rest.
    auto* list = new CMovieList;
    auto* keep = new CMovie("C:\\KEEP.AVI");
    list->AddTail(new CMovie("C:\\GONE.AVI"));
    const POSITION pos = list->AddTail(keep);
    list->RemoveAt(pos);
    delete list;
    // The list has already been deleted, so an intact path shows that the removed clip was not
    // deleted with it. From RemoveAt on, the clip belongs to the test, which deletes it itself.
    EXPECT_STREQ(keep->m_lpszPath, "C:\\KEEP.AVI");
    delete keep;
}
