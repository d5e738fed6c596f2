// The standard controls: buttons (mouse and space bar, automatic check boxes and radio
// buttons, double clicks, owner drawing), the edit field (limit, password, case,
// selection, the order of its notifications) and the drop-down combo box (the find rule,
// the list operations and the notifications), with a few pixels of the classic look.
#include "fixture.h"

#include <algorithm>

namespace dialog_test {

namespace {

// CheckRadioButton takes a first and a last id, so the two radio buttons need neighbouring
// numbers. Every id must be distinct, because GetDlgItem and the notification filters tell the
// controls apart by id alone.
enum : WORD {
    kPush = 200,
    kAutoCheck = 201,
    kRadioA = 202,
    kRadioB = 203,
    kOwner = 204,
    kEdit = 205,
    kPassword = 206,
    kUpper = 207,
    kCombo = 208,
    kStars = 209,
    kNarrow = 210,
    kThree = 211,
};

// Copies of the draw requests, oldest first. The structure behind lParam belongs to the sender and
// need not outlive the message, so the whole struct is stored and not the pointer.
std::vector<DRAWITEMSTRUCT> g_drawn;

// Takes WM_DRAWITEM for itself and hands the rest to DialogTest::Proc, which records WM_COMMAND
// and starts the timeout timer. It paints nothing, so tests look at the recorded requests, not at
// the owner-drawn button's pixels.
BOOL CALLBACK ControlsProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DRAWITEM) {
        g_drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return DialogTest::Proc(hDlg, msg, wParam, lParam);
}

} // namespace

class ControlsTest : public DialogTest {
protected:
    // The base SetUp must run first: it starts the host and registers the dialog classes that the
    // template needs.
    void SetUp() override {
        DialogTest::SetUp();
        const DWORD v = WS_VISIBLE | WS_TABSTOP;
        // Template order is also tab order, so kPush, the first tab stop, gets the focus at
        // creation. WS_GROUP on kRadioA opens the radio group and WS_GROUP on kOwner ends it, so
        // only A and B switch each other off.
        std::vector<uint8_t> bytes =
            TemplateBuilder(WS_POPUP | WS_VISIBLE, 5, 5, 300, 200, "")
                .item("BUTTON", "Push", kPush, BS_PUSHBUTTON | v, 4, 4, 40, 14)
                .item("BUTTON", "Check", kAutoCheck, BS_AUTOCHECKBOX | v, 50, 4, 50, 10)
                .item("BUTTON", "A", kRadioA, BS_AUTORADIOBUTTON | v | WS_GROUP, 4, 22, 40, 10)
                .item("BUTTON", "B", kRadioB, BS_AUTORADIOBUTTON | v, 50, 22, 40, 10)
                .item("BUTTON", "Owner", kOwner, BS_OWNERDRAW | v | WS_GROUP, 100, 22, 40, 14)
                .item("EDIT", "", kEdit, WS_BORDER | ES_AUTOHSCROLL | v, 4, 40, 100, 12)
                .item("EDIT", "", kPassword, WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL | v, 4, 56,
                      100, 12)
                .item("EDIT", "", kUpper, WS_BORDER | ES_UPPERCASE | ES_AUTOHSCROLL | v, 4, 72, 100,
                      12)
                .item("COMBOBOX", "", kCombo, CBS_DROPDOWN | CBS_AUTOHSCROLL | v, 110, 40, 120, 60)
                .item("EDIT", "", kStars, WS_BORDER | ES_AUTOHSCROLL | v, 110, 110, 100, 12)
                .item("EDIT", "", kNarrow, WS_BORDER | v, 4, 110, 20, 12)
                .item("BUTTON", "Three", kThree, BS_AUTO3STATE | v, 150, 4, 50, 10)
                .bytes();
        g_drawn.clear();
        dlg = CreateDialogIndirect(0, bytes.data(), 0, ControlsProc);
        ASSERT_TRUE(dlg);
        pump(dlg);
        // Creating and first painting the dialog can itself produce notifications and draw
        // requests. Both lists are emptied after the pump so that a test counts only what it
        // causes.
        commands.clear();
        g_drawn.clear();
    }
    void TearDown() override { DestroyWindow(dlg); }

