// Dialogs from templates: reading the binary layout, dialog units and placement, the
// resource lookup, WM_INITDIALOG and the focus, the modal loop with WM_QUIT, the owner,
// EndDialog during initialisation, the background colour and the system menu's Close.
#include "fixture.h"

#include <cstdlib>

#include "kernel/resources.h"
#include "user/dialog/internal.h"

namespace dialog_test {

namespace {

// Many tests lean on this layout: five items, the edit field 101 as the first tab stop, and OK as
// the default button. Changing an item's order, position or size changes the numbers they expect.
std::vector<uint8_t> sample_template() {
    return TemplateBuilder(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 10, 20, 160, 80,
                           "Sample")
        .font(10, "System")
        .item("STATIC", "&Name:", 100, SS_LEFT | WS_GROUP | WS_VISIBLE, 4, 4, 40, 10)
        .item("EDIT", "abc", 101, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | WS_VISIBLE, 48, 4, 80,
              12)
        .item("BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 10, 60,
              40, 14)
        .item("BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 60, 60, 40, 14)
        .item("STATIC", "#7", 102, SS_ICON | WS_VISIBLE, 140, 4, 0, 0)
        .bytes();
}

} // namespace

TEST_F(DialogTest, TemplateLayoutIsReadFieldByField) {
    std::vector<uint8_t> bytes = sample_template();
    dialog::detail::Template t;
    ASSERT_TRUE(dialog::detail::parse_template(bytes.data(), bytes.size(), &t));
    EXPECT_EQ(t.caption, "Sample");
    EXPECT_TRUE(t.has_font);
    EXPECT_EQ(t.point_size, 10);
    EXPECT_EQ(t.face, "System");
    EXPECT_EQ(t.x, 10);
    EXPECT_EQ(t.cy, 80);
    // This has to be an ASSERT, because the lines below index into the items.
    ASSERT_EQ(t.items.size(), 5u);
    EXPECT_EQ(t.items[1].class_name, "EDIT");
    EXPECT_EQ(t.items[1].text, "abc");
    EXPECT_EQ(t.items[2].id, IDOK);
    // The low four bits of a button's style hold its type; the tab stop, group and visible flags
    // lie above them.
    EXPECT_EQ(t.items[2].style & 0x0F, BS_DEFPUSHBUTTON);
    EXPECT_EQ(t.items[4].text, "#7");
    // Every truncation of the template is refused rather than read past its end.
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(dialog::detail::parse_template(bytes.data(), n, &t)) << n;
}

// With this font a dialog unit is two pixels each way, so the 160 x 80 template gives a 320 x 160
// client area. The position (10, 20) becomes an offset of (20, 40) from the owner's client origin,
// not from its window corner.
TEST_F(DialogTest, DialogUnitsAreTwoPixelsAndPlaceTheClientByTheOwner) {
    HWND owner =
        CreateWindow("#32770", "Owner", WS_POPUP | WS_VISIBLE, 100, 50, 300, 200, 0, 0, 0, nullptr);
    ASSERT_TRUE(owner);
    std::vector<uint8_t> bytes = sample_template();
    HWND dlg = CreateDialogIndirect(0, bytes.data(), owner, Proc);
    ASSERT_TRUE(dlg);
    RECT rc;
    GetClientRect(dlg, &rc);
    EXPECT_EQ(rc.right, 320);
    EXPECT_EQ(rc.bottom, 160);
    POINT origin{0, 0};
    ClientToScreen(dlg, &origin);
    POINT owner_origin{0, 0};
    ClientToScreen(owner, &owner_origin);
    EXPECT_EQ(origin.x, owner_origin.x + 20);
    EXPECT_EQ(origin.y, owner_origin.y + 40);
    HWND edit = GetDlgItem(dlg, 101);
    ASSERT_TRUE(edit);
    RECT er;
    GetWindowRect(edit, &er);
    // The edit field's template values 48, 80 and 12 double to 96, 160 and 24. The window
    // rectangle is measured, so its border is part of that size.
    EXPECT_EQ(er.left - origin.x, 96);
    EXPECT_EQ(er.right - er.left, 160);
    EXPECT_EQ(er.bottom - er.top, 24);
    RECT du{4, 8, 40, 16};
    // MapDialogRect converts the rectangle in place, doubling all four edges here.
    MapDialogRect(dlg, &du);
    EXPECT_EQ(du.left, 8);
    EXPECT_EQ(du.top, 16);
    EXPECT_EQ(du.right, 80);
    EXPECT_EQ(du.bottom, 32);
    // The template's font reaches the controls.
    EXPECT_EQ(SendMessage(edit, WM_GETFONT, 0, 0), GetStockObject(SYSTEM_FONT));
    // The dialog goes first: destroying an owner also destroys the windows it owns, which would
    // leave dlg stale.
    DestroyWindow(dlg);
    DestroyWindow(owner);
}

// At two pixels a unit the client area would run from 600 to 800 across and from 460 to 560 down,
// so the test needs a screen smaller than that.
TEST_F(DialogTest, ADialogOffTheScreenIsPushedBackOntoIt) {
    std::vector<uint8_t> bytes =
        TemplateBuilder(WS_POPUP | WS_CAPTION, 300, 230, 100, 50, "Far").bytes();
    HWND dlg = CreateDialogIndirect(0, bytes.data(), 0, Proc);
    ASSERT_TRUE(dlg);
    RECT wr;
    GetWindowRect(dlg, &wr);
    // Equality means the window is moved just far enough for its right and bottom edges to meet
    // the screen's.
    EXPECT_EQ(wr.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(wr.bottom, GetSystemMetrics(SM_CYSCREEN));
    DestroyWindow(dlg);

    // DS_CENTER overrides the template's far-off position.
    bytes = TemplateBuilder(WS_POPUP | WS_CAPTION | DS_CENTER, 300, 230, 100, 50, "Centre").bytes();
    dlg = CreateDialogIndirect(0, bytes.data(), 0, Proc);
    GetWindowRect(dlg, &wr);
    // The sum of the edges is twice the centre, and the 1 allows for rounding: a 207 pixel window
    // on a 640 pixel screen sits at 216 to 423, which adds up to 639.
    EXPECT_LE(std::abs(wr.left + wr.right - GetSystemMetrics(SM_CXSCREEN)), 1);
    EXPECT_LE(std::abs(wr.top + wr.bottom - GetSystemMetrics(SM_CYSCREEN)), 1);
    DestroyWindow(dlg);
}

TEST_F(DialogTest, AnotherFontGivesItsOwnBaseUnits) {
    std::vector<uint8_t> bytes = TemplateBuilder(WS_POPUP, 0, 0, 100, 40, "Font")
                                     .font(8, "Liberation Sans")
                                     .item("BUTTON", "OK", IDOK, BS_PUSHBUTTON, 0, 0, 40, 16)
                                     .bytes();
    HWND dlg = CreateDialogIndirect(0, bytes.data(), 0, Proc);
    ASSERT_TRUE(dlg);
    HFONT font = static_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0));
    ASSERT_TRUE(font);
    EXPECT_NE(font, GetStockObject(SYSTEM_FONT));
    HDC hdc = GetDC(0);
    // The font is selected into a screen DC only to measure it, and the old one is put back before
    // the DC is released.
    HGDIOBJ old = SelectObject(hdc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(0, hdc);
    // A rectangle of 4 x 8 units is one base unit each way, so its mapped bottom is the font's
    // height itself. The width is only checked to be positive.
    RECT du{0, 0, 4, 8};
    MapDialogRect(dlg, &du);
    EXPECT_EQ(du.bottom, tm.tmHeight);
    EXPECT_GT(du.right, 0);
    RECT br;
    GetClientRect(GetDlgItem(dlg, IDOK), &br);
    // The button is 16 units high, twice the 8 that make up one font height.
    EXPECT_EQ(br.bottom, 2 * tm.tmHeight);
    DestroyWindow(dlg);
}

TEST_F(DialogTest, TemplatesComeFromTheResourceTablesByIdAndByName) {
    // Static storage keeps the bytes, entries and table alive after the test returns, as the
    // module stays registered under pointers to them.
    static std::vector<uint8_t> bytes = sample_template();
    static const kernel::ResourceEntry entries[] = {
        {5, nullptr, 2003, nullptr, bytes.data(), static_cast<uint32_t>(bytes.size())},
        {5, nullptr, 0, "SETUPDIALOG", bytes.data(), static_cast<uint32_t>(bytes.size())},
    };
    static const kernel::ResourceTable table{entries, 2};
    static HINSTANCE inst = kernel::register_module(&table);
    EXPECT_EQ(dialog::template_item_count(inst, MAKEINTRESOURCE(2003)), 5);
    // The entry is stored as "SETUPDIALOG", so this lookup by name must ignore case.
    EXPECT_EQ(dialog::template_item_count(inst, "SetupDialog"), 5);
    // A missing template answers -1, which cannot be mistaken for a template with no items.
    EXPECT_EQ(dialog::template_item_count(inst, "Missing"), -1);
    EXPECT_EQ(DialogBox(inst, "Missing", 0, Proc), -1);

    end_on = {IDOK};
    press(VK_RETURN);
    EXPECT_EQ(DialogBoxParam(inst, "SetupDialog", 0, Proc, 0), IDOK);
    // The first dialog used up its Enter, so the second needs one of its own or it would wait for
    // input.
    press(VK_RETURN);
    EXPECT_EQ(DialogBox(inst, MAKEINTRESOURCE(2003), 0, Proc), IDOK);
}

namespace {

LPARAM g_init_param = 0;
HWND g_init_focus_arg = 0;
BOOL g_init_answer = TRUE;
INT g_end_in_init = 0;

// The globals steer this procedure and carry back what it was given. g_init_answer is its reply to
// WM_INITDIALOG, and a nonzero g_end_in_init ends the dialog from inside that message. Tests that
// change them must put them back, since they are shared.
BOOL CALLBACK InitProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        g_init_param = lParam;
        g_init_focus_arg = static_cast<HWND>(wParam);
        if (g_end_in_init)
            EndDialog(hDlg, g_end_in_init);
        return g_init_answer;
    }
    return FALSE;
}

} // namespace

