// DOS directory search over the virtual drives, the OEM conversions, and file expansion.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../classcore/platform_fixture.h"
#include "dosfind.h"
#include "lzexpand.h"
#include "win/kernel.h"

namespace {

// Checks the DOS directory search, the ANSI and OEM conversions and the expansion of compressed
// files, using files the tests write to drive C: themselves. One helper runs a search to its end
// and returns the names in the order found, and another builds compressed input byte by byte.
// Search state belongs to the DOSFINDDTA passed to the calls, so each search needs its own,
// carried unchanged from the first call to the next ones. LzTest opens, copies and closes in one
// step, so its tests can compare whole files.
std::vector<std::string> find_all(LPCSTR pattern, WORD attributes, WORD* first_error = nullptr) {
    std::vector<std::string> names;
    DOSFINDDTA dta{};
    WORD err = Int21FindFirst(pattern, attributes, &dta);
    // The first result is saved before the loop overwrites err, so callers can tell a missing
    // file, a missing path and an unmatched pattern apart.
    if (first_error != nullptr) {
        *first_error = err;
    }
    for (; err == 0; err = Int21FindNext(&dta)) {
        names.push_back(dta.name);
    }
    // A finished search must keep reporting its end when asked again, and so must one whose first
    // call failed.
    EXPECT_EQ(Int21FindNext(&dta), DOSERR_NO_MORE_FILES);
    return names;
}

// A compressed file in the classic tool's format: literals, plus one back reference into
// the window's initial blanks (offset 0, 18 bytes) after the first literal group.
std::string szdd(const std::string& text) {
    std::string out("SZDD\x88\xF0\x27\x33", 8);
    out += 'A';
    out += 'I'; // the missing last character of the name
    // The header declares the expanded size, blanks included: 43 characters of text give 61.
    const uint32_t length = static_cast<uint32_t>(text.size() + 18);
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((length >> (8 * i)) & 0xFF);
    }
    size_t pos = 0;
    bool referenced = false;
    // The text needs at least 8 characters. The reference is written only when pos is exactly 8,
    // and the loop does not end without it.
    while (pos < text.size() || !referenced) {
        std::string items;
        unsigned char flags = 0;
        // A flag byte governs up to eight items, lowest bit first: 1 marks a literal, 0 a back
        // reference. The first group is eight literals, flag 0xFF; with enough text the second is
        // the reference and seven literals, flag 0xFE.
        for (int bit = 0; bit < 8; ++bit) {
            if (pos == 8 && !referenced) {
                items += '\x00';                  // window offset, low byte
                items += static_cast<char>(0x0F); // high nibble 0, length 18 - 3
                referenced = true;
                continue;
            }
            if (pos >= text.size()) {
                break;
            }
            flags |= static_cast<unsigned char>(1u << bit);
            items += text[pos++];
        }
        // The flag byte goes before its items but is known only after them, which is why they are
        // gathered separately.
        out += static_cast<char>(flags);
        out += items;
    }
    return out;
}

} // namespace

class DosFindTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The names cover lower case, no extension, a read-only file, a base name over 8
        // characters, two dots and a leading dot. Each file holds 4 bytes, which the size check
        // below relies on.
        for (const char* name : {"SURF.AVI", "surf.mpg", "README.TXT", "NOEXT", "RO.AVI",
                                 "LONGFILENAME.AVI", "A.B.C", ".hidden"}) {
            write(c(std::string("CLIPS/") + name), "data");
        }
        std::filesystem::create_directories(c("CLIPS/SUB"));
        ::chmod(c("CLIPS/RO.AVI").c_str(), 0444);
    }
};

