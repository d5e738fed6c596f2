// The window procedures of the password dialog classes, their bitmap buttons and the
// password timer that gives the saver-mode dialogs up when the time allowed is over.
#include "passwords/PasswordWnd.h"

#include <memory>

#include "controls/DibButton.h"
#include <classlib/classlib.h>

namespace {

PLAYHOLDPROC g_pfnHoldPlay = nullptr;
PLAYHOLDPROC g_pfnResumePlay = nullptr;

constexpr COLORREF kDialogBack = RGB(192, 192, 192);
constexpr COLORREF kSaverText = RGB(255, 0, 0);
constexpr COLORREF kSetupText = RGB(0, 0, 0);
constexpr UINT kPasswordTick = 1000; // ms
constexpr INT kDefaultTimeOut = 600; // s, the platform's own default delay
constexpr INT kCancelItem = 2;
constexpr INT kHelpItem = 109;

// The password timing state: one Enter Password dialog and one Incorrect Password box at
// a time.
HWND g_hEnterPassword = 0;
HWND g_hInvalidPassword = 0;
INT g_nTimeAllowed = 0;
INT g_nSeconds = 0;
UINT g_idTimer = 0;
FARPROC g_lpfnTimer = nullptr;

// The buttons of one window procedure, made at its first message and kept until the
// program ends (each dialog binds them to its own items).
struct ProcButtons {
    std::unique_ptr<CDibButton> item1;
    std::unique_ptr<CDibButton> item2;
    std::unique_ptr<CDibButton> item109;
};

void AttachButtons(ProcButtons& buttons, HWND hDlg) {
    CWnd* pDlg = CWnd::FromHandle(hDlg);
    if (buttons.item1)
        buttons.item1->AttachDlgItem(IDOK, pDlg);
    if (buttons.item2)
        buttons.item2->AttachDlgItem(kCancelItem, pDlg);
    if (buttons.item109)
        buttons.item109->AttachDlgItem(kHelpItem, pDlg);
}

// What the three procedures share: binding the buttons after the library's own
// initialisation, the colours, and drawing the bitmap buttons. Answers through *pResult
// and returns true when the message was handled here.
bool CommonDialogMessage(ProcButtons& buttons, COLORREF crText, HWND hDlg, UINT message,
                         WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
    case WM_INITDIALOG:
        *pResult = DefDlgProc(hDlg, message, wParam, lParam);
        AttachButtons(buttons, hDlg);
        return true;
    case WM_CTLCOLOR: {
        HDC hdc = static_cast<HDC>(wParam);
        SetBkColor(hdc, kDialogBack);
        SetTextColor(hdc, crText);
        *pResult = static_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
        return true;
    }
    case WM_DRAWITEM: {
        auto* lpdis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        if (lpdis != nullptr) {
            CWnd* pItem = CWnd::FromHandlePermanent(lpdis->hwndItem);
            if (pItem != nullptr && lpdis->CtlType == ODT_BUTTON &&
                pItem->IsKindOf(RUNTIME_CLASS(CButton)))
                static_cast<CButton*>(pItem)->DrawItem(lpdis);
        }
        *pResult = 0;
        return true;
    }
    default:
        return false;
    }
}

// Ends a dialog as if its Cancel button had been clicked.
void SendCancel(HWND hDlg) {
    SendMessage(hDlg, WM_COMMAND, IDCANCEL, MAKELPARAM(GetDlgItem(hDlg, kCancelItem), 0));
}

void RegisterDialogClass(LPCSTR lpszClassName, WNDPROC lpfnWndProc, UINT style) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = lpfnWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hIcon = 0;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = lpszClassName;
    RegisterClass(&wc);
}

} // namespace

