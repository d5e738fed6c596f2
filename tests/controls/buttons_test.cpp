// The bitmap push buttons on a real dialog: pictures by state with their fallbacks, the
// layouts, the default role moving between buttons, the arrow's repeat loop and the
// animated picture's frames.
#include "fixture.h"

namespace controls_test {
namespace {

// Records the frames drawn while pressed.
class CRecordingPicture : public CAnimatedPicture {
public:
    using CAnimatedPicture::CAnimatedPicture;
    std::vector<int> drawn;
    void OnFrameDrawn(int nFrame) override { drawn.push_back(nFrame); }
};

class CButtonsDialog : public CRecordingDialog {
public:
    CButtonsDialog()
        : CRecordingDialog("BUTTONS"), m_btnOK("ok", 1, 1), m_btnCancel("Cancel", 1, 0),
          m_btnHelp("help", 1, 0), m_btnPlain("NoDown", 1, 0), m_btnPassword("password", 0, 0),
          m_arrow("ArrowL"), m_roller("RollerL") {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_btnOK.AttachDlgItem(IDOK, this);
        m_btnCancel.AttachDlgItem(IDCANCEL, this);
        m_btnHelp.AttachDlgItem(103, this);
        m_btnPlain.AttachDlgItem(104, this);
        m_btnPassword.AttachDlgItem(105, this);
        m_arrow.SubclassDlgItem(110, this);
        m_roller.SubclassDlgItem(111, this);
        return TRUE;
    }

    CDibButton m_btnOK, m_btnCancel, m_btnHelp, m_btnPlain, m_btnPassword;
    CArrowButton m_arrow;
    CRecordingPicture m_roller;
};

class Buttons : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        dlg = std::make_unique<CButtonsDialog>();
        ASSERT_TRUE(dlg->Create("BUTTONS"));
        dlg->ShowWindow(SW_SHOW);
        pump(*dlg);
    }
    void TearDown() override {
        dlg.reset();
        ControlsTest::TearDown();
    }
    bool showsPicture(CDibButton& b, const CDib& dib) {
        return shows(b, b.m_ptPicture.x, b.m_ptPicture.y, dib);
    }
    std::unique_ptr<CButtonsDialog> dlg;
};

TEST_F(Buttons, PicturesFollowTheStateWithTheirFallbacks) {
    CDibButton& ok = dlg->m_btnOK;
    ASSERT_TRUE(ok.m_dibUp.IsValid() && ok.m_dibDown.IsValid() && ok.m_dibGrey.IsValid());
    EXPECT_TRUE(showsPicture(ok, ok.m_dibUp));

    // Pressed: the "D" picture in a sunken key.
    ok.SendMessage(BM_SETSTATE, TRUE);
    EXPECT_TRUE(showsPicture(ok, ok.m_dibDown));
    EXPECT_EQ(client_px(ok, 0, 0), kBlack);
    EXPECT_EQ(client_px(ok, 1, 1), kGrey);
    ok.SendMessage(BM_SETSTATE, FALSE);
    EXPECT_TRUE(showsPicture(ok, ok.m_dibUp));

    // Without a "D" picture a pressed button looks released: "U" in a raised key.
    CDibButton& plain = dlg->m_btnPlain;
    ASSERT_FALSE(plain.m_dibDown.IsValid());
    ASSERT_TRUE(plain.m_dibUp.IsValid());
    plain.SendMessage(BM_SETSTATE, TRUE);
    EXPECT_TRUE(showsPicture(plain, plain.m_dibUp));
    EXPECT_EQ(client_px(plain, 0, 0), kWhite);
    EXPECT_EQ(client_px(plain, 1, 1), kFace);
    plain.SendMessage(BM_SETSTATE, FALSE);

    // Disabled with a "G" picture: the grey picture and a dark grey caption.
    ok.EnableWindow(FALSE);
    pump(*dlg);
    EXPECT_TRUE(showsPicture(ok, ok.m_dibGrey));
    EXPECT_GT(count(ok, ok.m_rcCaption, kGrey), 0);
    EXPECT_EQ(count(ok, ok.m_rcCaption, kBlack), 0);

    // Disabled without one: the normal picture, the caption in the current (black) colour.
    CDibButton& help = dlg->m_btnHelp;
    ASSERT_FALSE(help.m_dibGrey.IsValid());
    help.EnableWindow(FALSE);
    pump(*dlg);
    EXPECT_TRUE(showsPicture(help, help.m_dibUp));
    EXPECT_GT(count(help, help.m_rcCaption, kBlack), 0);
}

