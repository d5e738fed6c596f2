// The profile functions: the classic reading rules and writes that keep everything else.
#include "kernel/profile.h"
#include "kernel_fixture.h"
#include "win/kernel.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads and writes ini files through the profile functions and compares them with the exact bytes
// on disk. SetUp boots first and then replaces the installed CONTROL.INI with a known text, kept
// at the host path ini_. Writes are held in memory until a flush, so tests that look at the disk
// flush first, while reads through the functions see new values at once. Some tests also change
// the file behind the kernel's back to check that the change is noticed.
class ProfileTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        boot();
        ini_ = c("WINDOWS/CONTROL.INI");
        write(ini_, "; settings\r\n"
                    "[Screen Saver.Vantle]\r\n"
                    "MoviePath = C:\\VANTLE\\MOVIES  \r\n"
                    "Quoted=\"  spaced  \"\r\n"
                    "Interval=12ab\r\n"
                    "Neg=65516\r\n"
                    "Text=abc\r\n"
                    "Minus=-5\r\n"
                    "\r\n"
                    "[Buttons]\r\n"
                    "; a comment inside\r\n"
                    "Font=Arial\r\n");
    }

    // The bare name "control.ini" leads to the WINDOWS folder, the same file as ini_. size may be
    // made smaller to test cutting but must not exceed the 256 bytes of buf.
    std::string get(const char* section, const char* key, const char* def = "", INT size = 256) {
        char buf[256];
        GetPrivateProfileString(section, key, def, buf, size, "control.ini");
        return buf;
    }

    std::string ini_;
};

// "12ab" stops at the first letter and gives 12. 65516 read as a signed 16-bit value is 65516 -
// 65536 = -20. A key that exists but does not start with a digit, such as "abc" or "-5", gives 0;
// the default 77 is for the missing key.
TEST_F(ProfileTest, IntegerReaderTakesLeadingDigitsIn16Bits) {
    struct Case {
        const char* key;
        INT expected;
    } cases[] = {
        {"Interval", 12}, {"Neg", -20}, {"Text", 0}, {"Minus", 0}, {"Missing", 77},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(
            static_cast<INT>(GetPrivateProfileInt("Screen Saver.Vantle", k.key, 77, "control.ini")),
            k.expected)
            << k.key;
    }
    EXPECT_EQ(GetPrivateProfileInt("Screen Saver.Vantle", "Neg", 0, "control.ini"), 65516);
    // A negative default comes back as its 16-bit pattern.
    EXPECT_EQ(static_cast<INT>(GetPrivateProfileInt("Nope", "X", -1, "control.ini")), -1);
}

TEST_F(ProfileTest, SectionsAndKeysIgnoreCaseAndValuesAreTrimmed) {
    // The blanks around "=" and at the end of the line are dropped.
    EXPECT_EQ(get("screen saver.VANTLE", "moviepath"), "C:\\VANTLE\\MOVIES");
    // One pair of quotes is removed, and the blanks inside it survive the trimming.
    EXPECT_EQ(get("Screen Saver.Vantle", "QUOTED"), "  spaced  ");
    EXPECT_EQ(get("buttons", "font"), "Arial");
    // The default is trimmed at its end like a stored value, and a null default reads as an empty
    // string.
    EXPECT_EQ(get("Buttons", "Missing", "Def  "), "Def");
    EXPECT_EQ(get("Missing", "Missing", nullptr), "");
}

TEST_F(ProfileTest, ValueIsCutToTheBuffer) {
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    // A size of 4 leaves room for three letters and the closing zero, and the return value leaves
    // out that zero. buf[4] keeps its 'x', which shows that nothing is written past the given
    // size. A size of 1 holds just the zero.
    EXPECT_EQ(GetPrivateProfileString("Buttons", "Font", "", buf, 4, "control.ini"), 3);
    EXPECT_STREQ(buf, "Ari");
    EXPECT_EQ(buf[4], 'x');
    EXPECT_EQ(GetPrivateProfileString("Buttons", "Font", "", buf, 1, "control.ini"), 0);
    EXPECT_STREQ(buf, "");
}

TEST_F(ProfileTest, NullKeyListsKeysAndNullSectionListsSections) {
    char buf[256];
    // Names come in file order, each closed by a zero, with one more zero after the last. The
    // result does not count the last name's own zero: for "Font" n is 4, buf[4] ends the name and
    // buf[5] ends the list.
    INT n = GetPrivateProfileString("buttons", nullptr, "", buf, sizeof buf, "control.ini");
    EXPECT_EQ(std::string(buf, n + 1), std::string("Font\0", 5));
    EXPECT_EQ(buf[n + 1], 0);

    n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "control.ini");
    // 19 letters, a zero and 7 letters make n = 27, so the 28 characters compared include the zero
    // after "Buttons".
    EXPECT_EQ(std::string(buf, n + 1), std::string("Screen Saver.Vantle\0Buttons\0", 28));

    // Cut: the list still ends with two zeros.
    n = GetPrivateProfileString("Screen Saver.Vantle", nullptr, "", buf, 12, "control.ini");
    // Two of the 12 bytes are kept for the closing zeros. "MoviePath" and its own zero fill the
    // other 10, so nothing of "Quoted" gets in.
    EXPECT_EQ(n, 10);
    EXPECT_EQ(std::string(buf, 12), std::string("MoviePath\0\0\0", 12));
    EXPECT_EQ(buf[10], 0);
    EXPECT_EQ(buf[11], 0);
}

