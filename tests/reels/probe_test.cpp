// Reel behaviour through the real window system, by running reels_probe with an events
// script and reading its trace: the damaged-reel message box and the copy notice.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <windows.h>

namespace {

// The status stays -1 when the probe could not be started or did not exit normally, which no real
// exit code can equal.
struct ProbeRun {
    int status = -1;
    std::string out;
    std::string trace;
};

// Each test has its own temporary directory for the script, data and trace, and the probe runs
// there as a separate process.
class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char tmpl[] = "/tmp/vantle-probe-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // With an error code passed in, a failed removal does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ProbeRun run(const std::string& action, const std::string& events) {
        const std::string probe = REELS_PROBE;
        // The temporary stream is destroyed at the end of this statement, so the script is flushed
        // and closed before the probe starts.
        std::ofstream(dir_ / "events.txt") << events;
        const std::string command = probe + " --headless --data " + (dir_ / "data").string() +
                                    " --events " + (dir_ / "events.txt").string() + " --trace " +
                                    (dir_ / "trace.jsonl").string() + " -- " + action;
        ProbeRun r;
        FILE* p = ::popen(command.c_str(), "r");
        if (p == nullptr) {
            return r;
        }
        std::array<char, 256> buf;
        // Output is drained to its end before pclose, so the probe cannot block on a full pipe.
        while (std::fgets(buf.data(), buf.size(), p) != nullptr) {
            r.out += buf.data();
        }
        const int st = ::pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        // The trace is read only after pclose has waited for the probe, when it is complete.
        std::ifstream in(dir_ / "trace.jsonl");
        std::ostringstream s;
        s << in.rdbuf();
        r.trace = s.str();
        return r;
    }
    std::filesystem::path dir_;
};

} // namespace

TEST_F(ProbeTest, DamagedReelShowsMessage500) {
    const ProbeRun r = run("reel-error", "wait 200\nkey RETURN\nwait 200\n");
    EXPECT_EQ(r.status, 0) << r.out;
    // The damaged reel still loads, as an empty list.
    EXPECT_EQ(r.out, "clips 0\n");
    EXPECT_NE(r.trace.find("\"ev\":\"msgbox\""), std::string::npos) << r.trace;
    EXPECT_NE(r.trace.find("\"caption\":\"Vantle Screen Saver\""), std::string::npos) << r.trace;
    EXPECT_NE(r.trace.find("\"text\":\"Error: The Reel archive has been damaged.\""),
              std::string::npos)
        << r.trace;
    // 48 is MB_ICONEXCLAMATION with a plain OK button.
    EXPECT_NE(r.trace.find("\"style\":48"), std::string::npos) << r.trace;
}

TEST_F(ProbeTest, CopyNoticeGivesItsCheckBox) {
    if (FindResource(0, MAKEINTRESOURCE(101), RT_DIALOG) == 0) {
        GTEST_SKIP() << "the resources have no dialog template 101 yet";
    }
    // Tab from OK to the check box, check it, Return for the default button.
    ProbeRun r = run("notice", "wait 200\nkey TAB\nkey SPACE\nkey RETURN\nwait 200\n");
    // The probe prints the button, then the box: 1 is IDOK and 2 is IDCANCEL. In the last run the
    // box was checked, but Escape makes it count as 0.
    EXPECT_EQ(r.out, "1 1\n") << r.trace;
    EXPECT_NE(r.trace.find("\"title\":\"Vantle Screen Saver\""), std::string::npos) << r.trace;
    r = run("notice", "wait 200\nkey RETURN\nwait 200\n");
    EXPECT_EQ(r.out, "1 0\n");
    r = run("notice", "wait 200\nkey TAB\nkey SPACE\nkey ESCAPE\nwait 200\n");
    EXPECT_EQ(r.out, "2 0\n");
}
