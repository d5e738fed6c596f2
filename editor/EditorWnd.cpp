// CEditorWnd: the editor window, its layout, its commands and its keyboard hook.
#include "editor/EditorWnd.h"
#include <dosfind.h>
#include <shellapi.h>

#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <help.h>

#include "editor/AboutBox.h"
#include "editor/PreviewWnd.h"
#include "editor/ReelSaving.h"
#include "editor/SetupDialog.h"
#include "passwords/PasswordWnd.h"
#include "playback/MoviePlayer.h"
#include "reels/Library.h"
#include "reels/Movie.h"
#include "reels/Paths.h"
#include "resources/editor.h"
#include "resources/strips.h"

// Runs the modal editor in which clips from a library strip are put into a reel strip. The
// constructor installs a keyboard hook for the task, which stays passive until OnInitDialog stores
// the window in g_hEditorWnd. From then on the hook turns keys into WM_COMMAND messages, so
// shortcuts and buttons end in the same handlers, which pass the work to m_pActiveStrip or to one
// fixed strip. The strips report back through SN_ notifications, and those handlers refresh the
// reel arrows and the description line. The reel is saved in OnOK, before the dialog closes.
IMPLEMENT_DYNAMIC(CEditorWnd, CConfigDialog)

BOOL EditorBusy = 0;

namespace {

// There is one editor per process; the hook procedure receives no pointer to it.
HWND g_hEditorWnd = 0;
// The constructor takes these three being empty as the sign that no hook is installed, and the
// destructor clears them together so that this test stays true.
HACCEL g_hAccelerators = 0;
HHOOK g_hKeyboardHook = 0;
FARPROC g_lpfnKeyboardHook = nullptr;

// The window classes of the two strips.
// The timer that adds the selected clip's playing time and size to the description line,
// and how long the selection rests first (ms).
constexpr UINT kClipInfoTimer = 0x51;
// Each new selection restarts the wait, so a key held down that moves the selection faster than
// this never lets the timer fire until it is let go.
constexpr UINT kClipInfoDelayMs = 150;
constexpr const char* kLibraryStripClass = "LibraryStripClass";
constexpr const char* kReelStripClass = "ReelStripClass";

// The compact layout: the whole editor in 640 x 400 at the screen's corner, with a row
// of larger buttons.
constexpr int kCompactWidth = 640;
constexpr int kCompactHeight = 400;
constexpr int kCompactButtonTop = 320;
constexpr int kCompactButtonWidth = 74;
constexpr int kCompactButtonHeight = 41;
constexpr int kCompactButtonPitch = 78;

// Bit 30 of a key's data: the key was down before; bit 31: it is being released.
constexpr LPARAM kKeyWasDown = 0x40000000L;
constexpr LPARAM kKeyReleased = 0x80000000L;

// Gives back the class name for use in Create, or null when registration fails. A class that an
// earlier editor of the process registered is reused, since registering the same name twice fails.
const char* RegisterStripClass(const char* lpszName, int nStockBrush) {
    HINSTANCE hInstance = AfxGetInstanceHandle();
    WNDCLASS wc{};
    if (::GetClassInfo(hInstance, lpszName, &wc))
        return lpszName;
    // Without CS_DBLCLKS the strips would get a second plain button press in place of a
    // double-click message.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = hInstance;
    wc.hIcon = 0;
    wc.hCursor = ::LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(nStockBrush));
    wc.lpszClassName = lpszName;
    return ::RegisterClass(&wc) ? lpszName : nullptr;
}

// Sends the command as an accelerator would: no control handle in the low word of lParam and 1 in
// the high word. It returns only after the handler has run.
void SendCommand(HWND hWnd, UINT nID) {
    ::SendMessage(hWnd, WM_COMMAND, nID, MAKELONG(0, 1));
}

