// Drives, DOS path rules and the file functions on them.
#include "kernel/files.h"
#include "kernel_fixture.h"
#include "win/kernel.h"

#include <sys/stat.h>

#include <chrono>

namespace {

// Maps DOS drives onto folders of a temporary data directory and compares what the kernel file
// calls report with what lies on the host. SetUp prepares folders, a drives.ini and the options,
// then boots, so drive D comes from the ini file and E and F from the options. The tests approach
// the same files from two sides: through DOS paths given to the kernel, and through host paths
// used with std::filesystem. Differences in case, error code or path text between the two sides
// are what the checks look for.
class DrivesTest : public KernelTest {
protected:
    // The order matters: the base SetUp makes dir_, and boot() has to come last because it takes
    // its drives from the ini file and options_. The relative path "cd" in drives.ini is meant
    // from the data folder, and the line without "=" must not stop D from being mapped.
    void SetUp() override {
        KernelTest::SetUp();
        std::filesystem::create_directories(dir_ / "cd" / "Clips");
        std::filesystem::create_directories(dir_ / "floppy");
        write((dir_ / "drives.ini").string(), "[drives]\nD=cd,cdrom\nbad line\n");
        // E and F share one host folder, so the type word alone accounts for their different drive
        // types.
        options_.drives.push_back({'E', (dir_ / "floppy").string(), "removable"});
        options_.drives.push_back({'F', (dir_ / "floppy").string(), "remote"});
        boot();
    }
};

// GetDriveType takes a zero-based number: 2 is C, 3 is D, 4 is E and 5 is F. D and F both report
// DRIVE_REMOTE, so is_cdrom is what tells them apart, and it accepts a letter in either case.
TEST_F(DrivesTest, DriveTypes) {
    EXPECT_EQ(GetDriveType(2), DRIVE_FIXED);
    EXPECT_EQ(GetDriveType(3), DRIVE_REMOTE); // a CD-ROM reports as a remote drive
    EXPECT_TRUE(kernel::is_cdrom('d'));
    EXPECT_FALSE(kernel::is_cdrom('F'));
    EXPECT_EQ(GetDriveType(4), DRIVE_REMOVABLE);
    EXPECT_EQ(GetDriveType(5), DRIVE_REMOTE);
    // Unmapped letters (0 is A, 25 is Z) and a negative number all give 0 rather than a type.
    EXPECT_EQ(GetDriveType(0), 0);
    EXPECT_EQ(GetDriveType(25), 0);
    EXPECT_EQ(GetDriveType(-1), 0);
}

TEST_F(DrivesTest, PathsNeverLeaveTheDrive) {
    write(c("inside.txt"), "x");
    auto r = kernel::resolve("C:\\..\\..\\..\\inside.txt");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->exists);
    EXPECT_EQ(r->host, c("inside.txt"));
    EXPECT_EQ(r->dos, "C:\\inside.txt");
    // Step by step: WINDOWS, back to the root, the second ".." changes nothing, WINDOWS again, "."
    // is dropped, then WIN.INI.
    r = kernel::resolve("C:\\WINDOWS\\..\\..\\WINDOWS\\.\\WIN.INI");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->host, c("WINDOWS/WIN.INI"));
}

TEST_F(DrivesTest, BadPathsFailLikeAMissingFile) {
    // The length is 3 for the drive and root, 251 letters, 1 backslash and 5 for the file name,
    // which makes 260.
    std::string long_path = "C:\\" + std::string(251, 'A') + "\\" + "B.TXT"; // 260 characters
    ASSERT_EQ(long_path.size(), 260u);
    // Device names are refused bare, with an extension, inside a folder and in either case. The
    // rest are an unmapped drive, wildcards and reserved characters, a digit as drive letter, an
    // empty path and one that is too long.
    const char* cases[] = {
        "C:\\CON",
        "nul.txt",
        "C:\\WINDOWS\\com1.log",
        "LPT3",
        "aux",
        "Q:\\FILE.TXT",
        "C:\\A*B",
        "C:\\what?",
        "C:\\a|b",
        "C:\\a<b",
        "C:\\a\"b",
        "1:\\x",
        "",
        long_path.c_str(),
    };
    for (const char* p : cases) {
        // A zeroed OFSTRUCT for each path makes sure that a non-zero nErrCode was set by this call
        // and is not left over from the path before.
        OFSTRUCT of{};
        EXPECT_EQ(OpenFile(p, &of, OF_EXIST), HFILE_ERROR) << p;
        EXPECT_NE(of.nErrCode, 0) << p;
        EXPECT_EQ(OpenFile(p, &of, OF_CREATE), HFILE_ERROR) << p;
    }
    // Nothing was created anywhere.
    EXPECT_FALSE(std::filesystem::exists(c("CON")));
    // 3 + 256 = 259 characters pass and one more letter makes 260, so the limit lies exactly
    // between the two checks.
    std::string ok = "C:\\" + std::string(256, 'A'); // 259 characters is allowed
    std::string full;
    EXPECT_TRUE(kernel::full_dos_path(ok, &full));
    EXPECT_FALSE(kernel::full_dos_path(ok + "A", &full));
}

