// The resource compiler's output read back through the resource functions.
#include "kernel/resources.h"
#include "win/kernel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// Reads a compiled resource table back and checks it byte by byte, then runs the compiler itself
// on small scripts. The Resources fixture registers the table once for the whole suite, and lock()
// chains the find, load and lock calls to reach a resource's bytes. Reader then walks a dialog
// template field by field into Item records. The tests at the end leave the fixture: one goes
// through the program's own table, and the others judge the compiler by its exit status and
// messages.
extern const kernel::ResourceTable kernel_test_resources;

namespace {

// VANTLE_SOURCE_DIR has to be set, since a std::string cannot be built from a null pointer. A file
// that cannot be opened gives an empty string, which the caller has to test for.
std::string source_file(const std::string& rel) {
    std::ifstream in(std::string(std::getenv("VANTLE_SOURCE_DIR")) + "/" + rel, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads the classic 16-bit dialog template back.
struct Reader {
    // Reading moves p past what was taken, so the calls must follow the order of the fields in the
    // template.
    const uint8_t* p;
    uint32_t byte() { return *p++; }
    uint32_t word() {
        // The low byte comes first: 34 12 reads as 0x1234.
        uint32_t v = p[0] | (p[1] << 8);
        p += 2;
        return v;
    }
    uint32_t dword() {
        // The low half is read in a statement of its own because C++ does not fix which operand of
        // | is evaluated first.
        uint32_t lo = word();
        return lo | (word() << 16);
    }
    std::string str() {
        std::string s(reinterpret_cast<const char*>(p));
        // The extra 1 steps over the closing zero.
        p += s.size() + 1;
        return s;
    }
};

struct Item {
    int16_t x, y, cx, cy;
    uint16_t id;
    uint32_t style;
    // Holds the first byte of the class field. When its high bit is clear, that byte is the first
    // letter of class_name instead of a class code.
    uint32_t class_byte;
    std::string class_name, text;
    // Stays -1 when the item has a text string; otherwise it is the number stored in place of the
    // text.
    int text_id = -1;
};

class Resources : public ::testing::Test {
protected:
    static void SetUpTestSuite() { module_ = kernel::register_module(&kernel_test_resources); }
    static HINSTANCE module_;

    const uint8_t* lock(LPCSTR name, LPCSTR type, DWORD* size = nullptr) {
        // A resource that is not found gives null and leaves *size as it was, so callers test the
        // pointer or start size at 0.
        HRSRC r = FindResource(module_, name, type);
        if (!r) {
            return nullptr;
        }
        if (size) {
            *size = SizeofResource(module_, r);
        }
        return static_cast<const uint8_t*>(LockResource(LoadResource(module_, r)));
    }
};
HINSTANCE Resources::module_ = 0;

constexpr uint32_t WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_TABSTOP = 0x00010000,
                   WS_GROUP = 0x00020000, WS_BORDER = 0x00800000;

TEST_F(Resources, DialogTemplateDecodesBack) {
    // The lower-case name finds the dialog that is looked up as TESTDIALOG further down.
    const uint8_t* t = lock("testdialog", RT_DIALOG);
    ASSERT_NE(t, nullptr);
    Reader r{t};
    EXPECT_EQ(r.dword(), 0x80u | 0x80000000u | 0x00C00000u | 0x00080000u | 0x40u);
    uint32_t count = r.byte();
    ASSERT_EQ(count, 7u);
    EXPECT_EQ(r.word(), 10u);
    EXPECT_EQ(r.word(), 20u);
    EXPECT_EQ(r.word(), 200u);
    EXPECT_EQ(r.word(), 100u);
    EXPECT_EQ(r.byte(), 0u);           // menu
    EXPECT_EQ(r.str(), "");            // class
    EXPECT_EQ(r.str(), "R\xE9glages"); // caption, converted to cp1252
    EXPECT_EQ(r.word(), 8u);
    EXPECT_EQ(r.str(), "Helv");
    std::vector<Item> items;
    for (uint32_t i = 0; i < count; ++i) {
        Item it;
        it.x = static_cast<int16_t>(r.word());
        it.y = static_cast<int16_t>(r.word());
        it.cx = static_cast<int16_t>(r.word());
        it.cy = static_cast<int16_t>(r.word());
        it.id = static_cast<uint16_t>(r.word());
        it.style = r.dword();
        // Looks at the byte without moving on. With the high bit set, the class is this single
        // byte, such as 0x82; otherwise a zero-ended name starts here, as with "Group3d", whose G
        // is 0x47.
        it.class_byte = *r.p;
        if (it.class_byte & 0x80) {
            r.byte();
        } else {
            it.class_name = r.str();
        }
        // 0xFF says that a 16-bit number follows instead of a string. Item 5 carries 100 in this
        // way.
        if (*r.p == 0xFF) {
            r.byte();
            it.text_id = static_cast<int>(r.word());
        } else {
            it.text = r.str();
        }
        // This closing byte must be consumed too, or every later item would be read one byte off.
        EXPECT_EQ(r.byte(), 0u);
        items.push_back(it);
    }
    EXPECT_EQ(items[0].text, "&Name:");
    EXPECT_EQ(items[0].id, 200);
    EXPECT_EQ(items[0].class_byte, 0x82u);
    EXPECT_EQ(items[0].style, WS_CHILD | WS_VISIBLE | WS_GROUP);
    EXPECT_EQ(items[0].x, 5);
    EXPECT_EQ(items[0].cy, 8);
    EXPECT_EQ(items[1].class_byte, 0x81u);
    EXPECT_EQ(items[1].id, 201);
    EXPECT_EQ(items[1].text, "");
    // An edit item gets its border and tab stop bits in addition to the child and visible bits
    // that the items checked here share.
    EXPECT_EQ(items[1].style, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | 0x80);
    EXPECT_EQ(items[2].class_byte, 0x80u);
    EXPECT_EQ(items[2].id, 1); // IDOK
    EXPECT_EQ(items[2].style, WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x1);
    EXPECT_EQ(items[3].class_name, "Group3d");
    EXPECT_EQ(items[3].style, WS_CHILD | WS_VISIBLE | 0x5);
    EXPECT_EQ(items[3].cx, 3);
    EXPECT_EQ(items[4].style, WS_CHILD | WS_VISIBLE | 0x3); // NOT removed the default tab stop
    EXPECT_EQ(items[5].text_id, 100);
    // The id is stored in 16 bits, so 0xFFFF is the pattern of -1.
    EXPECT_EQ(items[5].id, 0xFFFF);
    EXPECT_EQ(items[5].style, WS_CHILD | WS_VISIBLE | 0x3);
    // A given control type replaces the statement's default type (CBS_SIMPLE).
    EXPECT_EQ(items[6].class_byte, 0x85u);
    EXPECT_EQ(items[6].style, WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x00200000u | 0x2);
    // The reader must stop exactly at the size recorded for the resource, which catches both
    // leftover bytes and a field read too far.
    EXPECT_EQ(
        r.p, t + [&] {
            HRSRC h = FindResource(module_, "TESTDIALOG", RT_DIALOG);
            return SizeofResource(module_, h);
        }());

    // A dialog named by a #define'd number, with the default style.
    const uint8_t* n = lock(MAKEINTRESOURCE(2000), RT_DIALOG);
    ASSERT_NE(n, nullptr);
    Reader rn{n};
    EXPECT_EQ(rn.dword(), 0x80000000u | 0x00800000u | 0x00080000u);
    EXPECT_EQ(rn.byte(), 0u);
    // The text "#2000" finds the same resource as the number 2000.
    EXPECT_NE(FindResource(module_, "#2000", RT_DIALOG), 0);
}

TEST_F(Resources, StringsAreCutToTheBuffer) {
    char buf[64];
    // 6 for "Hello,", 1 for the tab, 5 for "world", 1 blank, 8 for the quoted word with its quotes
    // and 1 for the line end make 22. The closing zero is not counted.
    EXPECT_EQ(LoadString(module_, 500, buf, sizeof buf), 22);
    EXPECT_STREQ(buf, "Hello,\tworld \"quoted\"\n");
    // A 6-byte buffer holds five letters and the zero.
    EXPECT_EQ(LoadString(module_, 500, buf, 6), 5);
    EXPECT_STREQ(buf, "Hello");
    EXPECT_EQ(LoadString(module_, 501, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "Caf\xE9");
    // An unknown id returns 0 and also empties the buffer, so the earlier text does not linger.
    EXPECT_EQ(LoadString(module_, 999, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
}

TEST_F(Resources, AcceleratorTableLayout) {
    HACCEL h = LoadAccelerators(module_, "TestKeys");
    ASSERT_NE(h, 0);
    const uint8_t* p = static_cast<const uint8_t*>(LockResource(h));
    // The table is a global memory block of four entries with 5 bytes each: one byte of flags,
    // then the key and the command as 16-bit values, low byte first.
    ASSERT_EQ(GlobalSize(h), 20u);
    const uint8_t expected[] = {
        0x00,
        0x01,
        0x00,
        100,
        0, // "^A": control-A
        FVIRTKEY | FCONTROL | FSHIFT,
        0x70,
        0x00,
        101,
        0, // VK_F1
        0x00,
        'a',
        0x00,
        102,
        0, // "a", ASCII
        FLASTACCEL | FVIRTKEY | FALT,
        'X',
        0x00,
        103,
        0, // "x" as a key is upper case
    };
    EXPECT_EQ(std::memcmp(p, expected, sizeof expected), 0);
    UnlockResource(h);
    EXPECT_EQ(LoadAccelerators(module_, "NOKEYS"), 0);
}

TEST_F(Resources, FilesAreStoredAsTheirBytes) {
    std::string bmp = source_file("tests/kernel/data/tiny.bmp");
    // Without this check, an unreadable source file would compare equal to a resource of size 0.
    ASSERT_FALSE(bmp.empty());
    DWORD size = 0;
    const uint8_t* p = lock("TinyDib", "dib", &size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), size), bmp);
    EXPECT_NE(lock(MAKEINTRESOURCE(100), RT_ICON), nullptr);
    const uint8_t* raw = lock("RAWDATA", RT_RCDATA, &size);
    ASSERT_EQ(size, 8u);
    // Two letters, then 34 12 for 0x1234 with the low byte first, then 5 followed by zeros: 8
    // bytes with no padding between them.
    const uint8_t expected[] = {'A', 'B', 0x34, 0x12, 5, 0, 0, 0};
    EXPECT_EQ(std::memcmp(raw, expected, 8), 0);
    // The type is part of the lookup: a name stored under "DIB" is not found as RT_BITMAP.
    EXPECT_EQ(FindResource(module_, "TinyDib", RT_BITMAP), 0);
    EXPECT_EQ(FindResource(module_, "missing", "DIB"), 0);
}

TEST_F(Resources, LoadingIsSharedByUseCount) {
    // Loading twice returns one handle with a use count of 2. The first FreeResource lowers it to
    // 1 and the memory stays; the second releases it, and locking fails. Both calls return FALSE,
    // so the result does not tell which one let go.
    HRSRC r = FindResource(module_, "TINYDIB", "DIB");
    HGLOBAL a = LoadResource(module_, r);
    HGLOBAL b = LoadResource(module_, r);
    EXPECT_EQ(a, b);
    EXPECT_EQ(FreeResource(a), FALSE);
    EXPECT_NE(GlobalLock(b), nullptr); // still loaded once
    GlobalUnlock(b);
    EXPECT_EQ(FreeResource(b), FALSE);
    EXPECT_EQ(GlobalLock(b), nullptr);
}

TEST(ProgramResources, EveryPictureIsABitmapFile) {
    const kernel::ResourceTable* t = kernel::module_table(kernel::module_instance());
    ASSERT_NE(t, nullptr);
    for (size_t i = 0; i < t->count; ++i) {
        const kernel::ResourceEntry& e = t->entries[i];
        // type_name may be null, so it is tested before a string is made from it.
        if (e.type_name && std::string(e.type_name) == "DIB") {
            // 54 bytes are the 14-byte bitmap file header and the 40-byte info header. The
            // assertion also guarantees the two bytes compared next.
            ASSERT_GE(e.size, 54u) << e.name;
            EXPECT_EQ(std::memcmp(e.data, "BM", 2), 0) << e.name;
        }
    }
}

// Runs the compiler on a script and returns its exit status and messages.
int compile(const std::string& script, std::string* messages) {
    // The process id keeps test programs that run side by side out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("vantle-rc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "t.rc") << script;
    std::string cmd = std::string(VANTLE_RC_PATH) + " --symbol s --output " +
                      (dir / "t.cpp").string() + " " + (dir / "t.rc").string() + " 2>" +
                      (dir / "err.txt").string();
    // Returns what std::system reports, so callers only compare it with 0. The messages are in
    // err.txt by now and have to be read before the folder is removed.
    int status = std::system(cmd.c_str());
    std::ifstream in(dir / "err.txt");
    std::ostringstream s;
    s << in.rdbuf();
    *messages = s.str();
    std::filesystem::remove_all(dir);
    return status;
}

TEST(ResourceCompiler, ErrorsNameTheProblem) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"PIC DIB \"missing.bmp\"\n", "file not found: missing.bmp"},
        {"D DIALOG 0, 0, 1, 1\nBEGIN\n  LTEXT \"a\", UNKNOWN_ID, 0, 0, 1, 1\nEND\n",
         "t.rc:3: error: unknown symbol 'UNKNOWN_ID'"},
        {"STRINGTABLE BEGIN 1, \"a\"\n 1, \"b\" END\n", "t.rc:2: error: resource defined twice"},
        {"X DIALOG 0, 0, 1, 1\nBEGIN\n  BOGUS 1\nEND\n", "unknown control statement 'BOGUS'"},
        {"STRINGTABLE BEGIN 1, \"\xE4\xB8\xAD\" END\n", "no Windows (cp1252) form"},
    };
    for (const Case& c : cases) {
        std::string messages;
        EXPECT_NE(compile(c.script, &messages), 0) << c.script;
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    }
    std::string messages;
    // A is 5, so "A > 4" holds and the #else part, with its #error, must be skipped for the status
    // to be 0.
    EXPECT_EQ(
        compile("#define A 5\n#if A > 4\nS DIB BEGIN 1 END\n#else\n#error no\n#endif\n", &messages),
        0)
        << messages;
}

} // namespace