TEST_F(DialogTest, InitDialogGetsTheParamAndTrueFocusesTheFirstTabStop) {
    std::vector<uint8_t> bytes = sample_template();
    g_init_answer = TRUE;
    HWND dlg = CreateDialogIndirectParam(0, bytes.data(), 0, InitProc, 1234);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(g_init_param, 1234);
    // wParam names the control about to get the focus. The label 100 comes first in the template
    // but is no tab stop, so it is the edit field.
    EXPECT_EQ(g_init_focus_arg, GetDlgItem(dlg, 101));
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101));
    // The edit field's text is selected when it gets the focus this way.
    EXPECT_EQ(SendDlgItemMessage(dlg, 101, EM_GETSEL, 0, 0), static_cast<LRESULT>(MAKELONG(0, 3)));
    DestroyWindow(dlg);

    g_init_answer = FALSE;
    // Clearing the focus first makes sure that nothing left from the first dialog can decide the
    // check below.
    SetFocus(0);
    dlg = CreateDialogIndirectParam(0, bytes.data(), 0, InitProc, 0);
    EXPECT_NE(GetFocus(), GetDlgItem(dlg, 101));
    DestroyWindow(dlg);
    g_init_answer = TRUE;
}

TEST_F(DialogTest, EndDialogDuringInitReturnsAtOnceAndTheOwnerComesBack) {
    HWND owner =
        CreateWindow("#32770", "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
    std::vector<uint8_t> bytes = sample_template();
    // No key is queued, so only the EndDialog call inside WM_INITDIALOG can make this dialog
    // return.
    g_end_in_init = 42;
    EXPECT_EQ(DialogBoxIndirect(0, bytes.data(), owner, InitProc), 42);
    g_end_in_init = 0;
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

namespace {

HWND g_owner = 0;
bool g_owner_was_disabled = false;

BOOL CALLBACK OwnerProbe(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // The check is posted rather than made here, so that it runs from the modal loop, when the
        // owner should already be disabled.
        PostMessage(hDlg, WM_USER + 5, 0, 0);
        return TRUE;
    }
    if (msg == WM_USER + 5) {
        g_owner_was_disabled = !IsWindowEnabled(g_owner);
        EndDialog(hDlg, 7);
        return TRUE;
    }
    return FALSE;
}

} // namespace

TEST_F(DialogTest, AModalDialogDisablesItsOwnerWhileItRuns) {
    g_owner =
        CreateWindow("#32770", "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
    // The dialog is given this child, while the probe looks at g_owner, so the test passes only if
    // the child's top-level window is the one disabled.
    HWND child =
        CreateWindow("BUTTON", "x", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, g_owner, 5, 0, nullptr);
    std::vector<uint8_t> bytes = sample_template();
    // A child as the owner stands for its top-level window.
    EXPECT_EQ(DialogBoxIndirect(0, bytes.data(), child, OwnerProbe), 7);
    EXPECT_TRUE(g_owner_was_disabled);
    EXPECT_TRUE(IsWindowEnabled(g_owner));
    DestroyWindow(g_owner);
}

namespace {

WORD g_focus_after_box = 0;

// Cancel is chosen because it is neither the first tab stop nor the default button, so finding the
// focus there later cannot be chance. The box is opened from a posted message, once the dialog is
// running.
BOOL CALLBACK NestingProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetFocus(GetDlgItem(hDlg, IDCANCEL));
        PostMessage(hDlg, WM_USER + 1, 0, 0);
        return FALSE; // the focus is set
    }
    if (msg == WM_USER + 1) {
        MessageBox(hDlg, "Nested", "Box", MB_OK);
        // The focus is read after the box has closed but before EndDialog, while the dialog still
        // exists.
        g_focus_after_box = static_cast<WORD>(GetDlgCtrlID(GetFocus()));
        EndDialog(hDlg, 5);
        return TRUE;
    }
    return FALSE;
}

} // namespace