TEST_F(DrivesTest, NamesMatchWithoutRegardToCase) {
    write((dir_ / "cd" / "Clips" / "Surf.Avi").string(), "clip");
    // The path handed back in szPathName carries the case stored on disk, not the case of the
    // request. fFixedDisk is 0 here on the CD-ROM drive and 1 below on C.
    OFSTRUCT of{};
    EXPECT_NE(OpenFile("d:\\CLIPS\\surf.avi", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "D:\\Clips\\Surf.Avi");
    EXPECT_EQ(of.fFixedDisk, 0);

    // A new file goes into the existing directory and keeps the case it was given.
    HFILE hf = OpenFile("c:\\windows\\New File.Txt", &of, OF_CREATE);
    ASSERT_NE(hf, HFILE_ERROR);
    EXPECT_EQ(of.fFixedDisk, 1);
    EXPECT_STREQ(of.szPathName, "C:\\WINDOWS\\New File.Txt");
    _lclose(hf);
    EXPECT_TRUE(std::filesystem::exists(c("WINDOWS/New File.Txt")));
    // On a case-sensitive host a second folder named "windows" would mean that the create had
    // missed the existing WINDOWS.
    EXPECT_FALSE(std::filesystem::exists(c("windows")));

    // A missing directory is "path not found".
    EXPECT_EQ(OpenFile("C:\\NODIR\\X.TXT", &of, OF_CREATE), HFILE_ERROR);
    // Code 3 is for a missing folder; a missing file in a folder that exists gives 2, as
    // ReadWriteSeekAndDelete checks.
    EXPECT_EQ(of.nErrCode, 3);
}

// Lookups go through a cache of each folder's names: what others change in the folder
// is seen at once, in a folder just changed and in one left alone for a while.
TEST_F(DrivesTest, NameCacheFollowsChangesMadeOutsideTheProgram) {
    const std::filesystem::path clips = dir_ / "cd" / "Clips";
    // A path that cannot be resolved and one that resolves to nothing on disk both count as
    // absent.
    auto exists = [](const char* dos) {
        auto r = kernel::resolve(dos);
        return r && r->exists;
    };
    // The first pass works in a folder changed a moment ago, the second in one whose time is set
    // back a minute. The pass removes all its files again, so both start from an empty folder.
    for (bool settled : {false, true}) {
        write((clips / "a.txt").string(), "a");
        // The time is set back after a.txt is written, since adding a file would itself renew the
        // folder's time.
        if (settled) {
            std::filesystem::last_write_time(clips, std::filesystem::file_time_type::clock::now() -
                                                        std::chrono::minutes(1));
        }
        EXPECT_TRUE(exists("D:\\CLIPS\\A.TXT")) << settled;
        // Asking for the name before it exists gives the cache a chance to remember its absence;
        // the check after the write fails if that memory is kept.
        EXPECT_FALSE(exists("D:\\CLIPS\\OTHER.TXT")) << settled;
        write((clips / "Other.Txt").string(), "o");
        EXPECT_TRUE(exists("D:\\CLIPS\\OTHER.TXT")) << settled;
        // A rename leaves the number of names unchanged, so the cache cannot rely on a count to
        // notice it.
        std::filesystem::rename(clips / "a.txt", clips / "b.txt");
        EXPECT_FALSE(exists("D:\\CLIPS\\A.TXT")) << settled;
        EXPECT_TRUE(exists("D:\\CLIPS\\B.TXT")) << settled;
        std::filesystem::remove(clips / "b.txt");
        std::filesystem::remove(clips / "Other.Txt");
        EXPECT_FALSE(exists("D:\\CLIPS\\B.TXT")) << settled;
        EXPECT_FALSE(exists("D:\\CLIPS\\OTHER.TXT")) << settled;
        // The program's own create joins the cache; one made outside just before it is
        // not lost.
        write((clips / "Ext.Txt").string(), "e");
        OFSTRUCT of{};
        // No lookup happens between the outside write of Ext.Txt and this create. If the kernel
        // merely added Own.Txt to its old list and took the list as current, Ext.Txt would stay
        // hidden.
        const HFILE hf = OpenFile("D:\\CLIPS\\Own.Txt", &of, OF_CREATE);
        ASSERT_NE(hf, HFILE_ERROR);
        _lclose(hf);
        EXPECT_TRUE(exists("d:\\clips\\own.txt")) << settled;
        EXPECT_TRUE(exists("d:\\clips\\ext.txt")) << settled;
        EXPECT_TRUE(kernel::delete_file("D:\\CLIPS\\OWN.TXT"));
        EXPECT_FALSE(exists("d:\\clips\\own.txt")) << settled;
        std::filesystem::remove(clips / "Ext.Txt");
    }
}

TEST_F(DrivesTest, RelativePathsUseTheCurrentDirectory) {
    EXPECT_EQ(kernel::current_directory(), "C:\\");
    // The current directory takes its case from the disk, so "c:\vantle" is reported as C:\VANTLE.
    ASSERT_TRUE(kernel::set_current_directory("c:\\vantle"));
    EXPECT_EQ(kernel::current_directory(), "C:\\VANTLE");
    auto r = kernel::resolve("movies");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is_dir);
    EXPECT_EQ(r->dos, "C:\\VANTLE\\MOVIES");
    // From C:\VANTLE, ".." climbs to the root, "C:x.txt" stays in the current directory of C, and
    // a leading backslash starts at the root of the current drive. The missing x.txt keeps the
    // case it was given.
    EXPECT_EQ(kernel::resolve("..\\WINDOWS\\WIN.INI")->dos, "C:\\WINDOWS\\WIN.INI");
    EXPECT_EQ(kernel::resolve("C:x.txt")->dos, "C:\\VANTLE\\x.txt");
    EXPECT_EQ(kernel::resolve("\\x.txt")->dos, "C:\\x.txt");
    EXPECT_FALSE(kernel::set_current_directory("C:\\NOPE"));
}