// The enabled, visible button of the window whose caption marks this letter or digit
// ("&View"), or 0.
HWND MnemonicButton(HWND hWnd, UINT nKey) {
    if (!((nKey >= 'A' && nKey <= 'Z') || (nKey >= '0' && nKey <= '9')))
        return 0;
    // Walks the children in window order, so when two captions mark the same letter the first
    // usable button wins. Hidden and disabled buttons are passed over and leave the letter to a
    // later one.
    for (HWND h = ::GetWindow(hWnd, GW_CHILD); h != 0; h = ::GetWindow(h, GW_HWNDNEXT)) {
        char szClass[16];
        char szText[80];
        if (!::GetClassName(h, szClass, sizeof szClass) || lstrcmpi(szClass, "Button") != 0 ||
            !::IsWindowVisible(h) || !::IsWindowEnabled(h))
            continue;
        ::GetWindowText(h, szText, sizeof szText);
        for (const char* p = szText; *p && p[1]; ++p) {
            if (*p != '&')
                continue;
            // A doubled ampersand is a literal one and marks nothing. In "A && &B" the pair is
            // stepped over and the mark found is B.
            if (p[1] == '&') {
                ++p;
                continue;
            }
            // One character without a terminator is enough, because AnsiUpperBuff is given the
            // length. Virtual key codes of letters equal their capitals, so "&view" matches the
            // key 'V' (0x56) too.
            char chMark[1] = {p[1]};
            ::AnsiUpperBuff(chMark, 1);
            if (static_cast<BYTE>(chMark[0]) == nKey)
                return h;
            // Only the first mark of a caption counts; go on with the next button.
            break;
        }
    }
    return 0;
}

} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CEditorWnd, CConfigDialog)
    ON_BN_DOUBLECLICKED(IDC_REEL_RIGHT, OnReelLast)
    ON_BN_DOUBLECLICKED(IDC_REEL_LEFT, OnReelFirst)
    ON_CONTROL(SN_SETFOCUS, IDC_REEL, OnReelSetFocus)
    ON_CONTROL(SN_SETFOCUS, IDC_LIBRARY, OnLibrarySetFocus)
    ON_CONTROL(SN_CHANGED, IDC_REEL, OnReelChanged)
    ON_CONTROL(SN_SELCHANGE, IDC_REEL, OnStripSelChange)
    ON_CONTROL(SN_SELCHANGE, IDC_LIBRARY, OnStripSelChange)
    ON_COMMAND(IDC_DELETE, OnDelete)
    ON_COMMAND(IDC_INSERT, OnInsert)
    ON_COMMAND(IDC_VIEW, OnView)
    ON_COMMAND(IDC_PAGE_NEXT, OnPageNext)
    ON_COMMAND(IDC_PAGE_PREV, OnPagePrev)
    ON_COMMAND(IDC_REEL_RIGHT, OnReelRight)
    ON_COMMAND(IDC_REEL_LEFT, OnReelLeft)
    ON_COMMAND(ID_REEL_LAST, OnReelLast)
    ON_COMMAND(ID_REEL_FIRST, OnReelFirst)
    ON_COMMAND(ID_KEY_RIGHT, OnKeyRight)
    ON_COMMAND(ID_KEY_LEFT, OnKeyLeft)
    ON_COMMAND(ID_KEY_UP, OnKeyUp)
    ON_COMMAND(ID_KEY_DOWN, OnKeyDown)
    ON_COMMAND(ID_FOCUS_LIBRARY, OnFocusLibrary)
    ON_COMMAND(ID_FOCUS_REEL, OnFocusReel)
    ON_COMMAND(ID_SHIFT_STATE, OnShiftState)
    ON_COMMAND(IDC_SETUP, OnSetup)
    ON_COMMAND(IDC_EDITORHELP, OnHelp)
    ON_COMMAND(IDC_ABOUT, OnAbout)
    ON_COMMAND(ID_WRITE_CATALOGUE, OnWriteCatalogue)
    ON_MESSAGE(WM_SETMOVIEPATH, OnSetMoviePath)
    ON_MESSAGE(WM_SETREELPATH, OnSetReelPath)
    ON_MESSAGE(WM_DROPFILES, OnDropFiles)
    ON_WM_CTLCOLOR()
    ON_WM_TIMER()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_ACTIVATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()
// clang-format on

CEditorWnd::CEditorWnd()
    : m_btnCancel("cancel", 1, FALSE), m_btnOK("ok", 1, TRUE), m_btnDelete("delete", 1, FALSE),
      m_btnInsert("insert", 1, FALSE), m_btnView("preview", 1, FALSE),
      m_btnAbout("about", 1, FALSE), m_btnHelp("help", 1, FALSE), m_btnSetup("Setup", 1, FALSE),
      m_btnReelLeft("ArrowL"), m_btnPagePrev("VantleArrowL"), m_btnReelRight("ArrowR"),
      m_btnPageNext("VantleArrowR"), m_picRollerLeft("RollerL"), m_picRollerRight("RollerR"),
      m_picBandBottom("Strip"), m_picBandTop("Strip") {
    RegisterChangePasswordClass();
    m_dibChooser.LoadFromResource(AfxGetInstanceHandle(), "chooseru");

    // The hook needs both the table and the procedure instance. It is tied to the current task, so
    // keys of other programs do not reach it.
    if (!g_hKeyboardHook && !g_lpfnKeyboardHook && !g_hAccelerators) {
        HINSTANCE hInstance = AfxGetInstanceHandle();
        g_hAccelerators = ::LoadAccelerators(hInstance, "Rillow");
        g_lpfnKeyboardHook =
            ::MakeProcInstance(reinterpret_cast<FARPROC>(EditorKeyboardHook), hInstance);
        if (g_hAccelerators && g_lpfnKeyboardHook)
            g_hKeyboardHook =
                ::SetWindowsHookEx(WH_KEYBOARD, reinterpret_cast<HOOKPROC>(g_lpfnKeyboardHook),
                                   hInstance, ::GetCurrentTask());
    }

    // Each pair of arrows belongs to the strip it moves: the reel arrows to the reel, the page
    // arrows to the library.
    m_btnReelLeft.m_pFocusWnd = &m_wndReel;
    m_btnReelRight.m_pFocusWnd = &m_wndReel;
    m_btnPagePrev.m_pFocusWnd = &m_wndLibrary;
    m_btnPageNext.m_pFocusWnd = &m_wndLibrary;

    CreatePlayers();
}

