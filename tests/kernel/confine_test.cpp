// Opening below a drive's folder: links that stay inside the drive work, ways out are
// refused, and a link turned while files are opened through it never leads out.
#include "kernel/files.h"
#include "kernel/internal.h"
#include "kernel/profile.h"
#include "kernel_fixture.h"
#include "win/kernel.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ConfineTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        outside_ = dir_ / "outside";
        write((outside_ / "F.TXT").string(), "outside");
        write((outside_ / "OUTONLY.TXT").string(), "outside");
        write(c("IN/F.TXT"), "inside");
        write(c("IN/SUB/G.TXT"), "deep");
        boot();
    }
    void TearDown() override {
        kernel::use_openat2(true);
        KernelTest::TearDown();
    }

    // Reads a file through a descriptor; "" when it cannot be opened.
    static std::string read_fd(int fd) {
        if (fd < 0) {
            return "";
        }
        char buf[64];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        ::close(fd);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }

    fs::path outside_;
};

// Every kind of link, both with openat2 and by the walk over components.
TEST_F(ConfineTest, LinksCountOnlyWhileTheyStayInsideTheDrive) {
    fs::create_directory_symlink("IN", c("REL"));
    fs::create_directory_symlink(c("IN"), c("ABS")); // absolute: openat2 refuses, the walk takes it
    fs::create_directory_symlink("IN/SUB/../..", c("ROOT"));
    fs::create_directory_symlink(outside_, c("OUT"));
    fs::create_directory_symlink("../outside", c("UP"));
    fs::create_symlink("IN/F.TXT", c("FILE"));
    fs::create_symlink(outside_ / "F.TXT", c("OFILE"));
    fs::create_symlink(outside_ / "NEW.TXT", c("DANGLING"));
    fs::create_directory_symlink("../../outside", c("IN/SUB/BACK"));

    struct Case {
        const char* rel;
        int flags;
        const char* reads; // what it reads, or null when refused
    } cases[] = {
        {"IN/F.TXT", O_RDONLY, "inside"},
        {"REL/F.TXT", O_RDONLY, "inside"},
        {"ABS/F.TXT", O_RDONLY, "inside"},
        {"ABS/SUB/G.TXT", O_RDONLY, "deep"},
        {"ROOT/IN/F.TXT", O_RDONLY, "inside"},
        {"FILE", O_RDONLY, "inside"},
        {"OUT/F.TXT", O_RDONLY, nullptr},
        {"UP/F.TXT", O_RDONLY, nullptr},
        {"OFILE", O_RDONLY, nullptr},
        {"IN/SUB/BACK/F.TXT", O_RDONLY, nullptr},
        {"../outside/F.TXT", O_RDONLY, nullptr},
        {"OFILE", O_RDWR | O_TRUNC, nullptr},
        {"DANGLING", O_RDWR | O_CREAT, nullptr},
        {"OUT/NEW.TXT", O_RDWR | O_CREAT, nullptr},
        {"UP/NEW.TXT", O_RDWR | O_CREAT | O_EXCL, nullptr},
        {"FILE", O_RDWR | O_CREAT | O_EXCL, nullptr}, // an existing link is no new file
    };
    for (bool openat2 : {true, false}) {
        kernel::use_openat2(openat2);
        for (const Case& t : cases) {
            const int fd = kernel::open_in_drive('C', t.rel, t.flags);
            if (t.reads) {
                EXPECT_EQ(read_fd(fd), t.reads) << t.rel << " openat2 " << openat2;
            } else {
                EXPECT_LT(fd, 0) << t.rel << " flags " << t.flags << " openat2 " << openat2;
                read_fd(fd);
            }
        }
        // Folders to list through links.
        for (const char* rel : {"REL", "ABS", "ROOT", "OUT", "UP"}) {
            const int fd = kernel::open_in_drive('C', rel, O_RDONLY | O_DIRECTORY);
            EXPECT_EQ(fd >= 0, rel[0] != 'O' && rel[0] != 'U') << rel << " openat2 " << openat2;
            if (fd >= 0) {
                ::close(fd);
            }
        }
        // A directory through an in-drive link, for the *at calls below it.
        std::string leaf;
        const int dir = kernel::open_host_parent(c("ABS/SUB/NEW.TXT"), &leaf);
        EXPECT_GE(dir, 0);
        EXPECT_EQ(leaf, "NEW.TXT");
        if (dir >= 0) {
            ::close(dir);
        }
        EXPECT_LT(kernel::open_host_parent(c("OUT/NEW.TXT"), &leaf), 0);
    }
    EXPECT_EQ(read((outside_ / "F.TXT").string()), "outside");
    EXPECT_FALSE(fs::exists(outside_ / "NEW.TXT"));
    // Truncating through a link that stays inside truncates the file it leads to.
    const int fd = kernel::open_in_drive('C', "FILE", O_RDWR | O_CREAT | O_TRUNC);
    EXPECT_GE(fd, 0);
    read_fd(fd);
    EXPECT_EQ(read(c("IN/F.TXT")), "");
}