TEST_F(Buttons, LayoutCentresPictureAndCaptionAsOneGroup) {
    struct Row {
        int layout, W, H, tw, th;
        CPoint picture;
        CRect caption;
    };
    const Row rows[] = {
        // Picture left: a caption wider than the button gives a negative start, truncated
        // toward zero (W 40, tw 50: x0 = -43 / 2 = -21).
        {1, 40, 30, 50, 13, CPoint(-21, 2), CRect(12, 8, 62, 21)},
        {1, 80, 32, 20, 13, CPoint(13, 3), CRect(46, 9, 66, 22)},
        // Picture above, three equal gaps.
        {0, 80, 60, 30, 13, CPoint(24, 7), CRect(25, 40, 55, 53)},
        // Too short: the gap is negative (-9 / 3) and the picture starts above the client.
        {0, 60, 30, 40, 13, CPoint(14, -3), CRect(10, 20, 50, 33)},
        // Any layout other than 1 puts the picture above.
        {7, 80, 60, 30, 13, CPoint(24, 7), CRect(25, 40, 55, 53)},
    };
    for (const Row& r : rows) {
        CPoint pt;
        CRect rc;
        CDibButton::ComputeLayout(r.layout, r.W, r.H, CSize(r.tw, r.th), pt, rc);
        EXPECT_EQ(pt, r.picture) << r.layout << " " << r.W << "x" << r.H;
        EXPECT_EQ(rc, r.caption) << r.layout << " " << r.W << "x" << r.H;
    }

    // A real button measures its caption in the shared button font.
    for (CDibButton* b : {&dlg->m_btnOK, &dlg->m_btnPassword}) {
        CRect client;
        b->GetClientRect(&client);
        CClientDC dc(b);
        dc.SelectObject(CDibCaptionButton::GetButtonFont());
        const CSize size = MeasureCaption(dc, b->GetWindowText(),
                                          b->m_nLayout == 1 ? client.Width() : client.Width() - 6);
        CPoint pt;
        CRect rc;
        CDibButton::ComputeLayout(b->m_nLayout, client.Width(), client.Height(), size, pt, rc);
        EXPECT_EQ(b->m_ptPicture, pt);
        EXPECT_EQ(b->m_rcCaption, rc);
        EXPECT_GT(rc.Width(), 0);
    }
    // The font is the one of [Buttons] in control.ini: Arial, 11 pixels.
    LOGFONT lf{};
    ASSERT_NE(CDibCaptionButton::GetButtonFont(), nullptr);
    CDibCaptionButton::GetButtonFont()->GetObject(sizeof(lf), &lf);
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfCharSet, 0);
    EXPECT_EQ(lf.lfOutPrecision, 3);
    EXPECT_EQ(lf.lfClipPrecision, 2);
    EXPECT_EQ(lf.lfQuality, 1);
    EXPECT_EQ(lf.lfPitchAndFamily, 0x16);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
}

TEST_F(Buttons, ButtonFontComesFromControlIni) {
    CDibCaptionButton::DeleteSharedFonts();
    WritePrivateProfileString("Buttons", "Font", "Liberation Serif", "control.ini");
    WritePrivateProfileString("Buttons", "IsJapanese", "1", "control.ini");
    CDibButton b("ok", 1, 0);
    LOGFONT lf{};
    ASSERT_NE(CDibCaptionButton::GetButtonFont(), nullptr);
    CDibCaptionButton::GetButtonFont()->GetObject(sizeof(lf), &lf);
    EXPECT_STREQ(lf.lfFaceName, "Liberation Serif");
    EXPECT_EQ(lf.lfCharSet, 128);
    WritePrivateProfileString("Buttons", nullptr, nullptr, "control.ini");
}

