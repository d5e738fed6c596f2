// Clips copied from a removable drive into the movie folder when OK saves the reel, seen
// from outside: a copy never lands on a file of the user's (whatever alias answers to its
// name), Delete reclaims only the very file the program wrote, and a copy killed half-way
// leaves no torn clip under its name.
#include "editor_fixture.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "process.h"

using namespace editor_test;

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The names in a host folder, sorted.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

const std::string kMovies = "VANTLE/MOVIES";
const std::string kStick = "surfing in maui.avi"; // SURFIN~1.AVI on the stick

// A movie folder holding the user's own clips and pictures under the stem the stick's
// clip shares, and a removable drive E: with that clip and its picture.
struct Fixture {
    Editor s;
    host_test::TempDir stick;
    std::vector<std::string> drive{"--drive", "E=" + stick.path.string() + ",removable"};
    std::map<std::string, std::string> user; // name -> bytes

    Fixture() {
        s.settings({"DoNotDisplayCopyDlg=1", "CDROMPath=E:\\"});
        s.reel({});
        Put(stick.path / kStick, Bytes(saver_test::ClipFolder() / "GREEN.AVI"));
        Put(stick.path / "surfing in maui.bmp", "the stick's picture");
    }
    void user_file(const std::string& name, const std::string& bytes) {
        Put(s.c(kMovies) / name, bytes);
        user[name] = bytes;
    }
    void expect_user_files_whole() const {
        for (const auto& [name, bytes] : user) {
            const std::string now = Bytes(s.c(kMovies) / name);
            EXPECT_TRUE(now == bytes) << name << " now holds " << now.size() << " other bytes";
        }
    }
};

// Deletes made by the run (DOS paths).
std::vector<std::string> Deleted(const Editor& s) {
    std::vector<std::string> out;
    for (const shell_test::Event& e : s.of("delete"))
        out.push_back(e.str("path"));
    return out;
}

} // namespace