// The hook is removed before its procedure instance is freed; the other way round a key could
// still be sent to a freed address. The players made in the constructor are deleted last.
CEditorWnd::~CEditorWnd() {
    if (g_hKeyboardHook)
        ::UnhookWindowsHookEx(g_hKeyboardHook);
    g_hKeyboardHook = 0;
    if (g_lpfnKeyboardHook)
        ::FreeProcInstance(g_lpfnKeyboardHook);
    g_lpfnKeyboardHook = nullptr;
    // A later editor of the same process loads the table and installs the hook anew.
    g_hAccelerators = 0;
    g_hEditorWnd = 0;
    DeletePlayers();
}

BOOL CEditorWnd::OnInitDialog() {
    CConfigDialog::OnInitDialog();
    // From here the hook acts on keys. Until this is set it passes each one on.
    g_hEditorWnd = m_hWnd;
    m_btnCancel.AttachDlgItem(IDCANCEL, this);
    m_btnOK.AttachDlgItem(IDOK, this);
    m_btnInsert.AttachDlgItem(IDC_INSERT, this);
    m_btnDelete.AttachDlgItem(IDC_DELETE, this);
    m_btnDelete.SetDropSource(IDC_REEL); // Delete removes reel entries, nothing else
    m_btnView.AttachDlgItem(IDC_VIEW, this);
    m_btnSetup.AttachDlgItem(IDC_SETUP, this);
    m_btnHelp.AttachDlgItem(IDC_EDITORHELP, this);
    m_btnAbout.AttachDlgItem(IDC_ABOUT, this);

    CRect rcClient, rcWindow, rcOK;
    GetClientRect(&rcClient);
    GetWindowRect(&rcWindow);
    m_btnOK.GetWindowRect(&rcOK);
    ScreenToClient(&rcOK);
    // Compact layout when OK lies too high for the page and the reel, or when the bottom of the
    // window would reach past the usable screen height. The buttons must be moved before
    // CreateLayout, which measures everything from the top of OK.
    if (rcOK.top <= kLayoutHeight ||
        GetSystemMetrics(SM_CYFULLSCREEN) <= rcWindow.top + rcClient.Height()) {
        MoveWindow(0, 0, kCompactWidth, kCompactHeight);
        CWnd* buttons[] = {&m_btnOK,   &m_btnCancel, &m_btnInsert, &m_btnDelete,
                           &m_btnView, &m_btnSetup,  &m_btnHelp,   &m_btnAbout};
        int x = 2;
        // The eight buttons start at x = 2, 80, 158 and so on to 548; the last ends at 622, inside
        // the 640 of the window.
        for (CWnd* pButton : buttons) {
            pButton->MoveWindow(x, kCompactButtonTop, kCompactButtonWidth, kCompactButtonHeight);
            x += kCompactButtonPitch;
        }
    }
    CreateLayout();
    DragAcceptFiles(m_hWnd, TRUE);
    m_wndLibrary.SetFocus();
    // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
    // focus to the first control.
    return FALSE;
}

