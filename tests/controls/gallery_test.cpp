// The gallery: every control of the toolkit in each of its states on one window, written
// as gallery.png into the build folder, for a person to look at.
#include "fixture.h"

#include <cstdlib>
#include <memory>

namespace controls_test {
namespace {

// Keeps the host window and the controls made on it. The order of the controls vector is a
// contract: the test finds controls again by their index and casts them to the type made at that
// place.
class Gallery : public ControlsTest {
protected:
    // Draws a control now as its DrawItem sees the state, on the light grey face.
    void Draw(CButton& b, UINT state) {
        CClientDC dc(&b);
        // DrawItem is called directly with an invented state, so a control can be shown pressed or
        // focused without being so. The window itself knows nothing of it, and its next repaint
        // shows the real state again.
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(b.GetDlgCtrlID());
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hwndItem = b.m_hWnd;
        dis.hDC = dc.GetSafeHdc();
        b.GetClientRect(&dis.rcItem);
        // DrawItem paints over whatever the window already shows, so the face is filled first to
        // clear an earlier drawing.
        dc.FillRect(&dis.rcItem,
                    CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))));
        b.DrawItem(&dis);
    }
    template <class T, class... Args>
    T& Make(const char* caption, const CRect& rc, Args&&... args) {
        // The reference stays good after the move below, because moving the unique_ptr does not
        // move the control. Ids run from 1000 in creation order, so the index of a control is its
        // id less 1000.
        auto p = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *p;
        EXPECT_TRUE(ref.Create(caption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, &host,
                               static_cast<UINT>(1000 + controls.size())));
        // Compiled only for types derived from CDibCaptionButton, so the arrow and animated
        // picture types need no Layout of their own.
        if constexpr (std::is_base_of_v<CDibCaptionButton, T>)
            ref.Layout();
        controls.push_back(std::move(p));
        return ref;
    }
    void Text(int x, int y, const char* text) {
        CClientDC dc(&host);
        dc.SelectObject(CDibCaptionButton::GetButtonFont());
        dc.SetBkColor(kLightGrey);
        dc.TextOut(x, y, text);
    }
    void TearDown() override {
        // The controls go while their parent window still exists, and the base TearDown comes last
        // because it shuts down the library that both need.
        controls.clear();
        host.DestroyWindow();
        ControlsTest::TearDown();
    }
    CHostWnd host;
    std::vector<std::unique_ptr<CWnd>> controls;
};

