// The editor as a user meets it: the start-up picture, the layout, the keys, and what
// OK, Cancel and Ctrl+Alt+F1 write.
#include "editor_fixture.h"

using namespace editor_test;

namespace {

TEST(StartUp, ShowsThePictureThenTheEditor) {
    Editor s;
    s.editor(std::string(kAfterSplash) + "key ESCAPE\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    ASSERT_NE(s.editor_window(), nullptr) << s.trace_text;
}

} // namespace
