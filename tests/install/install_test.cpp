// The installation as a user meets it: `cmake --install` staged into a temporary folder
// (DESTDIR, prefix /usr, so nothing lands outside it), the installed hack started from
// another folder on a fresh data folder and signalled as it starts, and the files the
// desktop reads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty, so the comparisons and searches below fail with a
// message instead of throwing.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Goes through the shell because `command` is a shell builtin. The name is pasted in unquoted, so
// pass plain tool names only.
bool have(const std::string& tool) {
    return host_test::run("/bin/sh", {"-c", "command -v " + tool}).status == 0;
}

// Installs once for the whole suite, and the tests share that staged tree, so a test must not
// change it. SetUp checks the stored result before each test, which keeps a failed installation
// from running the bodies.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Comes first because the install command below takes its DESTDIR from this folder.
        stage_ = new host_test::TempDir;
        install_ =
            new host_test::Run(host_test::run("/usr/bin/env",
                                              {"DESTDIR=" + stage_->path.string(), VANTLE_CMAKE,
                                               "--install", VANTLE_BUILD_ROOT, "--prefix", "/usr"},
                                              120000));
    }
    static void TearDownTestSuite() {
        delete install_;
        // Deleting the folder object also removes the staged tree from disk.
        delete stage_;
    }
    void SetUp() override { ASSERT_EQ(install_->status, 0) << install_->out << install_->err; }
    // DESTDIR goes in front of the prefix, so "bin/vantle" is found at <stage>/usr/bin/vantle.
    static fs::path usr(const std::string& rel) { return stage_->path / "usr" / rel; }

    static host_test::TempDir* stage_;
    static host_test::Run* install_;
};
host_test::TempDir* Installed::stage_ = nullptr;
host_test::Run* Installed::install_ = nullptr;

TEST_F(Installed, PutsEachFileWhereTheDesktopLooks) {
    for (const char* rel :
         {"bin/vantle", "share/xscreensaver/config/vantle.xml", "share/applications/vantle.desktop",
          "share/applications/screensavers/vantle.desktop", "share/man/man6/vantle.6",
          "share/vantle/xscreensaver-add.sh", "share/icons/hicolor/16x16/apps/vantle.png",
          "share/icons/hicolor/48x48/apps/vantle.png",
          "share/icons/hicolor/256x256/apps/vantle.png"})
        EXPECT_TRUE(fs::is_regular_file(usr(rel))) << rel;

    // The hack is a program of its own (the launcher), not a link to the program.
    const fs::path hack = usr("libexec/xscreensaver/vantle");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(hack))) << hack;
    EXPECT_FALSE(fs::equivalent(hack, usr("bin/vantle")));

    // The whole sample disc, byte for byte.
    const fs::path built = fs::path(VANTLE_BUILD_ROOT) / "sampledisc";
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(built)) {
        if (!e.is_regular_file())
            continue;
        ++files;
        const fs::path rel = fs::relative(e.path(), built);
        const fs::path installed = usr("share/vantle/sampledisc") / rel;
        EXPECT_EQ(slurp(installed), slurp(e.path())) << rel;
    }
    EXPECT_GE(files, 6 * 2 + 3) << "six clips, their pictures and the catalogues";

    const host_test::Run version = host_test::run(usr("bin/vantle").string(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("vantle ") + VANTLE_VERSION + "\n");
}

