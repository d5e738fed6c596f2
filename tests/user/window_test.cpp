// The window tree: creation and its refusal, destruction order, stacking, window data,
// text, subclassing and properties.
#include <cstring>

#include "fixture.h"

namespace user_test {
namespace {

// Builds small window trees and checks creation, destruction, stacking, geometry and per-window
// data through the public calls. Many windows use the "Logger" class, whose procedure records each
// message in a log shared through UserTest; Refuse writes to the same log. Tests that check
// message order clear the log just before the action, then filter what it collected. Upper handles
// one message itself and passes the rest to the procedure ID in g_old_proc, which the subclassing
// test sets.
class WindowTest : public UserTest {};

TEST_F(WindowTest, DestroySendsDestroyTopDownAndNcDestroyBottomUp) {
    HWND p = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND c1 = make("Logger", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, p, 1);
    HWND g = make("Logger", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, c1, 3);
    HWND c2 = make("Logger", WS_CHILD | WS_VISIBLE, 100, 0, 100, 100, p, 2);
    // Without WS_CHILD the window passed as parent becomes the owner, so this popup is not among
    // the children of p.
    HWND owned = make("Logger", WS_POPUP | WS_VISIBLE, 300, 0, 50, 50, p);
    ASSERT_EQ(GetWindow(owned, GW_OWNER), p);
    pump();
    // Creation and painting have filled the log by now; clearing it leaves just the messages of
    // the destruction.
    log.clear();
    ASSERT_TRUE(DestroyWindow(p));
    std::vector<std::pair<HWND, UINT>> seen;
    for (const Logged& l : log) {
        if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY) {
            seen.emplace_back(l.hwnd, l.msg);
        }
    }
    // The owned popup goes first and completely. WM_DESTROY then visits each parent before its
    // children (p, c1, g, c2), while WM_NCDESTROY visits children before their parent (g, c1, c2,
    // p).
    const std::vector<std::pair<HWND, UINT>> expected{
        {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {p, WM_DESTROY},   {c1, WM_DESTROY},
        {g, WM_DESTROY},     {c2, WM_DESTROY},      {g, WM_NCDESTROY}, {c1, WM_NCDESTROY},
        {c2, WM_NCDESTROY},  {p, WM_NCDESTROY},
    };
    EXPECT_EQ(seen, expected);
    for (HWND h : {p, c1, g, c2, owned}) {
        EXPECT_FALSE(IsWindow(h));
    }
}

TEST_F(WindowTest, ChildDestructionNotifiesTheParent) {
    HWND p = make("Logger", WS_POPUP, 0, 0, 200, 200);
    HWND c = make("Logger", WS_CHILD, 0, 0, 10, 10, p, 42);
    // WS_EX_NOPARENTNOTIFY silences the notice, so destroying both children must leave exactly
    // one, from c.
    HWND quiet = make("Logger", WS_CHILD, 0, 0, 10, 10, p, 43, WS_EX_NOPARENTNOTIFY);
    log.clear();
    DestroyWindow(c);
    DestroyWindow(quiet);
    std::vector<Logged> notes;
    for (const Logged& l : log) {
        if (l.msg == WM_PARENTNOTIFY) {
            notes.push_back(l);
        }
    }
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].hwnd, p);
    EXPECT_EQ(notes[0].wParam, WM_DESTROY);
    // The notice packs the child's handle into the low word and its control ID into the high word.
    EXPECT_EQ(LOWORD(notes[0].lParam), c);
    EXPECT_EQ(HIWORD(notes[0].lParam), 42);
}

// Refuses creation according to the window title: "no" fails at WM_CREATE with -1, "nc" at
// WM_NCCREATE with FALSE, and other titles go through to DefWindowProc. lp points to a
// CREATESTRUCT only in these two messages, so the message has to be tested before the cast. The
// title must not be null, since strcmp reads it.
LRESULT CALLBACK Refuse(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    UserTest::log.push_back(Logged{h, msg, wp, lp});
    if (msg == WM_CREATE && std::strcmp(reinterpret_cast<CREATESTRUCT*>(lp)->lpszName, "no") == 0) {
        return -1;
    }
    if (msg == WM_NCCREATE &&
        std::strcmp(reinterpret_cast<CREATESTRUCT*>(lp)->lpszName, "nc") == 0) {
        return FALSE;
    }
    return DefWindowProc(h, msg, wp, lp);
}

