// Strings, the classic formatter and system queries.
#include "kernel_fixture.h"
#include "win/kernel.h"

namespace {

// The buffer leaves room for the longest text the tests expect, 1024 characters and a terminator,
// because wvsprintf is given no length.
std::string fmt(const char* f, ...) {
    char buf[1100];
    va_list a;
    va_start(a, f);
    wvsprintf(buf, f, a);
    va_end(a);
    return buf;
}

TEST(Wsprintf, ClassicSixteenBitConversions) {
    // 65536 - 20 = 65516, so both variables hold the same 16 bits and the conversion letter alone
    // decides what is printed. In the same way 70000 - 65536 = 4464 below.
    INT neg = -20;
    UINT big = 65516;
    EXPECT_EQ(fmt("%d", neg), "-20");
    EXPECT_EQ(fmt("%u", neg), "65516"); // %u takes the 16-bit pattern
    EXPECT_EQ(fmt("%u", big), "65516");
    EXPECT_EQ(fmt("%d", big), "-20");
    EXPECT_EQ(fmt("%d", 70000), "4464"); // an int argument is cut to 16 bits
    EXPECT_EQ(fmt("%ld|%lu", static_cast<LONG>(-100000), static_cast<DWORD>(3000000000u)),
              "-100000|3000000000");
    EXPECT_EQ(fmt("[%5d][%-5d][%05d][%x][%X][%#x]", 42, 42, -42, 0xBEEF, 0xbeef, 255),
              "[   42][42   ][-0042][beef][BEEF][0xff]");
    EXPECT_EQ(fmt("%s and %c, %.2s, %6s, %%", "this", 'c', "abc", "r"),
              "this and c, ab,      r, %");
    EXPECT_EQ(fmt("%s", static_cast<const char*>(nullptr)), "");
    std::string long_text(2000, 'a');
    EXPECT_EQ(fmt("%s", long_text.c_str()).size(), 1024u);
    char buf[32];
    EXPECT_EQ(wsprintf(buf, "%u", static_cast<UINT>(-1)), 5);
    EXPECT_STREQ(buf, "65535");
}

TEST(Strings, Cp1252Rules) {
    EXPECT_EQ(lstrcmpi("caf\xE9", "CAF\xC9"), 0);
    EXPECT_LT(lstrcmpi("abc", "ABD"), 0);
    EXPECT_GT(lstrcmp("b", "a"), 0);
    EXPECT_EQ(lstrlen(nullptr), 0);
    char s[32] = "Mixed \xE9\xFF";
    AnsiUpper(s);
    // 0xE9 becomes 0xC9 by taking away 0x20, but 0xFF has its capital at 0x9F in this code page,
    // so plain subtraction would fail here.
    EXPECT_STREQ(s, "MIXED \xC9\x9F");
    AnsiLower(s);
    EXPECT_STREQ(s, "mixed \xE9\xFF");
    // A character passed in place of a pointer is converted itself and comes back as the return
    // value.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t{'q'}))),
              static_cast<uintptr_t>('Q'));
    EXPECT_TRUE(IsCharAlpha('\xE9'));
    EXPECT_FALSE(IsCharAlpha('1'));
    char d[8];
    // The count of 5 includes the terminator, so four letters are copied.
    lstrcpyn(d, "abcdefghij", 5);
    EXPECT_STREQ(d, "abcd");
    lstrcat(lstrcpy(d, "ab"), "cd");
    EXPECT_STREQ(d, "abcd");
}

class SystemTest : public KernelTest {};

TEST_F(SystemTest, ModesDirectoriesAndVersion) {
    boot();
    EXPECT_EQ(GetWinFlags() & (WF_ENHANCED | WF_PMODE | WF_CPU386),
              DWORD{WF_ENHANCED | WF_PMODE | WF_CPU386});
    // The option is read at boot, hence the second boot() before asking again.
    options_.standard_mode = true;
    boot();
    EXPECT_EQ(GetWinFlags() & WF_ENHANCED, 0u);
    EXPECT_NE(GetWinFlags() & WF_STANDARD, 0u);
    char buf[260];
    EXPECT_EQ(GetWindowsDirectory(buf, sizeof buf), 10);
    EXPECT_STREQ(buf, "C:\\WINDOWS");
    // Too small a buffer gets four characters and a terminator, while the return value is still
    // the full length, 17.
    EXPECT_EQ(GetSystemDirectory(buf, 5), 17);
    EXPECT_STREQ(buf, "C:\\W");
    // Version 3.10 has its major number in the low byte and its minor number in the high byte.
    EXPECT_EQ(LOBYTE(LOWORD(GetVersion())), 3);
    EXPECT_EQ(HIBYTE(LOWORD(GetVersion())), 10);
}

} // namespace
