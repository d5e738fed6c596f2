// The default saver procedure: the cursor hidden, the saver ended by input (a key, a
// button, loss of activation, or the mouse moved more than 3 pixels, horizontal plus
// vertical distance, from where it was when the saver started), the password asked
// first when the flag is set.
#include <cstdlib>

#include <mmsystem.h>

#include "host/host.h"
#include "internal.h"

namespace {

constexpr int kMouseThreshold = 3; // pixels, |dx| + |dy|

struct SaverState {
    POINT ptStart{};
    bool bHaveStart = false;
    bool bCursorHidden = false;
    bool bAsking = false; // the password dialog runs: input goes to it, not to the saver
    bool bEnding = false; // the close this procedure posted
};

SaverState g_saver;
bool g_unprotected = false; // the grabs could not be had: no password is asked

// Posted to the saver window when the next clip is asked for (SIGUSR1).
UINT next_clip_message() {
    static const UINT msg = RegisterWindowMessage("ScreenSaverNextClip");
    return msg;
}

void end_saver(HWND hWnd) {
    if (g_saver.bAsking || g_saver.bEnding || scrnsave::hack_mode())
        return;
    g_saver.bAsking = true;
    const bool ok = scrnsave::verify_password(hWnd);
    g_saver.bAsking = false;
    if (!ok) {
        // The saver goes on: movement is measured from where the mouse is now.
        POINT pt;
        GetCursorPos(&pt);
        g_saver.ptStart = pt;
        g_saver.bHaveStart = true;
        return;
    }
    g_saver.bEnding = true;
    PostMessage(hWnd, WM_CLOSE, 0, 0);
}

} // namespace

namespace scrnsave {

void reset_saver_state(POINT ptStart) {
    g_saver = {};
    g_saver.ptStart = ptStart;
    g_saver.bHaveStart = true;
}

void catch_signals() {
    auto end = [] {
        if (hMainWindow != 0 && IsWindow(hMainWindow)) {
            g_saver.bEnding = true; // no password: the close goes through at once
            PostMessage(hMainWindow, WM_CLOSE, 0, 0);
        } else {
            PostQuitMessage(0); // every modal loop ends, and the module with them
        }
    };
    auto next = [] {
        if (hMainWindow != 0 && IsWindow(hMainWindow))
            PostMessage(hMainWindow, next_clip_message(), 0, 0);
    };
    host::set_signal_handlers(end, next);
}

bool asks_password() {
    return !hack_mode() && !g_unprotected &&
           GetPrivateProfileInt(szAppName, szIsPassword, 0, szIniFile) && password_is_set();
}

void hold_saver_input() {
    if (asks_password() && !host::hold_input())
        g_unprotected = true;
}

bool verify_password(HWND hWnd) {
    // A hack's daemon or locker asks itself; without a flag, a stored password, or the
    // grabs, there is nothing to ask for.
    if (!asks_password())
        return true;
    ensure_dialog_class("EnterPasswordClass", CS_SAVEBITS);
    ensure_dialog_class("InvalidPasswordClass", CS_SAVEBITS);
    // The pointer shows over the dialogs, and hides again when the saver goes on.
    ShowCursor(TRUE);
    const INT result =
        DialogBox(hMainInstance, MAKEINTRESOURCE(DLG_ENTERPASSWORD), hWnd, DLGGETPASSWORD);
    ShowCursor(FALSE);
    return result == 1;
}

} // namespace scrnsave

LRESULT DefScreenSaverProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!g_saver.bCursorHidden) {
        ShowCursor(FALSE);
        g_saver.bCursorHidden = true;
    }
    switch (msg) {
    case WM_SETCURSOR:
        SetCursor(0);
        return TRUE;
    case WM_MOUSEMOVE: {
        POINT pt{static_cast<INT>(LOWORD(lParam)), static_cast<INT>(HIWORD(lParam))};
        ClientToScreen(hWnd, &pt);
        if (!g_saver.bHaveStart) {
            g_saver.ptStart = pt;
            g_saver.bHaveStart = true;
        } else if (std::abs(pt.x - g_saver.ptStart.x) + std::abs(pt.y - g_saver.ptStart.y) >
                   kMouseThreshold) {
            end_saver(hWnd);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        end_saver(hWnd);
        return 0;
    case WM_ACTIVATE:
        if (wParam == WA_INACTIVE)
            end_saver(hWnd);
        break;
    case WM_ACTIVATEAPP:
        if (!wParam)
            end_saver(hWnd);
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_CLOSE)
            return 0;
        break;
    case WM_CLOSE:
        // A close this procedure did not post (the window system's close request) asks
        // to end the saver as input does, so a protected saver still asks for its
        // password first. Signals end it through catch_signals.
        if (!g_saver.bEnding) {
            end_saver(hWnd);
            return 0;
        }
        DestroyWindow(hWnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_NCDESTROY:
        if (g_saver.bCursorHidden) {
            ShowCursor(TRUE);
            g_saver.bCursorHidden = false;
        }
        break;
    default:
        if (msg == next_clip_message() && msg != 0) {
            // The clip that plays stops as if it had ended; the saver goes on to the next.
            mciSendCommand(MCI_ALL_DEVICE_ID, MCI_STOP, 0, 0);
            return 0;
        }
        break;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}
