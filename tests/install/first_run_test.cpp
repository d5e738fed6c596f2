// The first run of several instances at once on one fresh data folder (one saver per
// monitor, started together by the daemon): the folder ends up with one installation,
// the same as a lone first run makes, and each instance comes up with all of it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "host/host.h"
#include "kernel/drives.h"
#include "kernel/install.h"
#include "kernel/profile.h"
#include "process.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// Every file of the data folder by its relative path, with its bytes; the lock files
// are left out (they hold nothing).
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        if (rel == "install.lock" || rel == "saver.lock")
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        files[rel] = e.is_directory() ? "<folder>" : s.str();
    }
    return files;
}

std::vector<std::string> start_args(const fs::path& data, const std::string& script) {
    return {VANTLE_EXE, "--headless", "--data", data.string(), "--events", script, "--", "/s"};
}

TEST(FirstRun, InstancesStartingAtOnceInstallTheDataFolderOnce) {
    host_test::TempDir dir;
    const std::string script = dir.file("events.txt", "wait 200\nmove 10 10\nwait 100\n");
    vtest::Child::Options quiet;
    quiet.unset_env = {"VANTLE_SAMPLEDISC"}; // the disc beside the program
    {
        vtest::Child lone(start_args(dir.path / "lone", script), quiet);
        ASSERT_EQ(lone.wait_exit(std::chrono::seconds(30)), 0);
    }
    const auto expected = tree(dir.path / "lone");
    ASSERT_TRUE(expected.count("drives.ini"));

    constexpr int kInstances = 8;
    const fs::path data = dir.path / "shared";
    {
        std::vector<std::unique_ptr<vtest::Child>> children;
        for (int i = 0; i < kInstances; ++i)
            children.push_back(std::make_unique<vtest::Child>(start_args(data, script), quiet));
        for (auto& child : children)
            EXPECT_GE(child->wait_exit(std::chrono::seconds(30)), 0) << "ended by itself";
    }
    const auto got = tree(data);
    for (const auto& [rel, bytes] : expected) {
        auto it = got.find(rel);
        ASSERT_NE(it, got.end()) << rel << " is missing";
        EXPECT_EQ(it->second, bytes) << rel;
    }
    for (const auto& [rel, bytes] : got)
        EXPECT_TRUE(expected.count(rel)) << rel << " is left over";
}

// What an instance sees that starts while another installs: the first boot's
// installation is slowed in the middle (after WIN.INI, before its last key and drive),
// and the others boot during that pause. Each must come up with the finished
// installation: a process that went ahead on the half-made folder would run without
// the sample disc's drive (a black saver on its monitor).
TEST(FirstRun, AnInstanceStartingDuringAnotherInstallationWaitsForIt) {
    host_test::TempDir dir;
    const fs::path data = dir.path / "data";
    const fs::path disc = dir.path / "disc";
    fs::create_directories(disc);
    constexpr int kInstances = 4;
    std::vector<pid_t> children;
    for (int i = 0; i < kInstances; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            kernel::add_install_step([&] {
                kernel::install_profile("control.ini", "Test", "Early", "1");
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                kernel::install_profile("control.ini", "Test", "Late", "1");
                std::ofstream(data / "drives.ini", std::ios::app)
                    << "D=" << disc.string() << ",cdrom\n";
                kernel::mount('D', disc.string(), kernel::DriveType::Cdrom);
            });
            host::Options options;
            options.data_dir = data.string();
            kernel::boot(options);
            const bool finished =
                kernel::read_profile("Test", "Late", "control.ini").value_or("") == "1" &&
                kernel::is_cdrom('D');
            std::_Exit(finished ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
        // The first is well into its pause before the others start.
        std::this_thread::sleep_for(std::chrono::milliseconds(i == 0 ? 150 : 20));
    }
    int saw_it_finished = 0;
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        saw_it_finished += WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    EXPECT_EQ(saw_it_finished, kInstances);
    std::ifstream in(data / "drives.ini");
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("D="), text.str().rfind("D=")) << "one drive line:\n" << text.str();
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A data folder made by a build tree's program remembers that tree's sample disc. Once
// the tree is gone, the disc the running program finds takes its letter, and the saver
// plays from it; a user's own mapping whose folder is missing stays as it is.
TEST(FirstRun, ADataFolderFollowsTheSampleDiscWhenTheRememberedOneHasGone) {
    const fs::path built = fs::path(VANTLE_EXE).parent_path().parent_path() / "sampledisc";
    ASSERT_TRUE(fs::exists(built / "CLIPS" / "PINWHEEL.MPG")) << built;
    host_test::TempDir dir;
    const fs::path data = dir.path / "data";
    auto disc_at = [&](const fs::path& disc) {
        fs::create_directories(disc / "CLIPS");
        fs::copy_file(built / "CLIPS" / "PINWHEEL.MPG", disc / "CLIPS" / "PINWHEEL.MPG");
        return disc;
    };
    const fs::path old_disc = disc_at(dir.path / "old-tree" / "sampledisc");
    const fs::path new_disc = disc_at(dir.path / "installed" / "sampledisc");
    const std::string script = dir.file("events.txt", "wait 3000\n");
    const std::string trace = (dir.path / "trace.jsonl").string();
    auto run_with_disc = [&](const fs::path& disc) {
        vtest::Child saver({"/usr/bin/env", "VANTLE_SAMPLEDISC=" + disc.string(), VANTLE_EXE,
                            "--headless", "--data", data.string(), "--events", script, "--trace",
                            trace, "--", "/s"},
                           vtest::Child::Options{});
        return saver.wait_exit(std::chrono::seconds(30));
    };
    ASSERT_EQ(run_with_disc(old_disc), 3);
    std::ofstream(data / "drives.ini", std::ios::app)
        << "E=" << (dir.path / "mine").string() << ",cdrom\n";
    ASSERT_NE(read_text(data / "drives.ini").find("D=" + old_disc.string() + ",cdrom"),
              std::string::npos)
        << read_text(data / "drives.ini");

    fs::remove_all(dir.path / "old-tree");
    ASSERT_EQ(run_with_disc(new_disc), 3);
    const std::string drives = read_text(data / "drives.ini");
    EXPECT_NE(drives.find("D=" + new_disc.string() + ",cdrom\n"), std::string::npos) << drives;
    EXPECT_EQ(drives.find(old_disc.string()), std::string::npos) << drives;
    EXPECT_NE(drives.find("E=" + (dir.path / "mine").string() + ",cdrom\n"), std::string::npos)
        << "another missing folder keeps its letter\n"
        << drives;
    EXPECT_NE(read_text(trace).find("D:\\\\CLIPS\\\\PINWHEEL.MPG"), std::string::npos)
        << read_text(trace);
}

} // namespace
