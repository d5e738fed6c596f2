// The class library's windows: message maps and their typed handlers, command routing,
// the handle map and its temporaries, subclassing with default processing, owner-draw
// reflection, modal dialogs with data exchange, and the DC and GDI wrappers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <classlib/classlib.h>

#include "host/host.h"
#include "kernel/drives.h"
#include "kernel/resources.h"
#include "user/dialog/dialog.h"
#include "user/user.h"

// SetUp registers this table as a module, and the handle it gets back serves as the instance for
// AfxWinInit and the raw CreateWindow calls.
extern const kernel::ResourceTable classlib_test_resources;

namespace {

// The fixture holds this as a member, so it exists before SetUp calls AfxWinInit and outlives the
// AfxWinTerm in TearDown.
class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("Class Library Test") {}
};

class ClassLib : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The host and kernel start once per process, even when the suite is repeated. The flag is
        // set last, so a failed start leaves it false and a later call tries again.
        static bool started = false;
        if (!started) {
            // mkdtemp overwrites the trailing X characters in place, so this has to be a writable
            // array and not a pointer to a literal.
            char tmpl[] = "/tmp/vantle-classlib-XXXXXX";
            ASSERT_NE(::mkdtemp(tmpl), nullptr);
            host::Options options;
            options.headless = true;
            options.data_dir = tmpl;
            ASSERT_TRUE(host::start(options));
            kernel::boot(options);
            started = true;
        }
    }
    // AfxWinInit comes last because it takes the handle that register_module returns. The "-x" and
    // SW_SHOW given here are read back from the application object in the last test.
    void SetUp() override {
        user::reset_for_tests();
        dialog::register_classes();
        hInstance = kernel::register_module(&classlib_test_resources);
        ASSERT_TRUE(AfxWinInit(hInstance, 0, "-x", SW_SHOW));
    }
    // gtest runs this even after a fatal failure in SetUp. A test that calls AfxWinTerm itself has
    // to initialise the library again before it ends.
    void TearDown() override { AfxWinTerm(); }

    TestApp app;
    HINSTANCE hInstance = 0;
};

// A window that records what reached its handlers.
class CProbeWnd : public CWnd {
public:
    // Tests compare the whole vector, so a missing, extra or misplaced entry fails them. Creation
    // itself logs "create ...", which a test must either expect or clear.
    std::vector<std::string> log;
    // The number is known only at run time, so it stays 0 until a test assigns the result of
    // RegisterWindowMessage. That must happen before the message is sent.
    static UINT s_nRegistered;

    int OnCreate(LPCREATESTRUCT lpcs) {
        // A window may be created without a name, and appending a null pointer to a std::string is
        // undefined, hence the fallback to an empty string.
        log.push_back(std::string("create ") + (lpcs->lpszName ? lpcs->lpszName : ""));
        return CWnd::OnCreate(lpcs);
    }
    void OnTimer(UINT nIDEvent) { log.push_back("timer " + std::to_string(nIDEvent)); }
    void OnLButtonDown(UINT nFlags, CPoint point) {
        log.push_back("down " + std::to_string(nFlags) + " " + std::to_string(point.x) + "," +
                      std::to_string(point.y));
    }
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT) {
        log.push_back("key " + std::to_string(nChar) + " x" + std::to_string(nRepCnt));
    }
    // HTTRANSPARENT is -1 and the handler's return type is unsigned. The test expects -1 from
    // SendMessage, so the sign has to survive the round trip.
    UINT OnNcHitTest(CPoint) { return static_cast<UINT>(HTTRANSPARENT); }
    LRESULT OnCustom(WPARAM wParam, LPARAM lParam) { return wParam + lParam; }
    LRESULT OnRegistered(WPARAM, LPARAM) { return 77; }
    void OnMenuCommand() { log.push_back("command 200"); }
    void OnRange(UINT nID) { log.push_back("range " + std::to_string(nID)); }
    void OnEditChange() { log.push_back("editchange"); }
    void OnPostNcDestroyCheck() {}
    // The probes are locals of the tests, so this override logs and must not delete the object.
    void PostNcDestroy() override { log.push_back("postncdestroy"); }

    DECLARE_MESSAGE_MAP()
};

