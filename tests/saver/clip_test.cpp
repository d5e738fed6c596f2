// Clips as the user's folders hold them, seen from outside: damaged timing that must not
// hold the reel, and pictures drawn with their proportions kept.
#include <fstream>
#include <iterator>

#include "encoder.h"
#include "saver_fixture.h"

namespace saver_test {
namespace {

std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A copy of a test AVI whose video stream header claims dwScale / dwRate as given.
void write_retimed_avi(const std::filesystem::path& from, const std::filesystem::path& to,
                       uint32_t scale, uint32_t rate) {
    std::string bytes = read_bytes(from);
    size_t at = bytes.find("strh");
    while (at != std::string::npos && bytes.compare(at + 8, 4, "vids") != 0)
        at = bytes.find("strh", at + 4);
    ASSERT_NE(at, std::string::npos);
    // strh: fcc, size, fccType, fccHandler, dwFlags, wPriority, wLanguage,
    // dwInitialFrames, then dwScale and dwRate.
    put32(bytes, at + 28, scale);
    put32(bytes, at + 32, rate);
    std::ofstream(to, std::ios::binary | std::ios::trunc) << bytes;
}

// A frame that claims a picture every 6,553 seconds (or never) once held the saver on its
// first picture for hours; the clip after it plays within seconds.
TEST(DamagedClip, AbsurdTimingDoesNotHoldTheReel) {
    struct Case {
        const char* name;
        uint32_t scale, rate;
    } cases[] = {
        {"dwScale 0xFFFF at dwRate 10", 0xFFFF, 10},
        {"one frame in 3 seconds", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Saver s;
        s.settings({"PlayType=0", "Random=0"});
        write_retimed_avi(ClipFolder() / "BLUE.AVI", s.c("CLIPS/SLOW.AVI"), c.scale, c.rate);
        s.reel({"C:\\CLIPS\\SLOW.AVI", "C:\\CLIPS\\RED.AVI"});
        s.saver("wait 6000\nshot a.png\nmove 10 10\nwait 100\n");
        EXPECT_EQ(s.result.status, 0) << s.result.err;
        const std::vector<std::string> got = s.opened();
        const std::vector<long> at = s.opened_at();
        if (got.size() < 2) {
            ADD_FAILURE() << "the next clip never played";
            continue;
        }
        EXPECT_EQ(got[1], "C:\\CLIPS\\RED.AVI");
        EXPECT_LT(at[1], 5000) << "the next clip waited for the damaged one";
        EXPECT_TRUE(s.shot("a.png").is(320, 240, kRed));
    }
}

} // namespace
} // namespace saver_test
