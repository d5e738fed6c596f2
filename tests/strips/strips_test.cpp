// The film strips on real windows: cell geometry and selection frames (pixels), drag and
// drop from the library to the reel and within the reel, the drag cursors, the keys, the
// library's paging, the reel's scrolling (incremental repaint against a full one), the
// file rule of Delete, and the Previewer playing clips until they end or Done is pressed.
#include "media_fixture.h"

#include "encoder.h"

#include "editor/DropButton.h"
#include "editor/FilmStrip.h"
#include "editor/LibraryStrip.h"
#include "editor/PreviewWnd.h"
#include "editor/ReelStrip.h"

#include "classlib/winapp.h"
#include "host/host.h"
#include "kernel/copyfile.h"
#include "kernel/resources.h"
#include "playback/MoviePlayer.h"
#include "reels/ClipCopy.h"
#include "reels/Movie.h"
#include "user/dialog/dialog.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace media_test {

namespace {

const char kSection[] = "Screen Saver.Vantle";
const char kFile[] = "control.ini";

constexpr uint32_t kPurple = 0x7F00FF;
constexpr uint32_t kLightGray = 0xC0C0C0;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

// Picture colours of the test clips A.AVI, B.AVI, ... (0xRRGGBB).
const uint32_t kPictureColours[] = {0xE03030, 0x30C040, 0x3050E0, 0xE0C020, 0x20C0C0, 0xC040C0};
constexpr int kClipCount = 6;

// A 112 x 75 24-bit picture of one colour.
void write_picture(const std::filesystem::path& path, uint32_t colour) {
    const int w = 112, h = 75;
    const std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, colour);
    sampledisc::write_bmp24(path.string(), w, h, pixels.data());
}

void pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

LPARAM at(int x, int y) {
    return MAKELPARAM(static_cast<UINT>(x), static_cast<UINT>(y));
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The editor stand-in: records the strips' notifications and the buttons' commands.
class CTestParent : public CWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back({static_cast<int>(wParam), static_cast<int>(HIWORD(lParam))});
        if (wParam == 302 && pReel) {
            pReel->RemoveSelected(TRUE, TRUE);
        }
        return TRUE;
    }
    std::vector<std::pair<int, int>> commands; // (id, code)
    CReelStrip* pReel = nullptr;
};

} // namespace

class StripTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        dialog::register_classes();
        ASSERT_TRUE(AfxWinInit(kernel::module_instance(), 0, "", SW_SHOW));
        WritePrivateProfileString(kSection, nullptr, nullptr, kFile);
        clips_ = data_ / "c" / "CLIPS";
        std::filesystem::create_directories(clips_);
        for (int i = 0; i < kClipCount; ++i) {
            std::string name(1, static_cast<char>('A' + i));
            std::filesystem::copy_file(clips_dir() / "RED.AVI", clips_ / (name + ".AVI"));
            write_picture(clips_ / (name + ".BMP"), kPictureColours[i]);
        }
        WritePrivateProfileString(kSection, "MoviePath", "C:\\CLIPS", kFile);
        WritePrivateProfileString(kSection, "CDROMPath", "C:\\NONE", kFile);
        WritePrivateProfileString(kSection, "ReelPath", "C:\\REEL.LST", kFile);
        CreatePlayers();

        parent_.CreateEx(0, kAfxWndClass, "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640,
                         480, 0, 0);
        library_ = new CLibraryStrip;
        ASSERT_TRUE(library_->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                     CRect(20, 20, 566, 182), &parent_, 300));
        reel_ = new CReelStrip;
        ASSERT_TRUE(reel_->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                  CRect(20, 300, 535, 383), &parent_, 301));
        parent_.pReel = reel_;
        drop_ = new CDropButton("delete", 1, FALSE);
        ASSERT_TRUE(drop_->Create("&Delete", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                  CRect(560, 300, 630, 330), &parent_, 302));
        pump();
        trace_mark_ = read_file(trace_file()).size();
    }
    void TearDown() override {
        delete drop_;
        delete reel_;
        delete library_;
        parent_.DestroyWindow();
        DeletePlayers();
        MediaTest::TearDown();
        AfxWinTerm();
    }

    static std::filesystem::path trace_file() {
        return std::filesystem::temp_directory_path() /
               ("vantle-media-trace-" + std::to_string(::getpid()) + ".jsonl");
    }
    // Trace lines of one kind since SetUp (or the last mark).
    std::vector<std::string> events(const char* ev) {
        std::istringstream in(read_file(trace_file()).substr(trace_mark_));
        std::vector<std::string> out;
        std::string line;
        std::string key = std::string("\"ev\":\"") + ev + "\"";
        while (std::getline(in, line)) {
            if (line.find(key) != std::string::npos) {
                out.push_back(line);
            }
        }
        return out;
    }
    size_t beeps() { return events("beep").size(); }

    static std::string dos(int i) {
        return std::string("C:\\CLIPS\\") + static_cast<char>('A' + i) + ".AVI";
    }
    // Replaces a strip's list by clips of these indices (A = 0).
    static void fill(CFilmStrip* strip, const std::vector<int>& clips) {
        delete strip->m_pList;
        strip->m_pList = new CMovieList;
        for (int i : clips) {
            strip->m_pList->AddTail(new CMovie(dos(i % kClipCount).c_str()));
        }
        strip->m_nSel = clips.empty() ? -1 : 0;
    }
    // The reel as letters, "ABCD".
    std::string reel_letters() {
        std::string s;
        for (POSITION pos = reel_->m_pList->GetHeadPosition(); pos;) {
            CMovie* m = reel_->m_pList->GetMovieAt(pos);
            reel_->m_pList->GetNext(pos);
            s += std::string(m->m_lpszPath).substr(9, 1);
        }
        return s;
    }
    // Screen point of a strip's client point.
    static CPoint screen(CWnd* w, int x, int y) {
        POINT p{static_cast<INT>(x), static_cast<INT>(y)};
        w->ClientToScreen(&p);
        return CPoint(p);
    }
    // A drag inside `from`: down at client point a, a move and the release at the screen
    // point b.
    static void drag(CWnd* from, CPoint a, CPoint b) {
        from->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(a.x, a.y));
        POINT p = b;
        from->ScreenToClient(&p);
        from->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(p.x, p.y));
        from->SendMessage(WM_LBUTTONUP, 0, at(p.x, p.y));
    }
    bool exists(const std::string& name) { return std::filesystem::exists(clips_ / name); }

    std::filesystem::path clips_;
    size_t trace_mark_ = 0;
    CTestParent parent_;
    CLibraryStrip* library_ = nullptr;
    CReelStrip* reel_ = nullptr;
    CDropButton* drop_ = nullptr;
};

// ---- Geometry and painting ---------------------------------------------------------------------

TEST_F(StripTest, LibraryCellsAndHitTest) {
    ASSERT_EQ(library_->GetCount(), kClipCount); // the library of C:\CLIPS
    EXPECT_EQ(library_->m_nColGap, 26);          // (546 - 4 x 116 - 4) / 3
    struct {
        int index, x, y;
    } cells[] = {{0, 4, 4}, {1, 146, 4}, {3, 430, 4}, {4, 4, 83}, {7, 430, 83}, {8, 4, 166}};
    fill(library_, {0, 1, 2, 3, 4, 5, 0, 1, 2});
    for (auto c : cells) {
        CELLPOS p;
        library_->GetItemPos(c.index, p);
        EXPECT_EQ(p.x, c.x) << "clip " << c.index;
        EXPECT_EQ(p.y, c.y) << "clip " << c.index;
    }
    struct {
        int x, y, hit;
    } hits[] = {
        {0, 0, 0},     {141, 10, 0}, {142, 10, 1}, {545, 10, 3},
        {10, 78, 0},   {10, 79, 4},  {10, 161, 4}, // the 4-pixel band below the last row
        {430, 100, 7}, {-1, 10, -1},
    };
    for (auto h : hits) {
        EXPECT_EQ(library_->HitTest(CPoint(h.x, h.y)), h.hit) << h.x << "," << h.y;
    }
    fill(library_, {0, 1, 2, 3, 4});
    EXPECT_EQ(library_->HitTest(CPoint(430, 100)), -1); // no clip 7
}