TEST_F(ProfileTest, WritesKeepOtherLinesAndReplaceTheFile) {
    // A second name for the original file: an in-place rewrite would show through it.
    std::string original = read(ini_);
    std::string link = (dir_ / "original.ini").string();
    // A hard link names the same stored file. Replacing CONTROL.INI by a new file leaves the old
    // bytes reachable here, whereas writing into it would change them.
    ASSERT_EQ(::link(ini_.c_str(), link.c_str()), 0);
    // The four writes cover the different edits: replacing a value, which also takes over the
    // caller's spelling FONT, adding a key, deleting one with a null value, and adding a section.
    EXPECT_TRUE(WritePrivateProfileString("Buttons", "FONT", "Liberation Sans", "control.ini"));
    EXPECT_TRUE(WritePrivateProfileString("screen saver.vantle", "New", "1", "control.ini"));
    EXPECT_TRUE(WritePrivateProfileString("Screen Saver.Vantle", "Text", nullptr, "control.ini"));
    EXPECT_TRUE(WritePrivateProfileString("Extra", "Key", "v", "control.ini"));
    // The writes of one command reach the disk together, when the program next waits
    // (or flushes): until then the file is wholly old and reads see the new values.
    EXPECT_EQ(read(ini_), original);
    EXPECT_EQ(get("Extra", "Key"), "v");
    // A call with all three strings null is the flush: it writes the waiting changes out.
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "control.ini"));
    EXPECT_EQ(read(link), original) << "the file is replaced, not rewritten in place";

    // The new key goes after the last entry of its section and before the blank line, not after
    // it. A new section goes to the end with a blank line ahead of it. Untouched lines keep even
    // their trailing blanks.
    EXPECT_EQ(read(ini_), "; settings\r\n"
                          "[Screen Saver.Vantle]\r\n"
                          "MoviePath = C:\\VANTLE\\MOVIES  \r\n"
                          "Quoted=\"  spaced  \"\r\n"
                          "Interval=12ab\r\n"
                          "Neg=65516\r\n"
                          "Minus=-5\r\n"
                          "New=1\r\n"
                          "\r\n"
                          "[Buttons]\r\n"
                          "; a comment inside\r\n"
                          "FONT=Liberation Sans\r\n"
                          "\r\n"
                          "[Extra]\r\n"
                          "Key=v\r\n");
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(c("WINDOWS"))) {
        // Adds 1 for each name that begins with a dot.
        files += e.path().filename().string()[0] == '.';
    }
    EXPECT_EQ(files, 0);
}

TEST_F(ProfileTest, NullKeyDeletesTheSection) {
    // A null key removes the header and the section's lines, but the blank line that separates it
    // from the next section stays.
    EXPECT_TRUE(WritePrivateProfileString("screen saver.vantle", nullptr, nullptr, "control.ini"));
    kernel::flush_profiles();
    EXPECT_EQ(read(ini_), "; settings\r\n"
                          "\r\n"
                          "[Buttons]\r\n"
                          "; a comment inside\r\n"
                          "Font=Arial\r\n");
    EXPECT_EQ(get("Screen Saver.Vantle", "MoviePath", "gone"), "gone");
    // The comment inside [Buttons] goes with its section. What remains is the text above the first
    // header and the blank line.
    EXPECT_TRUE(WritePrivateProfileString("Buttons", nullptr, nullptr, "control.ini"));
    kernel::flush_profiles();
    EXPECT_EQ(read(ini_), "; settings\r\n\r\n");
}

TEST_F(ProfileTest, ChangesOnDiskAreSeen) {
    // This read makes the kernel load the file, so the next one fails if the loaded copy is used
    // after the outside write.
    EXPECT_EQ(get("Buttons", "Font"), "Arial");
    write(ini_, "[Buttons]\nFont=Changed outside\n");
    EXPECT_EQ(get("Buttons", "Font"), "Changed outside");
    // A file with LF line ends keeps them.
    WritePrivateProfileString("Buttons", "Size", "8", "control.ini");
    kernel::flush_profiles();
    // The added line ends in LF because the file's own lines do.
    EXPECT_EQ(read(ini_), "[Buttons]\nFont=Changed outside\nSize=8\n");
}

