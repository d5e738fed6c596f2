// The saver's page for the screen-saver daemon's settings program (dist/vantle.xml): well
// formed, and every control a switch the program takes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace {

const std::string kPage = std::string(VANTLE_SOURCE_ROOT) + "/dist/vantle.xml";

int status_of(const std::string& command) {
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(SettingsPage, EveryControlIsASwitchTheProgramTakes) {
    if (status_of("command -v xmllint > /dev/null") != 0)
        GTEST_SKIP() << "no xmllint";
    ASSERT_EQ(status_of("xmllint --noout '" + kPage + "'"), 0) << "well formed";
    for (const char* id : {"fullscreen", "aspect", "cliptime", "shuffle", "sound"})
        EXPECT_EQ(vtest::capture("xmllint --xpath 'count(//*[@id=\"" + std::string(id) + "\"])' '" +
                                 kPage + "'"),
                  "1\n")
            << id;
    // Each control's switch, and all of them at once, as the daemon would pass them (the
    // number's % filled in): the program takes them and stops at --version.
    const std::string args =
        vtest::capture("xmllint --xpath '//@arg-set | //@arg | //@arg-unset' '" + kPage +
                       "' | sed 's/^ *[a-z-]*=\"\\(.*\\)\"$/\\1/; s/%/30/'");
    std::istringstream lines(args);
    std::string all;
    int n = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            continue;
        ++n;
        all += " " + line;
        EXPECT_EQ(status_of(std::string(VANTLE_EXE) + " " + line + " --version > /dev/null"), 0)
            << line;
    }
    EXPECT_EQ(n, 7) << args; // --root, four switches, the fill and stretch choices
    EXPECT_EQ(status_of(std::string(VANTLE_EXE) + all + " --version > /dev/null"), 0) << all;
}

} // namespace
