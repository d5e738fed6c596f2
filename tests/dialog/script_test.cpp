// Dialogs and accelerators from a resource script compiled by the resource compiler, as
// the program's own are: the Set Password layout driven from the keyboard, a template
// with its own font, and an accelerator table.
#include "fixture.h"

#include <cstdio>

#include "kernel/resources.h"

extern const kernel::ResourceTable dialog_test_resources;

namespace dialog_test {

namespace {

HINSTANCE script_module() {
    static HINSTANCE inst = kernel::register_module(&dialog_test_resources);
    return inst;
}

std::string g_old, g_new, g_retype;
UINT g_checked = 0;

BOOL CALLBACK PasswordsProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        for (int id : {104, 105, 106})
            SendDlgItemMessage(hDlg, id, EM_LIMITTEXT, 20, 0);
        return TRUE;
    }
    if (msg == WM_COMMAND && wParam == IDOK) {
        char buf[64];
        GetDlgItemText(hDlg, 104, buf, sizeof buf);
        g_old = buf;
        GetDlgItemText(hDlg, 105, buf, sizeof buf);
        g_new = buf;
        GetDlgItemText(hDlg, 106, buf, sizeof buf);
        g_retype = buf;
        g_checked = IsDlgButtonChecked(hDlg, 1000);
    }
    return DialogTest::Proc(hDlg, msg, wParam, lParam);
}

} // namespace

TEST_F(DialogTest, TheSetPasswordLayoutWorksFromTheKeyboard) {
    end_on = {IDOK};
    type("old");   // the focus starts in the first field
    press(VK_TAB); // the next field, its text selected
    type("new1");
    key(VK_MENU); // Alt+R: the label's field
    press('R', 'r');
    key(VK_MENU, 0, false);
    type("new1");
    key(VK_MENU); // Alt+H clicks Help and leaves the focus there
    press('H', 'h');
    key(VK_MENU, 0, false);
    press('O', 'o'); // a plain letter on a button: the "&Old" field, all selected
    type("x");
    press(VK_RETURN); // the default button
    EXPECT_EQ(DialogBoxParam(script_module(), "Passwords", 0, PasswordsProc, 0), IDOK);
    EXPECT_EQ(g_old, "x");
    EXPECT_EQ(g_new, "new1");
    EXPECT_EQ(g_retype, "new1");
    EXPECT_EQ(ids(BN_CLICKED), (std::vector<WORD>{109, IDOK}));

    // Escape cancels it; the owner-less dialog's client sits at (20, 40) on the screen.
    end_on = {IDCANCEL};
    press(VK_ESCAPE);
    EXPECT_EQ(DialogBox(script_module(), "PASSWORDS", 0, PasswordsProc), IDCANCEL);
    std::vector<std::string> windows = trace_lines("window");
    ASSERT_FALSE(windows.empty());
    EXPECT_NE(windows.back().find("\"title\":\"Set Password\""), std::string::npos);
}

TEST_F(DialogTest, ATemplateFontSetsTheBaseUnitsAndMnemonicsReachCheckBoxes) {
    end_on = {IDOK};
    press('D', 'd'); // focus is on OK: a plain letter is the check box's mnemonic
    press(VK_RETURN);
    g_checked = 0;
    EXPECT_EQ(DialogBox(script_module(), MAKEINTRESOURCE(1201), 0, PasswordsProc), IDOK);
    EXPECT_EQ(g_checked, 1);
    // The notice's 187 dialog units wide client is narrower than with the system font.
    std::vector<std::string> windows = trace_lines("window");
    ASSERT_FALSE(windows.empty());
    const std::string& w = windows.back();
    size_t r = w.find("\"rect\":[");
    ASSERT_NE(r, std::string::npos);
    int l = 0, t = 0, rr = 0, b = 0;
    ASSERT_EQ(std::sscanf(w.c_str() + r, "\"rect\":[%d,%d,%d,%d]", &l, &t, &rr, &b), 4);
    EXPECT_LT(rr - l, 2 * 187);
    EXPECT_GT(rr - l, 187);
}

TEST_F(DialogTest, AcceleratorTablesFromTheScript) {
    HACCEL table = LoadAccelerators(script_module(), "Keys");
    ASSERT_TRUE(table);
    HWND target = CreateWindow("#32770", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr);
    SubclassWindow(target, [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_COMMAND)
            DialogTest::commands.push_back(Command{h, w, HIWORD(l), static_cast<HWND>(LOWORD(l))});
        return DefWindowProc(h, m, w, l);
    });
    MSG del{target, WM_KEYDOWN, VK_DELETE, 0, 0, {0, 0}};
    MSG ctrl_s{target, WM_CHAR, 19, 0, 0, {0, 0}};
    MSG f1{target, WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(target, table, &del), 1);
    EXPECT_EQ(TranslateAccelerator(target, table, &ctrl_s), 1);
    EXPECT_EQ(TranslateAccelerator(target, table, &f1), 0); // needs Control and Alt
    EXPECT_EQ(ids(1), (std::vector<WORD>{302, 319}));
    DestroyWindow(target);
}

} // namespace dialog_test
