// The daemon's settings program reads the saver's page (dist/vantle.xml) and places every
// control of a command line that sets them all: no "no match" warning from its parser.
// It runs on an X server of its own (settings_program.sh), in a mount namespace that
// shows it the page; skipped where that cannot be had.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string kPage = std::string(VANTLE_SOURCE_ROOT) + "/dist/vantle.xml";

// The hack's command line with every control away from its default.
const std::string kEveryControl =
    "--root --full-screen --keep-aspect fill --clip-time 30 --shuffle --sound";

int status_of(const std::string& command) {
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(SettingsPage, TheSettingsProgramPlacesEveryControl) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY (the display tests run under Xvfb)";
    char work[] = "/tmp/vantle-settings-page-XXXXXX";
    ASSERT_NE(mkdtemp(work), nullptr);
    const std::string script = std::string(VANTLE_SOURCE_ROOT) + "/tests/dist/settings_program.sh";
    const int rc = status_of("'" + script + "' '" + kPage + "' 'vantle " + kEveryControl + "' " +
                             work + " > " + work + "/out 2>&1");
    std::ifstream in(std::string(work) + "/out");
    std::stringstream log;
    log << in.rdbuf();
    std::system(("rm -rf " + std::string(work)).c_str());
    if (rc == 77)
        GTEST_SKIP() << log.str();
    ASSERT_EQ(rc, 0) << log.str();
    const std::string text = log.str();
    EXPECT_NE(text.find("vantle.xml"), std::string::npos) << "the page was read\n" << text;
    EXPECT_NE(text.find("settings button"), std::string::npos) << "the dialog opened\n" << text;
    EXPECT_EQ(text.find("WARNING"), std::string::npos) << "a control it could not place\n" << text;
}

} // namespace
