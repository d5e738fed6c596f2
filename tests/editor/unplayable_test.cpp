// A file of the movie folder that no device can play (BROKEN.AVI: a RIFF header and
// nothing else): the library shows its name inside its own cell, View and Insert say
// that it cannot be played, and the reel stays without it.
#include "editor_fixture.h"

using namespace editor_test;
using saver_test::Box;

namespace {

// The editor's library on 640 x 480: the first row of cells.
const Box kLibraryRow{14 + 33, 31 + kClientTop + 26, 14 + 579, 31 + kClientTop + 26 + 79};

std::vector<shell_test::Event> CannotPlay(const Editor& s) {
    std::vector<shell_test::Event> out;
    for (const shell_test::Event& e : s.of("msgbox"))
        if (e.str("text").find("BROKEN.AVI cannot be played") != std::string::npos)
            out.push_back(e);
    return out;
}

TEST(Unplayable, ItsNameStaysInItsCellAndViewAndInsertSaySo) {
    Editor s;
    s.library_clip("RED.AVI", saver_test::kRed);
    std::filesystem::copy_file(saver_test::ClipFolder() / "BROKEN.AVI",
                               s.c("VANTLE/MOVIES/BROKEN.AVI"));
    s.editor(std::string(kAfterSplash) + "shot library.png\nkey ESCAPE\n");
    const saver_test::Shot library = s.shot("library.png");
    ASSERT_TRUE(library.ok);
    const Box red = BoxIn(library, saver_test::kRed, kLibraryRow);
    ASSERT_EQ(red.width(), 112) << red;
    // The other cell of the row holds the name: in the middle of the cell, not at its top
    // edge, where it would read as the caption of the picture above.
    Box other = kLibraryRow;
    if (red.left < kLibraryRow.left + 60)
        other.left = red.right + 2;
    else
        other.right = red.left - 2;
    other.top = red.top;
    other.bottom = red.top + 75; // the picture's last rows lie under its name band
    const Box name = BoxIn(library, 0x000000,
                           Box{other.left + 2, other.top + 2, other.right - 2, other.bottom - 2});
    ASSERT_FALSE(name.empty()) << "the name is drawn";
    EXPECT_GT(name.top - red.top, 20) << name;
    EXPECT_GT(red.top + 75 - name.bottom, 20) << name;

    // Its cell clicked, then View (V) and Insert: each says the clip cannot be played,
    // no Previewer opens, and OK saves a reel without it.
    const int x = (name.left + name.right) / 2, y = (name.top + name.bottom) / 2;
    s.editor(std::string(kAfterSplash) + "click " + std::to_string(x) + " " + std::to_string(y) +
             "\nwait 200\nkey V\nwait 300\nshot view.png\nkey RETURN\nwait 300\n"
             "key INSERT\nwait 300\nkey RETURN\nwait 300\n"
             "click 54 399\nwait 300\n"); // the editor's OK
    EXPECT_EQ(s.result.status, 0) << s.result.err << s.trace_text;
    const auto boxes = CannotPlay(s);
    ASSERT_EQ(boxes.size(), 2u) << s.trace_text;
    EXPECT_EQ(boxes[0].str("caption"), "Vantle Screen Saver");
    for (const shell_test::Event& e : s.of("mci"))
        EXPECT_NE(e.num("command"), 0x0806) << "nothing plays: " << e.line;
    EXPECT_TRUE(s.shot("view.png").ok);
    EXPECT_EQ(s.find("WINDOWS", "MOVIE.LST"), saver_test::ReelBytes({}));
}

} // namespace
