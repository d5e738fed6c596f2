// Bitmap check boxes, radio buttons and Group3d frames on a real dialog.
#include "options_dialog.h"

namespace controls_test {
namespace {

bool ShowsToggle(CDibToggleButton& t, const CDib& dib) {
    return ControlsTest::shows(t, t.m_ptPicture.x, t.m_ptPicture.y, dib);
}

TEST_F(Options, CheckBoxTogglesOnReleaseInsideAndOnTheSpaceBar) {
    CDibCheckBox& chk = dlg->m_chkLoud;
    EXPECT_FALSE(chk.m_bChecked);
    EXPECT_TRUE(ShowsToggle(chk, chk.m_dibUp));

    click(chk, 5, 5);
    pump(*dlg);
    EXPECT_EQ(chk.m_bChecked, 1);
    EXPECT_EQ(dlg->Clicks(120), 1);
    EXPECT_TRUE(ShowsToggle(chk, chk.m_dibChecked)); // the release's redraw shows it
    ASSERT_EQ(CWnd::GetFocus(), &chk);

    press(VK_SPACE, ' ');
    pump(*dlg);
    EXPECT_EQ(chk.m_bChecked, 0);
    EXPECT_EQ(dlg->Clicks(120), 2);

    // Releasing any other key changes nothing.
    for (UINT vk : {UINT(VK_RETURN), UINT('A'), UINT(VK_TAB)})
        chk.SendMessage(WM_KEYUP, vk, 1);
    EXPECT_EQ(chk.m_bChecked, 0);

    // A press released outside the box neither toggles nor clicks (long enough after the
    // last click not to make a double click).
    host::let_time_pass(2000);
    POINT in{5, 5}, out{5, 60};
    chk.ClientToScreen(&in);
    chk.ClientToScreen(&out);
    mouse(host::InputKind::MouseMove, in.x, in.y);
    mouse(host::InputKind::ButtonDown, in.x, in.y);
    mouse(host::InputKind::MouseMove, out.x, out.y);
    mouse(host::InputKind::ButtonUp, out.x, out.y);
    pump(*dlg);
    EXPECT_EQ(chk.m_bChecked, 0);
    EXPECT_EQ(dlg->Clicks(120), 2);

    // Never the default button.
    EXPECT_FALSE(chk.m_bDefault);
    EXPECT_TRUE(dlg->m_btnOK.m_bDefault);
}

TEST_F(Options, CheckBoxTakesEveryClickOfAQuickSeries) {
    // Clicks in quick succession make double clicks; each one still toggles once and
    // tells the dialog, so the box ends as the number of clicks says.
    CDibCheckBox& chk = dlg->m_chkLoud;
    host::let_time_pass(2000);
    for (int n = 1; n <= 3; ++n) {
        click(chk, 5, 5);
        pump(*dlg);
        EXPECT_EQ(chk.m_bChecked, n % 2) << n << " clicks";
        EXPECT_EQ(dlg->Clicks(120), n) << n << " clicks";
    }
    EXPECT_TRUE(ShowsToggle(chk, chk.m_dibChecked));
}

TEST_F(Options, CheckBoxIgnoresClearStateAndShowsGreyWhileDisabled) {
    CDibCheckBox& chk = dlg->m_chkLoud;
    chk.SetChecked(5);
    EXPECT_EQ(chk.m_bChecked, 1);
    pump(*dlg);
    EXPECT_TRUE(ShowsToggle(chk, chk.m_dibChecked));
    EXPECT_EQ(chk.SendMessage(WM_CLEARSTATE), 0);
    EXPECT_EQ(chk.m_bChecked, 1);

    chk.EnableWindow(FALSE);
    pump(*dlg);
    EXPECT_TRUE(ShowsToggle(chk, chk.m_dibGrey));
    EXPECT_GT(count(chk, chk.m_rcCaption, kGrey), 0);
    EXPECT_EQ(count(chk, chk.m_rcCaption, kBlack), 0);
    chk.EnableWindow(TRUE);
    pump(*dlg);
    EXPECT_TRUE(ShowsToggle(chk, chk.m_dibChecked));
    EXPECT_GT(count(chk, chk.m_rcCaption, kBlack), 0);

    // The caption sits two pixels right of the picture, both centred vertically.
    CRect rc;
    chk.GetClientRect(&rc);
    EXPECT_EQ(chk.m_ptPicture, CPoint(0, 0));
    EXPECT_EQ(chk.m_rcCaption.left, 20);
    EXPECT_EQ(chk.m_rcCaption.top, (rc.Height() - chk.m_rcCaption.Height()) / 2);
}

// A radio button checked by the focus tells the dialog as a click does, once, and a
// focus that finds it checked already tells nothing.
TEST_F(Options, RadioButtonIsCheckedByTheFocusClearsItsGroupAndNotifiesOnce) {
    CDibRadioButton* r = dlg->m_radio;
    r[1].SetChecked(TRUE);
    pump(*dlg);
    EXPECT_TRUE(ShowsToggle(r[1], r[1].m_dibChecked));

    r[0].SetFocus();
    pump(*dlg);
    EXPECT_EQ(r[0].m_bChecked, 1);
    EXPECT_EQ(r[1].m_bChecked, 0);
    EXPECT_EQ(r[2].m_bChecked, 0);
    EXPECT_TRUE(ShowsToggle(r[0], r[0].m_dibChecked));
    EXPECT_TRUE(ShowsToggle(r[1], r[1].m_dibUp));
    EXPECT_EQ(dlg->Clicks(130), 1);
    // Windows outside the group are left alone.
    EXPECT_TRUE(dlg->m_btnOK.m_bDefault);

    // The arrow keys move the focus, and the check with it, inside the group.
    press(VK_DOWN);
    pump(*dlg);
    EXPECT_EQ(CWnd::GetFocus(), &r[1]);
    EXPECT_EQ(r[0].m_bChecked, 0);
    EXPECT_EQ(r[1].m_bChecked, 1);
    EXPECT_EQ(dlg->Clicks(131), 1);

    // A click notifies the dialog once; the focus back on a checked button not at all.
    click(r[2], 5, 5);
    pump(*dlg);
    EXPECT_EQ(r[2].m_bChecked, 1);
    EXPECT_EQ(r[1].m_bChecked, 0);
    EXPECT_EQ(dlg->Clicks(132), 1);
    dlg->m_btnOK.SetFocus();
    r[2].SetFocus();
    pump(*dlg);
    EXPECT_EQ(dlg->Clicks(132), 1);
}

TEST_F(Options, RadioButtonClearStateRedrawsOnlyThePicture) {
    CDibRadioButton& r = dlg->m_radio[2];
    r.SetChecked(TRUE);
    pump(*dlg);
    ASSERT_TRUE(ShowsToggle(r, r.m_dibChecked));
    // Paint over the caption: WM_CLEARSTATE must leave it as it is.
    {
        CClientDC dc(&r);
        CBrush red(RGB(255, 0, 0));
        dc.FillRect(&r.m_rcCaption, &red);
    }
    EXPECT_EQ(r.SendMessage(WM_CLEARSTATE), 0);
    EXPECT_EQ(r.m_bChecked, 0);
    EXPECT_TRUE(ShowsToggle(r, r.m_dibUp));
    EXPECT_EQ(count(r, r.m_rcCaption, 0xFF0000), r.m_rcCaption.Width() * r.m_rcCaption.Height());
}

TEST_F(Options, Group3dDrawsItsEtchedFrameAndLetsClicksThrough) {
    CWnd* pFrame = dlg->GetDlgItem(140);
    ASSERT_NE(pFrame, nullptr);
    const HWND hFrame = pFrame->m_hWnd;
    RECT rc;
    GetClientRect(hFrame, &rc);
    ASSERT_EQ(rc.right, 100);
    ASSERT_EQ(rc.bottom, 60);
    ASSERT_NE(GetGroup3dInfo(hFrame), nullptr);

    // The etched rectangle from (9, 9) to (91, 51): dark grey outer line, white inner.
    struct Px {
        int x, y;
        uint32_t rgb;
    };
    const Px pixels[] = {
        {8, 15, kFace},  {9, 15, kGrey},   {10, 15, kWhite}, {11, 15, kFace}, {88, 15, kFace},
        {89, 15, kGrey}, {90, 15, kWhite}, {91, 15, kFace},  {12, 9, kGrey},  {12, 10, kWhite},
        {12, 11, kFace}, {88, 9, kGrey},   {50, 48, kFace},  {50, 49, kGrey}, {50, 50, kWhite},
        {50, 51, kFace}, {9, 50, kGrey},   {9, 51, kFace},   {90, 9, kGrey},  {91, 9, kFace},
        {5, 5, kFace},   {95, 55, kFace},
    };
    // Leave out the pixels the check box inside covers.
    CRect rcCheck;
    dlg->m_chkLoud.GetWindowRect(&rcCheck);
    ::ScreenToClient(hFrame, reinterpret_cast<POINT*>(&rcCheck.left));
    ::ScreenToClient(hFrame, reinterpret_cast<POINT*>(&rcCheck.right));
    for (const Px& p : pixels) {
        if (rcCheck.PtInRect(CPoint(p.x, p.y)))
            continue;
        EXPECT_EQ(client_px(hFrame, p.x, p.y), p.rgb) << p.x << "," << p.y;
    }
    // The caption from x = 15 on an opaque background interrupts the top line.
    const RECT rcCaption{15, 0, 60, 18};
    EXPECT_GT(count(hFrame, rcCaption, kBlack), 0);
    EXPECT_NE(client_px(hFrame, 16, 9), kGrey);
    EXPECT_EQ(count(hFrame, RECT{0, 0, 15, 9}, kBlack), 0);

    // Transparent to the mouse: a click on the check box inside reaches it.
    EXPECT_EQ(static_cast<INT>(::SendMessage(hFrame, WM_NCHITTEST, 0, 0)), HTTRANSPARENT);
    click(dlg->m_chkLoud, 5, 5);
    pump(*dlg);
    EXPECT_EQ(dlg->m_chkLoud.m_bChecked, 1);
    // ... and one inside the frame where no control lies reaches the dialog beneath.
    host::let_time_pass(2000);
    ASSERT_EQ(dlg->nPresses, 0);
    click(hFrame, 50, 15);
    pump(*dlg);
    EXPECT_EQ(dlg->nPresses, 1);

    // The font of the record.
    const HGDIOBJ hFont = GetStockObject(ANSI_VAR_FONT);
    ::SendMessage(hFrame, WM_SETFONT, hFont, 0);
    EXPECT_EQ(static_cast<HGDIOBJ>(::SendMessage(hFrame, WM_GETFONT, 0, 0)), hFont);
}

TEST_F(ControlsTest, Group3dWithoutTextDrawsTheFrameAlone) {
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(200, 200, 120, 80));
    const HWND hFrame = CreateWindow(kGroup3dClass, "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 60,
                                     host.m_hWnd, 0, hInstance, nullptr);
    ASSERT_NE(hFrame, 0);
    pump();
    EXPECT_EQ(client_px(hFrame, 9, 9), kGrey);
    EXPECT_EQ(client_px(hFrame, 10, 10), kWhite);
    EXPECT_EQ(count(hFrame, RECT{0, 0, 100, 9}, kFace), 900);
    DestroyWindow(hFrame);
    EXPECT_EQ(GetProp(hFrame, "Sel"), 0);
}

} // namespace
} // namespace controls_test
