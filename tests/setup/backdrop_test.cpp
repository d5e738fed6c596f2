// The Choose Backdrop dialog and its preview: the preview's scales, origin and frame
// size, the tiles, dragging and key moves of the movie frame, what OK writes (the frame
// position, negative values as 16-bit unsigned text, the path in lower case, the
// history) and what Cancel leaves alone.
#include <scrnsave.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "backdrops/BackdropDialog.h"
#include "fixture.h"
#include "process.h"

namespace setup_test {
namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlack = 0x000000;

// A preview of 224 x 176 client pixels inside a plain window, as if on a screen of the
// given size.
class Preview : public SetupTest {
public:
    void TearDown() override {
        preview.reset();
        host.reset();
        SetupTest::TearDown();
    }
    void make(int cxScreen, int cyScreen) {
        host = std::make_unique<CWnd>();
        ASSERT_TRUE(
            host->CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 20, 20, 300, 240, 0, 0));
        preview = std::make_unique<CBackdropPreview>();
        ASSERT_TRUE(preview->Create("", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                    CRect(10, 10, 234, 186), host.get(), 341));
        preview->m_cxScreen = static_cast<INT>(cxScreen);
        preview->m_cyScreen = static_cast<INT>(cyScreen);
        preview->CreateFrame();
        ASSERT_NE(preview->m_pFrame, nullptr);
        pump();
    }
    CMovieFrame& frame() { return *preview->m_pFrame; }
    CPoint frame_at() {
        CRect rc;
        frame().GetWindowRect(&rc);
        CPoint pt(rc.left, rc.top);
        preview->ScreenToClient(&pt);
        return pt;
    }
    // A mouse event at a point of the preview's client area.
    void mouse_at(host::InputKind kind, int x, int y) {
        POINT pt{static_cast<INT>(x), static_cast<INT>(y)};
        ClientToScreen(*preview, &pt);
        mouse(kind, pt.x, pt.y);
        pump();
    }
    std::unique_ptr<CWnd> host;
    std::unique_ptr<CBackdropPreview> preview;
};

TEST_F(Preview, ScalesOriginAndFrameSize) {
    struct Case {
        int cxScreen, cyScreen;
        int originX, originY;
        int width, height;
    } cases[] = {
        {640, 480, 0, 0, 111, 87},  // 224 / 640 x 320 = 111.99..., not 112
        {800, 600, 22, 17, 89, 70}, // the area starts at (80, 60): 80 x 0.28, 60 x 0.2933
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cxScreen) + " x " + std::to_string(c.cyScreen));
        make(c.cxScreen, c.cyScreen);
        EXPECT_DOUBLE_EQ(frame().m_scaleX, 224.0 / c.cxScreen);
        EXPECT_DOUBLE_EQ(frame().m_scaleY, 176.0 / c.cyScreen);
        EXPECT_EQ(frame().m_ptOrigin.x, c.originX);
        EXPECT_EQ(frame().m_ptOrigin.y, c.originY);
        CRect rc;
        frame().GetClientRect(&rc);
        EXPECT_EQ(rc.Width(), c.width);
        EXPECT_EQ(rc.Height(), c.height);
        EXPECT_EQ(frame().GetDlgCtrlID(), 103);
        EXPECT_EQ(frame().GetStyle(), 0x50030001u);
        preview.reset();
    }
    // The nearest doubles to 0.35 and 0.3667 lie just below them, so 320 and 240 times
    // them fall short of 112 and 88.
    make(640, 480);
    EXPECT_EQ(frame().m_scaleX, 0.35);
    EXPECT_LT(static_cast<long double>(frame().m_scaleX), 0.35L);
    EXPECT_LT(static_cast<long double>(frame().m_scaleY), 0.3667L);
}