UINT CProbeWnd::s_nRegistered = 0;

// clang-format off
BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
    ON_WM_KEYDOWN()
    ON_WM_NCHITTEST()
    ON_MESSAGE(WM_USER + 5, OnCustom)
    ON_REGISTERED_MESSAGE(CProbeWnd::s_nRegistered, OnRegistered)
    ON_COMMAND(200, OnMenuCommand)
    ON_COMMAND_RANGE(300, 302, OnRange)
    ON_EN_CHANGE(400, OnEditChange)
END_MESSAGE_MAP()
// clang-format on

// A derived class whose own table replaces one handler and inherits the rest.
class CDerivedProbe : public CProbeWnd {
public:
    void OnTimer(UINT nIDEvent) { log.push_back("derived timer " + std::to_string(nIDEvent)); }
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CDerivedProbe, CProbeWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()
// clang-format on

CRect kRect(10, 10, 110, 60);

TEST_F(ClassLib, TypedHandlersReceiveUnpackedArguments) {
    CProbeWnd::s_nRegistered = RegisterWindowMessage("ClassLibTestMessage");
    CProbeWnd wnd;
    // WM_CREATE is sent while CreateEx is still running, so the object must be bound to its handle
    // before the call returns for OnCreate to be reached.
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "probe", WS_POPUP, 0, 0, 100, 50, 0, 0));
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
    ASSERT_FALSE(wnd.log.empty());
    EXPECT_EQ(wnd.log[0], "create probe") << "WM_CREATE reaches the object being created";

    wnd.SendMessage(WM_TIMER, 7, 0);
    // The low word holds 0xFFFD, which is -3 as a signed 16-bit value. Unpacking it without sign
    // extension would log 65533 and not "-3,12". MK_LBUTTON is 1, hence "down 1".
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-3), 12));
    // The repeat count is the low word of lParam, so 2 there gives "x2". VK_LEFT is 37.
    wnd.SendMessage(WM_KEYDOWN, VK_LEFT, MAKELPARAM(2, 0));
    EXPECT_EQ(wnd.SendMessage(WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    EXPECT_EQ(wnd.SendMessage(WM_USER + 5, 3, 4), 7);
    EXPECT_EQ(wnd.SendMessage(CProbeWnd::s_nRegistered, 0, 0), 77);
    // Four entries cover seven messages: the hit test, custom and registered handlers answer
    // through their return values and log nothing.
    EXPECT_EQ(wnd.log,
              (std::vector<std::string>{"create probe", "timer 7", "down 1 -3,12", "key 37 x2"}));

    // Unhandled messages get the default processing.
    wnd.SetWindowText("renamed");
    EXPECT_EQ(std::string(wnd.GetWindowText()), "renamed");
}

TEST_F(ClassLib, CommandsAndNotificationsRouteByIdAndCode) {
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, 0, 0));
    wnd.log.clear();
    // lParam carries the control handle in its low word and the notification code in its high
    // word, so the handle has to fit in 16 bits.
    const HWND hCtl = wnd.m_hWnd;        // any window handle stands for a control here
    wnd.SendMessage(WM_COMMAND, 200, 0); // menu
    // The handle half is 0, which marks a command with no control behind it, so the 1 in the high
    // word is not taken for a notification code.
    wnd.SendMessage(WM_COMMAND, 200, MAKELPARAM(0, 1));                   // accelerator
    // BN_CLICKED is 0, the same code a menu command carries, so a click reaches the ON_COMMAND
    // entry. The double click below has a non-zero code and a non-zero handle and matches nothing.
    wnd.SendMessage(WM_COMMAND, 200, MAKELPARAM(hCtl, BN_CLICKED));       // button click
    wnd.SendMessage(WM_COMMAND, 200, MAKELPARAM(hCtl, BN_DOUBLECLICKED)); // not a command
    wnd.SendMessage(WM_COMMAND, 301, 0);
    wnd.SendMessage(WM_COMMAND, 303, 0); // outside the range
    wnd.SendMessage(WM_COMMAND, 400, MAKELPARAM(hCtl, EN_CHANGE));
    wnd.SendMessage(WM_COMMAND, 400, MAKELPARAM(hCtl, EN_UPDATE)); // other code
    wnd.SendMessage(WM_COMMAND, 400, 0);                           // not a notification
    // Nine messages yield five entries. The four that log nothing are the double click, id 303,
    // EN_UPDATE, and id 400 sent without a control.
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"command 200", "command 200", "command 200",
                                                 "range 301", "editchange"}));
}