    HWND item(WORD id) { return GetDlgItem(dlg, id); }
    // Reads at most 299 characters, since the buffer also holds the terminating zero.
    std::string text(WORD id) {
        char buf[300];
        GetDlgItemText(dlg, id, buf, sizeof buf);
        return buf;
    }
    // Keeps the order of arrival, so a test can compare whole notification sequences for one
    // control. It is the counterpart of ids(), which filters by code and returns the controls.
    std::vector<WORD> codes_of(WORD id) {
        std::vector<WORD> out;
        for (const Command& c : commands)
            if (c.id == id)
                out.push_back(c.code);
        return out;
    }

    HWND dlg = 0;
};

TEST_F(ControlsTest, AClickReleasedOverAButtonClicksIt) {
    click_on(item(kPush));
    pump(dlg);
    EXPECT_EQ(ids(BN_CLICKED), (std::vector<WORD>{kPush}));
    EXPECT_EQ(GetFocus(), item(kPush));
    // Released away from the button: no click.
    commands.clear();
    RECT rc;
    GetWindowRect(item(kPush), &rc);
    // The press lands inside the button, but the move and the release are 30 pixels past its right
    // edge. The button must drop its pressed look and send nothing.
    mouse(host::InputKind::ButtonDown, rc.left + 3, rc.top + 3);
    mouse(host::InputKind::MouseMove, rc.right + 30, rc.top + 3);
    mouse(host::InputKind::ButtonUp, rc.right + 30, rc.top + 3);
    pump(dlg);
    EXPECT_TRUE(commands.empty());
    // Bit 0x0004 of BM_GETSTATE is the pressed state, separate from the check state in the low
    // bits.
    EXPECT_EQ(SendMessage(item(kPush), BM_GETSTATE, 0, 0) & 0x0004, 0);
    // The space bar: pressed on the key-down, clicked on the key-up.
    key(VK_SPACE, ' ');
    pump(dlg);
    EXPECT_EQ(SendMessage(item(kPush), BM_GETSTATE, 0, 0) & 0x0004, 0x0004);
    key(VK_SPACE, 0, false);
    pump(dlg);
    EXPECT_EQ(ids(BN_CLICKED), (std::vector<WORD>{kPush}));
}

TEST_F(ControlsTest, AutomaticButtonsChangeTheirOwnState) {
    click_on(item(kAutoCheck));
    pump(dlg);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kAutoCheck), 1);
    click_on(item(kAutoCheck));
    pump(dlg);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kAutoCheck), 0);
    // A three-state button steps through unchecked, checked and indeterminate: starting from 0,
    // three clicks give 1, 2 and 0 again.
    for (UINT want : {1u, 2u, 0u}) {
        click_on(item(kThree));
        pump(dlg);
        EXPECT_EQ(IsDlgButtonChecked(dlg, kThree), want);
    }
    click_on(item(kRadioB));
    pump(dlg);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioB), 1);
    click_on(item(kRadioA));
    pump(dlg);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioA), 1);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioB), 0);
    // The program sets B directly here. CheckRadioButton clears the other buttons of the id range
    // itself, so A goes back to 0 without a click.
    CheckRadioButton(dlg, kRadioA, kRadioB, kRadioB);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioA), 0);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioB), 1);
    CheckDlgButton(dlg, kAutoCheck, 1);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kAutoCheck), 1);
    // Two clicks on the check box, three on the three-state button and two on the radio buttons
    // make 7. CheckRadioButton and CheckDlgButton change states without sending BN_CLICKED.
    EXPECT_EQ(ids(BN_CLICKED).size(), 7u);
}

TEST_F(ControlsTest, DoubleClicksNotifyRadioAndOwnerDrawnButtonsOnly) {
    // Both clicks hit the same point and are queued back to back without a pump between them, so
    // the second press of each pair counts as a double click.
    for (WORD id : {kRadioB, kOwner, kPush}) {
        click_on(item(id));
        click_on(item(id));
    }
    pump(dlg);
    EXPECT_EQ(ids(BN_DOUBLECLICKED), (std::vector<WORD>{kRadioB, kOwner}));
    // The push button counts both presses as clicks.
    auto clicks = ids(BN_CLICKED);
    EXPECT_EQ(std::count(clicks.begin(), clicks.end(), kPush), 2);
}