TEST_F(Buttons, DefaultRoleMovesWithTheFocusAndEnterActivatesIt) {
    CDibButton& ok = dlg->m_btnOK;
    CDibButton& cancel = dlg->m_btnCancel;
    ASSERT_EQ(CWnd::GetFocus(), &ok);
    EXPECT_TRUE(ok.m_bDefault);
    EXPECT_FALSE(cancel.m_bDefault);
    EXPECT_EQ(client_px(ok, 0, 0), kBlack); // the default key's black outline
    EXPECT_EQ(client_px(cancel, 0, 0), kWhite);

    cancel.SetFocus();
    pump(*dlg);
    EXPECT_FALSE(ok.m_bDefault);
    EXPECT_TRUE(cancel.m_bDefault);
    EXPECT_EQ(client_px(ok, 0, 0), kWhite);
    EXPECT_EQ(client_px(cancel, 0, 0), kBlack);
    EXPECT_EQ(dlg->GetDefID(), MAKELONG(IDCANCEL, DC_HASDEFID));

    press(VK_RETURN, 0x0D);
    pump(*dlg);
    EXPECT_EQ(dlg->nCancel, 1);
    EXPECT_EQ(dlg->nOK, 0);
}

TEST_F(Buttons, ClearStateDropsTheDefaultLook) {
    CDibButton& ok = dlg->m_btnOK;
    ASSERT_TRUE(ok.m_bDefault);
    EXPECT_EQ(ok.SendMessage(WM_CLEARSTATE), 0);
    EXPECT_FALSE(ok.m_bDefault);
    EXPECT_EQ(client_px(ok, 0, 0), kWhite); // redrawn at once
}

TEST_F(Buttons, ArrowWithItsReleaseAlreadyQueuedClicksOnce) {
    CArrowButton& arrow = dlg->m_arrow;
    EXPECT_TRUE(shows(arrow, 0, 0, arrow.m_dibUp));
    click(arrow, 6, 10);
    pump(*dlg);
    EXPECT_EQ(dlg->Clicks(110), 1);
    EXPECT_FALSE(arrow.m_bTracking);
    EXPECT_FALSE(arrow.m_bStopRepeat);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    arrow.EnableWindow(FALSE);
    pump(*dlg);
    EXPECT_TRUE(shows(arrow, 0, 0, arrow.m_dibGrey));
}

TEST_F(Buttons, AnimatedPictureStepsWrapAndRepaintsShowFrameOne) {
    CRecordingPicture& roller = dlg->m_roller;
    ASSERT_EQ(roller.m_frames.GetCount(), 3);
    const CDib& f1 = *static_cast<CDib*>(roller.m_frames.GetAt(roller.m_frames.FindIndex(0)));
    const CDib& f2 = *static_cast<CDib*>(roller.m_frames.GetAt(roller.m_frames.FindIndex(1)));
    const CDib& f3 = *static_cast<CDib*>(roller.m_frames.GetAt(roller.m_frames.FindIndex(2)));
    EXPECT_TRUE(shows(roller, 0, 0, f1));
    EXPECT_FALSE(shows(roller, 0, 0, f2)); // the frames differ

    roller.StepForward();
    EXPECT_TRUE(shows(roller, 0, 0, f2));
    roller.Invalidate();
    pump(*dlg);
    EXPECT_TRUE(shows(roller, 0, 0, f1)); // a repaint always shows frame 1
    roller.StepForward();
    EXPECT_TRUE(shows(roller, 0, 0, f3)); // ... and the current frame stayed
    roller.StepForward();
    EXPECT_TRUE(shows(roller, 0, 0, f1)); // wraps round
    roller.StepBack();
    EXPECT_TRUE(shows(roller, 0, 0, f3)); // and back
    {
        CClientDC dc(&roller);
        roller.StepBack(&dc);
    }
    EXPECT_TRUE(shows(roller, 0, 0, f2));

    // Pressed: the whole series, then frame 1 again.
    roller.SendMessage(BM_SETSTATE, TRUE);
    EXPECT_EQ(roller.drawn, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_TRUE(shows(roller, 0, 0, f1));
    roller.SendMessage(BM_SETSTATE, FALSE);

    // It never keeps the focus.
    dlg->m_btnCancel.SetFocus();
    roller.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &dlg->m_btnCancel);
}