TEST_F(DosFindTest, WildcardsMatchFieldByField) {
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
        WORD error;
    };
    // Without a dot, * matches only names with no extension. A ? stands for at most one character,
    // so SURF.A? misses SURF.AVI and SURF.AV? finds it. An unmatched wildcard gives "no more
    // files" and a missing plain name "file not found"; a missing folder or drive, or a name with
    // two dots, gives "path not found". Names are compared in order, so the order of the search is
    // fixed here too.
    const Case cases[] = {
        {"C:\\CLIPS\\*.*",
         {"AB~1.C", "LONGFI~1.AVI", "NOEXT", "README.TXT", "RO.AVI", "SURF.AVI", "surf.mpg"},
         0},
        {"C:\\CLIPS\\*", {"NOEXT"}, 0},
        {"C:\\CLIPS\\*.AVI", {"LONGFI~1.AVI", "RO.AVI", "SURF.AVI"}, 0},
        {"c:\\clips\\s???.*", {"SURF.AVI", "surf.mpg"}, 0},
        {"C:\\CLIPS\\SURF.A?", {}, DOSERR_NO_MORE_FILES},
        {"C:\\CLIPS\\SURF.AV?", {"SURF.AVI"}, 0},
        {"C:\\CLIPS\\SU*.*", {"SURF.AVI", "surf.mpg"}, 0},
        {"C:\\CLIPS\\?.*", {}, DOSERR_NO_MORE_FILES},
        {"C:\\CLIPS\\SURF.MPG", {"surf.mpg"}, 0},
        {"C:\\CLIPS\\MISSING.AVI", {}, DOSERR_FILE_NOT_FOUND},
        {"C:\\NODIR\\*.*", {}, DOSERR_PATH_NOT_FOUND},
        {"Q:\\*.*", {}, DOSERR_PATH_NOT_FOUND},
        {"C:\\CLIPS\\A.B.C", {}, DOSERR_PATH_NOT_FOUND},
    };
    for (const Case& t : cases) {
        // Starts at a value that no case expects, so a result that was never stored fails.
        WORD err = 0xFFFF;
        EXPECT_EQ(find_all(t.pattern, _A_NORMAL, &err), t.names) << t.pattern;
        EXPECT_EQ(err, t.error) << t.pattern;
    }
}

TEST_F(DosFindTest, AttributesDecideWhatIsFound) {
    // The directory attribute adds folders to the ordinary files; it does not replace them.
    EXPECT_EQ(find_all("C:\\CLIPS\\S*.*", _A_SUBDIR),
              (std::vector<std::string>{"SUB", "SURF.AVI", "surf.mpg"}));
    EXPECT_EQ(find_all("C:\\CLIPS\\S*.*", _A_NORMAL),
              (std::vector<std::string>{"SURF.AVI", "surf.mpg"}));
    EXPECT_TRUE(find_all("C:\\CLIPS\\*.*", _A_VOLID).empty());

    DOSFINDDTA dta{};
    // A normal search still finds a read-only file and reports the attribute.
    ASSERT_EQ(Int21FindFirst("C:\\CLIPS\\RO.AVI", _A_NORMAL, &dta), 0);
    EXPECT_EQ(dta.attrib & _A_RDONLY, _A_RDONLY);
    const DWORD size = dta.size; // a packed field: copy before comparing
    EXPECT_EQ(size, 4u);
    // The name sits at offset 30 of the 43-byte area.
    EXPECT_STREQ(reinterpret_cast<const char*>(&dta) + 30, "RO.AVI");
}

TEST_F(DosFindTest, SearchesOnTwoAreasRunIndependently) {
    DOSFINDDTA a{}, b{};
    ASSERT_EQ(Int21FindFirst("C:\\CLIPS\\*.AVI", 0, &a), 0);
    ASSERT_EQ(Int21FindFirst("C:\\CLIPS\\*.TXT", 0, &b), 0);
    EXPECT_STREQ(a.name, "LONGFI~1.AVI");
    EXPECT_STREQ(b.name, "README.TXT");
    // The calls alternate between the areas, so a position kept anywhere but in the area passed in
    // would make one search disturb the other.
    EXPECT_EQ(Int21FindNext(&a), 0);
    EXPECT_STREQ(a.name, "RO.AVI");
    EXPECT_EQ(Int21FindNext(&b), DOSERR_NO_MORE_FILES);
    EXPECT_EQ(Int21FindNext(&a), 0);
    EXPECT_STREQ(a.name, "SURF.AVI");
    EXPECT_EQ(Int21FindNext(&a), DOSERR_NO_MORE_FILES);
}

