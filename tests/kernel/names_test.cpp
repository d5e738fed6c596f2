// The record of short aliases: the same however the data folder is reached, and a
// damaged record never hides a clip.
#include "kernel/drives.h"
#include "kernel/names.h"
#include "kernel_fixture.h"

#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

class NamesTest : public KernelTest {
protected:
    // host name -> alias, as C:\CLIPS lists.
    std::map<std::string, std::string> aliases() {
        std::vector<kernel::DirEntry> entries;
        EXPECT_TRUE(kernel::list_directory("C:\\CLIPS", &entries));
        std::map<std::string, std::string> out;
        for (const kernel::DirEntry& e : entries) {
            out[e.host_name] = e.alias;
        }
        return out;
    }
    void record(const std::string& folder, const std::string& lines) {
        write((dir_ / "aliases.ini").string(), "[" + folder + "]\n" + lines);
    }
};

TEST_F(NamesTest, AFolderReachedThroughALinkKeepsItsAliases) {
    write(c("CLIPS/holiday zzz.mp4"), "zzz");
    write(c("CLIPS/holiday aaa.mp4"), "aaa");
    const fs::path link = dir_.parent_path() / (dir_.filename().string() + "-link");
    fs::create_directory_symlink(dir_, link);
    // A record from before, which named the folder as spelled through the link.
    record((link / "c" / "CLIPS").string(),
           "HOLIDA~1.MP4=holiday zzz.mp4\nHOLIDA~2.MP4=holiday aaa.mp4\n");
    const std::map<std::string, std::string> expected = {{"holiday zzz.mp4", "HOLIDA~1.MP4"},
                                                         {"holiday aaa.mp4", "HOLIDA~2.MP4"}};
    boot();
    EXPECT_EQ(aliases(), expected) << "the old record, read through the folder's real path";
    for (const fs::path& data : {link, dir_, link}) {
        options_.data_dir = data.string();
        boot();
        EXPECT_EQ(aliases(), expected) << data;
        std::string host;
        auto r = kernel::resolve("C:\\CLIPS\\HOLIDA~1.MP4");
        ASSERT_TRUE(r && r->exists);
        EXPECT_EQ(read(r->host), "zzz");
    }
    const std::string ini = read((dir_ / "aliases.ini").string());
    EXPECT_EQ(ini.find(link.string()), std::string::npos) << ini;
    fs::remove(link);
}

TEST_F(NamesTest, ADamagedRecordIsIgnoredAndTheAliasMadeAfresh) {
    struct Case {
        const char* host_name;
        const char* recorded;
        bool kept;
    } cases[] = {
        {"holiday one.mp4", "CON.MP4", false},        // a device
        {"holiday two.mp4", "LPT1.MP4", false},       // a device
        {"holiday three.mp4", "HOLIDA~9.MP4", false}, // a real file's short name
        {"holiday four.mp4", "HOLIDAY 4.MP4", false}, // no 8.3 name
        {"holiday five.mp4", "HOLIDA~1.BMP", false},  // another extension
        {"holiday seven.mp4", "HOLIDA~5.MP4", true},
        {"holiday six.mp4", "HOLIDA~5.MP4", false}, // given to "holiday seven" (sorted first)
        {"holiday six.bmp", "HOLIDA~3.BMP", false}, // another stem holds HOLIDA~3
        {"holiday eight.mp4", "HOLIDA~3.MP4", true},
        {"holiday nine.mp4", "NUL", false},
    };
    write(c("CLIPS/HOLIDA~9.MP4"), "short");
    std::string lines;
    for (const Case& t : cases) {
        write(c(std::string("CLIPS/") + t.host_name), t.host_name);
        lines += std::string(t.recorded) + "=" + t.host_name + "\n";
    }
    boot();
    record(fs::canonical(c("CLIPS")).string(), lines);
    boot();
    const std::map<std::string, std::string> given = aliases();
    std::set<std::string> seen;
    for (const Case& t : cases) {
        const std::string alias = given.at(t.host_name);
        if (t.kept) {
            EXPECT_EQ(alias, t.recorded) << t.host_name;
        } else {
            EXPECT_NE(alias, t.recorded) << t.host_name;
        }
        EXPECT_TRUE(kernel::fits_short_name(alias) && kernel::valid_component(alias))
            << t.host_name << " " << alias;
        EXPECT_TRUE(seen.insert(alias).second) << alias;
        // The alias leads to its own file.
        auto r = kernel::resolve("C:\\CLIPS\\" + alias);
        ASSERT_TRUE(r && r->exists) << alias;
        EXPECT_EQ(read(r->host), t.host_name);
    }
    // A clip and its picture share their numbered part, made afresh.
    const std::string clip = given.at("holiday six.mp4"), picture = given.at("holiday six.bmp");
    EXPECT_EQ(clip.substr(0, clip.find('.')), picture.substr(0, picture.find('.')));
}

} // namespace