// Places everything between the top of the client area and the top of OK, so the button row must
// have its final position. The buttons and strips must exist before the Update methods called here
// touch them.
void CEditorWnd::CreateLayout() {
    CRect rcClient, rcOK;
    GetClientRect(&rcClient);
    m_btnOK.GetWindowRect(&rcOK);
    ScreenToClient(&rcOK);
    // The spare height is shared by three gaps: above the page, between page and reel, and above
    // the buttons. With OK at 320 this is (320 - 294) / 3 = 8.
    m_nLayoutGap = static_cast<INT>((rcOK.top - rcClient.top - kLayoutHeight) / 3);

    const DWORD dwButton = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_GROUP | BS_OWNERDRAW;
    const DWORD dwPicture = dwButton | WS_DISABLED;
    const DWORD dwStrip = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_GROUP | WS_TABSTOP;

    // The library on the notebook page, with its page buttons either side.
    const int x0 = (rcClient.Width() - kChooserWidth) / 2;
    // The point (x0, y0) is the corner at which OnPaint draws the page picture. A change to either
    // calculation has to be made in both, or the library leaves its page.
    const int y0 = rcClient.top + m_nLayoutGap;
    m_btnPagePrev.Create("", dwButton, CRect(x0 - 26, y0 + 90, x0 - 4, y0 + 103), this,
                         IDC_PAGE_PREV);
    m_btnPageNext.Create("", dwButton, CRect(x0 + 562, y0 + 90, x0 + 584, y0 + 103), this,
                         IDC_PAGE_NEXT);
    m_wndLibrary.Create(RegisterStripClass(kLibraryStripClass, WHITE_BRUSH), "", dwStrip,
                        CRect(x0 + 6, y0 + 16, x0 + 552, y0 + 178), this, IDC_LIBRARY);
    // The library is made active by hand, so that View and the arrow keys have a strip to work on
    // before the first focus notification arrives.
    m_pActiveStrip = &m_wndLibrary;
    m_wndLibrary.m_bActive = TRUE;
    m_wndLibrary.DrawSelection(TRUE);
    UpdatePageButtons();

    // The reel between its rollers, with a film band above and below.
    const int x1 = (rcClient.Width() - kReelWidth) / 2;
    // The film is 83 pixels high, from t to b, and the rollers reach from t - 15 to t + 98. With
    // OK at 320 and a gap of 8, t is 214 and b is 297, and the rollers end at 312, one gap above
    // the buttons.
    const int t = rcOK.top - m_nLayoutGap - 98;
    const int b = rcOK.top - m_nLayoutGap - 15;
    m_btnReelLeft.Create("", dwButton, CRect(x1 - 39, t + 30, x1 - 26, t + 52), this,
                         IDC_REEL_LEFT);
    m_btnReelRight.Create("", dwButton, CRect(x1 + 541, t + 30, x1 + 554, t + 52), this,
                          IDC_REEL_RIGHT);
    m_picBandTop.Create("", dwPicture, CRect(x1, t - 10, x1 + kReelWidth, t), this, IDC_BAND_TOP);
    m_picBandBottom.Create("", dwPicture, CRect(x1, b, x1 + kReelWidth, b + 10), this,
                           IDC_BAND_BOTTOM);
    m_picRollerLeft.Create("", dwPicture, CRect(x1 - 22, t - 15, x1, t + 98), this,
                           IDC_ROLLER_LEFT);
    m_picRollerRight.Create("", dwPicture, CRect(x1 + kReelWidth, t - 15, x1 + 537, t + 98), this,
                            IDC_ROLLER_RIGHT);
    m_wndReel.Create(RegisterStripClass(kReelStripClass, BLACK_BRUSH), "", dwStrip,
                     CRect(x1, t, x1 + kReelWidth, b), this, IDC_REEL);
    // Tab order: the push buttons, the library, then the reel.
    m_wndReel.SetWindowPos(GetDlgItem(IDC_LIBRARY), 0, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE);
    UpdateReelArrows();

    // The description line in the gap above the rollers, where the layout leaves room.
    const int yTop = y0 + 181;
    // The font is 11 pixels high, so less room than that means no line. With OK at 320, yTop is
    // 189 and 214 - 15 - 189 leaves 10, so the compact layout goes without it.
    if (t - 15 - yTop >= 11) {
        m_fontClipInfo.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                                  "Arial");
        m_wndClipInfo.Create("", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX,
                             CRect(x1 - 39, yTop, x1 + 554, t - 15), this, IDC_CLIP_INFO);
        m_wndClipInfo.SetFont(&m_fontClipInfo, FALSE);
        UpdateClipInfo();
    }
}

void CEditorWnd::UpdateClipInfo() {
    // The line was not created for lack of room; every caller may still call this freely.
    if (m_wndClipInfo.m_hWnd == 0) {
        return;
    }
    CFilmStrip* pStrip = m_pActiveStrip ? m_pActiveStrip : &m_wndLibrary;
    const CMovie* pClip = pStrip->GetSelectedClip();
    // The path is copied, so the comparison at the next call does not depend on the clip object
    // still being there. No selection counts as an empty path.
    const std::string path = pClip && pClip->m_lpszPath ? pClip->m_lpszPath : "";
    // The strips notify at every drawing: only a change of what the line describes
    // rewrites it.
    if (path == m_strInfoPath && m_wndLibrary.m_nTop == m_nInfoTop &&
        m_wndLibrary.GetCount() == m_nInfoCount) {
        return;
    }
    m_strInfoPath = path;
    m_nInfoTop = m_wndLibrary.m_nTop;
    m_nInfoCount = m_wndLibrary.GetCount();
    // The page and the name at once; the playing time and the size once the selection
    // rests, so that paging and held arrow keys open no clip file on their way.
    WriteClipInfo(FALSE);
    // Stops a wait that belongs to the previous selection. This matters most when nothing is
    // selected now, as no new timer then replaces it.
    KillTimer(kClipInfoTimer);
    if (!path.empty()) {
        SetTimer(kClipInfoTimer, kClipInfoDelayMs, nullptr);
    }
}