TEST_F(StripTest, SelectionFramesArePaintedInTheirColours) {
    // Library: clip 1 selected in the active strip, picture inside, white elsewhere.
    library_->m_bActive = TRUE;
    library_->m_nSel = 1;
    library_->Invalidate(TRUE);
    pump();
    const int x0 = 20, y0 = 20;                                     // the library's screen corner
    EXPECT_TRUE(similar(pixel(x0 + 146 - 2, y0 + 40), kPurple, 2)); // selected frame
    EXPECT_TRUE(similar(pixel(x0 + 146 + 50, y0 + 40), kPictureColours[1], 8)); // its picture
    EXPECT_TRUE(similar(pixel(x0 + 2, y0 + 40), kWhite, 2));                    // a plain frame
    EXPECT_TRUE(similar(pixel(x0 + 50, y0 + 40), kPictureColours[0], 8));
    EXPECT_TRUE(similar(pixel(x0 + 146 + 50, y0 + 83 + 30), kPictureColours[5], 8));

    // Inactive: the frame turns light gray; SelectItem draws purple whatever the state.
    library_->DrawSelection(FALSE);
    EXPECT_TRUE(similar(pixel(x0 + 146 - 2, y0 + 40), kLightGray, 2));
    library_->m_bActive = FALSE;
    library_->SelectItem(2);
    EXPECT_TRUE(similar(pixel(x0 + 288 - 2, y0 + 40), kPurple, 2));
    EXPECT_TRUE(similar(pixel(x0 + 146 - 2, y0 + 40), kWhite, 2)); // the old frame erased
    library_->Invalidate(TRUE);
    pump();
    EXPECT_TRUE(similar(pixel(x0 + 288 - 2, y0 + 40), kLightGray, 2)); // full redraw: gray

    // Reel: black film, pictures every 116 pixels, the selected frame purple.
    fill(reel_, {0, 1, 2});
    reel_->m_bActive = TRUE;
    reel_->Invalidate(TRUE);
    pump();
    const int rx = 20, ry = 300;
    EXPECT_TRUE(similar(pixel(rx + 2, ry + 40), kPurple, 2));
    EXPECT_TRUE(similar(pixel(rx + 234, ry + 40), kBlack, 2)); // between cells 1 and 2
    EXPECT_TRUE(similar(pixel(rx + 120 + 50, ry + 40), kPictureColours[1], 8));
    EXPECT_TRUE(similar(pixel(rx + 480, ry + 40), kBlack, 2)); // right of the last cell
    host::write_png((data_ / "strips.png").string());
    if (const char* keep = std::getenv("STRIPS_SCREENSHOT")) {
        std::filesystem::copy_file(data_ / "strips.png", keep,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // An empty reel shows the PlayAll picture instead of black film.
    fill(reel_, {});
    reel_->Invalidate(TRUE);
    pump();
    int notBlack = 0;
    for (int x = rx; x < rx + 515; x += 5) {
        notBlack += !similar(pixel(x, ry + 40), kBlack, 8);
    }
    EXPECT_GT(notBlack, 50);
}

// ---- Drag and drop -----------------------------------------------------------------------------

TEST_F(StripTest, DragFromLibraryInsertsIntoTheReel) {
    fill(reel_, {0, 1});
    reel_->Invalidate(TRUE);
    pump();
    // Library clip C (index 2) dropped onto the reel's second cell, Shift up: it takes
    // that cell's place.
    CPoint target = screen(reel_, 4 + 116 + 50, 40);
    drag(library_, CPoint(288 + 20, 30), target);
    EXPECT_EQ(reel_letters(), "ACB");
    EXPECT_EQ(reel_->m_nSel, 1);
    // The library took the focus at the button-down and told its parent.
    bool focus = false;
    for (auto [id, code] : parent_.commands) {
        focus |= id == 300 && code == static_cast<int>(SN_SETFOCUS);
    }
    EXPECT_TRUE(focus);
    // Below no clip it goes to the end; on the library itself nothing happens.
    drag(library_, CPoint(20, 30), screen(reel_, 480, 40));
    EXPECT_EQ(reel_letters(), "ACBA");
    drag(library_, CPoint(20, 30), screen(library_, 300, 100));
    EXPECT_EQ(reel_letters(), "ACBA");
    EXPECT_EQ(library_->GetCount(), kClipCount);
}

TEST_F(StripTest, DragWithinTheReelMovesClips) {
    struct {
        int from, to; // cells
        BOOL shiftUp;
        const char* result;
    } cases[] = {
        {0, 2, TRUE, "BCAD"},  // A on C takes C's former index
        {3, 1, TRUE, "ADBC"},  // D onto B
        {1, 1, TRUE, "ABCD"},  // a click that does not move changes nothing
        {1, 1, FALSE, "ACBD"}, // with Shift held it moves one place right
        {0, 3, FALSE, "BCDA"}, // after the last clip: the end
    };
    for (auto c : cases) {
        fill(reel_, {0, 1, 2, 3});
        reel_->m_nScroll = 0;
        reel_->m_bShiftUp = c.shiftUp;
        CPoint a(4 + c.from * 116 + 30, 30);
        CPoint b =
            c.from == c.to ? screen(reel_, a.x, a.y) : screen(reel_, 4 + c.to * 116 + 60, 30);
        drag(reel_, a, b);
        EXPECT_EQ(reel_letters(), c.result) << c.from << "->" << c.to << " shift up " << c.shiftUp;
    }
}

TEST_F(StripTest, DragCursorShowsWhetherTheTargetTakesClips) {
    HINSTANCE inst = AfxGetInstanceHandle();
    HCURSOR hReel = LoadCursor(inst, "REEL");
    HCURSOR hStop = LoadCursor(inst, "STOP");
    ASSERT_NE(hReel, 0);
    ASSERT_NE(hStop, 0);
    ASSERT_NE(hReel, hStop);
    struct {
        CPoint screenPoint;
        HCURSOR expected;
    } cases[] = {
        {screen(reel_, 100, 40), hReel},     // the reel
        {CPoint(590, 315), hReel},           // the drop button
        {CPoint(600, 450), hStop},           // the parent itself
        {screen(library_, 300, 100), hStop}, // the library
    };
    for (auto c : cases) {
        HCURSOR hArrow = LoadCursor(0, IDC_ARROW);
        SetCursor(hArrow);
        library_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(30, 30));
        // Up to 10 pixels (across plus down) leave the cursor alone.
        library_->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(36, 34));
        EXPECT_EQ(GetCursor(), hArrow);
        POINT p = c.screenPoint;
        library_->ScreenToClient(&p);
        library_->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(p.x, p.y));
        EXPECT_EQ(GetCursor(), c.expected) << c.screenPoint.x << "," << c.screenPoint.y;
        library_->SendMessage(WM_LBUTTONUP, 0, at(30, 30)); // back on itself: no drop
    }
    EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_ARROW));
}