// Long host names are seen through short aliases that every file call accepts, and an
// alias stays with its file across runs, whatever comes and goes beside it.
TEST_F(DosFindTest, LongNamesHaveStableShortAliases) {
    // Each file contains its own name, so reading it through an alias shows which file was really
    // opened.
    for (const char* name : {"my holiday clip.mp4", "holiday2023.mkv", "webclip.webm", "CLIP.WEBM",
                             "Wide.mkv", "a.b.c.mov", "my holiday beach.mp4"}) {
        write(c(std::string("MOVIES/") + name), name);
    }
    // Aliases drop spaces and extra dots, keep six characters before ~n and cut the extension to
    // three. CLIP.WEBM only loses its last letter and gets no number, while Wide.mkv already fits
    // and keeps its case. The list is in byte order, which puts Wide.mkv after WEBCLIP.WEB.
    const std::vector<std::string> listed = {"ABC~1.MOV",    "CLIP.WEB",     "HOLIDA~1.MKV",
                                             "MYHOLI~1.MP4", "MYHOLI~2.MP4", "WEBCLIP.WEB",
                                             "Wide.mkv"};
    auto sorted_find = [] {
        std::vector<std::string> names = find_all("C:\\MOVIES\\*.*", _A_NORMAL);
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(sorted_find(), listed);

    // Either name opens the file, and the long name comes back from the alias.
    struct Case {
        const char* alias;
        const char* long_name;
    } cases[] = {{"MYHOLI~2.MP4", "my holiday clip.mp4"},
                 {"myholi~1.mp4", "my holiday beach.mp4"},
                 {"CLIP.WEB", "CLIP.WEBM"},
                 {"ABC~1.MOV", "a.b.c.mov"}};
    for (const Case& t : cases) {
        for (const std::string& path :
             {std::string("C:\\MOVIES\\") + t.alias, std::string("c:/movies/") + t.long_name}) {
            OFSTRUCT of{};
            const HFILE hf = OpenFile(path.c_str(), &of, OF_READ);
            ASSERT_NE(hf, HFILE_ERROR) << path;
            char buf[64] = "";
            // _lread returns the byte count, used here to end the string; one byte of the buffer
            // is kept back for it.
            buf[_lread(hf, buf, sizeof buf - 1)] = 0;
            _lclose(hf);
            EXPECT_STREQ(buf, t.long_name) << path;
        }
        char long_path[260] = "";
        const std::string alias_path = std::string("C:\\MOVIES\\") + t.alias;
        EXPECT_GT(GetLongPathName(alias_path.c_str(), long_path, sizeof long_path), 0u);
        EXPECT_EQ(std::string(long_path), std::string("C:\\MOVIES\\") + t.long_name);
    }

    // A name that sorts first, added later, and a name removed leave the others alone,
    // on this run and the next.
    write(c("MOVIES/my holiday aaa.mp4"), "new");
    std::filesystem::remove(c("MOVIES/holiday2023.mkv"));
    host::Options options;
    options.headless = true;
    options.data_dir = dir_.string();
    // Booting again on the same data folder stands for the next run. The new "my holiday aaa"
    // sorts before the other two but must take number 3, since renumbering would move their
    // aliases to other files.
    kernel::boot(options);
    std::vector<std::string> now = sorted_find();
    EXPECT_EQ(now,
              (std::vector<std::string>{"ABC~1.MOV", "CLIP.WEB", "MYHOLI~1.MP4", "MYHOLI~2.MP4",
                                        "MYHOLI~3.MP4", "WEBCLIP.WEB", "Wide.mkv"}));
    char long_path[260] = "";
    GetLongPathName("C:\\MOVIES\\MYHOLI~3.MP4", long_path, sizeof long_path);
    EXPECT_STREQ(long_path, "C:\\MOVIES\\my holiday aaa.mp4");
}

TEST(CodePages, AnsiAndOemConvertEachWay) {
    struct Case {
        const char* ansi;
        const char* oem;
    };
    const Case cases[] = {
        {"SURF.AVI", "SURF.AVI"},
        {"\xE9t\xE9", "\x82t\x82"},       // e acute
        {"\xC4\xD6\xDC", "\x8E\x99\x9A"}, // A, O, U diaeresis
        {"\xE7\xF1", "\x87\xA4"},         // c cedilla, n tilde
    };
    // Each pair is checked in both directions, so the table can hold only characters that exist in
    // both code pages.
    for (const Case& t : cases) {
        char out[32];
        AnsiToOem(t.ansi, out);
        EXPECT_STREQ(out, t.oem) << t.ansi;
        OemToAnsi(t.oem, out);
        EXPECT_STREQ(out, t.ansi) << t.ansi;
    }
    // A character with no OEM form still gives one byte; the Buff forms pass zeros.
    char one[2];
    AnsiToOem("\x80", one);
    EXPECT_EQ(std::strlen(one), 1u);
    // The count, not a zero byte, ends this conversion, so the character after the zero must be
    // converted as well.
    const char buff[3] = {'\xE9', '\0', '\xE9'};
    char out[3];
    AnsiToOemBuff(buff, out, 3);
    EXPECT_EQ(std::string(out, 3), std::string("\x82\0\x82", 3));
    // In place.
    char inplace[] = "\xE9";
    AnsiToOem(inplace, inplace);
    EXPECT_STREQ(inplace, "\x82");
}

class LzTest : public PlatformTest {
protected:
    // Copies src to dst through LZOpenFile/LZCopy; returns LZCopy's result.
    LONG copy(const char* src, const char* dst, std::string* opened = nullptr) {
        OFSTRUCT ofs{}, ofd{};
        // LZOpenFile takes a writable name, so the constant arguments are copied first.
        std::string s = src, d = dst;
        const HFILE hs = LZOpenFile(s.data(), &ofs, OF_READ);
        if (hs == HFILE_ERROR) {
            // A missing source ends the helper before the destination is created.
            return LZERROR_BADINHANDLE;
        }
        if (opened != nullptr) {
            *opened = ofs.szPathName;
        }
        const HFILE hd = LZOpenFile(d.data(), &ofd, OF_CREATE);
        EXPECT_NE(hd, HFILE_ERROR);
        const LONG n = LZCopy(hs, hd);
        // Both handles are closed before the caller reads the copy back.
        LZClose(hd);
        LZClose(hs);
        return n;
    }
};

TEST_F(LzTest, PlainFilesCopyUnchanged) {
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i) {
        // The i * 7 part repeats every 256 bytes; adding i / 300 shifts it slowly, so a block
        // copied to the wrong place shows. The size is beyond what a 16-bit count can hold.
        big[i] = static_cast<char>(i * 7 + i / 300);
    }
    write(c("SRC.BIN"), big);
    EXPECT_EQ(copy("C:\\SRC.BIN", "C:\\DST.BIN"), static_cast<LONG>(big.size()));
    EXPECT_EQ(read(c("DST.BIN")), big);
}