TEST_F(ProfileTest, CarriageReturnsBeforeALineEndSurviveARewrite) {
    // In a file of LF lines, lines that end in two CRs: what is read before the file is
    // rewritten is read after it, from the disk.
    write(ini_, "; lf\n[Sec]\r\r\nKey=v\r\r\n[a[b\r\r\nOther=w\r\r\n");
    EXPECT_EQ(get("Sec", "Key"), "v");
    // The header "[a[b" has no closing bracket. The test does not settle what it should mean; it
    // notes the answer now and asks for the same one after the rewrite.
    const std::string other = get("a[b", "Other", "none");
    WritePrivateProfileString("Sec", "New", "1", "control.ini");
    // Without the forgetting, the reads below could be answered from memory and would not show
    // what the rewritten file says.
    WritePrivateProfileString(nullptr, nullptr, nullptr, "control.ini"); // write, forget
    EXPECT_EQ(get("Sec", "Key"), "v");
    EXPECT_EQ(get("Sec", "New"), "1");
    EXPECT_EQ(get("a[b", "Other", "none"), other);
}

TEST_F(ProfileTest, FileNamesWithAPathLiveWhereTheySay) {
    EXPECT_TRUE(WritePrivateProfileString("S", "K", "V", "C:\\VANTLE\\app.ini"));
    kernel::flush_profiles();
    // A file that did not exist is created with CR LF line ends.
    EXPECT_EQ(read(c("VANTLE/app.ini")), "[S]\r\nK=V\r\n");
    char buf[16];
    // Another spelling of the path reaches the same file.
    GetPrivateProfileString("s", "k", "", buf, sizeof buf, "c:\\vantle\\APP.INI");
    EXPECT_STREQ(buf, "V");
    // A missing folder or an unmapped drive cannot be written.
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "V", "C:\\NOWHERE\\x.ini"));
    // Although writing is put off, a target that cannot be written is reported by the call itself
    // and not at the flush.
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "V", "Q:\\x.ini"));
}

TEST_F(ProfileTest, WinIniFunctions) {
    EXPECT_TRUE(WriteProfileString("Desktop", "Wallpaper", "C:\\WINDOWS\\ARCADE.BMP"));
    char buf[64];
    EXPECT_GT(GetProfileString("desktop", "wallpaper", "", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "C:\\WINDOWS\\ARCADE.BMP");
    // The key is absent from the section, so the default of 600 comes back.
    EXPECT_EQ(GetProfileInt("windows", "ScreenSaveTimeOut", 600), 600);
    EXPECT_EQ(kernel::read_profile("mci extensions", "AVI", "WIN.INI").value_or(""), "avivideo");
}

} // namespace

#include "host/internal.h"

namespace {

// The trace is one JSON object per line, so the test searches for the tail of each expected
// object, up to its closing brace.
TEST_F(ProfileTest, EveryWriteAndDeleteIsTraced) {
    std::string trace = (dir_ / "trace.jsonl").string();
    ASSERT_TRUE(host::trace_open(trace));
    // This stores the value the file already has, and it must be traced all the same.
    WritePrivateProfileString("Buttons", "Font", "Arial", "control.ini");
    WritePrivateProfileString("Buttons", "Font", nullptr, "control.ini");
    WritePrivateProfileString("Buttons", nullptr, nullptr, "control.ini");
    // The byte E9 is cp1252, while the trace is UTF-8, so the expected text has C3 A9 in its
    // place.
    WriteProfileString("Desktop", "Wallpaper", "caf\xE9.bmp");
    write(c("VANTLE/MOVIES/Surf.avi"), "x");
    OFSTRUCT of;
    // The path is asked for in upper case but traced with the file's disk spelling, Surf.avi.
    OpenFile("c:\\vantle\\movies\\SURF.AVI", &of, OF_DELETE);
    // Closing comes before reading, so that all lines have reached the file.
    host::trace_close();
    std::string text = read(trace);
    const char* expected[] = {
        R"("ev":"profile","file":"control.ini","section":"Buttons","key":"Font","value":"Arial"})",
        R"("ev":"profile","file":"control.ini","section":"Buttons","key":"Font","value":null})",
        R"("ev":"profile","file":"control.ini","section":"Buttons","key":null,"value":null})",
        "\"ev\":\"profile\",\"file\":\"WIN.INI\",\"section\":\"Desktop\",\"key\":\"Wallpaper\","
        "\"value\":\"caf\xC3\xA9.bmp\"}",
        R"("ev":"delete","path":"C:\\VANTLE\\MOVIES\\Surf.avi"})",
    };
    size_t at = 0;
    for (const char* e : expected) {
        // Each search starts where the last match was found, which checks the order as well as the
        // presence. After a miss the position stays, so the later lines are still checked.
        size_t found = text.find(e, at);
        EXPECT_NE(found, std::string::npos) << e << "\nin\n" << text;
        at = found == std::string::npos ? at : found;
    }
}

} // namespace