LRESULT CALLBACK EnterPasswordClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    static ProcButtons buttons{std::make_unique<CDibButton>("Ok", 1, TRUE),
                               std::make_unique<CDibButton>("Cancel", 1, FALSE), nullptr};
    LRESULT result = 0;
    if (CommonDialogMessage(buttons, kSaverText, hWnd, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_CREATE:
        g_hEnterPassword = hWnd;
        if (g_pfnHoldPlay != nullptr)
            g_pfnHoldPlay();
        g_nTimeAllowed =
            static_cast<INT>(GetProfileInt("windows", "ScreenSaveTimeOut", kDefaultTimeOut));
        g_nSeconds = 0;
        g_lpfnTimer =
            MakeProcInstance(reinterpret_cast<FARPROC>(PasswordTimerProc), AfxGetInstanceHandle());
        if (g_lpfnTimer != nullptr)
            g_idTimer = SetTimer(0, 0, kPasswordTick, reinterpret_cast<TIMERPROC>(g_lpfnTimer));
        break;
    case WM_DESTROY:
        g_hEnterPassword = 0;
        if (g_pfnResumePlay != nullptr)
            g_pfnResumePlay();
        if (g_idTimer != 0)
            KillTimer(0, g_idTimer);
        g_idTimer = 0;
        if (g_lpfnTimer != nullptr)
            FreeProcInstance(g_lpfnTimer);
        g_lpfnTimer = nullptr;
        break;
    case WM_PASSWORDTIMEOUT:
        SendCancel(hWnd);
        break;
    default:
        break;
    }
    return DefDlgProc(hWnd, message, wParam, lParam);
}

LRESULT CALLBACK InvalidPasswordClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    static ProcButtons buttons{std::make_unique<CDibButton>("ok", 1, FALSE), nullptr, nullptr};
    LRESULT result = 0;
    if (CommonDialogMessage(buttons, kSaverText, hWnd, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_CREATE:
        g_hInvalidPassword = hWnd;
        break;
    case WM_DESTROY:
        g_hInvalidPassword = 0;
        break;
    case WM_COMMAND:
    case WM_MOUSEMOVE:
        g_nSeconds = 0;
        break;
    case WM_PASSWORDTIMEOUT:
        SendCancel(hWnd);
        break;
    default:
        break;
    }
    return DefDlgProc(hWnd, message, wParam, lParam);
}

LRESULT CALLBACK ChangePasswordClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    static ProcButtons buttons{std::make_unique<CDibButton>("Ok", 1, FALSE),
                               std::make_unique<CDibButton>("Cancel", 1, TRUE),
                               std::make_unique<CDibButton>("Help", 1, FALSE)};
    LRESULT result = 0;
    if (CommonDialogMessage(buttons, kSetupText, hWnd, message, wParam, lParam, &result))
        return result;
    result = DefDlgProc(hWnd, message, wParam, lParam);
    if (message == DM_SETDEFID) {
        // The library makes OK the default once there is a password to store: the
        // default look goes with it.
        for (CDibButton* pButton :
             {buttons.item1.get(), buttons.item2.get(), buttons.item109.get()}) {
            if (!pButton || !pButton->m_hWnd)
                continue;
            const BOOL bDefault = static_cast<WPARAM>(pButton->GetDlgCtrlID()) == wParam;
            if (pButton->m_bDefault != bDefault) {
                pButton->m_bDefault = bDefault;
                pButton->InvalidateRect(nullptr, FALSE);
            }
        }
    }
    return result;
}

void CALLBACK PasswordTimerProc(HWND, UINT, UINT, DWORD) {
    ++g_nSeconds;
    // Equality only: the time-out goes out once per count, again only after the
    // Incorrect Password box has started the count over.
    if (g_nSeconds == g_nTimeAllowed) {
        if (g_hEnterPassword != 0 && IsWindow(g_hEnterPassword))
            PostMessage(g_hEnterPassword, WM_PASSWORDTIMEOUT, 0, 0);
        if (g_hInvalidPassword != 0 && IsWindow(g_hInvalidPassword))
            PostMessage(g_hInvalidPassword, WM_PASSWORDTIMEOUT, 0, 0);
    }
}

void RegisterSaverPasswordClasses() {
    RegisterDialogClass("EnterPasswordClass", EnterPasswordClassProc, CS_SAVEBITS);
    RegisterDialogClass("InvalidPasswordClass", InvalidPasswordClassProc, CS_SAVEBITS);
}

void RegisterChangePasswordClass() {
    RegisterDialogClass("ChangePasswordClass", ChangePasswordClassProc, 0);
}

void SetPlayHoldProcs(PLAYHOLDPROC pfnHold, PLAYHOLDPROC pfnResume) {
    g_pfnHoldPlay = pfnHold;
    g_pfnResumePlay = pfnResume;
}
