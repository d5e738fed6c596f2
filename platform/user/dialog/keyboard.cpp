// The dialog keyboard interface (IsDialogMessage), focus movement among the items, the
// default push button's look, and the item helpers (GetDlgItem, text, integers, checks).
#include "user/dialog/internal.h"

#include <cstdio>
#include <cstdlib>

namespace dialog::detail {

// Turns key messages aimed at a dialog or its controls into focus moves, button presses and
// mnemonic jumps, and finds and changes items by id. IsDialogMessage offers a message to the
// filter hooks and passes it to dialog_message, which tries handle_keydown or handle_mnemonic and
// dispatches what they leave. What a key does depends on the control's WM_GETDLGCODE answer. Focus
// moves go through set_dialog_focus, which sets g_arrow_focus around SetFocus for the controls to
// read and then lets update_default_look settle which button looks like the default.
bool g_arrow_focus = false;

DWORD window_style(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

std::string window_text(HWND hwnd) {
    INT len = GetWindowTextLength(hwnd);
    // One byte more than the length leaves room for the terminator, so even an empty text gets a
    // valid buffer; the resize below drops the terminator again.
    std::string s(static_cast<size_t>(len > 0 ? len : 0) + 1, '\0');
    INT got = GetWindowText(hwnd, s.data(), static_cast<INT>(s.size()));
    s.resize(static_cast<size_t>(got > 0 ? got : 0));
    return s;
}

char upper_char(char c) {
    // AnsiUpper converts a single character when the pointer's high part is zero. The cast through
    // uint8_t keeps it zero: a char of 0xE9 would otherwise be sign-extended and taken for a
    // string address.
    auto u = reinterpret_cast<uintptr_t>(
        AnsiUpper(reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<uint8_t>(c)))));
    return static_cast<char>(u & 0xFF);
}