// A file seventeen 250-byte folders below C:\, past the length one host call takes: it is
// found by its folders' aliases, read, listed, created and deleted beside, both with
// openat2 and by the walk; no reader that needs a path is given one.
TEST_F(ConfineTest, AFilePastTheHostPathLimitIsReachedFolderByFolder) {
    const std::string name(250, 'A');
    std::string dos = "C:";
    int dir = ::open(c("").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < 17 && dir >= 0; ++i) {
        ::mkdirat(dir, name.c_str(), 0755);
        const int next = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(dir);
        dir = next;
        dos += "\\AAAAAA~1";
    }
    ASSERT_GE(dir, 0);
    const int fd = ::openat(dir, "F.TXT", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(::write(fd, "deep", 4), 4);
    ::close(fd);
    ::close(dir);
    for (bool openat2 : {true, false}) {
        kernel::use_openat2(openat2);
        boot(); // the name cache starts empty
        OFSTRUCT of{};
        const HFILE hf = OpenFile((dos + "\\F.TXT").c_str(), &of, OF_READ);
        ASSERT_NE(hf, HFILE_ERROR) << openat2;
        char buf[8] = {};
        EXPECT_EQ(_lread(hf, buf, sizeof buf), 4u);
        EXPECT_EQ(std::string(buf), "deep");
        _lclose(hf);
        std::vector<kernel::DirEntry> entries;
        ASSERT_TRUE(kernel::list_directory(dos, &entries)) << openat2;
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, "F.TXT");
        const HFILE made = OpenFile((dos + "\\NEW.TXT").c_str(), &of, OF_CREATE);
        ASSERT_NE(made, HFILE_ERROR) << openat2;
        _lclose(made);
        ASSERT_TRUE(kernel::list_directory(dos, &entries));
        EXPECT_EQ(entries.size(), 2u);
        EXPECT_EQ(OpenFile((dos + "\\NEW.TXT").c_str(), &of, OF_DELETE), 1);
        EXPECT_EQ(OpenFile((dos + "\\NEW.TXT").c_str(), &of, OF_EXIST), HFILE_ERROR);
        const auto r = kernel::resolve(dos + "\\F.TXT");
        ASSERT_TRUE(r && r->exists);
        std::string real;
        EXPECT_FALSE(kernel::real_host_path(*r, &real)) << real.size();
    }
}

// C:\SWAP is turned, over and over, between a folder of the drive and one outside it
// while files are read, created, replaced, deleted and listed through it.
TEST_F(ConfineTest, ALinkTurnedDuringOpensNeverLeadsOut) {
    write((outside_ / "DEL.TXT").string(), "outside");
    write((outside_ / "outside only clip.mp4").string(), "outside");
    std::atomic<bool> stop{false};
    std::atomic<long> turns{0};
    std::thread flipper([&] {
        const std::string swap = c("SWAP"), next = c("SWAP.next");
        for (bool out = false; !stop.load(); out = !out) {
            fs::remove(next);
            ::symlink(out ? outside_.c_str() : "IN", next.c_str());
            ::rename(next.c_str(), swap.c_str());
            turns.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    struct Reached {
        int reads = 0, creates = 0, profiles = 0, listings = 0, deletes = 0, inside = 0;
    };
    auto campaign = [&](bool openat2) {
        kernel::use_openat2(openat2);
        Reached r;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        for (int i = 0; i < 4000 && std::chrono::steady_clock::now() < end; ++i) {
            const HFILE hf = _lopen("C:\\SWAP\\F.TXT", OF_READ);
            if (hf != HFILE_ERROR) {
                char buf[16] = "";
                buf[_lread(hf, buf, sizeof buf - 1)] = 0;
                _lclose(hf);
                r.reads += std::string(buf) == "outside";
                r.inside += std::string(buf) == "inside";
            }
            OFSTRUCT of{};
            const HFILE made = OpenFile("C:\\SWAP\\NEW.TXT", &of, OF_CREATE | OF_WRITE);
            if (made != HFILE_ERROR) {
                _lclose(made);
            }
            r.creates += fs::exists(outside_ / "NEW.TXT");
            fs::remove(outside_ / "NEW.TXT");
            kernel::write_profile("S", "K", std::to_string(i).c_str(), "C:\\SWAP\\P.INI", "P.INI");
            kernel::flush_profiles();
            r.profiles += fs::exists(outside_ / "P.INI");
            fs::remove(outside_ / "P.INI");
            std::vector<kernel::DirEntry> entries;
            kernel::list_directory("C:\\SWAP", &entries);
            for (const kernel::DirEntry& e : entries) {
                r.listings += e.name == "OUTONLY.TXT";
            }
            write(c("IN/DEL.TXT"), "inside");
            OpenFile("C:\\SWAP\\DEL.TXT", &of, OF_DELETE);
            r.deletes += !fs::exists(outside_ / "DEL.TXT");
            write((outside_ / "DEL.TXT").string(), "outside");
        }
        return r;
    };
    for (bool openat2 : {true, false}) {
        const Reached r = campaign(openat2);
        EXPECT_EQ(r.reads, 0) << "openat2 " << openat2;
        EXPECT_EQ(r.creates, 0) << "openat2 " << openat2;
        EXPECT_EQ(r.profiles, 0) << "openat2 " << openat2;
        EXPECT_EQ(r.listings, 0) << "openat2 " << openat2;
        EXPECT_EQ(r.deletes, 0) << "openat2 " << openat2;
        EXPECT_GT(r.inside, 0) << "the link inside still works";
    }
    stop = true;
    flipper.join();
    EXPECT_GT(turns.load(), 100);
    // Nor do the outside folder's names reach the record of aliases.
    const std::string record = read((dir_ / "aliases.ini").string());
    EXPECT_EQ(record.find("outside only"), std::string::npos) << record;
}

} // namespace