// Builds the line from up to four parts. Details are asked for only by the timer, because they
// make this open or look up the clip file; a part that cannot be found out is left out.
void CEditorWnd::WriteClipInfo(BOOL bDetails) {
    std::string text;
    const int nPage = m_wndLibrary.GetPageSize();
    const int nCount = m_wndLibrary.GetCount();
    if (nPage > 0 && nCount > 0) {
        // The page count is rounded up. With 13 clips, 6 to a page and m_nTop at 6, this reads
        // "Library page 2 of 3".
        text = "Library page " + std::to_string(m_wndLibrary.m_nTop / nPage + 1) + " of " +
               std::to_string((nCount + nPage - 1) / nPage);
    }
    CFilmStrip* pStrip = m_pActiveStrip ? m_pActiveStrip : &m_wndLibrary;
    if (CMovie* pClip = pStrip->GetSelectedClip(); pClip && pClip->m_lpszPath) {
        text += text.empty() ? "" : "   \xB7   ";
        text += pClip->GetDisplayName();
        if (const DWORD ms = bDetails ? mciGetClipLength(pClip->m_lpszPath) : 0; ms > 0) {
            // Rounded to the nearest second: 3725400 ms becomes 3725 s, shown as 1:02:05. Below an
            // hour the hours are dropped, so 65 s is 1:05.
            const DWORD s = (ms + 500) / 1000;
            char szTime[32];
            if (s >= 3600) {
                wsprintf(szTime, "%lu:%02lu:%02lu", s / 3600, s / 60 % 60, s % 60);
            } else {
                wsprintf(szTime, "%lu:%02lu", s / 60, s % 60);
            }
            text += std::string("   \xB7   ") + szTime;
        }
        DOSFINDDTA dta{};
        if (bDetails && DosFindFirst(nullptr, pClip->m_lpszPath, _A_NORMAL, &dta) == 0) {
            char szSize[32];
            const double mb = dta.size / (1024.0 * 1024.0);
            // The largest 32-bit value is shown as "over 4 GB" and not as a measured size.
            if (dta.size == 0xFFFFFFFFu) {
                std::snprintf(szSize, sizeof szSize, "over 4 GB");
            } else if (mb >= 1) {
                std::snprintf(szSize, sizeof szSize, "%.1f MB", mb);
            } else {
                // Rounded up, so that a file of 1 byte shows as 1 KB and not as 0.
                std::snprintf(szSize, sizeof szSize, "%lu KB",
                              static_cast<unsigned long>((dta.size + 1023) / 1024));
            }
            text += std::string("   \xB7   ") + szSize;
        }
    }
    m_wndClipInfo.SetWindowText(text.c_str());
}

void CEditorWnd::OnTimer(UINT nIDEvent) {
    if (nIDEvent == kClipInfoTimer) {
        // A Windows timer repeats until it is killed; the details are wanted once for each
        // selection.
        KillTimer(kClipInfoTimer);
        WriteClipInfo(TRUE);
    }
}

HBRUSH CEditorWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT) {
    // The text background and the brush are the same light gray that OnEraseBkgnd paints, so the
    // line shows no box around it. Other controls keep their default colors.
    if (pWnd != nullptr && pWnd->m_hWnd == m_wndClipInfo.m_hWnd) {
        pDC->SetBkColor(RGB(192, 192, 192));
        return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    }
    return static_cast<HBRUSH>(Default());
}

void CEditorWnd::OnStripSelChange() {
    UpdateClipInfo();
}

void CEditorWnd::UpdatePageButtons() {
    // Both buttons share one state; it depends on the number of clips and not on the page shown.
    // Call this after anything that may change the library's contents.
    const BOOL bPages = m_wndLibrary.GetPageSize() < m_wndLibrary.GetCount();
    m_btnPagePrev.EnableWindow(bPages);
    m_btnPageNext.EnableWindow(bPages);
}

void CEditorWnd::UpdateReelArrows() {
    m_btnReelRight.EnableWindow(m_wndReel.CanScroll(FALSE));
    m_btnReelLeft.EnableWindow(m_wndReel.CanScroll(TRUE));
}

void CEditorWnd::OnOK() {
    // Saved while the dialog and its strips still exist, since the base class ends the dialog.
    m_wndReel.SaveReel();
    CConfigDialog::OnOK();
}

void CEditorWnd::ShowHelp() {
    ::WinHelp(m_hWnd, "vantle.hlp", HELP_CONTENTS, 0);
}

void CEditorWnd::OnDelete() {
    m_wndReel.RemoveSelected(TRUE, TRUE);
}

