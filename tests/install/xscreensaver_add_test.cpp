// scripts/xscreensaver-add.sh on the preferences files a user may have: the entry is
// added once, last, and the file still reads as the same resources plus that entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// The resources of a preferences file as the X resource reader sees them: a backslash
// at a line's end joins the next line, "name: value"; for "programs" the entries, which
// the value separates with the two characters \n.
struct Prefs {
    std::map<std::string, std::string> values;
    std::vector<std::string> programs;
};

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    const size_t e = s.find_last_not_of(" \t");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

Prefs parse(const std::string& text) {
    Prefs p;
    std::string joined;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        else
            joined += text[i];
    }
    std::istringstream lines(joined);
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(':');
        if (line.empty() || line[0] == '#' || colon == std::string::npos)
            continue;
        p.values[line.substr(0, colon)] = trim(line.substr(colon + 1));
    }
    const std::string& list = p.values["programs"];
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find("\\n", at);
        if (end == std::string::npos)
            end = list.size();
        if (std::string entry = trim(list.substr(at, end - at)); !entry.empty())
            p.programs.push_back(entry);
        at = end + 2;
    }
    return p;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

host_test::Run add(const fs::path& file, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{std::string(VANTLE_SOURCE_ROOT) + "/scripts/xscreensaver-add.sh",
                                  "--file", file.string(), "--command", "vantle --root"};
    args.insert(args.end(), extra.begin(), extra.end());
    return host_test::run("/bin/bash", args);
}

// The list as the settings program writes it (the last entry without a backslash), the
// same ended by an empty continued line, and a list on the "programs:" line itself.
TEST(XScreenSaverAdd, AppendsTheEntryOnceAndKeepsTheRest) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"settings program's form",
         "mode:\t\trandom\nprograms:\t\t\\\n\t\t\t\tmaze --root\t\t\t\\n\\\n"
         "- GL: \t\t\t\tsuperquadrics --root\t\t\\n\\\n\t\t\t\tattraction --root\t\t\\n\n"
         "\npointerPollTime:    0:00:05\n"},
        {"ended by an empty line",
         "programs:\t\\\n  maze --root  \\n\\\n  \"Qix (solid)\" qix -root -solid \\n\\\n\n"
         "lock:\t\tFalse\n"},
        {"entries on the name's line", "programs: maze --root \\n\\\n qix -root\nlock: False"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_test::TempDir dir;
        const fs::path file = dir.file(".xscreensaver", c.text);
        const Prefs before = parse(c.text);
        const host_test::Run r = add(file);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string once = slurp(file);
        Prefs after = parse(once);
        ASSERT_EQ(after.programs.size(), before.programs.size() + 1) << once;
        EXPECT_EQ(after.programs.back(), "vantle --root");
        after.programs.pop_back();
        EXPECT_EQ(after.programs, before.programs) << once;
        for (const auto& [name, value] : before.values) {
            if (name == "programs")
                continue;
            EXPECT_EQ(after.values[name], value) << name << " in\n" << once;
        }

        ASSERT_EQ(add(file).status, 0);
        EXPECT_EQ(slurp(file), once) << "a second run changes nothing";
    }
}

// --select shows Vantle alone; with no list in the file, one is made.
TEST(XScreenSaverAdd, SelectsTheEntryAndMakesAListWhereThereIsNone) {
    host_test::TempDir dir;
    const fs::path file = dir.file(".xscreensaver", "mode:\t\trandom\nselected:\t3\n"
                                                    "programs: maze --root \\n\\\n"
                                                    "   vantle --root \\n\\\n qix -root\n");
    ASSERT_EQ(add(file, {"--select"}).status, 0);
    Prefs p = parse(slurp(file));
    EXPECT_EQ(p.programs.size(), 3u) << "the entry was there already";
    EXPECT_EQ(p.values["mode"], "one");
    EXPECT_EQ(p.values["selected"], "1");

    const fs::path bare = dir.file("bare", "lock:\t\tTrue\n");
    ASSERT_EQ(add(bare, {"--select"}).status, 0);
    p = parse(slurp(bare));
    ASSERT_FALSE(p.programs.empty()) << slurp(bare);
    EXPECT_EQ(p.programs.back(), "vantle --root");
    EXPECT_EQ(p.values["lock"], "True");
    EXPECT_EQ(p.values["selected"], std::to_string(p.programs.size() - 1));
}

} // namespace