TEST_F(Preview, PositionsRoundTripThroughTheTruncations) {
    make(640, 480);
    frame().SetPosition(100, 100);
    EXPECT_EQ(frame_at(), CPoint(34, 36));
    // 34 / 0.35 = 97.1 and 36 / 0.3667 = 98.2, truncated, plus 3.
    EXPECT_EQ(preview->GetFramePosition(), CPoint(100, 101));
    frame().SetPosition(0, 0);
    EXPECT_EQ(preview->GetFramePosition(), CPoint(3, 3));
    // Negative products truncate toward zero too: -20 x 0.35 = -6.99... gives -6, and
    // -20 x 0.3667 = -7.33 gives -7; back: -17.1 and -19.1, truncated, plus 3.
    frame().SetPosition(-20, -20);
    EXPECT_EQ(frame_at(), CPoint(-6, -7));
    EXPECT_EQ(preview->GetFramePosition(), CPoint(-14, -16));
}

TEST_F(Preview, ScaledPictureSizes) {
    EXPECT_EQ(CBackdropPreview::ScaledSize(224, 176, 640, 480, 8, 8), CSize(2, 2));
    EXPECT_EQ(CBackdropPreview::ScaledSize(224, 176, 640, 480, 2, 2), CSize(1, 1));
    EXPECT_EQ(CBackdropPreview::ScaledSize(224, 176, 640, 480, 640, 480), CSize(224, 176));
}

TEST_F(Preview, TiledPictureCoversThePreviewAndCentredOneDoesNot) {
    const std::string small = write_bmp("PICS/RED8.BMP", 8, 8, kRed);
    make(640, 480);
    preview->LoadPicture(small.c_str(), TRUE, 300, 300, FALSE); // frame out of the way
    pump();
    for (CPoint pt : {CPoint(0, 0), CPoint(223, 175), CPoint(5, 170), CPoint(223, 0)})
        EXPECT_EQ(client_px(*preview, pt.x, pt.y), kRed) << pt.x << "," << pt.y;

    preview->SetTiled(FALSE);
    pump();
    // One 2 x 2 picture at ((224 - 2) / 2, (176 - 2) / 2).
    EXPECT_EQ(client_px(*preview, 111, 87), kRed);
    EXPECT_EQ(client_px(*preview, 112, 88), kRed);
    EXPECT_EQ(client_px(*preview, 110, 87), kBlack);
    EXPECT_EQ(client_px(*preview, 0, 0), kBlack);

    // Wider than the screen: centred and cut at both sides.
    const std::string wide = write_bmp("PICS/WIDE.BMP", 1280, 24, kRed);
    preview->LoadPicture(wide.c_str(), FALSE, 300, 300, FALSE);
    pump();
    EXPECT_EQ(client_px(*preview, 0, 87), kRed);
    EXPECT_EQ(client_px(*preview, 223, 87), kRed);
    EXPECT_EQ(client_px(*preview, 0, 0), kBlack);

    // A picture that cannot be loaded leaves the preview black, the frame still there.
    preview->LoadPicture("C:\\PICS\\MISSING.BMP", FALSE, 0, 0, FALSE);
    pump();
    EXPECT_FALSE(preview->m_dib.IsValid());
    EXPECT_EQ(client_px(*preview, 150, 120), kBlack);
    EXPECT_TRUE(frame().IsWindowVisible());
}