void CEditorWnd::OnInsert() {
    if (CMovie* pClip = m_wndLibrary.GetSelectedClip())
        m_wndReel.InsertFromLibrary(pClip);
    else
        ::MessageBeep(0);
}

// Shows the active strip's selection. EditorBusy is set around the call so that the hook leaves
// the preview's keys alone, and must be cleared before the dialog can use its shortcuts again.
void CEditorWnd::OnView() {
    const HWND hFocus = ::GetFocus();
    EditorBusy = 1;
    if (m_pActiveStrip)
        m_pActiveStrip->View();
    EditorBusy = 0;
    // The Previewer took the focus to its Done button and is gone now: give the focus
    // back to the control that had it, so the dialog's keys work again.
    const HWND hNow = ::GetFocus();
    // The focus is restored only when it is nowhere or outside the editor, so a control of the
    // editor that has it by now keeps it. Messages ran during the preview, hence the tests that
    // both windows still exist.
    if (m_hWnd && (hNow == 0 || (hNow != m_hWnd && !::IsChild(m_hWnd, hNow))) && hFocus &&
        ::IsWindow(hFocus))
        ::SetFocus(hFocus);
}

void CEditorWnd::OnPageNext() {
    m_wndLibrary.NextPage();
}

void CEditorWnd::OnPagePrev() {
    m_wndLibrary.PrevPage();
}

void CEditorWnd::OnReelRight() {
    // The rollers and both bands step along with the film, so the reel looks as if it is being
    // wound. The arrows are checked last, because the scroll may have reached an end.
    m_wndReel.Scroll(FALSE);
    m_picRollerLeft.StepBack();
    m_picRollerRight.StepBack();
    m_picBandTop.StepBack();
    m_picBandBottom.StepBack();
    UpdateReelArrows();
}

void CEditorWnd::OnReelLeft() {
    m_wndReel.Scroll(TRUE);
    m_picRollerLeft.StepForward();
    m_picRollerRight.StepForward();
    m_picBandTop.StepForward();
    m_picBandBottom.StepForward();
    UpdateReelArrows();
}

void CEditorWnd::OnReelLast() {
    m_wndReel.SelectLast();
    UpdateReelArrows();
}

void CEditorWnd::OnReelFirst() {
    m_wndReel.SelectFirst();
    UpdateReelArrows();
}

// The accelerator is handed on as a key press sent straight to the strip. SendMessage bypasses the
// message queue, so the keyboard hook does not see it a second time.
void CEditorWnd::OnKeyRight() {
    if (m_pActiveStrip)
        m_pActiveStrip->SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
}

void CEditorWnd::OnKeyLeft() {
    if (m_pActiveStrip)
        m_pActiveStrip->SendMessage(WM_KEYDOWN, VK_LEFT, 0);
}

// Up and Down go to the library whichever strip is active; only Left and Right follow
// m_pActiveStrip.
void CEditorWnd::OnKeyUp() {
    m_wndLibrary.SendMessage(WM_KEYDOWN, VK_UP, 0);
}

void CEditorWnd::OnKeyDown() {
    m_wndLibrary.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
}

// Only moves the focus. The change of active strip is done in OnLibrarySetFocus, when the strip
// reports SN_SETFOCUS.
void CEditorWnd::OnFocusLibrary() {
    m_wndLibrary.SetFocus();
}

void CEditorWnd::OnFocusReel() {
    m_wndReel.SetFocus();
}

void CEditorWnd::OnShiftState() {
    m_wndReel.UpdateShiftState();
}

void CEditorWnd::OnSetup() {
    CSetupDialog dlg("SetupDialog", this);
    // EditorBusy is a flag and not a count, so whatever runs inside must not clear it before
    // DoModal returns.
    EditorBusy = 1;
    dlg.DoModal();
    EditorBusy = 0;
}

void CEditorWnd::OnHelp() {
    ShowHelp();
}

void CEditorWnd::OnAbout() {
    // EditorBusy is not needed here: while the box is the active window, the hook's test of the
    // active window already holds back the editor's shortcuts.
    CAboutBox box(this, FALSE);
    box.DoModal();
}

void CEditorWnd::OnWriteCatalogue() {
    m_wndLibrary.WriteCatalogue();
}

// The pointer and both m_bActive flags change together, so that one strip is active at a time.
// Both selections are redrawn to show it, and the description line moves to the reel's clip.
void CEditorWnd::OnReelSetFocus() {
    m_pActiveStrip = &m_wndReel;
    m_wndReel.m_bActive = TRUE;
    m_wndReel.DrawSelection(TRUE);
    m_wndLibrary.m_bActive = FALSE;
    m_wndLibrary.DrawSelection(FALSE);
    UpdateClipInfo();
}