TEST_F(WindowTest, CreationFailsWhenCreateRefuses) {
    WNDCLASS wc{};
    wc.lpfnWndProc = Refuse;
    wc.lpszClassName = "Refuser";
    ASSERT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(RegisterClass(&wc), 0); // the name is taken
    log.clear();
    // By WM_CREATE the window already exists, so refusing there takes it through the full
    // destruction, WM_DESTROY included.
    EXPECT_EQ(CreateWindow("Refuser", "no", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(all_messages({WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    log.clear();
    // Refusing at WM_NCCREATE ends things earlier. WM_CREATE stays in the filter to prove that it
    // is not sent.
    EXPECT_EQ(CreateWindow("Refuser", "nc", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(all_messages({WM_NCCREATE, WM_CREATE, WM_NCDESTROY}),
              (std::vector<UINT>{WM_NCCREATE, WM_NCDESTROY}));
    HWND ok = CreateWindow("Refuser", "yes", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    EXPECT_NE(ok, 0);
    char buf[8];
    EXPECT_EQ(GetWindowText(ok, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "yes");
    EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);
    EXPECT_FALSE(UnregisterClass("Refuser", 0)); // a window of it still lives
    DestroyWindow(ok);
    EXPECT_TRUE(UnregisterClass("Refuser", 0));
}

TEST_F(WindowTest, TopMostWindowsStayAboveTheOthers) {
    HWND tm = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, WS_EX_TOPMOST);
    HWND a = make("Logger", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    // The later window a would normally start on top, but a topmost window keeps its place above
    // it.
    EXPECT_EQ(GetTopWindow(0), tm);
    EXPECT_EQ(GetWindow(tm, GW_HWNDNEXT), a);
    SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetTopWindow(0), a);
    // Losing the topmost state drops a below tm, and BringWindowToTop then raises it only as far
    // as the ordinary windows go.
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetTopWindow(0), tm);
    BringWindowToTop(a);
    EXPECT_EQ(GetTopWindow(0), tm);
}

TEST_F(WindowTest, ChildrenStackInCreationOrderAndMoveAfterASibling) {
    HWND p = make("Logger", WS_POPUP, 0, 0, 100, 100);
    HWND c1 = make("Logger", WS_CHILD, 0, 0, 10, 10, p, 1);
    HWND c2 = make("Logger", WS_CHILD, 0, 0, 10, 10, p, 2);
    HWND c3 = make("Logger", WS_CHILD, 0, 0, 10, 10, p, 3);
    // A new child goes to the bottom of its siblings, so the first one created stays first in the
    // chain.
    EXPECT_EQ(GetWindow(p, GW_CHILD), c1);
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
    EXPECT_EQ(GetWindow(c1, GW_HWNDLAST), c3);
    // The second argument names the window to be placed behind, giving c1, c3, c2. The flags make
    // the zero position and size ignored.
    SetWindowPos(c3, c1, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c3);
    EXPECT_EQ(GetWindow(c3, GW_HWNDNEXT), c2);
    EXPECT_EQ(GetWindow(c2, GW_HWNDPREV), c3);
    EXPECT_EQ(GetParent(c2), p);
    EXPECT_TRUE(IsChild(p, c2));
    EXPECT_EQ(GetDlgCtrlID(c2), 2);
}

TEST_F(WindowTest, GeometryAndFrames) {
    HWND p = make("Logger", WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 50, 200, 150);
    RECT wr, cr;
    GetWindowRect(p, &wr);
    GetClientRect(p, &cr);
    EXPECT_EQ(wr.left, 100);
    EXPECT_EQ(wr.bottom, 200);
    // A 1-pixel border, and the client starts SM_CYCAPTION below the top.
    EXPECT_EQ(cr.right, 198);
    EXPECT_EQ(cr.bottom, 150 - 20 - 1);
    // The dialog frame is 4 pixels on each side, so the client loses 8 across. Down, it loses 4 +
    // 19 + 4 and keeps 123 of the 150.
    HWND dlg = make("Logger", WS_POPUP | WS_CAPTION, 0, 0, 200, 150, 0, 0, WS_EX_DLGMODALFRAME);
    GetClientRect(dlg, &cr);
    EXPECT_EQ(cr.right, 200 - 8);
    EXPECT_EQ(cr.bottom, 150 - 4 - 19 - 4);
    HWND c = make("Logger", WS_CHILD | WS_BORDER, 10, 5, 50, 40, p, 1);
    POINT pt{0, 0};
    ClientToScreen(c, &pt);
    // Window left 100, frame 1, child offset 10 and the child's own border 1 make 112; down, 50 +
    // 20 + 5 + 1 make 76.
    EXPECT_EQ(pt.x, 100 + 1 + 10 + 1);
    EXPECT_EQ(pt.y, 50 + 20 + 5 + 1);
    MapWindowPoints(c, p, &pt, 1);
    POINT back{0, 0};
    ClientToScreen(c, &back);
    // The parent's client starts at 101,70 on the screen, so 112,76 becomes 11,6.
    ScreenToClient(p, &back);
    EXPECT_EQ(back.x, 11);
    EXPECT_EQ(back.y, 6);
    // A child's position is relative to its parent's client area, while GetWindowRect answers in
    // screen coordinates.
    MoveWindow(c, 20, 30, 60, 70, FALSE);
    GetWindowRect(c, &wr);
    EXPECT_EQ(wr.left, 100 + 1 + 20);
    EXPECT_EQ(wr.bottom - wr.top, 70);
    POINT in{25, 35};
    EXPECT_EQ(ChildWindowFromPoint(p, in), p); // c is hidden
    ShowWindow(c, SW_SHOW);
    EXPECT_EQ(ChildWindowFromPoint(p, in), c);
    // A point outside the parent gives 0, unlike a point inside that hits no visible child, which
    // gives the parent itself.
    POINT out{-50, -50};
    EXPECT_EQ(ChildWindowFromPoint(p, out), 0);
}

LRESULT CALLBACK Upper(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// Holds a procedure ID as returned by SetWindowLong, in the form that CallWindowProc takes.
LONG g_old_proc = 0;
// Answers the text length with a value no real title here has, which shows whether this procedure
// is the one being called.
LRESULT CALLBACK Upper(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_GETTEXTLENGTH) {
        return 99;
    }
    return CallWindowProc(g_old_proc, h, msg, wp, lp);
}

TEST_F(WindowTest, SubclassingThroughProcedureIds) {
    HWND h = make("Logger", WS_POPUP, 0, 0, 10, 10);
    SetWindowText(h, "Title");
    // A procedure is stored in the window as a LONG ID; the two conversions must agree in both
    // directions.
    LONG id = GetWindowLong(h, GWL_WNDPROC);
    EXPECT_EQ(LongToProc(id), &UserTest::LogProc);
    EXPECT_EQ(ProcToLong(&UserTest::LogProc), id);
    g_old_proc = SetWindowLong(h, GWL_WNDPROC, ProcToLong(Upper));
    EXPECT_EQ(g_old_proc, id);
    EXPECT_EQ(GetWindowTextLength(h), 99);
    char buf[16];
    EXPECT_EQ(GetWindowText(h, buf, sizeof buf), 5); // passed on to the old procedure
    // SubclassWindow works with procedure pointers instead of IDs and returns the one it replaced,
    // here Upper.
    EXPECT_EQ(SubclassWindow(h, &UserTest::LogProc), &Upper);
    EXPECT_EQ(GetWindowTextLength(h), 5);
    // The size includes the terminator, so 3 leaves room for two characters.
    EXPECT_EQ(GetWindowText(h, buf, 3), 2); // cut to the buffer
    EXPECT_STREQ(buf, "Ti");
}

TEST_F(WindowTest, ExtraBytesStylesAndProperties) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.cbWndExtra = 30;
    wc.cbClsExtra = 4;
    wc.lpszClassName = "Extra";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND h = CreateWindow("Extra", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    // With 30 extra bytes, offset 26 is the last that fits a LONG (bytes 26 to 29). The old value
    // comes back, and the bytes start as zero.
    EXPECT_EQ(SetWindowLong(h, 26, 0x12345678), 0);
    EXPECT_EQ(GetWindowLong(h, 26), 0x12345678);
    // The low word is stored first, so a word read at the same offset gives 0x5678.
    EXPECT_EQ(GetWindowWord(h, 26), 0x5678);
    EXPECT_EQ(GetWindowLong(h, 28), 0); // past the end
    // The style is read first and written back with one bit added, so the other bits survive.
    SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) | WS_CLIPCHILDREN);
    EXPECT_TRUE(GetWindowLong(h, GWL_STYLE) & WS_CLIPCHILDREN);
    EXPECT_EQ(GetClassWord(h, GCW_CBWNDEXTRA), 30);
    char name[16];
    EXPECT_EQ(GetClassName(h, name, sizeof name), 5);
    EXPECT_STREQ(name, "Extra");
    EXPECT_TRUE(SetProp(h, "Off", 5));
    EXPECT_EQ(GetProp(h, "off"), 5);
    // This value is wider than a 16-bit property handle and is kept apart from it: RemoveProp
    // below still returns 5, and the wide value outlives the removal. Names match without regard
    // to case in both.
    user::set_prop_value(h, "Off", 0x123456789ull);
    EXPECT_EQ(user::get_prop_value(h, "OFF"), 0x123456789ull);
    EXPECT_EQ(RemoveProp(h, "Off"), 5);
    EXPECT_EQ(GetProp(h, "Off"), 0);
    EXPECT_EQ(user::get_prop_value(h, "Off"), 0x123456789ull);
    WNDCLASS info{};
    ASSERT_TRUE(GetClassInfo(0, "extra", &info));
    EXPECT_EQ(info.cbWndExtra, 30);
}

TEST_F(WindowTest, FindWindowByClassOrTitle) {
    HWND a = CreateWindow("Logger", "Alpha", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    HWND b = CreateWindow("DblLogger", "Beta", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    // A null argument matches anything. When both are given, both must match: "Beta" belongs to a
    // DblLogger window, so asking for it with "Logger" finds nothing.
    EXPECT_EQ(FindWindow("logger", nullptr), a);
    EXPECT_EQ(FindWindow(nullptr, "Beta"), b);
    EXPECT_EQ(FindWindow("Logger", "Beta"), 0);
    EXPECT_EQ(FindWindow(nullptr, "Desktop"), 0);
}

} // namespace
} // namespace user_test