// A picture stored from the top (negative height) is scaled by its rows, upright: a
// screen-sized one fills the preview, its top half on top.
TEST_F(Preview, TopDownPictureIsScaledByItsRows) {
    constexpr uint32_t kYellow = 0xFFFF00, kBlue = 0x0000FF;
    const std::string dos = write_bmp("PICS/TOPDOWN.BMP", 640, 480, kBlue);
    const std::string host = data_dir() + "/c/PICS/TOPDOWN.BMP";
    std::string bmp;
    {
        std::ifstream in(host, std::ios::binary);
        bmp.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(bmp.size(), 54u + 640 * 3 * 480);
    // Stored from the top, the first 240 rows yellow.
    const int32_t height = -480;
    std::memcpy(&bmp[22], &height, 4);
    for (size_t i = 0; i < 640u * 240; ++i) {
        bmp[54 + i * 3] = 0;
        bmp[54 + i * 3 + 1] = static_cast<char>(0xFF);
        bmp[54 + i * 3 + 2] = static_cast<char>(0xFF);
    }
    std::ofstream(host, std::ios::binary | std::ios::trunc) << bmp;
    make(640, 480);
    preview->LoadPicture(dos.c_str(), FALSE, 300, 300, FALSE);
    pump();
    for (CPoint pt : {CPoint(0, 0), CPoint(223, 80)})
        EXPECT_EQ(client_px(*preview, pt.x, pt.y), kYellow) << pt.x << "," << pt.y;
    for (CPoint pt : {CPoint(0, 175), CPoint(223, 95)})
        EXPECT_EQ(client_px(*preview, pt.x, pt.y), kBlue) << pt.x << "," << pt.y;
}

TEST_F(Preview, DragMovesTheFrameToTheReleasePointAndStaysInside) {
    make(640, 480);
    mouse_at(host::InputKind::MouseMove, 10, 10);
    mouse_at(host::InputKind::ButtonDown, 10, 10);
    EXPECT_TRUE(frame().m_bMoving);
    EXPECT_EQ(CWnd::GetFocus(), &frame());
    mouse_at(host::InputKind::MouseMove, 40, 30);
    EXPECT_EQ(frame().m_ptTrack, CPoint(30, 20));
    EXPECT_EQ(frame_at(), CPoint(0, 0)); // only the outline moves
    mouse_at(host::InputKind::ButtonUp, 60, 40);
    EXPECT_FALSE(frame().m_bMoving);
    EXPECT_EQ(frame_at(), CPoint(50, 30));
    EXPECT_EQ(preview->GetFramePosition(), CPoint(145, 84)); // 142.9 + 3, 81.8 + 3

    // Confined: the frame cannot leave the preview.
    mouse_at(host::InputKind::MouseMove, 60, 40);
    mouse_at(host::InputKind::ButtonDown, 60, 40);
    mouse_at(host::InputKind::MouseMove, 600, 500);
    mouse_at(host::InputKind::ButtonUp, 600, 500);
    // The cursor stays inside the confinement, whose right and bottom edges are
    // outside it: the frame ends a pixel short of the preview's edges.
    EXPECT_EQ(frame_at(), CPoint(224 - 111 - 1, 176 - 87 - 1));
    // The confinement ends with the drag.
    mouse(host::InputKind::MouseMove, 700, 550);
    pump();
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 700);

    // A release over the frame without a press on it moves nothing.
    const CPoint before = frame_at();
    mouse_at(host::InputKind::MouseMove, 150, 120);
    mouse_at(host::InputKind::ButtonUp, 130, 100);
    EXPECT_EQ(frame_at(), before);
}

TEST_F(Preview, ArrowKeysMoveTheFrameInSteps) {
    make(640, 480);
    frame().SetFocus();
    pump();
    const int before = beeps();
    // At the left edge the left arrow changes nothing and leaves no outline.
    key(VK_LEFT, 0, true);
    pump();
    EXPECT_FALSE(frame().m_bMoving);
    key(VK_LEFT, 0, false);
    pump();
    EXPECT_EQ(frame_at(), CPoint(0, 0));

    key(VK_RIGHT, 0, true);
    key(VK_RIGHT, 0, true); // held: repeats
    key(VK_DOWN, 0, true);
    pump();
    EXPECT_TRUE(frame().m_bMoving);
    EXPECT_EQ(frame().m_ptTrack, CPoint(8, 4));
    EXPECT_EQ(frame_at(), CPoint(0, 0));
    key(VK_DOWN, 0, false);
    pump();
    EXPECT_FALSE(frame().m_bMoving);
    EXPECT_EQ(frame_at(), CPoint(8, 4));
    EXPECT_EQ(beeps(), before);

    press('A', 'a'); // any other key beeps
    pump();
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_EQ(frame_at(), CPoint(8, 4));
}

// ---- The dialog ---------------------------------------------------------------------------

class Backdrop : public SetupTest {
public:
    void TearDown() override {
        dlg.reset();
        SetupTest::TearDown();
    }
    void open() {
        dlg = std::make_unique<CBackdropDialog>("SetBackdropDialog", nullptr);
        ASSERT_TRUE(dlg->Create("SetBackdropDialog"));
        pump(*dlg);
    }
    bool enabled(int nID) { return IsWindowEnabled(GetDlgItem(*dlg, static_cast<INT>(nID))); }
    std::unique_ptr<CBackdropDialog> dlg;
};