// Starts `argv` with its output thrown away and returns its pid once the exec has
// happened (the pipe's write end, closed by the exec, then reads as ended), else -1.
pid_t start_exec(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int done[2];
    if (pipe2(done, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(args[0], args.data());
        [[maybe_unused]] ssize_t n = write(done[1], "x", 1);
        _exit(127);
    }
    close(done[1]);
    char byte;
    ssize_t n;
    while ((n = read(done[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    close(done[0]);
    if (pid > 0 && n != 0) {
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// Waits up to `limit` for `pid` to end; kills it when it does not.
void reap(pid_t pid, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A daemon may ask for the next clip (SIGUSR1) the moment it has started the hack, while
// the program's libraries are still being loaded: the request is dropped, not fatal, and
// the process that then runs is the program, with the command line the daemon gave.
TEST_F(Installed, TheHackSurvivesSigusr1AsItStarts) {
    using namespace std::chrono_literals;
    host_test::TempDir dir;
    const std::string hack = usr("libexec/xscreensaver/vantle").string();
    // Headless on the wall clock, running until it is ended.
    const std::string events = dir.file("events.txt", "wait 60000\n");
    int runs = 0;
    for (const auto delay : {5ms, 10ms, 20ms, 40ms}) {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE("SIGUSR1 " + std::to_string(delay.count()) + " ms after the exec, try " +
                         std::to_string(attempt));
            const std::string data = (dir.path / ("data" + std::to_string(++runs))).string();
            const pid_t pid = start_exec(
                {hack, "--headless", "--realtime", "--data", data, "--events", events, "--root"});
            ASSERT_GT(pid, 0) << "cannot start " << hack;
            std::this_thread::sleep_for(delay);
            ASSERT_EQ(kill(pid, SIGUSR1), 0);
            std::this_thread::sleep_for(150ms);
            int status = 0;
            const pid_t ended = waitpid(pid, &status, WNOHANG);
            if (ended == pid) {
                ADD_FAILURE() << "the hack ended: "
                              << (WIFSIGNALED(status)
                                      ? strsignal(WTERMSIG(status))
                                      : "status " + std::to_string(WEXITSTATUS(status)));
                continue;
            }
            const std::string proc = "/proc/" + std::to_string(pid);
            std::error_code ec;
            EXPECT_TRUE(fs::equivalent(fs::read_symlink(proc + "/exe", ec), usr("bin/vantle"), ec))
                << "the program runs, not the launcher";
            const std::string cmdline = slurp(proc + "/cmdline");
            EXPECT_EQ(cmdline.substr(0, cmdline.find('\0')), hack) << "argv[0] as given";
            kill(pid, SIGTERM);
            reap(pid, 5s);
        }
    }
}

// The hack starts the program at its place in the installation, wherever the
// installation was moved, with the arguments and environment as given; when the program
// is not there it says so in one line and exits 127.
TEST_F(Installed, TheHackStartsTheProgramBesideItOrSaysWhyNot) {
    host_test::TempDir moved;
    fs::create_directories(moved.path / "libexec/xscreensaver");
    fs::create_directories(moved.path / "bin");
    const fs::path hack = moved.path / "libexec/xscreensaver/vantle";
    fs::copy_file(usr("libexec/xscreensaver/vantle"), hack);
    // A stand-in for the program that shows what it was given.
    const std::string program =
        moved.file("bin/vantle", "#!/bin/sh\nprintf '[%s]' \"$@\" \"$HACK_TEST_VALUE\"\n");
    fs::permissions(program, fs::perms::owner_all);
    host_test::Run r = host_test::run(
        "/usr/bin/env", {"HACK_TEST_VALUE=kept", hack.string(), "-root", "two  words", "", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[-root][two  words][][-][kept]");

    fs::remove(program);
    r = host_test::run(hack.string(), {"--root"});
    EXPECT_EQ(r.status, 127);
    EXPECT_EQ(r.err, "vantle: cannot start " + fs::canonical(hack.parent_path()).string() +
                         "/../../bin/vantle: No such file or directory\n");
}

// One version, the top CMakeLists.txt's: the installed program's --version (checked
// above), its manual page, and the Debian package's (debian/changelog's first entry).
TEST_F(Installed, TheManualPageAndThePackageCarryTheProgramsVersion) {
    const std::string man = slurp(usr("share/man/man6/vantle.6"));
    EXPECT_EQ(man.substr(0, man.find('\n')), std::string(".TH VANTLE 6 \"\" \"Vantle ") +
                                                 VANTLE_VERSION + "\" \"Games and Amusements\"");
    const std::string changelog = slurp(fs::path(VANTLE_SOURCE_ROOT) / "debian/changelog");
    EXPECT_EQ(changelog.substr(0, changelog.find(';')),
              std::string("vantle (") + VANTLE_VERSION + ") unstable")
        << "debian/changelog's newest entry is the program's version";
}

// The first run of the installed hack maps the installed disc, whatever the working
// folder, and the saver shows its clips in the theatre's frame.
TEST_F(Installed, TheHackStartedElsewherePlaysTheInstalledSampleDisc) {
    host_test::TempDir elsewhere;
    const fs::path data = elsewhere.path / "data";
    // The shot is due at 3000 ms and so is the move after it, and the script ends at 3100. In
    // first_run_test.cpp a script with only a wait ends with status 3, while this one expects 0.
    const std::string script =
        elsewhere.file("events.txt", "wait 3000\nshot mid.png\nmove 10 10\nwait 100\n");
    const fs::path trace = elsewhere.path / "trace.jsonl";
    // `-C` sets the working folder, which is where the relative name mid.png ends up. `-u` drops
    // the variable that could name another disc, so the program has to find the installed one
    // itself.
    const host_test::Run r =
        host_test::run("/usr/bin/env",
                       {"-C", elsewhere.path.string(), "-u", "VANTLE_SAMPLEDISC",
                        usr("libexec/xscreensaver/vantle").string(), "--headless", "--data",
                        data.string(), "--events", script, "--trace", trace.string(), "--", "/s"},
                       60000);
    ASSERT_EQ(r.status, 0) << r.err;

    const std::string drives = slurp(data / "drives.ini");
    // Compares with the canonical path, so links in the temporary folder's own path are resolved
    // first.
    EXPECT_NE(
        drives.find("D=" + fs::canonical(usr("share/vantle/sampledisc")).string() + ",cdrom\n"),
        std::string::npos)
        << drives;
    // The trace is JSON, which doubles each backslash, and the C++ literal doubles them again:
    // four here stand for one in the path.
    EXPECT_NE(slurp(trace).find("\"arg\":\"D:\\\\CLIPS\\\\"), std::string::npos)
        << "a clip of the sample disc opened";

    host_test::Image shot;
    ASSERT_TRUE(host_test::read_png((elsewhere.path / "mid.png").string(), &shot));
    // The fixed coordinates below assume this width, and `at` does no range check.
    ASSERT_EQ(shot.width, 640);
    auto at = [&](int x, int y) { return shot.pixels[y * shot.width + x] & 0xFFFFFF; };
    EXPECT_NE(at(60, 200), 0u) << "the theatre's curtain";
    // The theatre's frame is black where no clip plays.
    int lit = 0;
    // Covers x 160 to 479 and y 92 to 331, which is 320 * 240 = 76800 pixels. More than 38400 must
    // be lit, which leaves room for dark parts in the clip.
    for (int y = 92; y < 332; ++y)
        for (int x = 160; x < 480; ++x)
            lit += at(x, y) != 0;
    EXPECT_GT(lit, 320 * 240 / 2) << "a clip in the frame";
}

TEST_F(Installed, DesktopEntriesValidateAndTheManPageRenders) {
    // Skips rather than fails on a machine without these tools.
    if (!have("desktop-file-validate") || !have("man"))
        GTEST_SKIP() << "needs desktop-file-validate and man (scripts/setup.sh installs them)";
    for (const char* rel :
         {"share/applications/vantle.desktop", "share/applications/screensavers/vantle.desktop"}) {
        // `run` calls execv, which does not search PATH, so env looks the tool up.
        const host_test::Run v =
            host_test::run("/usr/bin/env", {"desktop-file-validate", usr(rel).string()});
        // Hints may stay (a screen saver's entry has no main menu category).
        EXPECT_EQ(v.status, 0) << rel << v.out << v.err;
        // Searches the text as well, so a warning fails the test even when the exit status is 0.
        EXPECT_EQ((v.out + v.err).find("warning:"), std::string::npos) << v.out << v.err;
    }
    const std::string editor = slurp(usr("share/applications/vantle.desktop"));
    // The newlines on both sides pin the whole line, so a key like TryExec or extra arguments
    // would not match.
    EXPECT_NE(editor.find("\nExec=vantle /c\n"), std::string::npos);
    EXPECT_NE(editor.find("\nIcon=vantle\n"), std::string::npos);
    const std::string hack = slurp(usr("share/applications/screensavers/vantle.desktop"));
    EXPECT_NE(hack.find("\nCategories=Screensaver;\n"), std::string::npos);
    EXPECT_NE(hack.find("\nExec=vantle --root\n"), std::string::npos);

    // A fixed width and locale keep the output independent of the user's settings, and `-P cat`
    // keeps a pager from waiting for input. Warnings arrive on the error stream, which is why it
    // must be empty below.
    const host_test::Run man =
        host_test::run("/usr/bin/env", {"MANWIDTH=80", "LC_ALL=C.UTF-8", "man", "--warnings", "-P",
                                        "cat", "-l", usr("share/man/man6/vantle.6").string()});
    EXPECT_EQ(man.status, 0) << man.err;
    EXPECT_EQ(man.err, "") << "groff's warnings";
    for (const char* heading : {"SYNOPSIS", "HOST OPTIONS", "HACK USE", "SIGNALS", "FILES"})
        EXPECT_NE(man.out.find(heading), std::string::npos) << heading;
    EXPECT_NE(man.out.find("--version"), std::string::npos);
}

} // namespace