TEST_F(StripTest, DropOnTheDropButtonRunsItsCommand) {
    fill(reel_, {0, 1, 2});
    reel_->m_nSel = 1;
    parent_.commands.clear();
    drag(library_, CPoint(30, 30), CPoint(590, 315));
    auto clicked = std::make_pair(302, static_cast<int>(BN_CLICKED));
    EXPECT_NE(std::find(parent_.commands.begin(), parent_.commands.end(), clicked),
              parent_.commands.end());
    EXPECT_EQ(reel_letters(), "AC"); // the command deleted the reel's selected clip
    // A record of the wrong size is ignored (and freed).
    parent_.commands.clear();
    auto* bad = new STRIPDROP{7, {0, 0}, nullptr};
    drop_->SendMessage(WM_STRIP_DROP, 300, reinterpret_cast<LPARAM>(bad));
    EXPECT_TRUE(parent_.commands.empty());
}

// ---- Keys and paging ---------------------------------------------------------------------------

TEST_F(StripTest, LeftAndRightWrapInTheLibraryButNotInTheReel) {
    fill(library_, {0, 1, 2, 3, 4, 5, 0, 1, 2});
    library_->SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(library_->m_nSel, 8); // the last clip, on the last page
    EXPECT_EQ(library_->m_nTop, 8);
    library_->SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(library_->m_nSel, 0);
    EXPECT_EQ(library_->m_nTop, 0);
    size_t before = beeps();
    library_->SendMessage(WM_KEYDOWN, 'X', 0);
    EXPECT_EQ(beeps(), before + 1);

    fill(reel_, {0, 1});
    before = beeps();
    reel_->SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(reel_->m_nSel, 0);
    reel_->SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(reel_->m_nSel, 1);
    reel_->SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(reel_->m_nSel, 1);
    EXPECT_EQ(beeps(), before + 2);
}