TEST_F(ControlsTest, OwnerDrawnButtonsAskTheParentWithTheirState) {
    // UpdateWindow paints at once instead of waiting for the queue, so the request is already in
    // g_drawn without a pump.
    InvalidateRect(item(kOwner), nullptr, TRUE);
    UpdateWindow(item(kOwner));
    ASSERT_FALSE(g_drawn.empty());
    // This reference points into the vector and is dead after the clear below.
    const DRAWITEMSTRUCT& whole = g_drawn.back();
    EXPECT_EQ(whole.CtlType, ODT_BUTTON);
    EXPECT_EQ(whole.CtlID, kOwner);
    EXPECT_EQ(whole.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(whole.hwndItem, item(kOwner));
    // Dialog units become pixels by the base units of the font, here 8 by 16: 40 * 8 / 4 = 80 wide
    // and 14 * 16 / 8 = 28 high. Another default font would change both numbers.
    EXPECT_EQ(whole.rcItem.right, 80);
    EXPECT_EQ(whole.rcItem.bottom, 28);
    g_drawn.clear();
    RECT rc;
    GetWindowRect(item(kOwner), &rc);
    mouse(host::InputKind::MouseMove, rc.left + 2, rc.top + 2);
    mouse(host::InputKind::ButtonDown, rc.left + 2, rc.top + 2);
    pump(dlg);
    bool focus = false, pressed = false;
    // One press leads to several requests, so the loop looks for a focus change and a selection
    // change separately and accepts them in either order.
    for (const DRAWITEMSTRUCT& d : g_drawn) {
        if (d.itemAction == ODA_FOCUS && (d.itemState & ODS_FOCUS))
            focus = true;
        if (d.itemAction == ODA_SELECT && (d.itemState & ODS_SELECTED))
            pressed = true;
    }
    EXPECT_TRUE(focus);
    EXPECT_TRUE(pressed);
    mouse(host::InputKind::ButtonUp, rc.left + 2, rc.top + 2);
    pump(dlg);
    EXPECT_EQ(ids(BN_CLICKED), (std::vector<WORD>{kOwner}));
    EnableWindow(item(kOwner), FALSE);
    // Clearing after EnableWindow means that the request checked below has to come from the
    // repaint that the disabling left pending, not from an earlier one.
    g_drawn.clear();
    UpdateWindow(item(kOwner));
    ASSERT_FALSE(g_drawn.empty());
    EXPECT_TRUE(g_drawn.back().itemState & ODS_DISABLED);
}

// The caret of a focused field shows at once, also when the field took the focus while
// its dialog was not yet on the screen (as a dialog's first field does at WM_INITDIALOG).
TEST_F(ControlsTest, AFocusedEditShowsItsCaretAlsoWhenFocusedBeforeItsDialogShows) {
    // GetCaretPos answers in client coordinates of the window that owns the caret, so the field
    // passed in must be the focused one. Two pixels below the caret's top is a point inside the
    // bar.
    auto caret_drawn = [](HWND edit) {
        POINT p;
        GetCaretPos(&p);
        ClientToScreen(edit, &p);
        return (px(p.x, p.y + 2) & 0xFFFFFF) == 0; // inverted on the white field
    };
    SetFocus(item(kEdit));
    pump(dlg);
    EXPECT_TRUE(caret_drawn(item(kEdit)));

    // The dialog lacks WS_VISIBLE while its field has it, so the field can take the focus before
    // anything is on the screen. At x 320 it lies to the right of the fixture's dialog, which ends
    // at 305, and is not covered by it.
    std::vector<uint8_t> bytes =
        TemplateBuilder(WS_POPUP, 320, 5, 120, 40, "")
            .item("EDIT", "", kEdit, WS_BORDER | WS_VISIBLE | WS_TABSTOP, 4, 4, 100, 12)
            .bytes();
    HWND hidden = CreateDialogIndirect(0, bytes.data(), 0, ControlsProc);
    ASSERT_TRUE(hidden);
    // The focus has to be set before ShowWindow; the other way round this would only repeat the
    // first half of the test.
    SetFocus(GetDlgItem(hidden, kEdit));
    ShowWindow(hidden, SW_SHOW);
    UpdateWindow(hidden);
    pump(hidden);
    EXPECT_TRUE(caret_drawn(GetDlgItem(hidden, kEdit)));
    DestroyWindow(hidden);
}

TEST_F(ControlsTest, TheEditLimitCutsTypingAndReportsMaxText) {
    SendDlgItemMessage(dlg, kEdit, EM_LIMITTEXT, 5, 0);
    SetFocus(item(kEdit));
    type("abcdefg");
    pump(dlg);
    EXPECT_EQ(text(kEdit), "abcde");
    auto codes = codes_of(kEdit);
    // Seven keys against a limit of 5: a to e each change the text, f and g are refused and report
    // EN_MAXTEXT once each.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 2);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 5);
    // A paste is cut at the limit too.
    SendDlgItemMessage(dlg, kEdit, EM_SETSEL, 0, MAKELPARAM(1, 3));
    // The selection 1 to 3 is "bc". Replacing it leaves three characters, so only two of the four
    // new ones fit: "a" + "XY" + "de".
    SendDlgItemMessage(dlg, kEdit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("XYZW"));
    EXPECT_EQ(text(kEdit), "aXYde");
}

TEST_F(ControlsTest, UpdateComesBeforeChangeAndSetTextReportsBoth) {
    SetFocus(item(kEdit));
    commands.clear();
    type("x");
    pump(dlg);
    EXPECT_EQ(codes_of(kEdit), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    commands.clear();
    SetDlgItemText(dlg, kEdit, "25");
    EXPECT_EQ(codes_of(kEdit), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    // Setting the text from the program clears the modified flag, although it sends the same two
    // notifications as typing.
    EXPECT_EQ(SendDlgItemMessage(dlg, kEdit, EM_GETMODIFY, 0, 0), 0);
    BOOL ok = FALSE;
    EXPECT_EQ(GetDlgItemInt(dlg, kEdit, &ok, FALSE), 25);
    EXPECT_TRUE(ok);
    SetDlgItemInt(dlg, kEdit, static_cast<UINT>(-5), TRUE);
    EXPECT_EQ(text(kEdit), "-5");
    EXPECT_EQ(static_cast<INT>(GetDlgItemInt(dlg, kEdit, &ok, TRUE)), -5);
    EXPECT_TRUE(ok);
    // Each string must give 0 and a cleared ok: a letter after the digits, no text, a value above
    // the 16-bit maximum of 65535, and a sign without digits. The flag is needed because 0 is also
    // a valid number.
    for (const char* bad : {"12a", "", "70000", "-"}) {
        SetDlgItemText(dlg, kEdit, bad);
        EXPECT_EQ(GetDlgItemInt(dlg, kEdit, &ok, FALSE), 0) << bad;
        EXPECT_FALSE(ok) << bad;
    }
}

TEST_F(ControlsTest, ThePasswordFieldShowsStarsAndKeepsTheText) {
    SetFocus(item(kPassword));
    type("secret");
    pump(dlg);
    SetFocus(item(kStars));
    type("******");
    pump(dlg);
    // Moving the focus to the button takes the caret out of both fields; a caret in one of them
    // would break the pixel comparison.
    SetFocus(item(kPush));
    pump(dlg);
    EXPECT_EQ(text(kPassword), "secret");
    EXPECT_EQ(SendDlgItemMessage(dlg, kPassword, EM_GETPASSWORDCHAR, 0, 0), '*');
    // The two fields look the same, pixel for pixel.
    RECT a;
    GetClientRect(item(kPassword), &a);
    POINT pa{0, 0}, pb{0, 0};
    ClientToScreen(item(kPassword), &pa);
    ClientToScreen(item(kStars), &pb);
    // Counts the black pixels, so that two empty fields, which would also be equal, do not pass.
    int dark = 0;
    for (int y = 0; y < a.bottom; ++y)
        for (int x = 0; x < a.right; ++x) {
            ASSERT_EQ(px(pa.x + x, pa.y + y), px(pb.x + x, pb.y + y)) << x << "," << y;
            dark += px(pa.x + x, pa.y + y) == 0;
        }
    EXPECT_GT(dark, 0);
    // A hidden text is never copied out.
    SendDlgItemMessage(dlg, kPassword, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    // The clipboard is first filled with "plain" from an ordinary field. If the copy from the
    // password field were carried out, the paste would show "SECRET" instead. The result also
    // shows that ES_UPPERCASE converts pasted text.
    SendDlgItemMessage(dlg, kEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("plain"));
    SendDlgItemMessage(dlg, kEdit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    SendDlgItemMessage(dlg, kEdit, WM_COPY, 0, 0);
    SendDlgItemMessage(dlg, kPassword, WM_COPY, 0, 0);
    SendDlgItemMessage(dlg, kUpper, WM_PASTE, 0, 0);
    EXPECT_EQ(text(kUpper), "PLAIN");
}

TEST_F(ControlsTest, EditingKeysAndSelection) {
    SetFocus(item(kEdit));
    type("hello world");
    // Shift stays down across the Home key, which extends the selection from the caret at 11 back
    // to 0. It must be released again, or the following keys would extend the selection too.
    key(VK_SHIFT);
    press(VK_HOME);
    key(VK_SHIFT, 0, false);
    pump(dlg);
    EXPECT_EQ(SendDlgItemMessage(dlg, kEdit, EM_GETSEL, 0, 0),
              static_cast<LRESULT>(MAKELONG(0, 11)));
    press(VK_RIGHT); // collapses to the end
    press(VK_BACK);
    press(VK_HOME);
    press(VK_DELETE);
    pump(dlg);
    // Backspace at the end took the "d" and Delete at the start took the "h".
    EXPECT_EQ(text(kEdit), "ello worl");
    key(VK_CONTROL);
    press(VK_INSERT); // copy nothing: no selection
    key(VK_CONTROL, 0, false);
    // Selects "ello". The cut leaves " worl", and the paste after End appends the four letters to
    // give " worlello".
    SendDlgItemMessage(dlg, kEdit, EM_SETSEL, 0, MAKELPARAM(0, 4));
    key(VK_SHIFT);
    press(VK_DELETE); // cut
    key(VK_SHIFT, 0, false);
    press(VK_END);
    key(VK_SHIFT);
    press(VK_INSERT); // paste
    key(VK_SHIFT, 0, false);
    pump(dlg);
    EXPECT_EQ(text(kEdit), " worlello");
    EXPECT_EQ(SendDlgItemMessage(dlg, kEdit, EM_GETMODIFY, 0, 0), 1);
    // Without ES_AUTOHSCROLL the text stops at the field's width.
    SetFocus(item(kNarrow));
    // How many letters fit depends on the font, so the checks ask only for some but fewer than 16,
    // and for EN_MAXTEXT, which reports a full width as well as a reached limit.
    type("wwwwwwwwwwwwwwww");
    pump(dlg);
    EXPECT_LT(text(kNarrow).size(), 16u);
    EXPECT_FALSE(text(kNarrow).empty());
    auto codes = codes_of(kNarrow);
    EXPECT_NE(std::find(codes.begin(), codes.end(), EN_MAXTEXT), codes.end());
    // Dragging the mouse selects, past the end of the text too; a double click takes a word.
    SetDlgItemText(dlg, kEdit, "pick some words");
    RECT er;
    GetWindowRect(item(kEdit), &er);
    int y = (er.top + er.bottom) / 2;
    mouse(host::InputKind::MouseMove, er.left + 3, y);
    mouse(host::InputKind::ButtonDown, er.left + 3, y);
    mouse(host::InputKind::MouseMove, er.right + 40, y);
    mouse(host::InputKind::ButtonUp, er.right + 40, y);
    pump(dlg);
    EXPECT_EQ(GetFocus(), item(kEdit));
    // "pick some words" has 15 characters; the drag runs 40 pixels past the field, and the
    // selection still stops at the end of the text.
    EXPECT_EQ(SendDlgItemMessage(dlg, kEdit, EM_GETSEL, 0, 0),
              static_cast<LRESULT>(MAKELONG(0, 15)));
    // ES_UPPERCASE converts what is typed.
    SetFocus(item(kUpper));
    type("abc");
    pump(dlg);
    EXPECT_EQ(text(kUpper), "ABC");
}

namespace {

LRESULT cb(HWND combo, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessage(combo, msg, wParam, lParam);
}
LRESULT cbs(HWND combo, UINT msg, WPARAM wParam, const char* s) {
    return SendMessage(combo, msg, wParam, reinterpret_cast<LPARAM>(s));
}

} // namespace

TEST_F(ControlsTest, FindStringStartsAfterTheGivenEntryAndWraps) {
    HWND c = item(kCombo);
    // The combo box has no CBS_SORT, so the entries keep this order as 0 to 3. The expected
    // indexes below depend on it.
    for (const char* s : {"c:\\pics\\sky.bmp", "C:\\PICS\\SEA.BMP", "d:\\art", "c:\\pics"})
        cbs(c, CB_ADDSTRING, 0, s);
    ASSERT_EQ(cb(c, CB_GETCOUNT, 0, 0), 4);
    struct Case {
        WPARAM start;
        const char* text;
        LRESULT want;
    };
    // The match is on the beginning of an entry and ignores case. For start 2 and "D:" the search
    // visits 3, 0 and 1 before it comes back to 2.
    const Case cases[] = {
        {static_cast<WPARAM>(-1), "c:\\PICS", 0}, // -1: the whole list from the start
        {0, "c:\\pics", 1},                       // after entry 0 first
        {1, "c:\\pics", 3},
        {3, "c:\\pics", 0}, // wraps to the top
        {0, "D:", 2},
        {2, "D:", 2}, // the start entry itself comes last
        {0, "e:", CB_ERR},
        {9, "c:", 0}, // out of range: from the start
    };
    for (const Case& k : cases)
        EXPECT_EQ(cbs(c, CB_FINDSTRING, k.start, k.text), k.want) << k.start << " " << k.text;
    // The exact search also ignores case but compares whole entries, so it passes over 0 and 1 and
    // finds 3. The shorter "c:\pic" is only a beginning and fails.
    EXPECT_EQ(cbs(c, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "C:\\PICS"), 3);
    EXPECT_EQ(cbs(c, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "c:\\pic"), CB_ERR);
}

TEST_F(ControlsTest, ComboListOperations) {
    HWND c = item(kCombo);
    EXPECT_EQ(cbs(c, CB_ADDSTRING, 0, "one"), 0);
    EXPECT_EQ(cbs(c, CB_ADDSTRING, 0, "two"), 1);
    // Inserting at 0 moves the others down, and -1 appends, which gives zero, one, two, three.
    // Index 9 is past the end and is refused, not appended.
    EXPECT_EQ(cbs(c, CB_INSERTSTRING, 0, "zero"), 0);
    EXPECT_EQ(cbs(c, CB_INSERTSTRING, static_cast<WPARAM>(-1), "three"), 3);
    EXPECT_EQ(cbs(c, CB_INSERTSTRING, 9, "far"), CB_ERR);
    EXPECT_EQ(cb(c, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(text(kCombo), "two");
    // Returns the number of entries left. The selected "two" moves from index 2 to 1, and the
    // selection follows it.
    EXPECT_EQ(cb(c, CB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(cb(c, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(cb(c, CB_DELETESTRING, 7, 0), CB_ERR);
    char buf[32];
    // The length returned does not count the terminating zero. With three entries left, index 2 is
    // the last and 3 already fails.
    EXPECT_EQ(cb(c, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(buf)), 5);
    EXPECT_STREQ(buf, "three");
    EXPECT_EQ(cb(c, CB_GETLBTEXTLEN, 0, 0), 3);
    EXPECT_EQ(cb(c, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(buf)), CB_ERR);
    // CB_ERR is the normal answer when -1 removes the selection; the field is emptied as well.
    EXPECT_EQ(cb(c, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(text(kCombo), "");
    cb(c, CB_LIMITTEXT, 4, 0);
    SetFocus(c);
    type("abcdefgh");
    pump(dlg);
    EXPECT_EQ(text(kCombo), "abcd");
    EXPECT_EQ(cb(c, CB_GETEDITSEL, 0, 0), static_cast<LRESULT>(MAKELONG(4, 4)));
    cb(c, CB_SETEDITSEL, 0, MAKELPARAM(1, 3));
    EXPECT_EQ(cb(c, CB_GETEDITSEL, 0, 0), static_cast<LRESULT>(MAKELONG(1, 3)));
    cb(c, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(cb(c, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ControlsTest, ComboNotificationsComeFromTheUserNotFromTheProgram) {
    HWND c = item(kCombo);
    for (const char* s : {"alpha", "beta", "gamma"})
        cbs(c, CB_ADDSTRING, 0, s);
    SetWindowText(c, "set");
    cb(c, CB_SETCURSEL, 1, 0);
    EXPECT_TRUE(codes_of(kCombo).empty());
    SetFocus(c);
    pump(dlg);
    // Taking the focus can send notifications of its own, so the list is emptied before the typing
    // is checked.
    commands.clear();
    type("x");
    pump(dlg);
    EXPECT_EQ(codes_of(kCombo), (std::vector<WORD>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
    // Down selects the next entry: CBN_SELCHANGE first, then the field shows it.
    commands.clear();
    // The program selected entry 1 earlier and the typed letter did not move that position, so
    // Down goes to entry 2, "gamma".
    press(VK_DOWN);
    pump(dlg);
    EXPECT_EQ(codes_of(kCombo), (std::vector<WORD>{CBN_SELCHANGE}));
    EXPECT_EQ(text(kCombo), "gamma");
    // F4 drops the list; a click on an entry chooses it and closes the list.
    commands.clear();
    press(VK_F4);
    pump(dlg);
    EXPECT_EQ(cb(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    RECT wr;
    GetWindowRect(c, &wr);
    int item_h = static_cast<int>(cb(c, CB_GETITEMHEIGHT, 0, 0));
    // The list opens directly below the combo box; one pixel skips its border and half an item
    // height reaches the middle of the first row.
    int x = wr.left + 10, y = wr.bottom + 1 + item_h / 2; // entry 0 of the list
    mouse(host::InputKind::MouseMove, x, y);
    mouse(host::InputKind::ButtonDown, x, y);
    mouse(host::InputKind::ButtonUp, x, y);
    pump(dlg);
    EXPECT_EQ(cb(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    EXPECT_EQ(cb(c, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(text(kCombo), "alpha");
    // Choosing from the list rewrites the field, but no CBN_EDITCHANGE is sent for it.
    EXPECT_EQ(codes_of(kCombo), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP}));
}

TEST_F(ControlsTest, IconStaticsDrawTheirIcon) {
    // A child of the dialog, so it is destroyed together with it in TearDown. The position lies
    // below the template's controls, on empty background.
    HWND icon = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_ICON, 300, 300, 32, 32, dlg,
                             300, 0, nullptr);
    HICON hand = LoadIcon(0, IDI_HAND);
    ASSERT_TRUE(hand);
    // STM_SETICON returns the icon that was set before, here none.
    EXPECT_EQ(SendMessage(icon, STM_SETICON, hand, 0), 0);
    EXPECT_EQ(SendMessage(icon, STM_GETICON, 0, 0), hand);
    UpdateWindow(icon);
    POINT o{0, 0};
    ClientToScreen(icon, &o);
    // Counts the pixels that differ from the window background; more than 200 of the 1024 must, so
    // a few stray ones are not enough.
    int coloured = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            coloured += px(o.x + x, o.y + y) != (GetSysColor(COLOR_WINDOW) & 0xFFFFFF);
    EXPECT_GT(coloured, 200) << "the icon is drawn";
    EXPECT_EQ(SendMessage(icon, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(ControlsTest, PushButtonsHaveTheClassicLook) {
    HWND b = item(kPush);
    // The low four bits of the style hold the button type. The focus changes it from BS_PUSHBUTTON
    // to BS_DEFPUSHBUTTON and back, so the style does not stay as the template gave it.
    EXPECT_EQ(GetWindowLong(b, GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON) << "focused: default look";
    SetFocus(item(kEdit));
    EXPECT_EQ(GetWindowLong(b, GWL_STYLE) & 0x0F, BS_PUSHBUTTON);
    InvalidateRect(b, nullptr, TRUE);
    UpdateWindow(b);
    POINT o{0, 0};
    ClientToScreen(b, &o);
    RECT rc;
    GetClientRect(b, &rc);
    // The samples go from the outside in: frame in row 0, highlight in row 1, shadow in the row
    // just above the bottom frame. The face is read near the left edge, away from the centred
    // caption.
    EXPECT_EQ(px(o.x + 5, o.y), 0x000000u);                        // black frame
    EXPECT_EQ(px(o.x, o.y), GetSysColor(COLOR_WINDOW) & 0xFFFFFF); // clipped corner
    EXPECT_EQ(px(o.x + 5, o.y + 1), GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF);
    EXPECT_EQ(px(o.x + 5, o.y + rc.bottom - 2), GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF);
    EXPECT_EQ(px(o.x + 4, o.y + rc.bottom / 2), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
}

} // namespace dialog_test