// The derived table lists WM_TIMER alone. WM_CREATE and command 200 are found by going on to the
// table of CProbeWnd, the base named in BEGIN_MESSAGE_MAP.
TEST_F(ClassLib, DerivedTablesOverrideAndInherit) {
    CDerivedProbe wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "d", WS_POPUP, 0, 0, 10, 10, 0, 0));
    wnd.SendMessage(WM_TIMER, 1, 0);
    wnd.SendMessage(WM_COMMAND, 200, 0);
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"create d", "derived timer 1", "command 200"}));
}

TEST_F(ClassLib, DestructionUnbindsThenCallsPostNcDestroy) {
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "child", WS_VISIBLE, kRect, CWnd::GetDesktopWindow(), 5));
    // The handle is copied first because destruction zeroes m_hWnd, and the lookup afterwards
    // needs the old value.
    const HWND hWnd = wnd.m_hWnd;
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(wnd.m_hWnd, 0);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
    EXPECT_EQ(wnd.log.back(), "postncdestroy");
}

TEST_F(ClassLib, TemporariesStandInForUnknownHandlesUntilShutDown) {
    // Created through the plain API, so no permanent object is bound to this handle.
    HWND hWnd = CreateWindow("STATIC", "plain", WS_POPUP, 0, 0, 10, 10, 0, 0, hInstance, nullptr);
    ASSERT_NE(hWnd, 0);
    CWnd* pTemp = CWnd::FromHandle(hWnd);
    ASSERT_NE(pTemp, nullptr);
    EXPECT_EQ(CWnd::FromHandle(hWnd), pTemp) << "one temporary per handle";
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
    EXPECT_FALSE(pTemp->IsKindOf(RUNTIME_CLASS(CButton)));

    CStatic permanent;
    ASSERT_TRUE(permanent.Attach(hWnd));
    EXPECT_EQ(CWnd::FromHandle(hWnd), &permanent) << "a permanent object wins";
    // Detaching gives the handle back and leaves the window alive, so the test can destroy it
    // itself at the end.
    EXPECT_EQ(permanent.Detach(), hWnd);

    // Shutting down ends the life of the temporaries, so pTemp must not be used past this point.
    // The library is started again below, since TearDown shuts it down once more.
    AfxWinTerm();
    EXPECT_FALSE(AfxIsInitialized());
    ASSERT_TRUE(AfxWinInit(hInstance, 0, "", SW_SHOW));
    EXPECT_EQ(CWnd::FromHandle(0), nullptr);
    DestroyWindow(hWnd);
}

class CCheckButton : public CButton {
public:
    int nDrawn = 0;
    UINT nLastAction = 0;
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override {
        ++nDrawn;
        nLastAction = lpDIS->itemAction;
    }
};