std::vector<HWND> children(HWND hwnd) {
    // The handles are collected before anyone acts on them, so a caller can send messages that
    // create, destroy or reorder windows without upsetting its walk.
    std::vector<HWND> out;
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

HWND direct_child(HWND hDlg, HWND hwnd) {
    while (hwnd && hwnd != hDlg) {
        // A window without WS_CHILD ends the climb, so a popup owned by the dialog does not count
        // as part of it. For the edit field inside a combo box the result is the combo box.
        if (!(window_style(hwnd) & WS_CHILD))
            return 0;
        HWND parent = GetParent(hwnd);
        if (parent == hDlg)
            return hwnd;
        hwnd = parent;
    }
    return 0;
}

namespace {

LRESULT dlg_code(HWND hwnd, MSG* msg = nullptr) {
    // Passing the message lets a control decide by the key at hand; without one it describes
    // itself in general.
    return SendMessage(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

// Visible and enabled by its own style: a dialog's items qualify while the dialog itself
// is still hidden (during WM_INITDIALOG).
bool usable(HWND hwnd) {
    DWORD style = window_style(hwnd);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

bool is_own_button(HWND hwnd) {
    // The answer is the type plus one because a plain push button has type 0, which would look
    // like no answer.
    return SendMessage(hwnd, kBmIsButton, 0, 0) != 0;
}

// Sends the dialog a command as if the button with that id had been clicked.
void press_button(HWND hDlg, INT id) {
    HWND button = GetDlgItem(hDlg, id);
    // A disabled button only beeps. A missing one does not stop the command, which then carries a
    // zero handle, so Enter and Escape also reach a dialog that has no such button.
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessage(hDlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(button, BN_CLICKED));
}

// The mnemonic character of a text ("&x"; "&&" is a plain ampersand), or 0.
char mnemonic_of(const std::string& text) {
    // Stopping one short of the end ignores a trailing '&'. In "Cut && &Paste" the pair is skipped
    // as a whole and 'P' is returned.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1];
    }
    return 0;
}

bool text_static(HWND hwnd) {
    DWORD type = window_style(hwnd) & 0x0F;
    // With SS_NOPREFIX an '&' is ordinary text, so the label has no mnemonic.
    if (window_style(hwnd) & SS_NOPREFIX)
        return false;
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
           type == SS_LEFTNOWORDWRAP;
}

bool handle_mnemonic(HWND hDlg, HWND focus_ctl, char ch) {
    std::vector<HWND> kids = children(hDlg);
    if (kids.empty() || ch == 0)
        return false;
    char want = upper_char(ch);
    size_t n = kids.size();
    size_t start = 0;
    // The search begins after the focused control and comes to that control last, so pressing a
    // letter shared by several items steps through them in turn.
    for (size_t i = 0; i < n; ++i)
        if (kids[i] == focus_ctl)
            start = i + 1;
    for (size_t k = 0; k < n; ++k) {
        HWND c = kids[(start + k) % n];
        if (!usable(c))
            continue;
        LRESULT code = dlg_code(c);
        // The text of a control that takes characters is its content, not a label, so an '&' in it
        // must not count.
        if (code & (DLGC_HASSETSEL | DLGC_WANTCHARS))
            continue;
        bool is_static = (code & DLGC_STATIC) != 0;
        if (is_static && !is_own_button(c) && !text_static(c))
            continue;
        char m = mnemonic_of(window_text(c));
        if (!m || upper_char(m) != want)
            continue;
        if (is_static) {
            // A label (or a group box): the focus goes to the next control after it.
            size_t idx = (start + k) % n;
            // Walks on from the label, wrapping at the end, to the first usable control that is
            // not static. If there is none the key still counts as handled.
            for (size_t j = 1; j < n; ++j) {
                HWND next = kids[(idx + j) % n];
                if (usable(next) && !(dlg_code(next) & DLGC_STATIC)) {
                    set_dialog_focus(hDlg, next, false);
                    break;
                }
            }
            return true;
        }
        set_dialog_focus(hDlg, c, false);
        // Our buttons (and buttons subclassed from them) are clicked as well; other
        // classes that call themselves buttons only get the focus.
        if ((code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindow(c) &&
            is_own_button(c))
            SendMessage(c, kBmClick, 0, 0);
        return true;
    }
    return false;
}

bool is_checked_radio(HWND hwnd) {
    return (dlg_code(hwnd) & DLGC_RADIOBUTTON) && (SendMessage(hwnd, BM_GETCHECK, 0, 0) & 3);
}

bool handle_keydown(HWND hDlg, MSG* msg) {
    UINT vk = msg->wParam;
    if (vk != VK_TAB && vk != VK_LEFT && vk != VK_RIGHT && vk != VK_UP && vk != VK_DOWN &&
        vk != VK_RETURN && vk != VK_ESCAPE)
        return false;
    // A key sent to the dialog window itself has no control to ask, so no key is reserved;
    // focus_ctl is then 0 as well.
    LRESULT code = msg->hwnd == hDlg ? 0 : dlg_code(msg->hwnd, msg);
    if (code & DLGC_WANTALLKEYS)
        return false;
    HWND focus_ctl = direct_child(hDlg, msg->hwnd);
    switch (vk) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB)
            return false;
        bool back = GetKeyState(VK_SHIFT) < 0;
        HWND next = GetNextDlgTabItem(hDlg, focus_ctl, back);
        // Entering a group of radio buttons lands on the checked one.
        if (next && next != focus_ctl && (dlg_code(next) & DLGC_RADIOBUTTON) &&
            !is_checked_radio(next)) {
            // Walks the group from the button Tab found until a checked one turns up or the walk
            // is back at the start. With nothing checked, next stays as it was.
            HWND r = next;
            do {
                r = GetNextDlgGroupItem(hDlg, r, FALSE);
                if (is_checked_radio(r)) {
                    next = r;
                    break;
                }
            } while (r && r != next);
        }
        if (next)
            set_dialog_focus(hDlg, next, false);
        return true;
    }
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        if (code & DLGC_WANTARROWS)
            return false;
        // Without a focused item there is no group to move in; the key is swallowed.
        if (!focus_ctl)
            return true;
        HWND next = GetNextDlgGroupItem(hDlg, focus_ctl, vk == VK_LEFT || vk == VK_UP);
        if (next && next != focus_ctl)
            set_dialog_focus(hDlg, next, true);
        return true;
    }
    case VK_RETURN: {
        INT id;
        // A focused push button that currently has the default look wins over the dialog's default
        // id. Otherwise DM_GETDEFID decides, and IDOK stands in when the dialog names no default.
        if (focus_ctl && (code & DLGC_DEFPUSHBUTTON)) {
            id = GetDlgCtrlID(focus_ctl);
        } else {
            LRESULT def = SendMessage(hDlg, DM_GETDEFID, 0, 0);
            id = HIWORD(def) == DC_HASDEFID ? static_cast<INT>(LOWORD(def)) : IDOK;
        }
        press_button(hDlg, id);
        return true;
    }
    case VK_ESCAPE:
        press_button(hDlg, IDCANCEL);
        return true;
    }
    return false;
}

} // namespace