TEST_F(StripTest, LibraryPagingAndUpDown) {
    struct {
        int count, from;
        char op; // N next page, P previous page, U up, D down
        int to;
    } cases[] = {
        {9, 2, 'N', 8}, {9, 8, 'N', 0}, {9, 0, 'P', 8}, {9, 2, 'P', 8}, {9, 8, 'P', 0},
        {6, 2, 'N', 2}, {6, 2, 'P', 2}, // one page: a beep, the selection stays
        {7, 3, 'D', 6}, {7, 6, 'D', 2}, {7, 1, 'U', 5}, {7, 3, 'U', 6}, {9, 5, 'D', 8},
    };
    for (auto c : cases) {
        std::vector<int> clips;
        for (int i = 0; i < c.count; ++i) {
            clips.push_back(i);
        }
        fill(library_, clips);
        library_->m_nSel = static_cast<INT>(c.from);
        library_->EnsureVisible();
        size_t before = beeps();
        switch (c.op) {
        case 'N':
            library_->NextPage();
            break;
        case 'P':
            library_->PrevPage();
            break;
        case 'U':
            library_->SendMessage(WM_KEYDOWN, VK_UP, 0);
            break;
        case 'D':
            library_->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
            break;
        }
        EXPECT_EQ(library_->m_nSel, c.to) << c.count << " clips, " << c.op << " from " << c.from;
        EXPECT_EQ(library_->m_nTop, (c.to / 8) * 8);
        EXPECT_EQ(beeps(), before + (c.count <= 8 && (c.op == 'N' || c.op == 'P')));
    }
}

// ---- Scrolling ---------------------------------------------------------------------------------

TEST_F(StripTest, ReelScrollsInStepsAndRepaintsLikeAFullRedraw) {
    fill(reel_, {0, 1, 2, 3, 4, 5});
    reel_->m_bActive = TRUE;
    reel_->m_nSel = 2;
    reel_->Invalidate(TRUE);
    pump();
    EXPECT_FALSE(reel_->CanScroll(TRUE));
    ASSERT_TRUE(reel_->CanScroll(FALSE));
    auto strip_pixels = [&] {
        std::vector<uint32_t> px;
        for (int y = 300; y < 383; ++y) {
            for (int x = 20; x < 535; ++x) {
                px.push_back(pixel(x, y));
            }
        }
        return px;
    };
    int steps = 0;
    while (reel_->CanScroll(FALSE) && steps < 100) {
        reel_->Scroll(FALSE);
        ++steps;
        auto scrolled = strip_pixels();
        reel_->Invalidate(TRUE);
        pump();
        auto full = strip_pixels();
        for (size_t k = 0; k < full.size(); ++k) {
            ASSERT_EQ(scrolled[k], full[k]) << "after " << steps << " steps to the end, at ("
                                            << k % 515 << ", " << k / 515 << ")";
        }
    }
    // The last picture (x = 4 + 5 x 116 + scroll) stops 172 pixels or more from the edge.
    EXPECT_EQ(reel_->m_nScroll, -250);
    EXPECT_EQ(steps, 25);
    reel_->Scroll(FALSE); // no further
    EXPECT_EQ(reel_->m_nScroll, -250);
    while (reel_->CanScroll(TRUE)) {
        reel_->Scroll(TRUE);
        auto scrolled = strip_pixels();
        reel_->Invalidate(TRUE);
        pump();
        auto full = strip_pixels();
        for (size_t k = 0; k < full.size(); ++k) {
            ASSERT_EQ(scrolled[k], full[k]) << "at scroll " << reel_->m_nScroll << ", at ("
                                            << k % 515 << ", " << k / 515 << ")";
        }
    }
    EXPECT_EQ(reel_->m_nScroll, 0);

    // Selecting the last clip brings it into view and tells the editor.
    parent_.commands.clear();
    reel_->SelectLast();
    EXPECT_EQ(reel_->m_nSel, 5);
    CELLPOS p;
    reel_->GetItemPos(5, p);
    EXPECT_GE(p.x - 4, 0);
    EXPECT_LE(p.x + 116, 515);
    ASSERT_FALSE(parent_.commands.empty());
    EXPECT_EQ(parent_.commands.back(), std::make_pair(301, static_cast<int>(SN_CHANGED)));
    reel_->SelectFirst();
    EXPECT_EQ(reel_->m_nScroll, 0);
}