void CEditorWnd::OnLibrarySetFocus() {
    m_pActiveStrip = &m_wndLibrary;
    m_wndLibrary.m_bActive = TRUE;
    m_wndLibrary.DrawSelection(TRUE);
    m_wndReel.m_bActive = FALSE;
    m_wndReel.DrawSelection(FALSE);
    UpdateClipInfo();
}

void CEditorWnd::OnReelChanged() {
    UpdateReelArrows();
    UpdateClipInfo();
}

LRESULT CEditorWnd::OnSetMoviePath(WPARAM, LPARAM lParam) {
    // The message carries a string pointer in lParam. The new path can change the number of clips,
    // so the page buttons are set again.
    m_wndLibrary.SetPath(reinterpret_cast<LPCSTR>(lParam));
    UpdatePageButtons();
    return 0;
}

LRESULT CEditorWnd::OnSetReelPath(WPARAM, LPARAM lParam) {
    m_wndReel.SetPath(reinterpret_cast<LPCSTR>(lParam));
    return 0;
}

LRESULT CEditorWnd::OnDropFiles(WPARAM wParam, LPARAM) {
    const auto hDrop = static_cast<HDROP>(wParam);
    CPoint pt;
    DragQueryPoint(hDrop, &pt);
    // DropItem and the reel work in screen coordinates, while the drop point comes in client
    // coordinates.
    ClientToScreen(&pt);
    BOOL bNewFolder = FALSE;
    CString strRefused;
    // The index 0xFFFF asks for the number of dropped items instead of a name.
    const UINT nCount = DragQueryHostFile(hDrop, 0xFFFF, nullptr, 0);
    for (UINT i = 0; i < nCount; ++i) {
        // The length query leaves out the terminator, so one character is added for the call and
        // cut off again afterwards.
        std::string path(DragQueryHostFile(hDrop, i, nullptr, 0) + 1, '\0');
        DragQueryHostFile(hDrop, i, path.data(), static_cast<UINT>(path.size()));
        path.resize(path.size() - 1);
        // The |= form calls DropItem for every item even after one has returned TRUE; a
        // short-circuiting || would skip the rest.
        bNewFolder |= DropItem(path.c_str(), pt, strRefused);
    }
    // Frees the drop data, so it must come after the last query. The library is then reloaded
    // once, however many folders were added.
    DragFinish(hDrop);
    if (bNewFolder) {
        m_wndLibrary.Reload();
        UpdatePageButtons();
    }
    if (!strRefused.IsEmpty()) {
        CString text;
        text.LoadString(IDS_NOT_A_CLIP);
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBox(strRefused + text, "Vantle Screen Saver", MB_ICONEXCLAMATION);
    }
    UpdateReelArrows();
    return 0;
}

// Takes one item through three cases: a path on no drive yet, a folder, and a clip. A refused name
// is added to strRefused for the single message that OnDropFiles shows at the end.
BOOL CEditorWnd::DropItem(LPCSTR lpszHostPath, CPoint ptScreen, CString& strRefused) {
    const std::string host = lpszHostPath;
    const size_t slash = host.find_last_of('/');
    const std::string name = slash == std::string::npos ? host : host.substr(slash + 1);
    auto refuse = [&] {
        // Names are quoted and separated by commas: two refused items give "a.txt", "b.doc".
        strRefused += strRefused.IsEmpty() ? "\"" : ", \"";
        strRefused += name.c_str();
        strRefused += "\"";
        return FALSE;
    };
    char root[4] = "";
    char dos[kMaxPathChars + 1] = "";
    if (GetDosPathOfHostPath(host.c_str(), dos, sizeof dos) == 0) {
        // On no drive yet: a folder becomes a video folder; a clip's folder does too.
        if (AddVideoFolder(host.c_str(), root)) {
            return TRUE;
        }
        // The order of the tests matters: a folder is mapped only for a clip name, and the DOS
        // path can be asked for again only after the mapping. For "/a.avi" the slash is at 0, and
        // the minimum of 1 keeps the folder "/" instead of an empty string.
        if (!IsClipName(name.c_str()) || slash == std::string::npos ||
            !AddVideoFolder(host.substr(0, std::max<size_t>(slash, 1)).c_str(), root) ||
            GetDosPathOfHostPath(host.c_str(), dos, sizeof dos) == 0) {
            return refuse();
        }
        m_wndReel.InsertAtScreenPoint(CMovie(dos), ptScreen);
        return TRUE;
    }
    DOSFINDDTA dta{};
    const size_t n = std::strlen(dos);
    // A drive root ends in a backslash and has no directory entry to find, so it is recognized by
    // its text. The attribute is tested as well, because a search with _A_SUBDIR also finds
    // ordinary files.
    const bool bFolder = dos[n - 1] == '\\' || (DosFindFirst(nullptr, dos, _A_SUBDIR, &dta) == 0 &&
                                                (dta.attrib & _A_SUBDIR));
    if (bFolder) {
        if (IsOnVideoFolder(dos)) {
            return FALSE; // the library lists it already
        }
        return AddVideoFolder(host.c_str(), root) ? TRUE : refuse();
    }
    if (!IsClipName(dos)) {
        return refuse();
    }
    m_wndReel.InsertAtScreenPoint(CMovie(dos), ptScreen);
    // The clip went into the reel and the library gained no folder, so no reload is needed.
    return FALSE;
}