void set_dialog_focus(HWND hDlg, HWND hwnd, bool by_keyboard) {
    if (!hwnd || !IsWindow(hwnd))
        return;
    // Selects from 0 to 0x7FFF, the whole text of a field up to that length, before the focus
    // arrives.
    if (dlg_code(hwnd) & DLGC_HASSETSEL)
        SendMessage(hwnd, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
    // SetFocus runs focus handlers before it returns, and these may call back into this function,
    // so the earlier value is restored instead of plain false.
    bool saved = g_arrow_focus;
    g_arrow_focus = by_keyboard;
    SetFocus(hwnd);
    g_arrow_focus = saved;
    // A focus handler may have destroyed the dialog or sent the focus elsewhere, so both are
    // looked up afresh instead of assuming hwnd has it.
    if (IsWindow(hDlg)) {
        HWND focus = GetFocus();
        update_default_look(hDlg, focus && IsChild(hDlg, focus) ? focus : 0);
    }
}

void update_default_look(HWND hDlg, HWND focus) {
    auto rec = find_dialog(hDlg);
    if (!rec)
        return;
    if (focus)
        rec->focus_save = focus;
    HWND focus_ctl = direct_child(hDlg, focus);
    HWND target = 0;
    if (focus_ctl && (dlg_code(focus_ctl) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
        target = focus_ctl;
    else if (rec->def_id)
        target = GetDlgItem(hDlg, rec->def_id);
    // Other default buttons lose the look before the target gains it, so two are not marked at
    // once. Asking for the dialog code first leaves controls that are not push buttons unrestyled.
    for (HWND c : children(hDlg)) {
        if (c == target)
            continue;
        if (dlg_code(c) & DLGC_DEFPUSHBUTTON)
            SendMessage(c, BM_SETSTYLE, static_cast<WPARAM>(BS_PUSHBUTTON), TRUE);
    }
    if (target && (dlg_code(target) & DLGC_UNDEFPUSHBUTTON))
        SendMessage(target, BM_SETSTYLE, static_cast<WPARAM>(BS_DEFPUSHBUTTON), TRUE);
}

void control_took_focus(HWND hwnd) {
    if (!IsWindow(hwnd))
        return;
    HWND dlg = parent_dialog(hwnd);
    if (dlg)
        update_default_look(dlg, hwnd);
}

BOOL dialog_message(HWND hDlg, MSG* msg) {
    if (!msg || !hDlg || !IsWindow(hDlg))
        return FALSE;
    // Messages for windows outside the dialog are refused, and the caller must dispatch them
    // itself. The test is repeated from IsDialogMessage because the modal loop comes here
    // directly.
    if (msg->hwnd != hDlg && !IsChild(hDlg, msg->hwnd))
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
        if (handle_keydown(hDlg, msg))
            return TRUE;
        break;
    case WM_CHAR: {
        LRESULT code = msg->hwnd == hDlg ? 0 : dlg_code(msg->hwnd, msg);
        // A plain letter is a mnemonic only if the control does not want characters. The
        // WM_SYSCHAR case asks nothing, so Alt with a letter works from inside an edit field too.
        if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) &&
            handle_mnemonic(hDlg, direct_child(hDlg, msg->hwnd), static_cast<char>(msg->wParam)))
            return TRUE;
        break;
    }
    case WM_SYSCHAR:
        if (handle_mnemonic(hDlg, direct_child(hDlg, msg->hwnd), static_cast<char>(msg->wParam)))
            return TRUE;
        break;
    default:
        break;
    }
    // Reached only by messages the dialog did not use. A consumed WM_KEYDOWN is never translated,
    // so a Tab that moved the focus leaves no tab character behind.
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

} // namespace dialog::detail

using namespace dialog::detail;