// ---- Delete and its files
// ------------------------------------------------------------------------

TEST_F(StripTest, SavingTheReelReclaimsTheCopiesItsRemovalsLeftUnnamed) {
    // A, its picture, B and its picture are copies the program made; C is the user's.
    // Recorded as the copy makes its entries: the file's name, size and time as written.
    for (const char* name : {"A.AVI", "A.BMP", "B.AVI", "B.BMP"}) {
        const auto stamp = kernel::file_stamp(std::string("C:\\CLIPS\\") + name);
        ASSERT_TRUE(stamp) << name;
        const std::string entry = "2|" + std::to_string(stamp->size) + "|" +
                                  std::to_string(stamp->mtime_ns) + "|0|0|" + stamp->name +
                                  "|D:\\CLIPS\\" + name;
        WritePrivateProfileString(kCopyRecordSection, name, entry.c_str(),
                                  "C:\\CLIPS\\VANTCOPY.INI");
    }
    fill(reel_, {0, 1, 0, 2});
    reel_->RemoveSelected(TRUE, TRUE); // A is still named by the third entry
    EXPECT_EQ(reel_letters(), "BAC");
    reel_->SaveReel();
    EXPECT_TRUE(exists("A.AVI"));
    reel_->m_nSel = 1;
    reel_->RemoveSelected(TRUE, TRUE); // the last entry naming A
    reel_->m_nSel = 1;
    reel_->RemoveSelected(TRUE, TRUE); // C
    EXPECT_EQ(reel_letters(), "B");
    EXPECT_EQ(reel_->m_nSel, 0);
    EXPECT_TRUE(exists("A.AVI")) << "nothing goes before the save";
    reel_->SaveReel();
    EXPECT_FALSE(exists("A.AVI"));
    EXPECT_FALSE(exists("A.BMP"));
    EXPECT_TRUE(exists("B.AVI"));
    EXPECT_TRUE(exists("C.AVI")) << "not the program's copy";
    EXPECT_TRUE(exists("C.BMP"));
    EXPECT_EQ(events("delete").size(), 2u);
    EXPECT_FALSE(IsRecordedCopy("C:\\CLIPS\\A.AVI"));

    // Another spelling of the same path still counts as the same file; a clip of another
    // type with the same name keeps the picture they share; an entry removed and put back
    // before the save keeps its files.
    std::filesystem::copy_file(clips_ / "B.AVI", clips_ / "B.MPG");
    delete reel_->m_pList;
    reel_->m_pList = new CMovieList;
    reel_->m_pList->AddTail(new CMovie("C:\\CLIPS\\B.AVI"));
    reel_->m_pList->AddTail(new CMovie("c:\\clips\\..\\CLIPS\\b.avi"));
    reel_->m_pList->AddTail(new CMovie("C:\\CLIPS\\B.MPG"));
    reel_->m_nSel = 0;
    reel_->RemoveSelected(TRUE, TRUE);
    reel_->SaveReel();
    EXPECT_TRUE(exists("B.AVI"));
    reel_->RemoveSelected(TRUE, TRUE);
    CMovie back("C:\\CLIPS\\B.AVI");
    reel_->InsertClip(&back, 0);
    reel_->SaveReel();
    EXPECT_TRUE(exists("B.AVI")) << "put back before the save";
    reel_->m_nSel = 0;
    reel_->RemoveSelected(TRUE, TRUE);
    reel_->SaveReel();
    EXPECT_FALSE(exists("B.AVI"));
    EXPECT_TRUE(exists("B.BMP")); // B.MPG shows it
    // A move within the reel and a removal without the file flag touch no file.
    reel_->RemoveSelected(TRUE, FALSE);
    reel_->SaveReel();
    EXPECT_TRUE(exists("B.MPG"));
    EXPECT_TRUE(exists("B.BMP"));
    EXPECT_EQ(reel_->m_nSel, -1);
    size_t before = beeps();
    reel_->RemoveSelected(TRUE, TRUE); // empty: a beep
    EXPECT_EQ(beeps(), before + 1);
}