TEST_F(Backdrop, OpensOnTheTheaterAndOkWritesEveryKey) {
    open();
    EXPECT_EQ(dlg->m_pCurrent, &dlg->m_radio[0]);
    EXPECT_TRUE(dlg->m_radio[0].m_bChecked);
    EXPECT_FALSE(enabled(335));
    EXPECT_FALSE(enabled(345));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(*dlg, 344)));
    EXPECT_FALSE(dlg->m_wndPreview.m_dib.IsValid());
    ASSERT_NE(dlg->m_wndPreview.m_pFrame, nullptr);
    EXPECT_EQ(dlg->m_wndPreview.m_pFrame->m_ptOrigin, CPoint(22, 17)); // 800 x 600

    click_item(*dlg, IDOK);
    const struct {
        const char* key;
        const char* value;
    } expected[] = {{"BackgroundX", "3"}, {"BackgroundY", "3"},   {"Tiled", "0"},
                    {"Background", "0"},  {"BackgroundPath", ""}, {"History0", ""},
                    {"History1", ""},     {"History2", ""},       {"History3", ""}};
    for (const auto& e : expected)
        EXPECT_EQ(setting(e.key), e.value) << e.key;
}

TEST_F(Backdrop, StoredPositionReplacesThePicturesOwnAndNegativesStoreAsUnsigned) {
    const std::string theatre = write_bmp("PICS/THEATRE.BMP", 64, 48, kRed);
    set("Bitmap0", (theatre + ", 50;40").c_str());
    set("BackgroundX", "65516"); // -20; BackgroundY unset: the picture's own 40
    open();
    CRect rc;
    dlg->m_wndPreview.GetClientRect(&rc);
    ASSERT_EQ(rc.Size(), CSize(222, 178)); // 112 x 90 units less the border
    EXPECT_TRUE(dlg->m_wndPreview.m_dib.IsValid());
    click_item(*dlg, IDOK);
    // x: -20 x 0.2775 = -5 + 22 = 17, back (17 - 22) / 0.2775 = -18 + 3 = -15.
    EXPECT_EQ(setting("BackgroundX"), "65521");
    EXPECT_EQ(setting("BackgroundY"), "40"); // 11 + 17, back 37 + 3
}

TEST_F(Backdrop, ChoosingAKindUsesItsOwnFramePosition) {
    write_bmp("PICS/TV.BMP", 64, 48, kRed);
    set("Bitmap1", "C:\\PICS\\TV.BMP\t100 100");
    set("BackgroundX", "200");
    set("BackgroundY", "200");
    open();
    click_item(*dlg, 337);
    EXPECT_EQ(dlg->m_pCurrent, &dlg->m_radio[1]);
    EXPECT_EQ(dlg->m_wndPreview.GetFramePosition(), CPoint(100, 100)); // 27 / 0.2775 + 3
    click_item(*dlg, 340);
    EXPECT_TRUE(enabled(335));
    EXPECT_TRUE(enabled(345));
    EXPECT_EQ(dlg->m_wndPreview.GetFramePosition(), CPoint(3, 3));
    click_item(*dlg, IDCANCEL);
    EXPECT_EQ(setting("BackgroundX"), "200");
    EXPECT_EQ(setting("Background"), "<none>");
}

TEST_F(Backdrop, CancelAfterMovingTheFrameLeavesThePosition) {
    set("BackgroundX", "65516");
    set("BackgroundY", "10");
    open();
    dlg->m_wndPreview.m_pFrame->SetFocus();
    key(VK_RIGHT, 0, true);
    key(VK_RIGHT, 0, false);
    pump(*dlg);
    click_item(*dlg, IDCANCEL);
    EXPECT_EQ(setting("BackgroundX"), "65516");
    EXPECT_EQ(setting("BackgroundY"), "10");
}