BOOL IsDialogMessage(HWND hDlg, MSG* lpmsg) {
    if (!lpmsg || !hDlg || !IsWindow(hDlg))
        return FALSE;
    if (lpmsg->hwnd != hDlg && !IsChild(hDlg, lpmsg->hwnd))
        return FALSE;
    if (CallMsgFilter(lpmsg, MSGF_DIALOGBOX))
        return TRUE;
    return dialog_message(hDlg, lpmsg);
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL fPrevious) {
    std::vector<HWND> kids = children(hDlg);
    if (kids.empty())
        return 0;
    long n = static_cast<long>(kids.size());
    HWND ctl = direct_child(hDlg, hCtl);
    // With no current control the start lies just outside the list in the direction of travel:
    // forwards the first step gives index 0, backwards n - 1.
    long start = fPrevious ? 0 : n - 1;
    if (ctl)
        for (long i = 0; i < n; ++i)
            if (kids[i] == ctl)
                start = i;
    for (long k = 1; k <= n; ++k) {
        // Adding n before the second remainder keeps the index from going negative: with n = 4,
        // start = 0 and one step back, -1 becomes 3. The last step, k = n, tries the starting
        // control itself.
        long idx = ((start + (fPrevious ? -k : k)) % n + n) % n;
        HWND c = kids[idx];
        if ((window_style(c) & WS_TABSTOP) && usable(c))
            return c;
    }
    return hCtl;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL fPrevious) {
    std::vector<HWND> kids = children(hDlg);
    if (kids.empty())
        return 0;
    long n = static_cast<long>(kids.size());
    HWND ctl = direct_child(hDlg, hCtl);
    long at = 0;
    for (long i = 0; i < n; ++i)
        if (kids[i] == ctl)
            at = i;
    // A group runs from a child with WS_GROUP up to the next such child. With the style on
    // children 2 and 5 and the control at 3, first is 2 and last is 5; going forward tries 4, then
    // wraps to 2.
    long first = at;
    while (first > 0 && !(window_style(kids[first]) & WS_GROUP))
        --first;
    long last = at + 1; // one past the group
    while (last < n && !(window_style(kids[last]) & WS_GROUP))
        ++last;
    long size = last - first;
    for (long k = 1; k < size; ++k) {
        long off = ((at - first + (fPrevious ? -k : k)) % size + size) % size;
        HWND c = kids[first + off];
        if (usable(c))
            return c;
    }
    return ctl ? hCtl : kids[at];
}

HWND GetDlgItem(HWND hDlg, INT nIDDlgItem) {
    // Searches direct children only; if ids repeat, the first in window order wins.
    for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (static_cast<INT>(GetWindowWord(c, GWW_ID)) == nIDDlgItem)
            return c;
    return 0;
}

LRESULT SendDlgItemMessage(HWND hDlg, INT nIDDlgItem, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SendMessage(item, msg, wParam, lParam) : 0;
}

void SetDlgItemText(HWND hDlg, INT nIDDlgItem, LPCSTR lpsz) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (item)
        SetWindowText(item, lpsz ? lpsz : "");
}

INT GetDlgItemText(HWND hDlg, INT nIDDlgItem, LPSTR lpsz, INT cbMax) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (!item) {
        if (lpsz && cbMax > 0)
            lpsz[0] = '\0';
        return 0;
    }
    return GetWindowText(item, lpsz, cbMax);
}

void SetDlgItemInt(HWND hDlg, INT nIDDlgItem, UINT uValue, BOOL fSigned) {
    char buf[16];
    if (fSigned)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(static_cast<INT>(uValue)));
    else
        std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(uValue));
    SetDlgItemText(hDlg, nIDDlgItem, buf);
}

UINT GetDlgItemInt(HWND hDlg, INT nIDDlgItem, BOOL* lpfTranslated, BOOL fSigned) {
    // Cleared first, so each early return below reports failure; a returned 0 alone cannot be told
    // from a real zero.
    if (lpfTranslated)
        *lpfTranslated = FALSE;
    char buf[64];
    if (!GetDlgItem(hDlg, nIDDlgItem))
        return 0;
    GetDlgItemText(hDlg, nIDDlgItem, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (fSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (*p < '0' || *p > '9')
        return 0;
    long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        // Stopping here keeps long input from overflowing value: "70000" fails at its fifth digit.
        if (value > 65535)
            return 0;
        ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    // Only blanks may follow the digits, so "12a" fails while " 12 " gives 12.
    if (*p)
        return 0;
    if (negative)
        value = -value;
    if (fSigned ? (value < -32768 || value > 32767) : value > 65535)
        return 0;
    if (lpfTranslated)
        *lpfTranslated = TRUE;
    return static_cast<UINT>(value);
}

void CheckDlgButton(HWND hDlg, INT nIDButton, UINT uCheck) {
    SendDlgItemMessage(hDlg, nIDButton, BM_SETCHECK, uCheck, 0);
}

UINT IsDlgButtonChecked(HWND hDlg, INT nIDButton) {
    return static_cast<UINT>(SendDlgItemMessage(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

void CheckRadioButton(HWND hDlg, INT nIDFirstButton, INT nIDLastButton, INT nIDCheckButton) {
    for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        INT id = static_cast<INT>(GetWindowWord(c, GWW_ID));
        // Buttons outside the id range keep their state. For the range 10 to 13 with 12 chosen,
        // 10, 11 and 13 are cleared and 12 is checked.
        if (id >= nIDFirstButton && id <= nIDLastButton)
            SendMessage(c, BM_SETCHECK, id == nIDCheckButton ? 1 : 0, 0);
    }
}
