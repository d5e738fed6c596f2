// Every picture the program ships, found in the program's own resource table at the
// size and depth that its control or window is laid out for.
#include "fixture.h"

#include <cstring>
#include <map>

#include "kernel/resources.h"

namespace controls_test {
namespace {

struct Picture {
    int width, height, depth;
};

// Maps each resource name to its expected size and depth. Keys are in capitals because the lookup
// in this map is exact, unlike the controls' own search, which ignores case.
std::map<std::string, Picture> Expected() {
    std::map<std::string, Picture> m;
    // Adds one entry for each suffix character: "OK" with "UDG" yields OKU, OKD and OKG, all with
    // the same measurements.
    auto states = [&](const char* base, const char* suffixes, Picture p) {
        for (const char* s = suffixes; *s; ++s)
            m[std::string(base) + *s] = p;
    };
    const Picture button{31, 26, 4};
    states("OK", "UDG", button);
    states("CANCEL", "UD", button);
    states("HELP", "UD", button);
    states("PASSWORD", "UDG", button);
    states("BACKDROP", "UDG", button);
    for (const char* b : {"ABOUT", "SETUP", "INSERT", "DELETE", "PREVIEW"})
        states(b, "UD", button);
    states("ARROWL", "UDG", {13, 22, 8});
    states("ARROWR", "UDG", {13, 22, 8});
    states("VANTLEARROWL", "UDG", {22, 13, 4});
    states("VANTLEARROWR", "UDG", {22, 13, 4});
    states("ROLLERL", "123", {22, 110, 8});
    states("ROLLERR", "123", {22, 110, 8});
    states("STRIP", "1234", {515, 10, 1});
    states("CHECK", "UDGE", {18, 20, 4});
    states("RADIO", "UDGE", {18, 20, 4});
    states("SPINUP", "UG", {3, 2, 4});
    states("SPINDOWN", "UG", {3, 2, 4});
    m["CHOOSERU"] = {558, 182, 4};
    m["PLAYALL"] = {515, 83, 4};
    m["ABOUT0"] = {354, 404, 8};
    return m;
}

TEST(Pictures, EveryPictureIsPresentAtItsSizeAndDepth) {
    std::map<std::string, Picture> found;
    for (size_t i = 0; i < vantle_resources.count; ++i) {
        const kernel::ResourceEntry& e = vantle_resources.entries[i];
        // Keeps only entries whose type is the string "DIB" and which have a string name; a
        // numbered type or name is passed over.
        if (e.type_id != 0 || e.type_name == nullptr || std::strcmp(e.type_name, "DIB") != 0 ||
            e.name == nullptr)
            continue;
        // A bitmap file begins with a 14-byte file header and a 40-byte info header, 54 bytes in
        // all. The fatal checks come before the reads below, which go up to byte 29.
        ASSERT_GE(e.size, 54u) << e.name;
        ASSERT_EQ(e.data[0], 'B') << e.name;
        ASSERT_EQ(e.data[1], 'M') << e.name;
        int32_t w, h;
        uint16_t bpp;
        // Width, height and bit count lie at offsets 18, 22 and 28. Copying the bytes avoids
        // unaligned reads, and takes the machine to be little-endian like the file.
        std::memcpy(&w, e.data + 18, 4);
        std::memcpy(&h, e.data + 22, 4);
        std::memcpy(&bpp, e.data + 28, 2);
        found[e.name] = {w, h, bpp};
    }
    // Walks the expected names, so an extra picture in the table goes unreported. A missing one is
    // noted and the loop goes on, so a single run lists them all.
    for (const auto& [name, want] : Expected()) {
        const auto it = found.find(name);
        if (it == found.end()) {
            ADD_FAILURE() << name << " is missing";
            continue;
        }
        EXPECT_EQ(it->second.width, want.width) << name;
        EXPECT_EQ(it->second.height, want.height) << name;
        EXPECT_EQ(it->second.depth, want.depth) << name;
    }
}

TEST_F(ControlsTest, EveryControlFindsItsPictures) {
    // The names as the dialogs spell them: resource names match without regard to case.
    for (const char* base : {"ok", "Ok", "Cancel", "cancel", "help", "Help", "password", "backdrop",
                             "about", "Setup", "insert", "delete", "preview"}) {
        CDibButton b(base, 1, 0);
        // Grey is not checked here, since Expected gives some of these names, such as CANCEL and
        // HELP, only the U and D pictures.
        EXPECT_TRUE(b.m_dibUp.IsValid()) << base;
        EXPECT_TRUE(b.m_dibDown.IsValid()) << base;
    }
    for (const char* base : {"ArrowL", "ArrowR", "VantleArrowL", "VantleArrowR"}) {
        CArrowButton b(base);
        EXPECT_TRUE(b.m_dibUp.IsValid() && b.m_dibDown.IsValid() && b.m_dibGrey.IsValid()) << base;
    }
    for (const char* base : {"Check", "Radio"}) {
        CDibToggleButton t(base);
        EXPECT_TRUE(t.m_dibUp.IsValid() && t.m_dibDown.IsValid() && t.m_dibGrey.IsValid() &&
                    t.m_dibChecked.IsValid())
            << base;
    }
    // The counts match the numbered suffixes in Expected: 1 to 3 for the rollers, 1 to 4 for the
    // strip.
    EXPECT_EQ(CAnimatedPicture("RollerL").m_frames.GetCount(), 3);
    EXPECT_EQ(CAnimatedPicture("RollerR").m_frames.GetCount(), 3);
    EXPECT_EQ(CAnimatedPicture("Strip").m_frames.GetCount(), 4);
    CSpinArrowButton up("SpinUp");
    EXPECT_TRUE(up.m_dibUp.IsValid() && up.m_dibGrey.IsValid());
    // The spin arrows have only U and G pictures; their pressed look is made by inverting the key.
    EXPECT_FALSE(up.m_dibDown.IsValid());
    // A null base name on an unbound object loads nothing.
    CDibStateButton none(nullptr, FALSE);
    EXPECT_FALSE(none.m_dibUp.IsValid());
}

} // namespace
} // namespace controls_test