TEST_F(Backdrop, MnemonicFocusesTheFrameWhoseKeyMoveOkWrites) {
    open();
    press('M', 'm'); // the preview's "&M" passes the focus on to the frame
    pump(*dlg);
    ASSERT_EQ(CWnd::GetFocus(), dlg->m_wndPreview.m_pFrame);
    key(VK_RIGHT, 0, true);
    key(VK_RIGHT, 0, false);
    pump(*dlg);
    click_item(*dlg, IDOK);
    // From the area's corner at preview x 22 to 26: 4 / 0.2775 = 14.4, plus 3.
    EXPECT_EQ(setting("BackgroundX"), "17");
    EXPECT_EQ(setting("BackgroundY"), "3");
}

TEST_F(Backdrop, WallpaperTakesItsTilingFromTheDesktop) {
    const std::string red = write_bmp("PICS/WALL.BMP", 8, 8, kRed);
    WriteProfileString("Desktop", "Wallpaper", red.c_str());
    WriteProfileString("Desktop", "TileWallPaper", "1");
    set("Background", "3");
    open();
    EXPECT_EQ(dlg->m_pCurrent, &dlg->m_radio[3]);
    EXPECT_FALSE(enabled(344));
    EXPECT_FALSE(enabled(335));
    EXPECT_TRUE(dlg->m_wndPreview.m_bTiled);
    EXPECT_TRUE(dlg->m_wndPreview.m_dib.IsValid());
    EXPECT_EQ(client_px(dlg->m_wndPreview, 220, 170), kRed);
    EXPECT_FALSE(dlg->m_bTiled); // the user's own tiling is kept for OK
}

TEST_F(Backdrop, StoredBackgroundOutsideTheKindsChoosesNothing) {
    set("Background", "65201"); // 336 + 65201 wraps to IDOK in 16 bits
    open();
    EXPECT_EQ(dlg->m_pCurrent, nullptr);
    EXPECT_TRUE(dlg->IsWindowVisible());
    click_item(*dlg, IDOK);
    EXPECT_EQ(setting("Background"), "65201");
}

TEST_F(Backdrop, TypingOrPickingAPathReloadsThePreview) {
    write_bmp("PICS/SKY.BMP", 8, 8, kRed);
    set("Background", "4");
    set("History0", "c:\\pics\\sky.bmp");
    set("BackgroundX", "300");
    open();
    EXPECT_EQ(dlg->m_pCurrent, &dlg->m_radio[4]);
    EXPECT_FALSE(dlg->m_wndPreview.m_dib.IsValid());
    dlg->m_cbUserPath.SetFocus();
    for (char c : std::string("C:\\PICS\\SKY.BMP"))
        press(static_cast<uint16_t>(toupper(static_cast<unsigned char>(c))),
              static_cast<uint8_t>(c));
    pump(*dlg);
    EXPECT_TRUE(dlg->m_wndPreview.m_dib.IsValid());
    EXPECT_EQ(dlg->m_wndPreview.GetFramePosition(), CPoint(3, 3)); // typed: at (0, 0)

    dlg->m_cbUserPath.SetWindowText("");
    dlg->m_wndPreview.LoadPicture("", FALSE, 0, 0, FALSE);
    dlg->m_cbUserPath.SetCurSel(0);
    dlg->SendMessage(WM_COMMAND, 335, MAKELONG(dlg->m_cbUserPath.m_hWnd, CBN_SELCHANGE));
    pump(*dlg);
    EXPECT_TRUE(dlg->m_wndPreview.m_dib.IsValid());
}