TEST_F(StripTest, InsertFromLibraryGoesAfterOrBeforeTheSelection) {
    fill(reel_, {});
    CMovie c(dos(2).c_str()), d(dos(3).c_str());
    reel_->InsertFromLibrary(&c);
    EXPECT_EQ(reel_letters(), "C");
    EXPECT_EQ(reel_->m_nSel, 0);
    reel_->InsertFromLibrary(&d);
    EXPECT_EQ(reel_letters(), "CD");
    EXPECT_EQ(reel_->m_nSel, 1);
    reel_->m_bShiftUp = FALSE; // Shift held: before the selection
    reel_->InsertFromLibrary(&c);
    EXPECT_EQ(reel_letters(), "CCD");
    EXPECT_EQ(reel_->m_nSel, 1);
}

TEST_F(StripTest, ReelAndLibrarySwitchPaths) {
    fill(reel_, {1, 0});
    reel_->SaveReel();
    EXPECT_TRUE(std::filesystem::exists(data_ / "c" / "REEL.LST"));
    // Switching writes the reel first, then loads the other file (missing: empty).
    fill(reel_, {2, 3, 4});
    reel_->SetPath("C:\\OTHER.LST");
    EXPECT_EQ(reel_->GetCount(), 0);
    EXPECT_EQ(reel_->m_nSel, -1);
    reel_->SetPath("C:\\REEL.LST");
    EXPECT_EQ(reel_letters(), "CDE");
    EXPECT_EQ(reel_->m_nSel, 0);

    std::filesystem::create_directories(data_ / "c" / "TWO");
    for (const char* name : {"X.AVI", "Y.AVI"}) {
        std::filesystem::copy_file(clips_ / "A.AVI", data_ / "c" / "TWO" / name);
    }
    library_->m_nSel = 5;
    library_->SetPath("C:\\TWO");
    EXPECT_EQ(library_->GetCount(), 2);
    EXPECT_EQ(library_->m_nSel, 0);
    char value[64];
    GetPrivateProfileString(kSection, "MoviePath", "", value, sizeof value, kFile);
    EXPECT_STREQ(value, "C:\\TWO");
}

// ---- The Previewer
// -------------------------------------------------------------------------------

namespace {
struct PreviewProbe {
    HWND hParent = 0;
    RECT rcWindow{}, rcVideo{};
    uint32_t videoPixel = 0;
    bool pressDone = false;
    int ticks = 0;
};
PreviewProbe g_probe;

void CALLBACK ProbePreview(HWND hwnd, UINT, UINT id, DWORD) {
    HWND hPreview = GetDlgItem(g_probe.hParent, IDC_PREVIEW);
    if (!hPreview) {
        return;
    }
    ++g_probe.ticks;
    GetWindowRect(hPreview, &g_probe.rcWindow);
    HWND hVideo = GetWindow(GetDlgItem(hPreview, IDC_PREVIEW_DONE), GW_HWNDNEXT);
    if (hVideo) {
        GetWindowRect(hVideo, &g_probe.rcVideo);
        const host::Screen& s = host::screen();
        int x = (g_probe.rcVideo.left + g_probe.rcVideo.right) / 2;
        int y = (g_probe.rcVideo.top + g_probe.rcVideo.bottom) / 2;
        g_probe.videoPixel = s.pixels[size_t(y) * s.width + x] & 0xFFFFFF;
    }
    if (const char* shot = std::getenv("STRIPS_PREVIEW_SCREENSHOT")) {
        host::write_png(shot); // to look at the Previewer while it plays
    }
    if (g_probe.pressDone) {
        KillTimer(hwnd, id);
        HWND hDone = GetDlgItem(hPreview, IDC_PREVIEW_DONE);
        SendMessage(hPreview, WM_COMMAND, IDC_PREVIEW_DONE, MAKELONG(hDone, BN_CLICKED));
    }
}
} // namespace