TEST_F(DialogTest, TheFocusSetInInitDialogSurvivesShowingAndANestedBox) {
    std::vector<uint8_t> bytes = sample_template();
    // The Enter is queued before either window exists. The posted WM_USER + 1 has to be handled
    // ahead of it, so that the box and not the dialog receives the key.
    press(VK_RETURN); // ends the message box
    EXPECT_EQ(DialogBoxIndirect(0, bytes.data(), 0, NestingProc), 5);
    EXPECT_EQ(g_focus_after_box, IDCANCEL);
}

// A modal loop that meets WM_QUIT gives up with 0 but must leave the message for the loop outside
// it, exit code included. Once PeekMessage removes it, no quit may remain pending.
TEST_F(DialogTest, QuitStaysQueuedThroughAModalLoop) {
    std::vector<uint8_t> bytes = sample_template();
    PostQuitMessage(3);
    EXPECT_EQ(DialogBoxIndirect(0, bytes.data(), 0, Proc), 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3);
    EXPECT_FALSE(user::quit_pending());
}

namespace {

HBRUSH g_gray = 0;

// The answer to WM_CTLCOLOR is the brush handle itself, passed back through the BOOL result. FALSE
// would mean no brush and leave the default background.
BOOL CALLBACK GrayProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CTLCOLOR) {
        SetBkColor(static_cast<HDC>(wParam), RGB(192, 192, 192));
        return static_cast<BOOL>(g_gray);
    }
    return FALSE;
}

} // namespace