TEST_F(ClassLib, SubclassingKeepsTheControlsOwnBehaviour) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0));
    HWND hCheck = CreateWindow("BUTTON", "check", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 0, 0, 80, 20,
                               parent.m_hWnd, 11, hInstance, nullptr);
    CButton check;
    // The window already exists with id 11. The object finds it through the parent and puts itself
    // in front of the button's own procedure.
    ASSERT_TRUE(check.SubclassDlgItem(11, &parent));
    EXPECT_NE(GetWindowLong(hCheck, GWL_WNDPROC), 0);
    check.SetCheck(1);
    EXPECT_EQ(check.GetCheck(), 1) << "BM_SETCHECK went on to the button's own procedure";
    EXPECT_EQ(check.UnsubclassWindow(), hCheck);
    // The check mark is kept by the window and not by the C++ object, so it is still there once
    // the object has let go.
    EXPECT_EQ(SendMessage(hCheck, BM_GETCHECK, 0, 0), 1);
}

TEST_F(ClassLib, OwnerDrawIsReflectedToTheButtonObject) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0));
    CCheckButton drawn;
    ASSERT_TRUE(drawn.Create("drawn", WS_VISIBLE | BS_OWNERDRAW, kRect, &parent, 12));
    EXPECT_TRUE(drawn.IsKindOf(RUNTIME_CLASS(CButton)));
    // The button was created visible and may have been painted already, so the count restarts here
    // to make the next check exact.
    drawn.nDrawn = 0;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = 12;
    dis.itemAction = ODA_FOCUS;
    dis.hwndItem = drawn.m_hWnd;
    // The message goes to the parent, as the system would send it. The parent finds the button
    // object from the item data and calls its DrawItem.
    parent.SendMessage(WM_DRAWITEM, 12, reinterpret_cast<LPARAM>(&dis));
    EXPECT_EQ(drawn.nDrawn, 1);
    EXPECT_EQ(drawn.nLastAction, static_cast<UINT>(ODA_FOCUS));

    // The button's own painting asks its parent to draw it, and lands in DrawItem too.
    drawn.Invalidate();
    drawn.UpdateWindow();
    // One draw came from the message sent by hand and at least one more from painting. The bound
    // is open because painting may draw the button more than once.
    EXPECT_GE(drawn.nDrawn, 2);
}

class CTestDialog : public CDialog {
public:
    CTestDialog() : CDialog("TESTDIALOG") {}
    int m_nCheck = 1;
    CString m_strText = "typed";
    bool bInit = false;
    // Chooses the scripted ending: true edits the controls and posts IDOK, false posts IDCANCEL
    // and edits nothing.
    bool bChangeThenOk = true;
    std::vector<UINT> seen;

    // One routine serves both directions, with pDX deciding whether members go to the controls or
    // come back. Each control id is therefore paired with its member in one place.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Check(pDX, 101, m_nCheck);
        DDX_Text(pDX, 102, m_strText);
    }
    BOOL OnInitDialog() override {
        // The base call copies the members into the controls, so it must come before the check
        // below: m_nCheck starts at 1 and box 101 has to show it.
        CDialog::OnInitDialog();
        bInit = IsDlgButtonChecked(101) == 1 && GetWindowText().GetLength() > 0;
        CString text;
        GetDlgItem(102)->GetWindowText();
        if (bChangeThenOk) {
            CheckDlgButton(101, 0);
            SetDlgItemText(102, "changed");
            // Posted and not sent, so the command waits in the queue until the dialog has finished
            // initialising and its modal loop picks it up.
            PostMessage(WM_COMMAND, IDOK, 0);
        } else {
            PostMessage(WM_COMMAND, IDCANCEL, 0);
        }
        return TRUE;
    }
    void OnTimer(UINT nIDEvent) { seen.push_back(nIDEvent); }
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()
// clang-format on

TEST_F(ClassLib, ModalDialogExchangesDataOnOk) {
    CTestDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.bInit) << "the members reached the controls before OnInitDialog returned";
    // The edits were made to the controls, so 0 and "changed" can get into the members only
    // through the exchange that IDOK triggers.
    EXPECT_EQ(dlg.m_nCheck, 0);
    EXPECT_EQ(std::string(dlg.m_strText), "changed");
    EXPECT_EQ(dlg.m_hWnd, 0) << "unbound when the window went";
}

