// MessageBox (its buttons, keys, result and trace line) and TranslateAccelerator.
#include "fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dialog_test {

// MessageBox does not return until it is answered, so each test queues its keys first and the
// box's own loop reads them. The trace can already hold earlier boxes, so the new lines are found
// by counting from the old size.
TEST_F(DialogTest, MessageBoxAnswersTheChosenButtonAndTracesIt) {
    size_t before = trace_lines("msgbox").size();
    press(VK_RETURN);
    EXPECT_EQ(MessageBox(0, "Sure?", "Question", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    press('Y', 'y'); // the "&Yes" mnemonic
    EXPECT_EQ(MessageBox(0, "Sure?", "Question", MB_YESNO), IDYES);
    press(VK_ESCAPE); // OK alone: Escape answers OK
    EXPECT_EQ(MessageBox(0, "No Help Available", nullptr, MB_OK), IDOK);
    press(VK_TAB);
    press(VK_SPACE, ' ');
    EXPECT_EQ(MessageBox(0, "Again?", "Retry", MB_RETRYCANCEL), IDCANCEL);
    std::vector<std::string> lines = trace_lines("msgbox");
    ASSERT_EQ(lines.size(), before + 4);
    // The style is the sum of the flags: MB_YESNO 4 + MB_ICONQUESTION 32 + MB_DEFBUTTON2 256 =
    // 292. Result 7 is IDNO, because Enter took the second button.
    EXPECT_NE(lines[before].find("\"caption\":\"Question\",\"text\":\"Sure?\",\"style\":292,"
                                 "\"result\":7"),
              std::string::npos)
        << lines[before];
    // The third box passed a null caption, which is replaced by "Error".
    EXPECT_NE(lines[before + 2].find("\"caption\":\"Error\""), std::string::npos);
    EXPECT_NE(lines[before + 3].find("\"result\":2"), std::string::npos);
    // The icon's beep sounds when the box opens.
    std::vector<std::string> beeps = trace_lines("beep");
    ASSERT_FALSE(beeps.empty());
    // Type 32 is MB_ICONQUESTION from the first box. It must still be the last beep, so the three
    // boxes without an icon may not trace a different one after it.
    EXPECT_NE(beeps.back().find("\"type\":32"), std::string::npos) << beeps.back();
}

namespace {

HWND g_box_owner = 0;
bool g_owner_disabled_in_box = false;

// The box's modal loop calls this hook for its messages, which gives the test a look at the owner
// while MessageBox is still blocking. Each call overwrites the flag, and returning 0 lets the
// message go on to the box.
LRESULT CALLBACK Probe(INT code, WPARAM, LPARAM) {
    if (code == MSGF_DIALOGBOX)
        g_owner_disabled_in_box = !IsWindowEnabled(g_box_owner);
    return 0;
}

} // namespace

TEST_F(DialogTest, MessageBoxIsCentredAndDisablesItsOwner) {
    g_box_owner =
        CreateWindow("#32770", "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, Probe, 0, 0);
    press(VK_RETURN);
    EXPECT_EQ(MessageBox(g_box_owner,
                         "Text that is long enough to be wrapped over more than "
                         "one line of the box, because the box has a width limit "
                         "of five eighths of the screen width.",
                         "Caption", MB_OK | MB_ICONEXCLAMATION),
              IDOK);
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(g_owner_disabled_in_box);
    EXPECT_TRUE(IsWindowEnabled(g_box_owner));
    std::vector<std::string> windows = trace_lines("window");
    ASSERT_FALSE(windows.empty());
    const std::string& w = windows.back();
    size_t r = w.find("\"rect\":[");
    ASSERT_NE(r, std::string::npos) << w;
    int l = 0, t = 0, rr = 0, b = 0;
    ASSERT_EQ(std::sscanf(w.c_str() + r, "\"rect\":[%d,%d,%d,%d]", &l, &t, &rr, &b), 4) << w;
    // l + rr is twice the horizontal centre, so a difference of 4 allows the box to be 2 pixels
    // off centre.
    EXPECT_LE(std::abs((l + rr) - GetSystemMetrics(SM_CXSCREEN)), 4);
    EXPECT_LE(std::abs((t + b) - GetSystemMetrics(SM_CYSCREEN)), 4);
    // The 120 pixels are slack on top of the five eighths: a 640 pixel wide screen would allow 400
    // + 120 = 520.
    EXPECT_LE(rr - l, GetSystemMetrics(SM_CXSCREEN) * 5 / 8 + 120);
    DestroyWindow(g_box_owner);
}

namespace {

HWND g_tops[2];
bool g_both_disabled = false;

// Both windows must be disabled during the same message, so g_tops has to be filled before the
// hook is installed.
LRESULT CALLBACK TaskProbe(INT code, WPARAM, LPARAM) {
    if (code == MSGF_DIALOGBOX)
        g_both_disabled = !IsWindowEnabled(g_tops[0]) && !IsWindowEnabled(g_tops[1]);
    return 0;
}

} // namespace

TEST_F(DialogTest, ATaskModalBoxWithoutOwnerDisablesEveryTopLevelWindow) {
    for (HWND& h : g_tops)
        h = CreateWindow("#32770", "Top", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, TaskProbe, 0, 0);
    press(VK_RETURN);
    EXPECT_EQ(MessageBox(0, "All of them", "Task", MB_OKCANCEL | MB_TASKMODAL), IDOK);
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(g_both_disabled);
    for (HWND h : g_tops) {
        EXPECT_TRUE(IsWindowEnabled(h));
        DestroyWindow(h);
    }
}

// A table entry takes five bytes: flags, a key word and an id word, low byte first, so 0x91, 0x01
// is 0x0191 = 401. FLASTACCEL marks the final entry.
TEST_F(DialogTest, AcceleratorsMatchKeysAndModifiersExactly) {
    HWND target =
        CreateWindow("#32770", "Target", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr);
    SetFocus(target);
    // Ctrl+Alt+F1 -> 401, F1 -> 402, "a" -> 403, Alt+"b" -> 404.
    const uint8_t table[] = {
        FVIRTKEY | FCONTROL | FALT,
        VK_F1,
        0,
        0x91,
        0x01,
        FVIRTKEY,
        VK_F1,
        0,
        0x92,
        0x01,
        0,
        'a',
        0,
        0x93,
        0x01,
        FALT | FLASTACCEL,
        'b',
        0,
        0x94,
        0x01,
    };
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof table);
    std::memcpy(GlobalLock(mem), table, sizeof table);
    GlobalUnlock(mem);
    std::vector<WORD> got;
    // An accelerator's WM_COMMAND has 1 in the high word of lParam and no control in the low word.
    // Recording it with code 1 is what lets ids(1) pick it out below.
    WNDPROC old = SubclassWindow(target, [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_COMMAND && l == static_cast<LPARAM>(MAKELONG(0, 1)))
            DialogTest::commands.push_back(Command{h, w, 1, 0});
        return DefWindowProc(h, m, w, l);
    });
    (void)old;
    auto translate = [&](UINT msg, WPARAM wp) {
        MSG m{target, msg, wp, 0, 0, {0, 0}};
        return TranslateAccelerator(target, mem, &m);
    };
    EXPECT_EQ(translate(WM_KEYDOWN, VK_F1), 1);
    EXPECT_EQ(translate(WM_CHAR, 'a'), 1);
    EXPECT_EQ(translate(WM_CHAR, 'b'), 0); // needs Alt
    // No Alt key has been pressed in this test yet, so WM_SYSCHAR itself has to count as Alt.
    EXPECT_EQ(translate(WM_SYSCHAR, 'b'), 1);
    EXPECT_EQ(translate(WM_KEYUP, VK_F1), 0);
    EXPECT_EQ(translate(WM_KEYDOWN, VK_F2), 0);
    // With Control and Alt held, F1 is the first entry only.
    key(VK_CONTROL);
    key(VK_MENU);
    // The modifier keys must be pumped through before translating, since the hand-made MSG says
    // nothing about them.
    pump(target);
    EXPECT_EQ(translate(WM_KEYDOWN, VK_F1), 1);
    key(VK_CONTROL, 0, false);
    key(VK_MENU, 0, false);
    pump(target);
    // The ids follow the order of the successful calls, not of the table; the refused ones leave
    // no command.
    EXPECT_EQ(ids(1), (std::vector<WORD>{402, 403, 404, 401}));
    GlobalFree(mem);
    DestroyWindow(target);
}

} // namespace dialog_test
