// The dialog keyboard interface: Tab order, arrows within a group, Enter on the default
// button, Escape, mnemonics, and the default push button (DM_GETDEFID / DM_SETDEFID and
// the look moving between push buttons).
#include "fixture.h"

namespace dialog_test {

namespace {

enum : WORD {
    kLabel = 100,
    kEdit = 101,
    kRadio1 = 110,
    kRadio2 = 111,
    kRadio3 = 112,
    kCheck = 120,
    kHidden = 121,
    kDisabled = 122,
    kApply = 130,
};

std::vector<uint8_t> keyboard_template() {
    const DWORD push = WS_TABSTOP | WS_VISIBLE;
    const DWORD v = WS_VISIBLE;
    return TemplateBuilder(WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 200, 120, "Keys")
        .item("STATIC", "&Name:", kLabel, SS_LEFT | WS_GROUP | v, 4, 4, 40, 10)
        .item("EDIT", "", kEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | v, 48, 4, 80, 12)
        .item("BUTTON", "&One", kRadio1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | v, 4, 20, 60,
              10)
        .item("BUTTON", "&Two", kRadio2, BS_AUTORADIOBUTTON | v, 4, 32, 60, 10)
        .item("BUTTON", "T&hree", kRadio3, BS_AUTORADIOBUTTON | v, 4, 44, 60, 10)
        .item("BUTTON", "&Check", kCheck, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | v, 80, 20, 60,
              10)
        .item("BUTTON", "Hidden", kHidden, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 80, 32, 40, 10)
        .item("BUTTON", "Off", kDisabled, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED | v, 80, 44, 40,
              10)
        .item("BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | push | WS_GROUP, 10, 90, 40, 14)
        .item("BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | push, 60, 90, 40, 14)
        .item("BUTTON", "&Apply", kApply, BS_PUSHBUTTON | push, 110, 90, 40, 14)
        .bytes();
}

} // namespace

class KeyboardTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        bytes = keyboard_template();
        dlg = CreateDialogIndirect(0, bytes.data(), 0, Proc);
        ASSERT_TRUE(dlg);
        SetFocus(GetDlgItem(dlg, kEdit));
        pump(dlg);
        commands.clear();
    }
    void TearDown() override { DestroyWindow(dlg); }

    WORD focus_id() { return static_cast<WORD>(GetDlgCtrlID(GetFocus())); }
    LRESULT type_of(WORD id) { return GetWindowLong(GetDlgItem(dlg, id), GWL_STYLE) & 0x0F; }

    std::vector<uint8_t> bytes;
    HWND dlg = 0;
};

TEST_F(KeyboardTest, TabVisitsTabStopsInOrderSkippingHiddenAndDisabledAndWraps) {
    std::vector<WORD> seen;
    for (int i = 0; i < 7; ++i) {
        press(VK_TAB);
        pump(dlg);
        seen.push_back(focus_id());
    }
    EXPECT_EQ(seen, (std::vector<WORD>{kRadio1, kCheck, IDOK, IDCANCEL, kApply, kEdit, kRadio1}));

    key(VK_SHIFT);
    press(VK_TAB);
    key(VK_SHIFT, 0, false);
    pump(dlg);
    EXPECT_EQ(focus_id(), kEdit);
    press(VK_TAB); // into the radio group: lands on its checked button
    pump(dlg);
    EXPECT_EQ(focus_id(), kRadio1);
}

TEST_F(KeyboardTest, ArrowsMoveWithinTheGroupAndCheckAutomaticRadios) {
    SetFocus(GetDlgItem(dlg, kRadio1));
    pump(dlg);
    commands.clear();
    press(VK_DOWN);
    pump(dlg);
    EXPECT_EQ(focus_id(), kRadio2);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio2), 1);
    press(VK_DOWN);
    pump(dlg);
    EXPECT_EQ(focus_id(), kRadio3);
    press(VK_DOWN); // wraps inside the group
    pump(dlg);
    EXPECT_EQ(focus_id(), kRadio1);
    press(VK_UP);
    pump(dlg);
    EXPECT_EQ(focus_id(), kRadio3);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio3), 1);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio1), 0);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio2), 0);
    EXPECT_EQ(ids(BN_CLICKED), (std::vector<WORD>{kRadio2, kRadio3, kRadio1, kRadio3}));

    // The group helpers: the first item's previous is the group's last; Apply's group is
    // OK, Cancel and Apply.
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, kRadio1), TRUE), GetDlgItem(dlg, kRadio3));
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, kApply), FALSE), GetDlgItem(dlg, IDOK));
    // A control that wants arrows keeps them: the edit field moves its caret instead.
    SetDlgItemText(dlg, kEdit, "abc");
    SetFocus(GetDlgItem(dlg, kEdit));
    press(VK_END);
    press(VK_LEFT);
    pump(dlg);
    EXPECT_EQ(focus_id(), kEdit);
    EXPECT_EQ(SendDlgItemMessage(dlg, kEdit, EM_GETSEL, 0, 0),
              static_cast<LRESULT>(MAKELONG(2, 2)));
}