TEST_F(Buttons, AnimatedPictureWithOneOrNoFrames) {
    CAnimatedPicture one("OneFrame");
    ASSERT_EQ(one.m_frames.GetCount(), 1);
    const POSITION head = one.m_frames.GetHeadPosition();
    one.StepForward();
    EXPECT_EQ(one.m_posCurrent, head);
    one.StepBack();
    EXPECT_EQ(one.m_posCurrent, head);

    CAnimatedPicture none("NoSuchPicture");
    EXPECT_EQ(none.m_frames.GetCount(), 0);
    none.StepForward();
    none.StepBack();
    EXPECT_EQ(none.m_posCurrent, nullptr);
}

// ---- The repeat loop while the button is held ---------------------------------------------

class ArrowHeld : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        ASSERT_TRUE(host.CreateHost(kScriptButtonX - 10, kScriptButtonY - 10, 60, 60));
        ASSERT_TRUE(arrow.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 23, 32),
                                 &host, 7));
        pump();
    }
    void TearDown() override {
        arrow.DestroyWindow();
        host.DestroyWindow();
        ControlsTest::TearDown();
    }
    void hold() {
        POINT pt{6, 10};
        arrow.ClientToScreen(&pt);
        mouse(host::InputKind::MouseMove, pt.x, pt.y);
        mouse(host::InputKind::ButtonDown, pt.x, pt.y);
        pump();
    }
    CHostWnd host;
    CArrowButton arrow{"ArrowR"};
};

TEST_F(ArrowHeld, RepeatsUntilTheHandlerDisablesIt) {
    arrow.m_pFocusWnd = &host;
    host.pContext = &arrow;
    host.pfnOnClick = [](CHostWnd* pWnd, UINT) {
        if (pWnd->clicks.size() == 2) // the third
            static_cast<CArrowButton*>(pWnd->pContext)->EnableWindow(FALSE);
    };
    hold();
    EXPECT_EQ(host.clicks.size(), 3u);
    EXPECT_FALSE(arrow.m_bTracking);
    EXPECT_FALSE(arrow.m_bStopRepeat);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetFocus(), &host);
    POINT pt{6, 10};
    arrow.ClientToScreen(&pt);
    mouse(host::InputKind::ButtonUp, pt.x, pt.y);
    pump();
    EXPECT_EQ(host.clicks.size(), 3u); // the release of a disabled button clicks nothing
}

TEST_F(ArrowHeld, ReleaseQueuedByTheHandlerEndsTheLoop) {
    host.pContext = &arrow;
    host.pfnOnClick = [](CHostWnd* pWnd, UINT) {
        if (pWnd->clicks.size() == 1) { // the second
            POINT pt{6, 10};
            static_cast<CArrowButton*>(pWnd->pContext)->ClientToScreen(&pt);
            mouse(host::InputKind::ButtonUp, pt.x, pt.y);
        }
    };
    hold();
    // Two repeats, then the release's own click.
    EXPECT_EQ(host.clicks.size(), 3u);
    EXPECT_FALSE(arrow.m_bTracking);
}

TEST_F(ArrowHeld, DoubleClickNotifiesTheParent) {
    arrow.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELONG(6, 10));
    ASSERT_GE(host.doubleClicks.size(), 1u);
    EXPECT_EQ(host.doubleClicks[0], 7u);
}

TEST_F(ArrowHeld, OnlyAPointerStrictlyInsideRepeats) {
    // The events script presses the button on its top pixel row, then strictly inside,
    // each for kScriptHoldMs.
    host::let_time_pass(kScriptStart - host::now_ms());
    ASSERT_EQ(host::now_ms(), kScriptStart);
    pump();
    EXPECT_GE(host::now_ms(), kScriptStart + kScriptHoldMs);
    EXPECT_EQ(host.clicks.size(), 1u); // the release alone

    host.clicks.clear();
    host::let_time_pass(kScriptStart2 - host::now_ms());
    ASSERT_EQ(host::now_ms(), kScriptStart2);
    pump();
    EXPECT_GT(host.clicks.size(), 100u); // about one a millisecond, nothing paces it
    EXPECT_FALSE(arrow.m_bTracking);
}

} // namespace
} // namespace controls_test
