// The spin control of the OPTIONS dialog (0 to 100, no negatives) and the label.
#include "options_dialog.h"

namespace controls_test {
namespace {

std::string Text(CWnd& w) {
    return std::string(w.GetWindowText());
}

TEST_F(Options, SpinChildrenFillTheItem) {
    CSpinControl& spin = dlg->m_spin;
    CRect rc, rcEdit, rcUp, rcDown;
    spin.GetClientRect(&rc);
    // The rectangles below depend on this size: the arrows take the right 9 of 50 pixels, leaving
    // 41 for the field, and share the 12 rows as 6 and 6.
    ASSERT_EQ(rc.Width(), 50);
    ASSERT_EQ(rc.Height(), 12);
    spin.m_edit.GetWindowRect(&rcEdit);
    spin.m_btnUp.GetWindowRect(&rcUp);
    spin.m_btnDown.GetWindowRect(&rcDown);
    spin.ScreenToClient(&rcEdit);
    spin.ScreenToClient(&rcUp);
    spin.ScreenToClient(&rcDown);
    EXPECT_EQ(rcEdit, CRect(0, 0, 41, 12));
    EXPECT_EQ(rcUp, CRect(41, 0, 50, 6));
    EXPECT_EQ(rcDown, CRect(41, 6, 50, 12));
    EXPECT_EQ(spin.m_edit.GetDlgCtrlID(), 102);
    EXPECT_EQ(spin.m_btnUp.GetDlgCtrlID(), 100);
    EXPECT_EQ(spin.m_btnDown.GetDlgCtrlID(), 101);
    EXPECT_EQ(Text(spin.m_edit), "0");
    // A released arrow gives the focus to this window, and the spin control passes it on to its
    // field.
    EXPECT_EQ(spin.m_btnUp.m_pFocusWnd, &spin);
    // The focus given to the spin control goes on to its field.
    spin.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &spin.m_edit);
}

TEST_F(Options, SpinValueTable) {
    CSpinControl& spin = dlg->m_spin;
    // The rows run in order on the same control, and several start from the text the row before
    // left: "type a letter" expects the 100 that typing 150 produced. Moving a row can change what
    // others should expect. The actions are plain function pointers, so they capture nothing and
    // receive the fixture as t.
    struct Step {
        const char* what;
        void (*act)(Options* t, CSpinControl& spin);
        const char* text;
        int value;
        int beeps;
    };
    const Step steps[] = {
        {"SetValue 10", [](Options*, CSpinControl& s) { s.SetValue(10); }, "10", 10, 0},
        {"SetValue 101", [](Options*, CSpinControl& s) { s.SetValue(101); }, "10", 10, 1},
        {"SetValue -101", [](Options*, CSpinControl& s) { s.SetValue(-101); }, "10", 10, 1},
        // Accepted by the magnitude test, then corrected by the validation.
        {"SetValue -5", [](Options*, CSpinControl& s) { s.SetValue(-5); }, "0", 0, 1},
        {"type 150",
         [](Options* t, CSpinControl& s) {
             // With everything selected, the first digit replaces the old text. 1 and 15 are
             // within range; 150 exceeds 100 and is corrected to it, with one beep.
             s.m_edit.SetFocus();
             s.m_edit.SetSel(0, -1);
             t->type("150");
         },
         "100", 100, 1},
        {"type a letter", [](Options* t, CSpinControl&) { t->type("a"); }, "100", 100, 1},
        {"paste 12ab",
         [](Options*, CSpinControl& s) {
             // ReplaceSel goes round the key filter that refused the typed letter. The text stays
             // as pasted, and the value is read from its leading digits.
             s.m_edit.SetSel(0, -1);
             s.m_edit.ReplaceSel("12ab");
         },
         "12ab", 12, 0},
        {"type - in front",
         [](Options* t, CSpinControl& s) {
             // The minus sign makes the text -12, which the validation turns into 0 because this
             // control takes no negatives.
             s.m_edit.SetWindowText("12");
             s.m_edit.SetSel(0, 0);
             t->type("-");
         },
         "0", 0, 1},
        {"type - after the digits",
         [](Options* t, CSpinControl& s) {
             // Behind the digits the sign does not make the number negative: the value still reads
             // as 12 and nothing is corrected.
             s.m_edit.SetWindowText("12");
             s.m_edit.SetSel(2, 2);
             t->type("-");
         },
         "12-", 12, 0},
        {"backspace", [](Options* t, CSpinControl&) { t->press(VK_BACK, 8), pump(*t->dlg); }, "12",
         12, 0},
        {"empty field", [](Options*, CSpinControl& s) { s.m_edit.SetWindowText(""); }, "", 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The trace count covers the whole run and never starts over, so each row compares the
        // count before and after its action.
        const int before = beeps();
        step.act(this, spin);
        EXPECT_EQ(Text(spin.m_edit), step.text);
        EXPECT_EQ(spin.GetValue(), step.value);
        EXPECT_EQ(beeps() - before, step.beeps);
    }
}

TEST_F(Options, SpinArrowsStepByOneAfterTheWait) {
    CSpinControl& spin = dlg->m_spin;
    spin.SetValue(10);
    // Measured on the host's clock: the step has to take at least 30 ms of it.
    const uint32_t t0 = host::now_ms();
    click(spin.m_btnUp, 4, 3);
    pump(*dlg);
    EXPECT_EQ(Text(spin.m_edit), "11");
    EXPECT_GE(host::now_ms() - t0, 30u);
    // The released arrow hands the focus back, on to the field.
    EXPECT_EQ(CWnd::GetFocus(), &spin.m_edit);

    // Down from 0 shows -1 for a moment, then 0 with one beep.
    spin.SetValue(0);
    // Taken after SetValue, so that only beeps caused by the arrow are counted.
    const int before = beeps();
    click(spin.m_btnDown, 4, 3);
    pump(*dlg);
    EXPECT_EQ(Text(spin.m_edit), "0");
    EXPECT_EQ(beeps() - before, 1);
}

TEST_F(Options, DisablingTheSpinControlGreysItsArrows) {
    CSpinControl& spin = dlg->m_spin;
    auto showsArrow = [&](CSpinArrowButton& b, const CDib& dib) {
        CRect rc;
        b.GetClientRect(&rc);
        // The arrow picture is 3 x 2 and centred in its key: on a 9 x 6 key it starts at (3, 2).
        return shows(b, (rc.Width() - 3) / 2, (rc.Height() - 2) / 2, dib);
    };
    ASSERT_TRUE(spin.m_btnUp.m_dibGrey.IsValid());
    EXPECT_TRUE(showsArrow(spin.m_btnUp, spin.m_btnUp.m_dibUp));
    EXPECT_EQ(client_px(spin.m_btnUp, 0, 0), kWhite); // a raised key

    // Only the parent is disabled; the checks below show that it passes the state on to the field
    // and both arrows, and back again later.
    spin.EnableWindow(FALSE);
    pump(*dlg);
    EXPECT_FALSE(spin.m_edit.IsWindowEnabled());
    EXPECT_FALSE(spin.m_btnUp.IsWindowEnabled());
    EXPECT_FALSE(spin.m_btnDown.IsWindowEnabled());
    EXPECT_TRUE(showsArrow(spin.m_btnUp, spin.m_btnUp.m_dibGrey));
    EXPECT_TRUE(showsArrow(spin.m_btnDown, spin.m_btnDown.m_dibGrey));

    spin.EnableWindow(TRUE);
    pump(*dlg);
    EXPECT_TRUE(spin.m_btnUp.IsWindowEnabled());
    EXPECT_TRUE(showsArrow(spin.m_btnUp, spin.m_btnUp.m_dibUp));

    // Pressed, the key and its picture show inverted.
    spin.m_btnUp.SendMessage(BM_SETSTATE, TRUE);
    EXPECT_EQ(client_px(spin.m_btnUp, 0, 0), kBlack);
    // Just left of the picture, so this is the key's face: C0C0C0 inverted is 3F3F3F, as the white
    // corner became black.
    EXPECT_EQ(client_px(spin.m_btnUp, 2, 2), 0x3F3F3F);
    spin.m_btnUp.SendMessage(BM_SETSTATE, FALSE);
}

TEST_F(Options, SpinControlCreatedDirectlyMakesItsChildren) {
    // Declared before the spin control, so it is destroyed after its child.
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(300, 300, 100, 40));
    // Starts at -7 and takes magnitudes from 5 to 50 with either sign, so the corrections below
    // keep the minus: -3 goes to -5 and -80 to -50.
    CSpinControl spin(-7, 50, 5, TRUE);
    ASSERT_TRUE(spin.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 70, 25), &host, 9));
    ASSERT_NE(spin.m_edit.m_hWnd, 0);
    EXPECT_EQ(Text(spin.m_edit), "-7");
    // With negatives allowed the magnitudes count: -3 becomes -5.
    const int before = beeps();
    spin.m_edit.SetWindowText("-3");
    EXPECT_EQ(Text(spin.m_edit), "-5");
    EXPECT_EQ(beeps() - before, 1);
    spin.m_edit.SetWindowText("-80");
    EXPECT_EQ(Text(spin.m_edit), "-50");
    // The odd height leaves the bottom row uncovered.
    CRect rcDown;
    spin.m_btnDown.GetWindowRect(&rcDown);
    spin.ScreenToClient(&rcDown);
    // The client area is 60 x 15 and each arrow gets 15 / 2 = 7 rows, so the lower one ends at 14.
    EXPECT_EQ(rcDown, CRect(51, 7, 60, 14));
}

TEST_F(Options, DisabledLabelDrawsInDarkGrey) {
    CLabel& label = dlg->m_label;
    CRect rc;
    label.GetClientRect(&rc);
    EXPECT_GT(count(label, rc, kBlack), 0);
    label.EnableWindow(FALSE);
    // No pump runs in between, so this holds only if EnableWindow repaints the label before it
    // returns.
    EXPECT_EQ(count(label, rc, kBlack), 0); // redrawn at once
    EXPECT_GT(count(label, rc, kGrey), 0);
    label.EnableWindow(TRUE);
    EXPECT_GT(count(label, rc, kBlack), 0);
    // The small font of [Buttons]: Arial, 11 pixels.
    LOGFONT lf{};
    ASSERT_NE(CLabel::GetSmallFont(), nullptr);
    CLabel::GetSmallFont()->GetObject(sizeof(lf), &lf);
    // A negative lfHeight gives the character height rather than the height of the whole cell.
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
}

} // namespace
} // namespace controls_test