TEST_F(DialogTest, TheBackgroundIsWhiteUnlessWmCtlColorAnswers) {
    // The template has no items, so the sampled pixel shows bare background.
    std::vector<uint8_t> bytes = TemplateBuilder(WS_POPUP | WS_VISIBLE, 10, 10, 50, 30, "").bytes();
    HWND dlg = CreateDialogIndirect(0, bytes.data(), 0, Proc);
    pump(dlg);
    POINT p{10, 10};
    ClientToScreen(dlg, &p);
    EXPECT_EQ(px(p.x, p.y), GetSysColor(COLOR_WINDOW) & 0xFFFFFF);
    DestroyWindow(dlg);

    g_gray = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    dlg = CreateDialogIndirect(0, bytes.data(), 0, GrayProc);
    pump(dlg);
    // The point from the first dialog is used again, which works because the same template puts
    // the second one in the same place. 0xC0 is 192, the gray of the brush.
    EXPECT_EQ(px(p.x, p.y), 0xC0C0C0u);
    DestroyWindow(dlg);
}

TEST_F(DialogTest, TheSystemMenusCloseIsCancel) {
    std::vector<uint8_t> bytes = sample_template();
    HWND dlg = CreateDialogIndirect(0, bytes.data(), 0, Proc);
    SendMessage(dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Commands are looked at only after pumping, so a click that was posted rather than sent is
    // counted too.
    pump(dlg);
    ASSERT_EQ(ids(BN_CLICKED), (std::vector<WORD>{IDCANCEL}));
    EXPECT_EQ(commands.back().ctl, GetDlgItem(dlg, IDCANCEL));
    DestroyWindow(dlg);
}

namespace {

// The class procedure sees each message first. It answers one itself and hands the rest to
// DefDlgProc, which in turn asks the dialog procedure.
LRESULT CALLBACK OwnClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 9)
        return 77;
    return DefDlgProc(hwnd, msg, wParam, lParam);
}

