// The password dialog procedures: Enter Password (template 2001), Incorrect Password
// (2002) and Set Password (2000). Typed passwords are read into local buffers that are
// wiped after use; nothing here writes them anywhere but to the hash.
#include <initializer_list>

#include <sodium.h>

#include <help.h>

#include "internal.h"

namespace {

// One byte more than the longest password, for the terminator. The edit fields are limited to
// MAXPASSWORDLEN characters, so what a field can hold is read whole.
constexpr UINT kPasswordBuffer = MAXPASSWORDLEN + 1;

// A typed password, wiped when it goes out of scope.
struct TypedPassword {
    char text[kPasswordBuffer] = {};
    // GetDlgItemText cuts the text to the buffer and terminates it. The array is zeroed first, so
    // a read that copies nothing leaves an empty password.
    TypedPassword(HWND hDlg, INT nID) { GetDlgItemText(hDlg, nID, text, sizeof text); }
    ~TypedPassword() { sodium_memzero(text, sizeof text); }
    // Not copyable, so no second copy of the clear text is made through this type.
    TypedPassword(const TypedPassword&) = delete;
    TypedPassword& operator=(const TypedPassword&) = delete;
    bool empty() const { return text[0] == '\0'; }
};

// Centres a saver dialog and keeps it above the saver, which is a top-most window.
void centre_on_screen(HWND hDlg) {
    RECT rc;
    GetWindowRect(hDlg, &rc);
    const INT cx = static_cast<INT>(rc.right - rc.left);
    const INT cy = static_cast<INT>(rc.bottom - rc.top);
    // The position is half of what the screen leaves over: a dialog 200 wide on a 640 wide screen
    // gets x = (640 - 200) / 2 = 220. SWP_NOSIZE makes the two zeros after it count for nothing.
    SetWindowPos(hDlg, HWND_TOPMOST, static_cast<INT>((GetSystemMetrics(SM_CXSCREEN) - cx) / 2),
                 static_cast<INT>((GetSystemMetrics(SM_CYSCREEN) - cy) / 2), 0, 0, SWP_NOSIZE);
}

void set_system_icon(HWND hDlg, LPCSTR lpszIcon) {
    SendDlgItemMessage(hDlg, IDD_ICON, STM_SETICON, LoadIcon(0, lpszIcon), 0);
}

void clear_field(HWND hDlg, INT nID) {
    SetDlgItemText(hDlg, nID, "");
}

void focus_field(HWND hDlg, INT nID) {
    HWND hCtl = GetDlgItem(hDlg, nID);
    // The nonzero last argument says that the one before it is a window handle. Moving the focus
    // through the dialog rather than with SetFocus lets the dialog keep its default button in
    // step.
    SendMessage(hDlg, WM_NEXTDLGCTL, hCtl, 1);
    // Selects the whole text, start 0 in the low word and end 0xFFFF in the high word, so that the
    // next typing replaces a rejected entry.
    SendMessage(hCtl, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

bool field_has_text(HWND hDlg, INT nID) {
    return GetWindowTextLength(GetDlgItem(hDlg, nID)) > 0;
}

// Set Password without a stored password: New enables OK.
// Set Password with one: Old enables New and Retype.
// Once there is something for OK to store, OK is the default button, so that Enter after
// typing the passwords keeps them; before that it is Cancel.
void update_change_password_items(HWND hDlg) {
    BOOL bReady;
    if (scrnsave::password_is_set()) {
        bReady = field_has_text(hDlg, IDD_OLD_PASSWORD);
        // New and Retype follow Old in both directions: emptying Old disables them again. OK is
        // left as it is in this branch, and DLGCHANGEPASSWORD checks the old password when it is
        // pressed.
        EnableWindow(GetDlgItem(hDlg, IDD_NEW_PASSWORD), bReady);
        EnableWindow(GetDlgItem(hDlg, IDD_RETYPE_PASSWORD), bReady);
    } else {
        bReady = field_has_text(hDlg, IDD_NEW_PASSWORD);
        EnableWindow(GetDlgItem(hDlg, IDOK), bReady);
    }
    const WPARAM wDefault = bReady ? IDOK : IDCANCEL;
    // DM_GETDEFID answers the id in its low word and a flag in the high word, hence LOWORD. The
    // default is set only when it changes, as this runs on every edit of Old or New.
    if (LOWORD(SendMessage(hDlg, DM_GETDEFID, 0, 0)) != wDefault)
        SendMessage(hDlg, DM_SETDEFID, wDefault, 0);
}

// The procedure of the plain dialog classes: owner-drawn buttons get a plain face.
LRESULT PlainDialogClassProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Handled ahead of DefDlgProc, so a dialog procedure behind this class does not see
    // WM_DRAWITEM for a button.
    if (msg == WM_DRAWITEM && lParam) {
        auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (dis->CtlType == ODT_BUTTON) {
            scrnsave::draw_plain_button(dis);
            return TRUE;
        }
    }
    return DefDlgProc(hDlg, msg, wParam, lParam);
}

} // namespace

namespace scrnsave {

void draw_plain_button(const DRAWITEMSTRUCT* dis) {
    HDC hdc = dis->hDC;
    RECT rc = dis->rcItem;
    const bool pressed = dis->itemState & ODS_SELECTED;
    const bool disabled = dis->itemState & (ODS_DISABLED | ODS_GRAYED);
    FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    FrameRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT bevel = rc;
    InflateRect(&bevel, -1, -1);
    // A pressed button swaps the two colours, grey above and left, white below and right, which
    // makes it look sunken.
    HPEN light = CreatePen(PS_SOLID, 1, pressed ? RGB(128, 128, 128) : RGB(255, 255, 255));
    HPEN dark = CreatePen(PS_SOLID, 1, pressed ? RGB(255, 255, 255) : RGB(128, 128, 128));
    HGDIOBJ old = SelectObject(hdc, light);
    // LineTo leaves out its end point, which the coordinates allow for. For a button of 80 by 20
    // at 0,0 the bevel is 1,1 to 79,19: the light pen covers x = 1 and the top row up to x = 78,
    // the dark pen x = 78 from y = 2 down and the bottom row back to x = 2.
    MoveTo(hdc, bevel.left, static_cast<INT>(bevel.bottom - 1));
    LineTo(hdc, bevel.left, bevel.top);
    LineTo(hdc, bevel.right, bevel.top);
    SelectObject(hdc, dark);
    MoveTo(hdc, static_cast<INT>(bevel.right - 1), static_cast<INT>(bevel.top + 1));
    LineTo(hdc, static_cast<INT>(bevel.right - 1), static_cast<INT>(bevel.bottom - 1));
    LineTo(hdc, bevel.left, static_cast<INT>(bevel.bottom - 1));
    // The pens must be out of the device context before they are deleted.
    SelectObject(hdc, old);
    DeleteObject(light);
    DeleteObject(dark);

    char text[64] = {};
    GetWindowText(dis->hwndItem, text, sizeof text);
    RECT rcText = rc;
    if (pressed)
        OffsetRect(&rcText, 1, 1);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, disabled ? RGB(128, 128, 128) : RGB(0, 0, 0));
    DrawText(hdc, text, -1, &rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (dis->itemState & ODS_FOCUS) {
        RECT focus = rc;
        InflateRect(&focus, -4, -4);
        DrawFocusRect(hdc, &focus);
    }
}

void ensure_dialog_class(LPCSTR lpszClassName, UINT style) {
    WNDCLASS wc{};
    // A class that exists already is kept, whoever registered it, which also makes repeated calls
    // harmless: verify_password calls this each time it asks.
    if (GetClassInfo(hMainInstance, lpszClassName, &wc))
        return;
    wc.style = style;
    wc.lpfnWndProc = PlainDialogClassProc;
    // DefDlgProc keeps the dialog's own data in these extra window bytes, so a dialog class must
    // reserve them.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = hMainInstance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = lpszClassName;
    RegisterClass(&wc);
}

void show_password_help(HWND hWnd) {
    if (!WinHelp(hWnd, szHelpFile, HELP_CONTENTS, 0))
        MessageBox(hWnd, szNoHelpMemory, szName, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace scrnsave

// Ends with 1 only for the right password, the one result verify_password takes as leave to end
// the saver. A wrong password and Cancel both give 0, and the saver goes on.
BOOL DLGGETPASSWORD(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowText(hDlg, szName);
        set_system_icon(hDlg, IDI_EXCLAMATION);
        SendDlgItemMessage(hDlg, IDD_PASSWORD, EM_LIMITTEXT, MAXPASSWORDLEN, 0);
        centre_on_screen(hDlg);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            bool bRight;
            {
                // The inner block wipes the typed text before the Incorrect Password dialog starts
                // its own message loop, which may run for as long as the user leaves it open.
                TypedPassword typed(hDlg, IDD_PASSWORD);
                bRight = scrnsave::password_matches(typed.text);
            }
            if (bRight) {
                EndDialog(hDlg, 1);
            } else {
                DialogBox(hMainInstance, MAKEINTRESOURCE(DLG_INVALIDPASSWORD), hDlg,
                          DLGINVALIDPASSWORD);
                // There is no second try in the same dialog; the next input to the saver opens a
                // new one.
                EndDialog(hDlg, 0);
            }
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(hDlg, 0);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

BOOL DLGINVALIDPASSWORD(HWND hDlg, UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowText(hDlg, szName);
        set_system_icon(hDlg, IDI_HAND);
        centre_on_screen(hDlg);
        return TRUE;
    case WM_COMMAND:
        // Any command closes the box, whichever control sent it; the caller ignores the result.
        EndDialog(hDlg, 0);
        return TRUE;
    default:
        break;
    }
    return FALSE;
}

BOOL DLGCHANGEPASSWORD(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The message arrives from the F1 hook, which posts it to the top-level window. The second
    // test matters while MyHelpMessage is 0, since message 0 (WM_NULL) would otherwise open the
    // help.
    if (msg == MyHelpMessage && MyHelpMessage) {
        scrnsave::show_password_help(hDlg);
        return TRUE;
    }
    switch (msg) {
    case WM_INITDIALOG:
        for (INT id : {IDD_OLD_PASSWORD, IDD_NEW_PASSWORD, IDD_RETYPE_PASSWORD})
            SendDlgItemMessage(hDlg, id, EM_LIMITTEXT, MAXPASSWORDLEN, 0);
        if (scrnsave::password_is_set()) {
            update_change_password_items(hDlg);
            focus_field(hDlg, IDD_OLD_PASSWORD);
        } else {
            // With nothing stored there is no old password to ask for, so entry starts at New.
            EnableWindow(GetDlgItem(hDlg, IDD_OLD_PASSWORD), FALSE);
            update_change_password_items(hDlg);
            focus_field(hDlg, IDD_NEW_PASSWORD);
        }
        return FALSE; // the focus is set
    case WM_COMMAND:
        switch (wParam) {
        case IDD_OLD_PASSWORD:
        case IDD_NEW_PASSWORD:
            // The control id is in wParam and the notification code in the high word of lParam;
            // other notifications, such as focus changes, need no update.
            if (HIWORD(lParam) == EN_CHANGE)
                update_change_password_items(hDlg);
            return TRUE;
        case IDOK: {
            // The old password is checked before the new ones are read, so a wrong one changes
            // nothing. Its buffer is wiped at the end of this block.
            if (scrnsave::password_is_set()) {
                TypedPassword old(hDlg, IDD_OLD_PASSWORD);
                if (!scrnsave::password_matches(old.text)) {
                    MessageBox(hDlg, szBadOldPW, szChangePW, MB_OK | MB_ICONEXCLAMATION);
                    focus_field(hDlg, IDD_OLD_PASSWORD);
                    return TRUE;
                }
            }
            TypedPassword typedNew(hDlg, IDD_NEW_PASSWORD);
            TypedPassword typedRetype(hDlg, IDD_RETYPE_PASSWORD);
            // The comparison ignores case because the stored hash does too: "Secret" and "SECRET"
            // count as the same password. Two empty fields also match, and store_password then
            // writes an empty value, which removes the password.
            if (lstrcmpi(typedNew.text, typedRetype.text) != 0) {
                MessageBox(hDlg, szDifferentPW, szChangePW, MB_OK | MB_ICONEXCLAMATION);
                clear_field(hDlg, IDD_NEW_PASSWORD);
                clear_field(hDlg, IDD_RETYPE_PASSWORD);
                focus_field(hDlg, IDD_NEW_PASSWORD);
                return TRUE;
            }
            if (!scrnsave::store_password(typedNew.text)) {
                // Nothing is set: the box says so and the dialog stays as the user left
                // it, so that OK can be tried again once the disk has room.
                char szText[BUFFLEN];
                // LoadString answers the number of characters copied, so 0 means the module has no
                // such string and the built-in text is used.
                if (LoadString(hMainInstance, IDS_CANTSTOREPW, szText, sizeof szText) <= 0)
                    lstrcpyn(szText, "Error: Can't write to control.ini.", sizeof szText);
                MessageBox(hDlg, szText, szChangePW, MB_OK | MB_ICONEXCLAMATION);
                focus_field(hDlg, IDD_NEW_PASSWORD);
                return TRUE;
            }
            EndDialog(hDlg, 1);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(hDlg, 0);
            return TRUE;
        case IDD_HELP:
            scrnsave::show_password_help(hDlg);
            return TRUE;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return FALSE;
}