TEST_F(Backdrop, OkPutsThePathFirstInTheHistory) {
    struct Case {
        const char* typed;
        const char* path; // BackgroundPath
        const char* history[4];
    } cases[] = {
        {"C:\\PICS\\SKY.BMP", "c:\\pics\\sky.bmp", {"c:\\pics\\sky.bmp", "", "", ""}},
        {"c:\\a.bmp", "c:\\a.bmp", {"c:\\a.bmp", "c:\\pics\\sky.bmp", "", ""}},
        {"c:\\b.bmp", "c:\\b.bmp", {"c:\\b.bmp", "c:\\a.bmp", "c:\\pics\\sky.bmp", ""}},
        {"c:\\c.bmp", "c:\\c.bmp", {"c:\\c.bmp", "c:\\b.bmp", "c:\\a.bmp", "c:\\pics\\sky.bmp"}},
        // A fifth distinct path pushes the oldest out.
        {"c:\\d.bmp", "c:\\d.bmp", {"c:\\d.bmp", "c:\\c.bmp", "c:\\b.bmp", "c:\\a.bmp"}},
        // One already there moves to the front instead of appearing twice.
        {"C:\\B.BMP", "c:\\b.bmp", {"c:\\b.bmp", "c:\\d.bmp", "c:\\c.bmp", "c:\\a.bmp"}},
        // A shorter path that begins another is an entry of its own.
        {"c:\\b", "c:\\b", {"c:\\b", "c:\\b.bmp", "c:\\d.bmp", "c:\\c.bmp"}},
        // An empty field keeps the list.
        {"", "", {"c:\\b", "c:\\b.bmp", "c:\\d.bmp", "c:\\c.bmp"}},
    };
    set("Background", "4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        open();
        dlg->m_cbUserPath.SetWindowText(c.typed);
        click_item(*dlg, IDOK);
        EXPECT_EQ(setting("BackgroundPath"), c.path);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(setting(("History" + std::to_string(i)).c_str()), c.history[i]) << i;
        dlg.reset();
    }
}

// PNG and JPEG pictures show in the preview like bitmaps; typing the path of a file that
// is no picture leaves the preview black and says so in one message box.
TEST_F(Backdrop, PngAndJpegShowAndAFileThatIsNoPictureGivesOneMessage) {
    std::filesystem::create_directories(data_dir() + "/c/PICS");
    for (const char* name : {"SKY.PNG", "SKY.JPG"}) {
        SCOPED_TRACE(name);
        const std::string out = data_dir() + "/c/PICS/" + name;
        vtest::capture("convert -size 800x600 xc:'#2050E0' '" + out + "' 2>&1");
        ASSERT_TRUE(std::filesystem::exists(out));
        set("Background", "4");
        set("BackgroundPath", (std::string("C:\\PICS\\") + name).c_str());
        open();
        EXPECT_TRUE(dlg->m_wndPreview.m_dib.IsValid());
        dlg->m_wndPreview.UpdateWindow();
        const uint32_t got = client_px(dlg->m_wndPreview.m_hWnd, 150, 120);
        EXPECT_NEAR(int(got & 0xFF), 0xE0, 12) << std::hex << got;
        EXPECT_NEAR(int((got >> 16) & 0xFF), 0x20, 12) << std::hex << got;
        dlg.reset();
    }

    std::ofstream(data_dir() + "/c/NOTES.TXT") << "a few words and no picture\n";
    set("BackgroundPath", "");
    open();
    const int before = traced("\"msgbox\"");
    std::function<void()> close_box = [&] {
        const HWND hBox = GetActiveWindow();
        if (hBox && hBox != dlg->m_hWnd) {
            PostMessage(hBox, WM_COMMAND, IDOK, 0);
        } else {
            later(close_box);
        }
    };
    later(close_box);
    dlg->m_cbUserPath.SetFocus();
    for (char c : std::string("C:\\NOTES.TXT"))
        press(static_cast<uint16_t>(toupper(static_cast<unsigned char>(c))),
              static_cast<uint8_t>(c));
    pump(*dlg);
    later(nullptr);
    EXPECT_FALSE(dlg->m_wndPreview.m_dib.IsValid());
    EXPECT_EQ(traced("\"msgbox\""), before + 1);
    EXPECT_EQ(traced("NOTES.TXT is not a picture"), 1);
    EXPECT_EQ(client_px(dlg->m_wndPreview.m_hWnd, 150, 120), 0u) << "a black preview";
    // The same path again (the list's copy of it) says nothing more.
    dlg->m_wndPreview.LoadPicture("C:\\NOTES.TXT", FALSE, 0, 0, FALSE);
    pump(*dlg);
    EXPECT_EQ(traced("\"msgbox\""), before + 1);
}

} // namespace
} // namespace setup_test
