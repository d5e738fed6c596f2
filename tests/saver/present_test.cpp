// What the saver costs the display: a screen that does not change is not presented
// again. The trace has a "present" line for every presentation, headless too.
#include "saver_fixture.h"

namespace saver_test {
namespace {

long presents_between(const Saver& s, long from, long to) {
    long n = 0;
    for (const auto& e : s.of("present"))
        n += e.num("t") >= from && e.num("t") < to;
    return n;
}

// Nothing plays: every tick the saver clears the screen to the backdrop and tries the
// next clip, which repaints the same pixels.
TEST(Presentation, AStaticBackdropBetweenClipsIsNotPresentedAgain) {
    Saver s;
    s.settings({"PlayType=0", "Random=0"});
    s.reel({"C:\\CLIPS\\ODD.XYZ", "C:\\CLIPS\\BROKEN.AVI"});
    s.saver("wait 5000\nmove 10 10\nwait 100\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_GT(presents_between(s, 0, 1000), 0) << "the backdrop was shown";
    EXPECT_EQ(presents_between(s, 1000, 5000), 0) << s.trace_text;
}

// A clip of one colour: its later frames are the first one again, so only the changes of
// clip (the clip's first frame, the clear before the next) are presented.
TEST(Presentation, StillFramesOfAClipAreNotPresentedAgain) {
    Saver s;
    s.settings({"PlayType=0", "Random=0", "Overlap=0"});
    s.reel({"C:\\CLIPS\\RED.AVI"});
    s.saver("wait 5000\nmove 10 10\nwait 100\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const long clips = static_cast<long>(s.opened_at().size());
    ASSERT_GE(clips, 3);
    EXPECT_LE(presents_between(s, 0, 5000), 3 * clips) << s.trace_text;
}

} // namespace
} // namespace saver_test