TEST_F(LzTest, CompressedFilesExpand) {
    const std::string text = "The quick brown fox jumps over the lazy dog";
    // The reference follows the eighth literal, so the 18 blanks land after "The quic".
    const std::string expected = text.substr(0, 8) + std::string(18, ' ') + text.substr(8);
    write(c("CLIP.AVI"), szdd(text));
    EXPECT_EQ(copy("C:\\CLIP.AVI", "C:\\OUT.AVI"), static_cast<LONG>(expected.size()));
    EXPECT_EQ(read(c("OUT.AVI")), expected);

    // The compressed name is found when the file itself is missing.
    write(c("OTHER.AV_"), szdd(text));
    std::string opened;
    EXPECT_EQ(copy("C:\\OTHER.AVI", "C:\\OUT2.AVI", &opened), static_cast<LONG>(expected.size()));
    EXPECT_EQ(opened, "C:\\OTHER.AV_");
    EXPECT_EQ(read(c("OUT2.AVI")), expected);

    // LZInit and LZRead give the expanded bytes.
    OFSTRUCT of{};
    const HFILE hf = OpenFile("C:\\CLIP.AVI", &of, OF_READ);
    ASSERT_NE(hf, HFILE_ERROR);
    const HFILE lz = LZInit(hf);
    ASSERT_GE(lz, 0);
    // The zeroed buffer is larger than the 61 expanded bytes, so the read must stop short and the
    // result is still a terminated string.
    char buf[128] = {};
    EXPECT_EQ(LZRead(lz, buf, sizeof buf), static_cast<INT>(expected.size()));
    EXPECT_EQ(std::string(buf), expected);
    LZClose(lz);
}

TEST_F(LzTest, AnEmptyCompressedFileReadsAsNothing) {
    // The header alone, declaring 0 expanded bytes.
    write(c("EMPTY.AV_"), std::string("SZDD\x88\xF0\x27\x33"
                                      "AT\0\0\0\0",
                                      14));
    OFSTRUCT of{};
    const HFILE hf = OpenFile("C:\\EMPTY.AV_", &of, OF_READ);
    ASSERT_NE(hf, HFILE_ERROR);
    const HFILE lz = LZInit(hf);
    ASSERT_GE(lz, 0);
    char buf[16] = {};
    // The result must be 0, the end of the data, and not a negative error code.
    EXPECT_EQ(LZRead(lz, buf, sizeof buf), 0);
    LZClose(lz);
}

TEST_F(LzTest, MissingSourceOpensNothing) {
    OFSTRUCT of{};
    char name[] = "C:\\NONE.AVI";
    // Neither this name nor its compressed form NONE.AV_ exists, so the fallback finds nothing
    // either.
    EXPECT_EQ(LZOpenFile(name, &of, OF_READ), HFILE_ERROR);
}
