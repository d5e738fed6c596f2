// The editor as a user meets it: the start-up picture, the layout on a roomy and on a
// short screen, the keys and buttons, and what OK, Cancel and Ctrl+Alt+F1 write.
#include "editor_fixture.h"

#include <fstream>

using namespace editor_test;
using saver_test::Box;

namespace {

const char* const kRedClip = "C:\\VANTLE\\MOVIES\\RED.AVI";
const char* const kBlueClip = "C:\\VANTLE\\MOVIES\\BLUE.AVI";
constexpr uint32_t kLightGray = 0xC0C0C0;

// The editor on a 640 x 480 screen: its window, and its client area's screen origin.
const Box kNormalWindow{10, 31, 630, 428};
constexpr int kNormalX = 14, kNormalY = 31 + kClientTop;
// Its strips: the library at (27 + 6, 10 + 16) in the page, 546 x 162; the reel at
// ((612 - 515) / 2, 326 - 10 - 98), 515 x 83.
const Box kNormalLibrary{kNormalX + 33, kNormalY + 26, kNormalX + 579, kNormalY + 188};
const Box kNormalReel{kNormalX + 48, kNormalY + 218, kNormalX + 563, kNormalY + 301};

std::string Click(int cx, int cy, int ox = kNormalX, int oy = kNormalY) {
    return "click " + std::to_string(ox + cx) + " " + std::to_string(oy + cy) + "\n";
}

int Beeps(const Editor& s, int type) {
    int n = 0;
    for (const shell_test::Event& e : s.of("beep"))
        n += e.num("type") == type;
    return n;
}

TEST(StartUp, ShowsTheBarePictureForFiveSecondsThenTheEditor) {
    Editor s;
    s.editor(std::string("wait 2500\nshot splash.png\n") + "wait 2800\nkey ESCAPE\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const auto windows = s.of("window");
    ASSERT_GE(windows.size(), 2u) << s.trace_text;
    // The picture inside the dialog frame only: 354 x 404 plus 4 pixels each side.
    EXPECT_EQ(windows[0].num("t"), 0);
    const Box splash = RectOf(windows[0]);
    EXPECT_EQ(splash.width(), 354 + 8);
    EXPECT_EQ(splash.height(), 404 + 8);
    const shell_test::Event* editor = s.editor_window();
    ASSERT_NE(editor, nullptr) << s.trace_text;
    EXPECT_EQ(editor->num("t"), kSplashMs);
    // No caption: the picture starts right under the top frame.
    const saver_test::Shot shot = s.shot("splash.png");
    ASSERT_TRUE(shot.ok);
    EXPECT_FALSE(
        saver_test::Shot::near(shot.at(splash.left + 4 + 177, splash.top + 4 + 2), kLightGray));
}

TEST(Layout, NormalScreenKeepsTheTemplateAndCentresThePage) {
    Editor s;
    s.library_clip("RED.AVI", saver_test::kRed);
    s.reel({"C:\\CLIPS\\BLUE.AVI"});
    std::ofstream(s.c("CLIPS/BLUE.BMP"), std::ios::binary); // no picture: a named box
    s.editor(std::string(kAfterSplash) + "shot editor.png\nkey ESCAPE\n");
    const shell_test::Event* editor = s.editor_window();
    ASSERT_NE(editor, nullptr) << s.trace_text;
    EXPECT_EQ(RectOf(*editor), kNormalWindow);
    const saver_test::Shot shot = s.shot("editor.png");
    ASSERT_TRUE(shot.ok);
    // Gap (326 - 294) / 3 = 10: the library's first picture sits in the first cell of the
    // strip, which starts at (27 + 6, 10 + 16) inside the page.
    int count = 0;
    const Box red = BoxIn(shot, saver_test::kRed, kNormalLibrary, &count);
    EXPECT_EQ(red.width(), 112) << red;
    EXPECT_EQ(red.height(), kShownPictureRows) << red;
    EXPECT_EQ(count, kShownPicture);
    EXPECT_LT(red.left, kNormalLibrary.left + 10) << red;
    EXPECT_LT(red.top, kNormalLibrary.top + 10) << red;
    // The reel's clip without a picture shows as a white box inside the film.
    BoxIn(shot, 0xFFFFFF, kNormalReel, &count);
    EXPECT_GT(count, 100 * 60);
    // The OK button (template 1, 163, 39, 19: 78 x 38 pixels at (2, 326)) has light gray
    // beside it and the Cancel button next to it.
    EXPECT_TRUE(shot.is(kNormalX + 1, kNormalY + 340, kLightGray));
    EXPECT_FALSE(shot.is(kNormalX + 2, kNormalY + 340, kLightGray));
    EXPECT_TRUE(shot.is(kNormalX + 40, kNormalY + 324, kLightGray));
}

TEST(Layout, ShortScreenGetsTheCompactLayout) {
    // Too short for the template: the window would reach below the full-screen area.
    Editor s("640x388");
    s.library_clip("RED.AVI", saver_test::kRed);
    s.editor(std::string(kAfterSplash) + "shot compact.png\nkey ESCAPE\n");
    const shell_test::Event* editor = s.editor_window();
    ASSERT_NE(editor, nullptr) << s.trace_text;
    const saver_test::Shot shot = s.shot("compact.png");
    ASSERT_TRUE(shot.ok);
    // The window is 640 x 400 at the corner; the client starts at (4, 23).
    EXPECT_EQ(RectOf(*editor), (Box{0, 0, 640, 400}));
    const int ox = 4, oy = kClientTop;
    // Buttons of 74 x 41 at x = 2 + 78 k, y = 320, with light gray in each 4-pixel gap.
    for (int k = 0; k < 8; ++k) {
        const int x = ox + 2 + 78 * k;
        EXPECT_TRUE(shot.is(x - 1, oy + 340, kLightGray)) << "gap before button " << k;
        EXPECT_FALSE(shot.is(x, oy + 340, kLightGray)) << "button " << k;
        EXPECT_FALSE(shot.is(x + 73, oy + 340, kLightGray)) << "button " << k;
    }
    EXPECT_TRUE(shot.is(ox + 40, oy + 319, kLightGray));
    EXPECT_FALSE(shot.is(ox + 40, oy + 320, kLightGray));
    // Gap (320 - 294) / 3 = 8: the page at ((632 - 558) / 2, 8), the library 6 and 16 in.
    int count = 0;
    const Box red =
        BoxIn(shot, saver_test::kRed, Box{ox + 43, oy + 24, ox + 43 + 546, oy + 24 + 162}, &count);
    EXPECT_EQ(count, kShownPicture) << red;
    EXPECT_LT(red.top, oy + 24 + 10) << red;
}

TEST(Reel, OkWritesTheInsertedClipsAndTheProtectionFlag) {
    Editor s;
    s.library_clip("RED.AVI", saver_test::kRed);
    s.library_clip("BLUE.AVI", saver_test::kBlue);
    s.settings({"ReelPath="});
    // The library starts selected on its first clip; Right moves to the next one.
    s.editor(std::string(kAfterSplash) +
             "key INSERT\nwait 100\nkey RIGHT\nwait 100\nkey INSERT\nwait 100\nshot reel.png\n"
             "key RETURN\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const std::string reel = s.find("WINDOWS", "MOVIE.LST");
    // Both orders of the directory listing give one of the two reels.
    const bool redFirst = reel == ReelBytes({kRedClip, kBlueClip});
    const bool blueFirst = reel == ReelBytes({kBlueClip, kRedClip});
    EXPECT_TRUE(redFirst || blueFirst) << reel.size() << " bytes";
    ASSERT_EQ(s.writes("PWProtected").size(), 1u) << s.trace_text;
    EXPECT_EQ(s.writes("PWProtected")[0].str("value"), "0");
    const saver_test::Shot shot = s.shot("reel.png");
    ASSERT_TRUE(shot.ok);
    // Each clip shows in the library and in the reel.
    for (uint32_t colour : {saver_test::kRed, saver_test::kBlue}) {
        int count = 0;
        BoxIn(shot, colour, kNormalLibrary, &count);
        EXPECT_EQ(count, kShownPicture) << std::hex << colour;
        BoxIn(shot, colour, kNormalReel, &count);
        EXPECT_EQ(count, kShownPicture) << std::hex << colour;
    }
}

TEST(Reel, CancelWritesNothing) {
    Editor s;
    s.library_clip("RED.AVI", saver_test::kRed);
    s.reel({"C:\\CLIPS\\GREEN.AVI"});
    const std::string before = s.read(s.c("REEL.LST"));
    s.editor(std::string(kAfterSplash) + "key INSERT\nwait 100\nkey ESCAPE\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(s.find("", "REEL.LST"), before);
    for (const shell_test::Event& e : s.of("profile"))
        EXPECT_NE(e.str("section"), "Screen Saver.Vantle") << e.line;
}

TEST(Keys, ReelKeyFocusesTheReelAndDeleteRemovesItsClip) {
    Editor s;
    s.library_clip("RED.AVI", saver_test::kRed);
    s.reel({"C:\\CLIPS\\GREEN.AVI", "C:\\CLIPS\\BLUE.AVI"});
    // R moves the focus to the reel, End selects its last clip, Delete removes it; the
    // clip file stays, since the program did not copy it there.
    s.editor(std::string(kAfterSplash) + "key R\nwait 100\nkey END\nwait 100\nkey DELETE\n" +
             "wait 100\nkey RETURN\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(s.find("", "REEL.LST"), ReelBytes({"C:\\CLIPS\\GREEN.AVI"}));
    EXPECT_TRUE(s.of("delete").empty()) << s.trace_text;
    EXPECT_TRUE(std::filesystem::exists(s.c("CLIPS/BLUE.AVI")));
}

TEST(Keys, InsertWithAnEmptyLibraryBeeps) {
    Editor s;
    s.editor(std::string(kAfterSplash) + "key INSERT\nwait 100\nkey ESCAPE\n");
    EXPECT_EQ(Beeps(s, 0), 1) << s.trace_text;
}

TEST(Catalogue, CtrlAltF1WritesTheLibraryAndBeepsThreeTimes) {
    Editor s;
    s.library_clip("RED.AVI", saver_test::kRed);
    s.editor(std::string(kAfterSplash) +
             "keydown CONTROL\nkey F1\nkeyup CONTROL\nwait 100\n" // not the catalogue
             "keydown MENU\nkey F1\nkeyup MENU\nwait 100\nkey ESCAPE\nwait 100\n" // help
             "keydown CONTROL\nkeydown MENU\nkey F1\nkeyup MENU\nkeyup CONTROL\nwait 100\n"
             "key ESCAPE\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    // avi and mpg both have devices in the installed WIN.INI.
    EXPECT_EQ(s.find("VANTLE/MOVIES", "MOVIEAM.VCL"), ReelBytes({kRedClip}));
    EXPECT_EQ(Beeps(s, 0), 3) << s.trace_text;
}

TEST(Commands, AboutShowsTheBoxWithItsButtonUnderThePicture) {
    Editor s;
    // About is the last button: template (268, 163, 37, 19).
    s.editor(std::string(kAfterSplash) + Click(268 * 2 + 37, 326 + 19) + "wait 200\n" +
             "shot about.png\nkey RETURN\nwait 200\nkey ESCAPE\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const auto windows = s.of("window");
    std::vector<Box> boxes;
    for (const shell_test::Event& e : windows)
        if (e.str("title") == "About Vantle")
            boxes.push_back(RectOf(e));
    ASSERT_EQ(boxes.size(), 2u) << s.trace_text;
    // 354 wide inside the frame; the template's height plus the picture; too tall for the
    // screen, so it moves to the top and keeps its x.
    EXPECT_EQ(boxes[1].width(), 354 + 8);
    EXPECT_EQ(boxes[1].top, 0);
    EXPECT_GT(boxes[1].height(), 404 + 8 + 20);
    const saver_test::Shot shot = s.shot("about.png");
    ASSERT_TRUE(shot.ok);
    const int cx = boxes[1].left + 4, cy = boxes[1].top + kClientTop;
    int black = -1;
    for (int y = cy + 395; y < cy + 415 && black < 0; ++y)
        if (shot.is(cx + 10, y, 0x000000) && shot.is(cx + 10, y + 1, 0xFFFFFF))
            black = y - cy;
    // The etched line under the picture, then the button area in light gray.
    EXPECT_EQ(black, 405) << boxes[1];
    EXPECT_TRUE(shot.is(cx + 10, cy + 420, kLightGray));
    // The 78-pixel button centred: (354 - 78) / 2 = 138.
    int left = -1;
    for (int x = cx; x < cx + 354 && left < 0; ++x)
        if (!shot.is(x, cy + 425, kLightGray))
            left = x - cx;
    EXPECT_EQ(left, 138);
    // The version line under the title is the program's own text (the picture leaves it
    // out): warm yellow, centred on x 205, standing on its baseline at 318.
    int warm = 0;
    const Box line = BoxIn(shot, 0xFFE699, {cx + 100, cy + 296, cx + 310, cy + 326}, &warm);
    EXPECT_GT(warm, 60) << line;
    EXPECT_NEAR((line.left + line.right) / 2 - cx, 205, 3) << line;
    EXPECT_NEAR(line.bottom - cy, 318, 2) << line;
}

TEST(Commands, HelpButtonOpensTheEditorsHelpFile) {
    Editor s;
    s.editor(std::string(kAfterSplash) + Click(234 * 2 + 33, 326 + 19) + "wait 200\n" +
             "key ESCAPE\nwait 200\nkey ESCAPE\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const auto help = s.of("winhelp");
    ASSERT_EQ(help.size(), 1u) << s.trace_text;
    EXPECT_EQ(help[0].str("file"), "vantle.hlp");
    EXPECT_EQ(help[0].num("command"), 3);
    EXPECT_EQ(s.read(s.c("WINDOWS/VANTLE.HLP")).rfind("#HELP", 0), 0u);
}

} // namespace

namespace {

TEST(Commands, SetupRunsModallyAndTheEditorsKeysWaitForIt) {
    Editor s;
    s.reel({"C:\\CLIPS\\GREEN.AVI"});
    // Delete inside the Setup dialog is the dialog's own key, not the editor's command.
    s.editor(std::string(kAfterSplash) + Click(197 * 2 + 35, 326 + 19) +
             "wait 200\nkey DELETE\nwait 100\nkey ESCAPE\nwait 200\n" + Click(1 + 39, 326 + 19));
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    bool setup = false;
    for (const shell_test::Event& e : s.of("window"))
        setup |= e.str("title") == "Setup";
    EXPECT_TRUE(setup) << s.trace_text;
    EXPECT_EQ(s.find("", "REEL.LST"), ReelBytes({"C:\\CLIPS\\GREEN.AVI"}));
    EXPECT_TRUE(s.of("delete").empty()) << s.trace_text;
}

TEST(Commands, ViewPlaysTheSelectedLibraryClip) {
    Editor s;
    s.library_clip("RED.AVI", saver_test::kRed);
    s.editor(std::string(kAfterSplash) + Click(159 * 2 + 36, 326 + 19) + "wait 3000\nkey ESCAPE\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const std::vector<std::string> opened = s.opened();
    ASSERT_FALSE(opened.empty()) << s.trace_text;
    EXPECT_EQ(opened[0], kRedClip);
}

} // namespace

namespace {

TEST(Keys, PageKeysTurnTheLibrarysPages) {
    Editor s;
    // Nine clips: a page of 2 x 4 and one more.
    for (int i = 0; i < 9; ++i)
        s.library_clip(std::string(1, static_cast<char>('A' + i)) + ".AVI",
                       i % 2 ? saver_test::kBlue : saver_test::kRed, "RED.AVI");
    s.editor(std::string(kAfterSplash) + "shot page1.png\nkey NEXT\nwait 100\nshot page2.png\n" +
             "key PRIOR\nwait 100\nshot page3.png\nkey ESCAPE\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    auto pictures = [&](const char* name) {
        const saver_test::Shot shot = s.shot(name);
        int red = 0, blue = 0;
        BoxIn(shot, saver_test::kRed, kNormalLibrary, &red);
        BoxIn(shot, saver_test::kBlue, kNormalLibrary, &blue);
        return (red + blue) / kShownPicture;
    };
    EXPECT_EQ(pictures("page1.png"), 8);
    EXPECT_EQ(pictures("page2.png"), 1);
    EXPECT_EQ(pictures("page3.png"), 8);
}

} // namespace

namespace {

TEST(Keys, ReleasingShiftInsertsAfterTheSelectionAgain) {
    Editor s;
    s.library_clip("RED.AVI", saver_test::kRed);
    s.reel({"C:\\CLIPS\\GREEN.AVI"});
    // The accelerator is the unshifted key: Shift+Insert is no command. After Shift is
    // released, Insert puts the clip after the reel's selection.
    s.editor(std::string(kAfterSplash) +
             "keydown SHIFT\nkey INSERT\nkeyup SHIFT\nwait 100\nkey INSERT\nwait 100\n" +
             Click(1 + 39, 326 + 19));
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(s.find("", "REEL.LST"), ReelBytes({"C:\\CLIPS\\GREEN.AVI", kRedClip}));
}

} // namespace

namespace {

// A key whose command opens a box opens one box: the box's own loop must not meet the key
// again (the catalogue lists a clip whose file is gone).
TEST(Keys, InsertOfAMissingClipOpensOneBox) {
    Editor s;
    std::ofstream(s.c("VANTLE/MOVIES/MOVIEAM.VCL"), std::ios::binary)
        << ReelBytes({"C:\\VANTLE\\MOVIES\\GONE.AVI"});
    s.editor(std::string(kAfterSplash) + "key INSERT\nwait 300\nkey RETURN\nwait 300\n" +
             "key ESCAPE\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const auto boxes = s.of("msgbox");
    ASSERT_EQ(boxes.size(), 1u) << s.trace_text.substr(0, 2000);
    EXPECT_EQ(boxes[0].str("text"), "Error: The clip being inserted doesn't exist!");
}

} // namespace

namespace {

// Setup's window on 640 x 480 and the screen points of its check boxes' pictures (18 x 20,
// 2 pixels below the top of a 24-pixel item).
constexpr int kSetupX = 90 + 4, kSetupY = 33 + kClientTop;
struct Patch {
    int x, y;
};
constexpr Patch kProtectedBox{kSetupX + 20, kSetupY + 60 + 2};
constexpr Patch kRandomBox{kSetupX + 344, kSetupY + 40 + 2};
constexpr Patch kNoSoundBox{kSetupX + 344, kSetupY + 76 + 2};

bool SamePicture(const saver_test::Shot& a, Patch pa, const saver_test::Shot& b, Patch pb) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 18; ++x)
            if (a.at(pa.x + x, pa.y + y) != b.at(pb.x + x, pb.y + y))
                return false;
    return true;
}

// A box changes only when a press of it completes or by its mnemonic, and then the
// picture and the setting change together.
TEST(Setup, CheckBoxesToggleByMnemonicAndNotByAStrayRelease) {
    Editor s;
    s.settings({"PWProtected=0", "Random=1", "NoSound=0"});
    const std::string random =
        std::to_string(kRandomBox.x + 8) + " " + std::to_string(kRandomBox.y + 10) + "\n";
    s.editor(std::string(kAfterSplash) + Click(197 * 2 + 35, 326 + 19) +
             "wait 300\nshot before.png\n"
             "keydown MENU\nkey P\nkeyup MENU\nkeydown MENU\nkey N\nkeyup MENU\nwait 100\n"
             // a press on the dialog's face released over Random Play, then a click of it
             "down 250 150\nmove " +
             random + "up " + random + "wait 100\nclick " + random +
             "wait 200\nshot after.png\nkey RETURN\nwait 300\n" + Click(1 + 39, 326 + 19));
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const saver_test::Shot before = s.shot("before.png"), after = s.shot("after.png");
    ASSERT_TRUE(before.ok && after.ok);
    const Patch unticked = kProtectedBox, ticked = kRandomBox;
    ASSERT_FALSE(SamePicture(before, unticked, before, ticked));
    EXPECT_TRUE(SamePicture(after, kProtectedBox, before, ticked)) << "Alt+P ticks";
    EXPECT_TRUE(SamePicture(after, kNoSoundBox, before, ticked)) << "Alt+N ticks";
    EXPECT_TRUE(SamePicture(after, kRandomBox, before, unticked)) << "one click unticks";
    for (const auto& [key, value] :
         {std::pair{"PWProtected", "1"}, std::pair{"NoSound", "1"}, std::pair{"Random", "0"}}) {
        const auto writes = s.writes(key);
        ASSERT_EQ(writes.size(), 1u) << key << s.trace_text;
        EXPECT_EQ(writes[0].str("value"), value) << key;
    }
}

} // namespace

namespace {

// Setup's Choose Backdrop button, and the preview of the Choose Backdrop dialog above it.
const std::string kOpenBackdrops =
    std::string(kAfterSplash) + Click(197 * 2 + 35, 326 + 19) + "wait 300\nclick 495 260\n";
const Box kBackdropPreview{72 + 4 + 174, 73 + kClientTop + 14, 72 + 4 + 174 + 224,
                           73 + kClientTop + 14 + 180};

int DifferentPixels(const saver_test::Shot& a, const saver_test::Shot& b, const Box& area) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            n += a.at(x, y) != b.at(x, y);
    return n;
}

// The arrow keys choose a backdrop as a click does: the preview shows it and OK saves it.
TEST(Backdrops, AnArrowKeyChoosesTheNextBackdrop) {
    Editor s;
    s.settings({"Background=0"});
    s.editor(kOpenBackdrops + "wait 300\nshot theatre.png\nkey DOWN\nwait 300\n" +
             "shot television.png\nkey RETURN\nwait 300\nkey ESCAPE\nwait 200\nkey ESCAPE\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const saver_test::Shot theatre = s.shot("theatre.png"), television = s.shot("television.png");
    ASSERT_TRUE(theatre.ok && television.ok);
    EXPECT_GT(DifferentPixels(theatre, television, kBackdropPreview),
              kBackdropPreview.width() * kBackdropPreview.height() / 4);
    const auto writes = s.writes("Background");
    ASSERT_EQ(writes.size(), 1u) << s.trace_text;
    EXPECT_EQ(writes[0].str("value"), "1");
}

} // namespace

namespace {

// Choose Backdrop closed in the middle of a drag frees the pointer: Setup's Cancel and the
// editor's Cancel are clicked where they are.
TEST(Backdrops, ClosingDuringADragFreesThePointer) {
    for (const char* key : {"ESCAPE", "RETURN"}) {
        Editor s;
        s.editor(kOpenBackdrops + "wait 300\ndown 360 190\nmove 370 200\nwait 100\nkey " + key +
                 "\nwait 200\nup 370 200\nwait 200\nclick 355 375\nwait 300\n" +
                 Click(1 + 39 + 78, 326 + 19));
        EXPECT_EQ(s.result.status, 0) << key << " " << s.result.err;
    }
}

// A release that reaches the frame before its press is handled still leaves the frame
// inside the preview: at its left edge here, not thousands of pixels away.
TEST(Backdrops, AFastDragStaysInsideThePreview) {
    Editor s;
    s.editor(kOpenBackdrops + "wait 300\ndown 360 190\nup 5 470\nwait 300\nkey RETURN\n" +
             "wait 300\nkey ESCAPE\nwait 200\nkey ESCAPE\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const auto x = s.writes("BackgroundX"), y = s.writes("BackgroundY");
    ASSERT_EQ(x.size(), 1u) << s.trace_text;
    ASSERT_EQ(y.size(), 1u) << s.trace_text;
    EXPECT_EQ(x[0].str("value"), "3");
    EXPECT_LE(std::stoi(y[0].str("value")), 480 - 240 + 3);
    EXPECT_GT(std::stoi(y[0].str("value")), 105) << "moved down";
}

} // namespace

namespace {

TEST(StartUp, AClickOrAKeyEndsThePictureEarly) {
    for (const char* input : {"key SPACE\n", "click 300 200\n"}) {
        Editor s;
        s.editor(std::string("wait 1000\n") + input + "wait 500\nkey ESCAPE\n");
        EXPECT_EQ(s.result.status, 0) << input << s.result.err;
        const shell_test::Event* editor = s.editor_window();
        ASSERT_NE(editor, nullptr) << input << s.trace_text;
        EXPECT_EQ(editor->num("t"), 1000) << input;
    }
}

// Escape and Enter end the preview as Done does: the next Escape ends the editor.
TEST(Previewer, EscapeAndEnterEndThePreview) {
    for (const char* key : {"ESCAPE", "RETURN"}) {
        Editor s;
        s.library_clip("LONG.AVI", saver_test::kRed);
        s.editor(std::string(kAfterSplash) + Click(159 * 2 + 36, 326 + 19) + "wait 500\nkey " +
                 key + "\nwait 300\nkey ESCAPE\n");
        EXPECT_EQ(s.result.status, 0) << key << s.result.err;
        ASSERT_EQ(s.opened().size(), 1u) << key << s.trace_text;
    }
}

// A mnemonic letter runs its button without the focused strip also refusing the key.
TEST(Keys, AMnemonicLetterRunsItsButtonWithoutABeep) {
    Editor s;
    s.library_clip("RED.AVI", saver_test::kRed);
    s.editor(std::string(kAfterSplash) + "key A\nwait 300\nkey RETURN\nwait 300\nkey ESCAPE\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    int about = 0;
    for (const shell_test::Event& e : s.of("window"))
        about += e.str("title") == "About Vantle";
    EXPECT_EQ(about, 2) << "the start-up picture and the box" << s.trace_text;
    EXPECT_TRUE(s.of("beep").empty()) << s.trace_text;
}

} // namespace

namespace {

bool SameArea(const saver_test::Shot& a, const saver_test::Shot& b, const Box& area) {
    return DifferentPixels(a, b, area) == 0;
}

// What a closing window uncovers is painted whole: the button that gets the focus back
// looks the same as after the focus left it and came back.
TEST(Painting, AClosingWindowLeavesTheButtonsBeneathWhole) {
    const std::string setup = std::string(kAfterSplash) + Click(197 * 2 + 35, 326 + 19) +
                              "wait 300\nkeydown MENU\nkey P\nkeyup MENU\nwait 100\n";
    const struct {
        const char* name;
        std::string script;
        Box button;
    } cases[] = {
        {"View", std::string(kAfterSplash) + Click(159 * 2 + 36, 326 + 19) + "wait 3000\n",
         Box{kNormalX + 318, kNormalY + 326, kNormalX + 390, kNormalY + 364}},
        {"Set Password", setup + "click 317 126\nwait 300\nkey ESCAPE\nwait 300\n",
         Box{kSetupX + 180, kSetupY + 30, kSetupX + 266, kSetupY + 110}},
        {"Setup's Help", setup + "click 473 375\nwait 300\nkey ESCAPE\nwait 300\n",
         Box{kSetupX + 336, kSetupY + 300, kSetupX + 422, kSetupY + 338}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editor s;
        s.library_clip("RED.AVI", saver_test::kRed);
        s.editor(c.script + "shot closed.png\nkey TAB\nwait 100\nkeydown SHIFT\nkey TAB\n" +
                 "keyup SHIFT\nwait 100\nshot refocused.png\n");
        const saver_test::Shot closed = s.shot("closed.png"), refocused = s.shot("refocused.png");
        ASSERT_TRUE(closed.ok && refocused.ok);
        EXPECT_TRUE(SameArea(closed, refocused, c.button));
    }
}

} // namespace

namespace {

// The editor's system-menu box: one click opens the window menu, which Escape closes
// again; its Close closes the editor, and so does a double click on the box.
TEST(SystemMenu, OneClickOpensTheMenuAndADoubleClickCloses) {
    const struct {
        const char* name;
        std::string script;
        long closed_at;
    } cases[] = {
        {"Escape, then a double click",
         "click 22 43\nwait 300\nkey ESCAPE\nwait 300\ndblclick 22 43\nwait 300\n", 5900},
        {"Close", "click 22 43\nwait 300\nclick 40 84\nwait 300\n", 5600},
        {"Alt+Space, then C", "keydown MENU\nkey SPACE\nkeyup MENU\nwait 300\nkey C\nwait 300\n",
         5600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editor s;
        s.editor(std::string(kAfterSplash) + c.script);
        EXPECT_EQ(s.result.status, 0) << s.result.err;
        ASSERT_FALSE(s.windows("#32768").empty()) << "the menu" << s.trace_text;
        const auto exits = s.of("exit");
        ASSERT_EQ(exits.size(), 1u) << s.trace_text;
        EXPECT_GE(exits[0].num("t"), c.closed_at);
        EXPECT_LT(exits[0].num("t"), c.closed_at + 100);
    }
}

} // namespace

namespace {

// The help window's text, left of its scroll bar.
const Box kHelpText{104, 103, 519, 396};

// The help takes the focus and scrolls with the keys, the wheel and its scroll bar.
TEST(Help, ScrollsWithKeysWheelAndScrollBar) {
    for (const char* input : {"key NEXT\n", "key DOWN\n", "wheel -1\n", "click 527 388\n"}) {
        Editor s;
        s.editor(std::string(kAfterSplash) + "key F1\nwait 300\nshot top.png\n" + input +
                 "wait 300\nshot scrolled.png\nkey ESCAPE\nwait 300\nkey ESCAPE\n");
        EXPECT_EQ(s.result.status, 0) << input << s.result.err;
        const saver_test::Shot top = s.shot("top.png"), scrolled = s.shot("scrolled.png");
        ASSERT_TRUE(top.ok && scrolled.ok) << input;
        EXPECT_GT(DifferentPixels(top, scrolled, kHelpText), 100) << input;
    }
}

// F1 in Setup and in Choose Backdrop opens the help their Help buttons open.
TEST(Help, F1InSetupAndChooseBackdrop) {
    Editor s;
    s.editor(std::string(kAfterSplash) + Click(197 * 2 + 35, 326 + 19) +
             "wait 300\nkey F1\nwait 300\nkey ESCAPE\nwait 300\nclick 495 260\nwait 300\n" +
             "key F1\nwait 300\nkey ESCAPE\nwait 300\nkey ESCAPE\nwait 300\nkey ESCAPE\n" +
             "wait 300\nkey ESCAPE\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const auto help = s.of("winhelp");
    ASSERT_EQ(help.size(), 2u) << s.trace_text;
    for (const shell_test::Event& e : help)
        EXPECT_EQ(e.str("file"), "vantle.hlp");
    EXPECT_EQ(s.windows("WinHelpWindowClass").size(), 2u) << s.trace_text;
}

} // namespace

namespace {

// In Set Password the default look moves to OK once the new password is typed (a default
// button has a second black line inside its left edge).
TEST(Setup, SetPasswordsOkTakesTheDefaultLookOnceEnabled) {
    Editor s;
    s.editor(std::string(kAfterSplash) + Click(197 * 2 + 35, 326 + 19) +
             "wait 300\nkeydown MENU\nkey P\nkeyup MENU\nkeydown MENU\nkey S\nkeyup MENU\n" +
             "wait 300\nshot empty.png\ntype abc\nkey TAB\ntype abc\nwait 300\nshot typed.png\n" +
             "key RETURN\nwait 300\nkey ESCAPE\nwait 300\nkey ESCAPE\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const saver_test::Shot empty = s.shot("empty.png"), typed = s.shot("typed.png");
    ASSERT_TRUE(empty.ok && typed.ok);
    // Set Password at (110, 73): OK's left edge at x = 140, Cancel's at 242.
    constexpr int kOkInner = 141, kCancelInner = 243, kMiddle = 245;
    EXPECT_FALSE(empty.is(kOkInner, kMiddle, 0)) << "OK disabled, not default";
    EXPECT_TRUE(empty.is(kCancelInner, kMiddle, 0)) << "Cancel default";
    EXPECT_TRUE(typed.is(kOkInner, kMiddle, 0)) << "OK default";
    EXPECT_FALSE(typed.is(kCancelInner, kMiddle, 0)) << "Cancel plain";
    EXPECT_EQ(s.writes("Password").size(), 1u) << "Enter stores it" << s.trace_text;
}

} // namespace