TEST_F(Gallery, RendersEveryControlInEveryState) {
    ASSERT_TRUE(host.CreateHost(0, 0, 800, 600));
    pump();
    {
        // Filled after the pump, so that the host's first paint cannot wipe the grey out again.
        CClientDC dc(&host);
        CRect all(0, 0, 800, 600);
        dc.FillRect(&all, CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))));
    }
    struct State {
        const char* name;
        UINT flags;
        // Serves two purposes: for push buttons it sets m_bDefault, for check boxes and radio
        // buttons it sets the check.
        bool isDefault;
    };
    const State states[] = {{"normal", 0, false},
                            {"pressed", ODS_SELECTED, false},
                            {"disabled", ODS_DISABLED, false},
                            {"default", 0, true},
                            {"focused", ODS_FOCUS, true}};
    // Columns are 86 pixels apart and the controls 80 wide: column 2 spans 262 to 342 and its
    // heading starts at 268.
    for (int i = 0; i < 5; ++i)
        Text(96 + i * 86, 2, states[i].name);

    // Push buttons, picture left and picture above.
    struct Push {
        const char* base;
        const char* caption;
        int layout;
        int height;
    };
    // The layout number 1 puts the picture left of the caption and 0 puts it above, hence the
    // taller rows. With 4 pixels between rows, y goes from 18 to 18 + 3 * 34 + 2 * 66 = 252.
    const Push pushes[] = {{"ok", "OK", 1, 30},
                           {"Cancel", "Cancel", 1, 30},
                           {"help", "&Help", 1, 30},
                           {"password", "Set &Password...", 0, 62},
                           {"backdrop", "Choose &Backdrop...", 0, 62}};
    int y = 18;
    for (const Push& p : pushes) {
        Text(6, y + p.height / 2 - 6, p.base);
        for (int i = 0; i < 5; ++i) {
            auto& b = Make<CDibButton>(p.caption, CRect(90 + i * 86, y, 170 + i * 86, y + p.height),
                                       p.base, p.layout, FALSE);
            // Set before Draw, because the default look comes from the member while the other
            // states come from the flags.
            b.m_bDefault = states[i].isDefault;
            Draw(b, states[i].flags);
        }
        y += p.height + 4;
    }

    // Check boxes and radio buttons.
    const State toggleStates[] = {{"normal", 0, false},
                                  {"checked", 0, true},
                                  {"pressed", ODS_SELECTED, false},
                                  {"disabled", ODS_DISABLED, true},
                                  {"focused", ODS_FOCUS, true}};
    y += 4;
    for (int i = 0; i < 5; ++i)
        Text(96 + i * 86, y, toggleStates[i].name);
    y += 16;
    for (const char* base : {"Check", "Radio"}) {
        Text(6, y + 4, base);
        for (int i = 0; i < 5; ++i) {
            auto& t = Make<CDibToggleButton>(base[0] == 'C' ? "Sound" : "Random",
                                             CRect(90 + i * 86, y, 170 + i * 86, y + 20), base);
            t.SetChecked(toggleStates[i].isDefault);
            Draw(t, toggleStates[i].flags);
        }
        y += 24;
    }

    // Arrow keys: normal, pressed, disabled.
    y += 6;
    Text(6, y + 6, "arrows");
    int x = 90;
    for (const char* base : {"ArrowL", "ArrowR", "VantleArrowL", "VantleArrowR"}) {
        const bool wide = base[0] == 'V';
        // The upright keys are 13 x 22 and the wide ones 22 x 13; steps of 17 and 26 leave 4
        // pixels between keys in both cases. The redraw loop further down must go through these
        // flags in the same order.
        for (UINT flags : {UINT(0), UINT(ODS_SELECTED), UINT(ODS_DISABLED)}) {
            auto& a = Make<CArrowButton>(
                "", CRect(x, y, x + (wide ? 22 : 13), y + (wide ? 13 : 22)), base);
            Draw(a, flags);
            x += wide ? 26 : 17;
        }
        x += 8;
    }

    // Spin controls: normal, disabled, an arrow held; labels enabled and disabled.
    x = 90;
    y += 34;
    Text(6, y, "spin, label");
    // The spin controls and labels are locals, so they are destroyed when the test body ends,
    // before TearDown destroys the host. They stay out of the controls vector and do not disturb
    // its indexes.
    CSpinControl spins[3] = {CSpinControl(10, 100, 0, FALSE), CSpinControl(10, 100, 0, FALSE),
                             CSpinControl(10, 100, 0, FALSE)};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(spins[i].Create("", WS_CHILD | WS_VISIBLE,
                                    CRect(x + i * 60, y, x + i * 60 + 50, y + 16), &host,
                                    static_cast<UINT>(900 + i)));
    for (CSpinControl& spin : spins)
        spin.m_edit.SetFont(CDibCaptionButton::GetButtonFont());
    spins[1].EnableWindow(FALSE);
    CLabel labels[2] = {CLabel(0), CLabel(0)};
    ASSERT_TRUE(labels[0].Create("Interval (seconds)", WS_CHILD | WS_VISIBLE,
                                 CRect(x + 190, y, x + 300, y + 14), &host, 910));
    ASSERT_TRUE(labels[1].Create("Disabled label", WS_CHILD | WS_VISIBLE,
                                 CRect(x + 310, y, x + 410, y + 14), &host, 911));
    labels[1].EnableWindow(FALSE);

    // A Group3d frame round a check box and two radio buttons.
    y += 22;
    // A bare window with no object to own it; it is destroyed along with its parent, the host.
    // SetUp has registered its class.
    const HWND hFrame = CreateWindow(kGroup3dClass, "Options", WS_CHILD | WS_VISIBLE, 90, y, 170,
                                     96, host.m_hWnd, 0, hInstance, nullptr);
    ASSERT_NE(hFrame, 0);
    ::SendMessage(hFrame, WM_SETFONT, CDibCaptionButton::GetButtonFont()->GetSafeHandle(), 0);
    auto& c1 = Make<CDibCheckBox>("Play sound", CRect(104, y + 16, 240, y + 36), "Check");
    auto& r1 = Make<CDibRadioButton>("Random order", CRect(104, y + 38, 240, y + 58), "Radio");
    auto& r2 = Make<CDibRadioButton>("Reel order", CRect(104, y + 60, 240, y + 80), "Radio");
    // Real state rather than drawing flags: this group is not redrawn later, so the paint cycle
    // itself has to show the checks.
    c1.SetChecked(TRUE);
    r1.SetChecked(TRUE);
    (void)r2;

    // The editor's command buttons (picture left, 74 x 41), normal and pressed.
    x = 280;
    for (const char* base : {"about", "Setup", "insert", "delete", "preview"}) {
        Make<CDibButton>(base, CRect(x, y, x + 74, y + 41), base, 1, FALSE);
        auto& p = Make<CDibButton>(base, CRect(x, y + 45, x + 74, y + 86), base, 1, FALSE);
        // BM_SETSTATE changes the button's own state, which outlasts the coming paint cycle; a
        // pressed look made with Draw would not.
        p.SendMessage(BM_SETSTATE, TRUE);
        x += 78;
    }

    // Rollers and film bands, every frame.
    for (int n = 0; n < 3; ++n) {
        // These six must remain the last controls made, because the stepping loop below counts
        // them back from the end of the vector.
        for (int side = 0; side < 2; ++side) {
            Make<CAnimatedPicture>(
                "", CRect(700 + side * 26, 18 + n * 116, 722 + side * 26, 128 + n * 116),
                side ? "RollerR" : "RollerL");
        }
    }
    // Lets the pending paints happen now, so they cannot overwrite the drawings that follow.
    pump();
    // Redraw the state pictures over whatever the paint cycle drew.
    size_t k = 0;
    // From here k walks the vector in creation order: 25 push buttons, 10 toggles, then 12 arrow
    // keys. A control added among them above needs a matching step here, or the later ones get the
    // wrong state.
    for (const Push& p : pushes) {
        (void)p;
        for (int i = 0; i < 5; ++i)
            Draw(*static_cast<CButton*>(controls[k++].get()), states[i].flags);
    }
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 5; ++i)
            Draw(*static_cast<CButton*>(controls[k++].get()), toggleStates[i].flags);
    for (int a = 0; a < 4; ++a)
        for (UINT flags : {UINT(0), UINT(ODS_SELECTED), UINT(ODS_DISABLED)})
            Draw(*static_cast<CButton*>(controls[k++].get()), flags);
    spins[2].m_btnUp.SendMessage(BM_SETSTATE, TRUE);
    // Frames 1, 2 and 3 of each roller, one row each (a repaint shows frame 1).
    for (size_t i = controls.size() - 6; i < controls.size(); ++i) {
        // The pairs advance by their row: offsets 0 and 1 step 0 times, 2 and 3 once, 4 and 5
        // twice. No pump may follow, as a repaint would return them to frame 1.
        auto* pic = static_cast<CAnimatedPicture*>(controls[i].get());
        for (size_t s = 0; s < (i - (controls.size() - 6)) / 2; ++s)
            pic->StepForward();
    }
    {
        // The film bands.
        CClientDC dc(&host);
        // The bands land at y = 514, 528, 542 and 556; being 10 pixels high, they stay 4 apart.
        for (int n = 1; n <= 4; ++n) {
            char name[16];
            std::snprintf(name, sizeof(name), "Strip%d", n);
            CDib strip(AfxGetInstanceHandle(), name);
            strip.Draw(&dc, 90, 500 + n * 14, FALSE);
        }
    }

    const char* dir = std::getenv("VANTLE_BINARY_DIR");
    const std::string path = std::string(dir ? dir : "/tmp") + "/gallery.png";
    // The test asserts that the windows are created and the file is written; whether the drawings
    // look right is left to the viewer.
    ASSERT_TRUE(host::write_png(path)) << path;
    std::printf("gallery: %s\n", path.c_str());
}

} // namespace
} // namespace controls_test
