// The first-run installation: what a fresh data folder gets, and that nothing is overwritten.
#include "kernel/internal.h"
#include "kernel/profile.h"
#include "kernel_fixture.h"
#include "win/kernel.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <vector>

namespace {

// Boots the kernel on prepared data folders and checks which files and settings the first run
// adds. A test arranges dir_ and options_ first, calls boot(), then reads the result through the
// profile functions or as raw bytes on the host. Calling boot() a second time in the same test
// acts as the next start on the same folder, which shows what persists and what is not repeated.
class InstallTest : public KernelTest {};

TEST_F(InstallTest, FreshFolderGetsTheWindowsFiles) {
    options_.drives.push_back({'D', (dir_ / "disc").string(), "cdrom"});
    boot();
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"WIN.INI", "mci extensions", "avi", "avivideo"},
        {"WIN.INI", "mci extensions", "mpg", "ReelMagic"},
        {"WIN.INI", "mci extensions", "mpeg", "ReelMagic"},
        {"WIN.INI", "mci extensions", "wav", "waveaudio"},
        {"WIN.INI", "mci extensions", "mp4", "avivideo"},
        {"WIN.INI", "mci extensions", "webm", "avivideo"},
        {"SYSTEM.INI", "mci", "avivideo", "mciavi.drv"},
        {"SYSTEM.INI", "mci", "ReelMagic", "rmagic.drv"},
        {"SYSTEM.INI", "mci", "waveaudio", "mciwave.drv"},
    };
    for (const Case& k : cases) {
        // The "<missing>" stand-by keeps an absent key apart from one with an empty value in the
        // failure text.
        EXPECT_EQ(kernel::read_profile(k.section, k.key, k.file).value_or("<missing>"), k.value)
            << k.file << " " << k.key;
    }
    EXPECT_TRUE(std::filesystem::exists(c("WINDOWS/CONTROL.INI")));
    EXPECT_TRUE(std::filesystem::is_directory(c("VANTLE/MOVIES")));
    EXPECT_TRUE(std::filesystem::is_directory(c("WINDOWS/SYSTEM")));
    // The drives of the first run persist.
    std::string drives = read((dir_ / "drives.ini").string());
    EXPECT_NE(drives.find("[drives]\nD=" + (dir_ / "disc").string() + ",cdrom\n"),
              std::string::npos)
        << drives;
    // With the options emptied, D can come back only from the drives.ini that the first boot
    // wrote.
    options_.drives.clear();
    boot();
    EXPECT_TRUE(kernel::is_cdrom('D'));
}

TEST_F(InstallTest, NeverOverwritesAndRunsRegisteredSteps) {
    // A SYSTEM.INI alone does not make the folder count as installed: WIN.INI is still absent, so
    // the steps run, yet this file must keep its bytes.
    write(c("WINDOWS/SYSTEM.INI"), "[mci]\r\navivideo=custom.drv\r\n");
    int runs = 0;
    // The step has to be registered before boot(). It holds references to locals of this test, and
    // TearDown drops it before another test can boot.
    kernel::add_install_step([&] {
        ++runs;
        EXPECT_TRUE(kernel::install_file("C:\\VANTLE\\MOVIES\\SAMPLE.AVI", "clip"));
        // install_file returns false when the file is already there. install_profile returns true
        // even for a key that exists, and the old value stays: "avi" is still "avivideo" after the
        // boot.
        EXPECT_FALSE(kernel::install_file("C:\\WINDOWS\\SYSTEM.INI", "replaced"));
        EXPECT_TRUE(
            kernel::install_profile("control.ini", "Screen Saver.Vantle", "Interval", "30"));
        EXPECT_TRUE(kernel::install_profile("WIN.INI", "mci extensions", "avi", "other"));
    });
    boot();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(read(c("WINDOWS/SYSTEM.INI")), "[mci]\r\navivideo=custom.drv\r\n");
    EXPECT_EQ(read(c("VANTLE/MOVIES/SAMPLE.AVI")), "clip");
    EXPECT_EQ(GetPrivateProfileInt("Screen Saver.Vantle", "Interval", 0, "control.ini"), 30);
    EXPECT_EQ(kernel::read_profile("mci extensions", "avi", "WIN.INI").value_or(""), "avivideo");

    // With WIN.INI present nothing runs again, and a changed file keeps what the user
    // left in it, gaining only the clip extensions it lacks.
    write(c("WINDOWS/WIN.INI"), "[windows]\r\n[mci extensions]\r\nmp4=mine\r\n");
    boot();
    EXPECT_EQ(runs, 1);
    const std::string ini = read(c("WINDOWS/WIN.INI"));
    // rfind with position 0 tests for a prefix, so the user's lines must stand unchanged at the
    // top and additions must follow them.
    EXPECT_EQ(ini.rfind("[windows]\r\n[mci extensions]\r\nmp4=mine\r\n", 0), 0u) << ini;
    EXPECT_NE(ini.find("web=avivideo\r\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("mp4=avivideo"), std::string::npos) << ini;
}

// A process killed while it writes a new file (here by the file-size limit, which ends it
// in the middle of a write) leaves nothing behind once a later run has written there:
// not on a file system with unnamed files, nor where a temporary name stands in.
TEST_F(InstallTest, AKillDuringAWriteLeavesNoTemporaryFile) {
    boot();
    const std::string big(1 << 20, 'x');
    auto names_in = [](const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    pid_t gone = 0; // a process that has ended
    for (bool unnamed : {true, false}) {
        kernel::use_unnamed_files(unnamed);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const struct rlimit limit = {4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            kernel::install_file("C:\\VANTLE\\MOVIES\\CLIP1.BMP", big);
            ::_exit(0); // not reached: the limit ends the process in its write
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        gone = child;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        EXPECT_FALSE(std::filesystem::exists(c("VANTLE/MOVIES/CLIP1.BMP")));
        // The next run writes its pictures in the same folder.
        boot();
        EXPECT_TRUE(kernel::install_file("C:\\VANTLE\\MOVIES\\CLIP2.BMP", "picture"));
        EXPECT_EQ(names_in(c("VANTLE/MOVIES")), std::vector<std::string>{"CLIP2.BMP"})
            << "unnamed " << unnamed;
        std::filesystem::remove(c("VANTLE/MOVIES/CLIP2.BMP"));
    }
    kernel::use_unnamed_files(true);

    // What a killed first run of an older version left stays no longer than the next
    // start, though nothing is installed then; a live writer's name is left alone.
    const std::string live = ".part" + std::to_string(::getppid());
    const std::string dead = ".part" + std::to_string(gone);
    for (const char* name : {"WINDOWS/CONTROL.HLP", "VANTLE/THEATER.BMP"}) {
        write(c(name + dead), "half");
    }
    write(c("VANTLE/NEWS.BMP" + live), "being written");
    boot();
    EXPECT_EQ(names_in(c("VANTLE")), (std::vector<std::string>{"MOVIES", "NEWS.BMP" + live}));
    EXPECT_FALSE(std::filesystem::exists(c("WINDOWS/CONTROL.HLP" + dead)));
}

} // namespace