// A dialog procedure's TRUE only says that it handled the message. The value for the sender
// travels through DWL_MSGRESULT, so SendMessage gives 555 and not 1.
BOOL CALLBACK ResultProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 10) {
        SetWindowLong(hDlg, DWL_MSGRESULT, 555);
        return TRUE;
    }
    return FALSE;
}

} // namespace

TEST_F(DialogTest, ATemplateClassRunsItsProcedureAndDefDlgProcAnswersFromMsgResult) {
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnClassProc;
    // DefDlgProc keeps its own data in the window's extra bytes, so a private dialog class must
    // reserve at least DLGWINDOWEXTRA.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = "OwnDialogClass";
    ASSERT_TRUE(RegisterClass(&wc));
    std::vector<uint8_t> bytes =
        TemplateBuilder(WS_POPUP, 0, 0, 50, 30, "Own", "OwnDialogClass").bytes();
    HWND dlg = CreateDialogIndirect(0, bytes.data(), 0, ResultProc);
    ASSERT_TRUE(dlg);
    char name[32];
    GetClassName(dlg, name, sizeof name);
    EXPECT_STREQ(name, "OwnDialogClass");
    // ResultProc does not handle this message, so 77 can only come from the class procedure.
    EXPECT_EQ(SendMessage(dlg, WM_USER + 9, 0, 0), 77);
    EXPECT_EQ(SendMessage(dlg, WM_USER + 10, 0, 0), 555);
    SetWindowLong(dlg, DWL_USER, 0x12345678);
    EXPECT_EQ(GetWindowLong(dlg, DWL_USER), 0x12345678);
    DestroyWindow(dlg);
}

} // namespace dialog_test