TEST_F(DrivesTest, ReadWriteSeekAndDelete) {
    HFILE hf = _lcreat("C:\\DATA.BIN", 0);
    ASSERT_NE(hf, HFILE_ERROR);
    // 100000 bytes do not fit a 16-bit count, so the write goes through _hwrite, whose count is a
    // LONG.
    std::string big(100000, 'z');
    EXPECT_EQ(_hwrite(hf, big.data(), static_cast<LONG>(big.size())), 100000);
    // The last argument picks the origin: 0 is the start, 1 the current position, 2 the end.
    // Moving by 0 from the current position just reports it.
    EXPECT_EQ(_llseek(hf, 0, 1), 100000);
    EXPECT_EQ(_llseek(hf, 10, 0), 10);
    EXPECT_EQ(_lwrite(hf, "abc", 3), 3);
    EXPECT_EQ(_lwrite(hf, "", 0), 0); // truncates at the position
    // Ten z's remain before the position set above and "abc" follows them, so cutting there leaves
    // 10 + 3 = 13 bytes of the 100000.
    EXPECT_EQ(_llseek(hf, 0, 2), 13);
    EXPECT_EQ(_lclose(hf), 0);
    EXPECT_EQ(_lclose(hf), HFILE_ERROR);

    hf = _lopen("c:\\data.bin", READ);
    ASSERT_NE(hf, HFILE_ERROR);
    char buf[32] = {};
    EXPECT_EQ(_lread(hf, buf, sizeof buf), 13);
    EXPECT_EQ(std::string(buf, 13), "zzzzzzzzzzabc");
    // Reading at the end of the file gives 0, which is distinct from HFILE_ERROR.
    EXPECT_EQ(_lread(hf, buf, sizeof buf), 0);
    EXPECT_EQ(_lwrite(hf, "x", 1), static_cast<UINT>(HFILE_ERROR)); // opened for reading
    _lclose(hf);

    OFSTRUCT of{};
    // OF_DELETE answers 1 on success, which is not an open handle, so nothing is closed
    // afterwards.
    EXPECT_EQ(OpenFile("C:\\DATA.BIN", &of, OF_DELETE), 1);
    EXPECT_FALSE(std::filesystem::exists(c("DATA.BIN")));
    EXPECT_EQ(OpenFile("C:\\DATA.BIN", &of, OF_DELETE), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 2);
    EXPECT_EQ(OpenFile("C:\\WINDOWS", &of, OF_READ), HFILE_ERROR); // a directory
}