TEST_F(ClassLib, ModalDialogCancelLeavesTheMembers) {
    CTestDialog dlg;
    dlg.bChangeThenOk = false;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_nCheck, 1);
}

class CModeless : public CDialog {
public:
    int nCancels = 0;
    // A modeless dialog has no modal loop to end, so cancelling destroys the window directly in
    // place of the base handling.
    void OnCancel() override {
        ++nCancels;
        DestroyWindow();
    }
};

TEST_F(ClassLib, ModelessDialogTakesItsKeysFromTheApplicationLoop) {
    CModeless dlg;
    ASSERT_TRUE(dlg.Create("TESTDIALOG"));
    ASSERT_NE(dlg.m_hWnd, 0);
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_hWnd), &dlg);
    MSG msg{};
    msg.hwnd = dlg.GetDlgItem(102)->m_hWnd; // a control of the dialog
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_ESCAPE;
    // The message is handed over directly without being queued. Escape aimed at a child control
    // becomes a cancel of its dialog, and TRUE tells the loop not to dispatch the key as well.
    EXPECT_TRUE(app.PreTranslateMessage(&msg));
    EXPECT_EQ(dlg.nCancels, 1);
    EXPECT_EQ(dlg.m_hWnd, 0);
}

TEST_F(ClassLib, MissingTemplateFailsTheDialog) {
    CDialog dlg("NOSUCHDIALOG");
    EXPECT_EQ(dlg.DoModal(), -1);
}

class CPaintProbe : public CWnd {
public:
    int nPaints = 0;
    void OnPaint() {
        // Constructing the paint DC begins painting and its destructor ends it, which validates
        // the window. Without that, WM_PAINT would keep coming back.
        CPaintDC dc(this);
        CBrush red(RGB(255, 0, 0));
        CRect rc;
        GetClientRect(&rc);
        dc.FillRect(&rc, &red);
        ++nPaints;
    }
    // TRUE reports the background as erased, so the red seen by the test comes from OnPaint alone.
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CPaintProbe, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()
// clang-format on

TEST_F(ClassLib, PaintDcAndGdiWrappersDrawOnTheScreen) {
    CPaintProbe wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 20, 30, 50, 40, 0, 0));
    wnd.Invalidate();
    wnd.UpdateWindow();
    EXPECT_GE(wnd.nPaints, 1);
    CClientDC dc(&wnd);
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(255, 0, 0));
    // The popup sits at (20, 30) without a border, so client pixel (5, 5) is screen pixel (25,
    // 35). The screen stores red in the high colour byte, the reverse of RGB(), and the mask drops
    // the top byte.
    EXPECT_EQ(host::screen().pixels[(30 + 5) * host::screen().width + 25] & 0xFFFFFF, 0xFF0000u);

    CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* pOld = dc.SelectObject(&pen);
    ASSERT_NE(pOld, nullptr);
    dc.MoveTo(0, 10);
    dc.LineTo(10, 10);
    EXPECT_EQ(dc.GetPixel(3, 10), RGB(0, 0, 255));
    // The pen is declared after the DC and is therefore destroyed first, so it must be deselected
    // before the scope ends.
    dc.SelectObject(pOld);

    CBrush* pStock = CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), pStock);
    EXPECT_TRUE(pStock->IsKindOf(RUNTIME_CLASS(CGdiObject)));
}

TEST_F(ClassLib, TheApplicationObjectKnowsItsInstance) {
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(app.m_hInstance, hInstance);
    EXPECT_EQ(std::string(app.m_lpCmdLine), "-x");
    EXPECT_EQ(app.m_nCmdShow, SW_SHOW);
    EXPECT_EQ(std::string(AfxGetAppName()), "Class Library Test");
    EXPECT_EQ(AfxGetResourceHandle(), hInstance);
}

} // namespace