TEST_F(StripTest, PreviewerPlaysAClipUntilDone) {
    for (bool small : {false, true}) {
        WritePrivateProfileString(kSection, "Small", small ? "1" : "0", kFile);
        g_probe = {};
        g_probe.hParent = parent_.m_hWnd;
        g_probe.pressDone = true;
        SetTimer(parent_.m_hWnd, 7, 500, ProbePreview);
        DWORD start = GetTickCount();
        library_->m_nSel = 0;
        library_->View();
        DWORD elapsed = GetTickCount() - start;
        EXPECT_LT(elapsed, 1500u) << "Done stops the two-second clip";
        EXPECT_EQ(GetDlgItem(parent_.m_hWnd, IDC_PREVIEW), 0) << "the window is gone";
        EXPECT_EQ(library_->m_pPreview, nullptr);
        EXPECT_EQ(g_probe.rcWindow.right - g_probe.rcWindow.left, 330);
        EXPECT_EQ(g_probe.rcVideo.right - g_probe.rcVideo.left, small ? 160 : 320);
        EXPECT_EQ(g_probe.rcVideo.left - g_probe.rcWindow.left - 1, small ? 85 : 5);
        EXPECT_TRUE(similar(g_probe.videoPixel, kRed)) << std::hex << g_probe.videoPixel;
        RECT rcClip;
        GetClipCursor(&rcClip);
        EXPECT_EQ(rcClip.right - rcClip.left, 640) << "the pointer is free again";
    }
}

TEST_F(StripTest, PreviewerPlaysTheReelThenTheLibraryWhenEmpty) {
    // Two clips play to their ends, one after the other.
    fill(reel_, {0, 1});
    g_probe = {};
    g_probe.hParent = parent_.m_hWnd;
    SetTimer(parent_.m_hWnd, 7, 500, ProbePreview);
    DWORD start = GetTickCount();
    reel_->View();
    KillTimer(parent_.m_hWnd, 7);
    EXPECT_GE(GetTickCount() - start, 4000u);
    EXPECT_TRUE(similar(g_probe.videoPixel, kRed));

    // Done during the first clip of a list plays no further clip.
    g_probe = {};
    g_probe.hParent = parent_.m_hWnd;
    g_probe.pressDone = true;
    SetTimer(parent_.m_hWnd, 7, 500, ProbePreview);
    start = GetTickCount();
    reel_->View();
    EXPECT_LT(GetTickCount() - start, 1500u);

    // An empty reel plays every library clip (six of two seconds).
    fill(reel_, {});
    trace_mark_ = read_file(trace_file()).size();
    start = GetTickCount();
    reel_->View();
    EXPECT_GE(GetTickCount() - start, 12000u);
}

TEST_F(StripTest, PanelTextShortensLongPaths) {
    CClientDC dc(&parent_);
    const char* kLong = "C:\\A\\VERY\\DEEP\\DIRECTORY\\OF\\FILM\\CLIPS\\OF\\THE\\SEA\\CLIP01.AVI";
    EXPECT_EQ(std::string(CPreviewWnd::ShortenPanelText(&dc, kLong, 250)), "C:\\...\\CLIP01");
    EXPECT_EQ(std::string(CPreviewWnd::ShortenPanelText(&dc, "C:\\CLIP01.AVI", 250)),
              "C:\\CLIP01.AVI");
    CString done;
    ASSERT_TRUE(done.LoadString(361));
    EXPECT_EQ(std::string(done), "Done");
}

} // namespace media_test