TEST_F(KeyboardTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
    press(VK_RETURN);
    pump(dlg);
    press(VK_ESCAPE);
    pump(dlg);
    // A focused push button takes Enter itself.
    SetFocus(GetDlgItem(dlg, kApply));
    press(VK_RETURN);
    pump(dlg);
    // A disabled default button only beeps.
    SetFocus(GetDlgItem(dlg, kEdit));
    SendMessage(dlg, DM_SETDEFID, kDisabled, 0);
    press(VK_RETURN);
    pump(dlg);
    EXPECT_EQ(ids(BN_CLICKED), (std::vector<WORD>{IDOK, IDCANCEL, kApply}));
    EXPECT_EQ(commands[0].ctl, GetDlgItem(dlg, IDOK));
}

TEST_F(KeyboardTest, MnemonicsClickButtonsAndLabelsFocusTheirField) {
    // Alt+letter from the edit field (which wants characters).
    key(VK_MENU);
    press('A', 'a');
    key(VK_MENU, 0, false);
    pump(dlg);
    EXPECT_EQ(ids(BN_CLICKED), (std::vector<WORD>{kApply}));
    // A plain letter while the focus is on a button.
    commands.clear();
    press('C', 'c');
    pump(dlg);
    EXPECT_EQ(focus_id(), kCheck);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), 1);
    EXPECT_EQ(ids(BN_CLICKED), (std::vector<WORD>{kCheck}));
    // A label's mnemonic moves the focus to the field after it.
    press('N', 'n');
    pump(dlg);
    EXPECT_EQ(focus_id(), kEdit);
    // In the edit field a plain letter is typed, not a mnemonic.
    commands.clear();
    press('A', 'a');
    pump(dlg);
    EXPECT_TRUE(ids(BN_CLICKED).empty());
    char text[16];
    GetDlgItemText(dlg, kEdit, text, sizeof text);
    EXPECT_STREQ(text, "a");
}

TEST_F(KeyboardTest, TheDefaultLookFollowsTheFocusedPushButton) {
    EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0),
              static_cast<LRESULT>(MAKELONG(IDOK, DC_HASDEFID)));
    EXPECT_EQ(type_of(IDOK), BS_DEFPUSHBUTTON);
    SetFocus(GetDlgItem(dlg, IDCANCEL));
    pump(dlg);
    EXPECT_EQ(type_of(IDCANCEL), BS_DEFPUSHBUTTON);
    EXPECT_EQ(type_of(IDOK), BS_PUSHBUTTON);
    // The dialog's default id does not change with the look.
    EXPECT_EQ(LOWORD(SendMessage(dlg, DM_GETDEFID, 0, 0)), IDOK);
    press(VK_TAB); // to Apply
    pump(dlg);
    EXPECT_EQ(type_of(kApply), BS_DEFPUSHBUTTON);
    EXPECT_EQ(type_of(IDCANCEL), BS_PUSHBUTTON);
    press(VK_TAB); // to the edit field: the default button gets its look back
    pump(dlg);
    EXPECT_EQ(type_of(IDOK), BS_DEFPUSHBUTTON);
    EXPECT_EQ(type_of(kApply), BS_PUSHBUTTON);

    SendMessage(dlg, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0),
              static_cast<LRESULT>(MAKELONG(IDCANCEL, DC_HASDEFID)));
    EXPECT_EQ(type_of(IDCANCEL), BS_DEFPUSHBUTTON);
    EXPECT_EQ(type_of(IDOK), BS_PUSHBUTTON);
    EXPECT_EQ(SendMessage(GetDlgItem(dlg, IDCANCEL), WM_GETDLGCODE, 0, 0),
              DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    press(VK_RETURN);
    pump(dlg);
    EXPECT_EQ(ids(BN_CLICKED), (std::vector<WORD>{IDCANCEL}));
}

TEST_F(KeyboardTest, NextDlgCtlAndTheTabHelpers) {
    SendMessage(dlg, WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(focus_id(), kRadio1);
    SendMessage(dlg, WM_NEXTDLGCTL, 1, 0);
    EXPECT_EQ(focus_id(), kEdit);
    SendMessage(dlg, WM_NEXTDLGCTL, GetDlgItem(dlg, kApply), 1);
    EXPECT_EQ(focus_id(), kApply);
    EXPECT_EQ(GetNextDlgTabItem(dlg, 0, FALSE), GetDlgItem(dlg, kEdit));
    EXPECT_EQ(GetNextDlgTabItem(dlg, 0, TRUE), GetDlgItem(dlg, kApply));
}

namespace {

int g_filter_calls = 0;
LRESULT CALLBACK CountFilter(INT code, WPARAM wParam, LPARAM lParam) {
    auto* m = reinterpret_cast<MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && m->message == WM_KEYDOWN)
        ++g_filter_calls;
    return 0;
}

} // namespace

TEST_F(KeyboardTest, TheModalLoopOffersEachMessageToTheFilterOnce) {
    DestroyWindow(dlg);
    dlg = 0;
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, CountFilter, 0, 0);
    g_filter_calls = 0;
    end_on = {IDOK};
    for (int i = 0; i < 3; ++i) // edit field -> radio -> check box -> OK
        press(VK_TAB);
    press(VK_RETURN);
    EXPECT_EQ(DialogBoxIndirect(0, bytes.data(), 0, Proc), IDOK);
    EXPECT_EQ(g_filter_calls, 4);
    UnhookWindowsHookEx(hook);
}

} // namespace dialog_test