// The user's "surfing in hawaii" clip and picture answer to SURFIN~1.*, the alias the
// stick's clip has there. Inserted from the library or named by a reel entry, the stick's
// clip is copied beside them under its own long name, with its picture, and recorded.
TEST(CopyBesideUserFiles, TheUsersFilesKeepTheirBytesAndTheCopyPairsWithItsPicture) {
    struct Case {
        const char* how;
        std::vector<std::string> userClips; // beside "surfing in hawaii.bmp"
        std::vector<std::string> reel;
        const char* script;
    };
    const Case cases[] = {
        // The library lists the movie folder's clip, then the stick's.
        {"library", {"surfing in hawaii.mpg"}, {}, "key RIGHT\nwait 100\nkey INSERT\nwait 100\n"},
        {"reel", {"surfing in hawaii.avi", "surfing in hawaii.mpg"}, {"E:\\SURFIN~1.AVI"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Fixture f;
        for (const std::string& name : c.userClips)
            f.user_file(name, "the user's clip " + name);
        f.user_file("surfing in hawaii.bmp", "the user's picture");
        f.s.reel(c.reel);
        f.s.editor(std::string(kAfterSplash) + c.script + "key RETURN\n", f.drive);
        ASSERT_EQ(f.s.result.status, 0) << f.s.result.err;
        f.expect_user_files_whole();
        EXPECT_TRUE(Bytes(f.s.c(kMovies) / kStick) == Bytes(f.stick.path / kStick))
            << Names(f.s.c(kMovies)).size() << " files in the movie folder";
        EXPECT_EQ(Bytes(f.s.c(kMovies) / "surfing in maui.bmp"), "the stick's picture");
        // The reel names the copy by the alias its long name has beside the user's files.
        EXPECT_EQ(f.s.find("", "REEL.LST"), ReelBytes({"C:\\VANTLE\\MOVIES\\SURFIN~2.AVI"}));
        const std::string record = Bytes(f.s.c(kMovies) / "VANTCOPY.INI");
        EXPECT_NE(record.find("|surfing in maui.avi|E:\\surfing in maui.avi"), std::string::npos)
            << record;
        EXPECT_NE(record.find("|surfing in maui.bmp|E:\\surfing in maui.bmp"), std::string::npos)
            << record;
    }
}

// A recorded copy removed by hand, and a file of the user's that then answers to its name
// (by the alias it now gets, or by the same name in another case): Delete on the reel
// entry and OK leave the user's file, and the stale entry goes from the record.
TEST(DeleteAfterReplacedCopy, TheUsersFileThatTookTheNameStays) {
    struct Case {
        const char* source;               // on the stick
        const char* entry;                // the reel entry that names it
        std::vector<std::string> userOwn; // what the user puts in the movie folder
    };
    const Case cases[] = {
        {"surfing in maui.avi",
         "E:\\SURFIN~1.AVI",
         {"surfing in hawaii.avi", "surfing in hawaii.bmp"}},
        {"SURF.AVI", "E:\\SURF.AVI", {"surf.avi", "surf.bmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Fixture f;
        Put(f.stick.path / c.source, Bytes(saver_test::ClipFolder() / "GREEN.AVI"));
        Put(f.stick.path / (fs::path(c.source).stem().string() + ".BMP"), "a picture");
        f.s.reel({c.entry});
        f.s.editor(std::string(kAfterSplash) + "key RETURN\n", f.drive);
        ASSERT_EQ(f.s.result.status, 0) << f.s.result.err;
        const std::string copied = f.s.find("", "REEL.LST");
        ASSERT_NE(copied, ReelBytes({c.entry})) << "no copy was made";

        // By hand: the copies go, the user's files come.
        for (const std::string& name : Names(f.s.c(kMovies))) {
            if (name != "VANTCOPY.INI") {
                fs::remove(f.s.c(kMovies) / name);
            }
        }
        for (const std::string& name : c.userOwn)
            f.user_file(name, "the user's " + name);

        f.s.editor(std::string(kAfterSplash) + "key R\nwait 100\nkey DELETE\nwait 100\n"
                                               "key RETURN\n",
                   f.drive);
        ASSERT_EQ(f.s.result.status, 0) << f.s.result.err;
        EXPECT_EQ(f.s.find("", "REEL.LST"), ReelBytes({}));
        EXPECT_TRUE(Deleted(f.s).empty()) << f.s.trace_text;
        f.expect_user_files_whole();
        const std::string record = Bytes(f.s.c(kMovies) / "VANTCOPY.INI");
        EXPECT_EQ(record.find('='), std::string::npos) << "stale entries stay:\n" << record;
    }
}

// kill -9 while the clip is being copied: no file under the copy's name unless it is
// whole; the next OK makes the copy and records it, so Delete and OK reclaim it and
// leave nothing behind.
TEST(KilledCopy, NoTornClipUnderTheNameAndTheNextRunCompletesIt) {
    Fixture f;
    // Large enough that the copy takes a while: a clip followed by filler.
    std::string big = Bytes(saver_test::ClipFolder() / "GREEN.AVI");
    big.resize(192u << 20, 'x');
    Put(f.stick.path / "BIG.AVI", big);
    f.s.reel({"E:\\BIG.AVI"});
    const std::string source = fs::canonical(f.stick.path / "BIG.AVI").string();

    const std::string script =
        f.s.dir.file("kill.txt", std::string(kAfterSplash) + "key RETURN\nwait 2000\n");
    std::vector<std::string> argv{VANTLE_EXE, "--headless", "--data",   f.s.data().string(),
                                  "--events", script,       "--screen", "640x480"};
    argv.insert(argv.end(), f.drive.begin(), f.drive.end());
    argv.insert(argv.end(), {"--", "/c"});
    bool caught = false;
    {
        vtest::Child child(argv);
        ASSERT_GT(child.pid(), 0);
        // Wait until the program holds the source open (the copy is under way), then kill.
        const std::string fds = "/proc/" + std::to_string(child.pid()) + "/fd";
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!caught && std::chrono::steady_clock::now() < limit) {
            if (DIR* d = opendir(fds.c_str())) {
                while (dirent* e = readdir(d)) {
                    char target[4096];
                    const std::string link = fds + "/" + e->d_name;
                    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
                    if (n > 0 && std::string(target, n) == source)
                        caught = true;
                }
                closedir(d);
            }
            if (child.wait_exit(std::chrono::milliseconds(0)) != -1)
                break;
            if (!caught)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        child.stop(SIGKILL);
    }
    ASSERT_TRUE(caught) << "the copy was never seen under way";
    for (const std::string& name : Names(f.s.c(kMovies))) {
        if (name != "VANTCOPY.INI") {
            EXPECT_EQ(fs::file_size(f.s.c(kMovies) / name), big.size()) << name << " is torn";
        }
    }

    // The next OK completes the copy and records it.
    f.s.editor(std::string(kAfterSplash) + "key RETURN\n", f.drive);
    ASSERT_EQ(f.s.result.status, 0) << f.s.result.err;
    EXPECT_EQ(f.s.find("", "REEL.LST"), ReelBytes({"C:\\VANTLE\\MOVIES\\BIG.AVI"}));
    EXPECT_EQ(Names(f.s.c(kMovies)), (std::vector<std::string>{"BIG.AVI", "VANTCOPY.INI"}));
    EXPECT_EQ(fs::file_size(f.s.c(kMovies) / "BIG.AVI"), big.size());

    // And Delete with OK reclaims it: nothing is left of the copy.
    f.s.editor(std::string(kAfterSplash) + "key R\nwait 100\nkey DELETE\nwait 100\nkey RETURN\n",
               f.drive);
    ASSERT_EQ(f.s.result.status, 0) << f.s.result.err;
    EXPECT_EQ(Deleted(f.s), std::vector<std::string>{"C:\\VANTLE\\MOVIES\\BIG.AVI"});
    for (const std::string& name : Names(f.s.c(kMovies))) // the library may have made a picture
        EXPECT_TRUE(name == "VANTCOPY.INI" || fs::path(name).extension() == ".bmp") << name;
}