BOOL CEditorWnd::OnQueryNewPalette() {
    // The reel is asked first; the library gets its turn only when the reel reports that it
    // realized nothing.
    if (m_wndReel.RealizeStripPalette())
        return TRUE;
    return m_wndLibrary.RealizeStripPalette() ? TRUE : FALSE;
}

void CEditorWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
    // Runs when the editor gains the activation as well as when it loses it, so a preview playing
    // in either strip stops in both cases.
    if (m_wndLibrary.m_pPreview)
        m_wndLibrary.m_pPreview->Stop();
    if (m_wndReel.m_pPreview)
        m_wndReel.m_pPreview->Stop();
    // The dialog manager's own handling puts the focus back on the control that had it.
    CConfigDialog::OnActivate(nState, pWndOther, bMinimized);
}

void CEditorWnd::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // Drawn at the place CreateLayout assumes: in a client area 640 wide the left edge is (640 -
    // 558) / 2 = 41.
    if (m_dibChooser.IsValid())
        m_dibChooser.Draw(&dc, (rc.Width() - kChooserWidth) / 2, rc.top + m_nLayoutGap, TRUE);
}

BOOL CEditorWnd::OnEraseBkgnd(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH))));
    // TRUE reports the background as erased, so Windows does not paint it again. The brush is a
    // stock object and must not be deleted.
    return TRUE;
}

// Returns 1 to swallow a key and 0 to let it go on to its window. A negative code has to be passed
// on, and with HC_NOREMOVE the message stays in the queue and will come again, so acting on it
// would run a command twice.
LRESULT CALLBACK EditorKeyboardHook(INT code, WPARAM wParam, LPARAM lParam) {
    if (code < 0 || !g_hEditorWnd || !g_hAccelerators || code == HC_NOREMOVE || EditorBusy)
        return ::CallNextHookEx(g_hKeyboardHook, code, wParam, lParam);

    // While the window menu or a move of the window holds the capture, the keys are
    // theirs (a drag inside the editor holds it in one of its controls).
    const HWND hCapture = ::GetCapture();
    const bool bActive =
        ::GetActiveWindow() == g_hEditorWnd && (hCapture == 0 || ::IsChild(g_hEditorWnd, hCapture));
    // Only first presses get past this block, so holding a key down runs its command once. A
    // release has both bits set, a repeat only the first.
    if (lParam & (kKeyWasDown | kKeyReleased)) {
        // A release of Shift tells the reel; repeats and other releases go to their
        // window untranslated.
        if ((lParam & kKeyWasDown) && (lParam & kKeyReleased) && bActive && wParam == VK_SHIFT) {
            SendCommand(g_hEditorWnd, ID_SHIFT_STATE);
            return 1;
        }
        return 0;
    }
    if (bActive) {
        // These keys are taken before the button captions are searched, so C and R move the focus
        // even if a button marks the same letter.
        switch (wParam) {
        case VK_SHIFT:
            SendCommand(g_hEditorWnd, ID_SHIFT_STATE);
            return 1;
        case 'C':
            SendCommand(g_hEditorWnd, ID_FOCUS_LIBRARY);
            return 1;
        case 'R':
            SendCommand(g_hEditorWnd, ID_FOCUS_REEL);
            return 1;
        default:
            break;
        }
        // A letter that marks one of the editor's buttons runs that button here, as the
        // dialog's mnemonic does, and goes no further: the strip that has the focus would
        // refuse it with a beep.
        if (::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_MENU) >= 0) {
            if (const HWND hButton = MnemonicButton(g_hEditorWnd, wParam)) {
                ::SendMessage(g_hEditorWnd, WM_NEXTDLGCTL, hButton, TRUE);
                ::SendMessage(g_hEditorWnd, WM_COMMAND, ::GetDlgCtrlID(hButton),
                              MAKELONG(hButton, BN_CLICKED));
                return 1;
            }
        }
    }
    // The editor's keys are for the editor: a window in front of it (the help) reads its
    // own.
    if (!bActive)
        return 0;
    // The hook receives no MSG, so one is made up for TranslateAccelerator. On a match it sends
    // the command to the editor before it returns, and the key is then swallowed so that the
    // focused control does not act on it too.
    MSG msg{};
    msg.hwnd = g_hEditorWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = wParam;
    msg.lParam = lParam;
    return ::TranslateAccelerator(g_hEditorWnd, g_hAccelerators, &msg) ? 1 : 0;
}