TEST_F(DrivesTest, ParseAndReopen) {
    OFSTRUCT of{};
    // OF_PARSE works on the text alone: neither the folder x nor reel.lst exists yet, and "vantle"
    // keeps the case it was typed in.
    EXPECT_EQ(OpenFile("c:\\vantle\\.\\x\\..\\reel.lst", &of, OF_PARSE), 0);
    EXPECT_STREQ(of.szPathName, "C:\\vantle\\reel.lst");
    EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
    write(c("VANTLE/reel.lst"), "r");
    // OF_REOPEN takes the path from szPathName, so the name may be null. The file had to be
    // written first, and now the folder is reported in its disk case, VANTLE.
    HFILE hf = OpenFile(nullptr, &of, OF_REOPEN | OF_READ);
    ASSERT_NE(hf, HFILE_ERROR);
    EXPECT_EQ(kernel::file_dos_path(hf), "C:\\VANTLE\\reel.lst");
    _lclose(hf);
}

TEST_F(DrivesTest, DirectoryListingGivesDosNames) {
    write(c("VANTLE/MOVIES/b.avi"), "12345");
    write(c("VANTLE/MOVIES/A.bmp"), "1");
    write(c("VANTLE/MOVIES/caf\xC3\xA9.avi"), "1"); // UTF-8 on the host
    write(c("VANTLE/MOVIES/bad:name"), "1");
    write(c("VANTLE/MOVIES/\xE4\xB8\xAD.avi"), "1"); // no cp1252 form
    std::filesystem::create_directories(c("VANTLE/MOVIES/Sub"));
    ::chmod(c("VANTLE/MOVIES/A.bmp").c_str(), 0444);
    std::vector<kernel::DirEntry> entries;
    ASSERT_TRUE(kernel::list_directory("c:\\vantle\\movies", &entries));
    // Five files and one folder were made, but the name with a colon and the one without a cp1252
    // form are left out, which leaves four.
    ASSERT_EQ(entries.size(), 4u);
    // Entries are sorted without regard to case: plain byte order would put "Sub" ahead of
    // "b.avi".
    EXPECT_EQ(entries[0].name, "A.bmp");
    EXPECT_EQ(entries[0].attributes, kernel::kAttrArchive | kernel::kAttrReadOnly);
    EXPECT_EQ(entries[1].name, "b.avi");
    EXPECT_EQ(entries[1].size, 5u);
    EXPECT_NE(entries[1].dos_date, 0);
    // name holds the cp1252 form for the program, with é as the single byte E9, while host_name
    // keeps the two UTF-8 bytes C3 A9. Opening it with C9, the capital É, also checks that case
    // folding covers accented letters.
    EXPECT_EQ(entries[2].name, "caf\xE9.avi");
    EXPECT_EQ(entries[2].host_name, "caf\xC3\xA9.avi");
    EXPECT_EQ(entries[3].name, "Sub");
    EXPECT_EQ(entries[3].attributes, kernel::kAttrDirectory);
    // The cp1252 name opens the UTF-8 host file.
    EXPECT_NE(_lopen("C:\\VANTLE\\MOVIES\\CAF\xC9.AVI", READ), HFILE_ERROR);
    EXPECT_FALSE(kernel::list_directory("C:\\VANTLE\\NOPE", &entries));
}

} // namespace
