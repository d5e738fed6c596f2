// The COMBOBOX class, drop-down kind: an EDIT field, an arrow button at its right and a
// list that drops below it as a pop-up window ("ComboLBox") holding the mouse capture
// while open. The list shows as many entries as the template's height allows; the arrow
// keys scroll it.
#include "user/dialog/internal.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace dialog::detail {

namespace {

constexpr WORD kEditId = 1001; // the edit field's id, as the classic combo box has it

// The 32-bit value that CB_SETITEMDATA attaches starts at 0 for a new entry. It lives in the same
// struct as the text, so insertions and deletions move both together.
struct Item {
    std::string text;
    DWORD data = 0;
};

// Each combo box window has one of these, reached through state(). Indices count from 0 into
// items, and -1 in cur or hot means no entry. The edit field and the list pop-up are separate
// windows; their procedures and combo_proc meet through this struct.
struct ComboState {
    std::vector<Item> items;
    int cur = -1;
    HWND edit = 0;
    HWND list = 0;
    bool dropped = false;
    int hot = -1;        // the entry highlighted in the open list
    int top = 0;         // the first entry shown in the list
    // Taken from the creation height before WM_CREATE shrinks the window to the field.
    // visible_rows later gets the list's share back by subtracting the window's current height.
    INT drop_height = 0; // the template's height: field plus list
    HFONT font = 0;
    int quiet = 0; // > 0 while the combo box itself changes the field's text
    bool extended_ui = false;
};

// Being a function-local static, the map is built on first use. std::map keeps references to its
// elements valid while other combo boxes are added, so a ComboState& goes stale only when its own
// entry is erased in WM_NCDESTROY.
std::map<HWND, ComboState>& states() {
    static std::map<HWND, ComboState> map;
    return map;
}

std::map<HWND, HWND>& list_owner() { // list pop-up -> combo box
    static std::map<HWND, HWND> map;
    return map;
}

// An unknown handle gets a fresh default entry rather than an error. Code that has just notified
// the parent therefore checks IsWindow before looking the state up again, or it would leave an
// entry for a dead window.
ComboState& state(HWND hwnd) {
    return states()[hwnd];
}

// Measured with the control's own font selected, then the old font is put back before the DC is
// released. A failed or zero measurement falls back to 16, so later divisions and heights have a
// usable value.
int font_height(HWND hwnd) {
    HDC hdc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(hdc, control_font(hwnd));
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return tm.tmHeight > 0 ? tm.tmHeight : 16;
}

// Eight pixels more than the text: a 16-pixel font gives a 24-pixel field. Rows of the list use
// the bare font height instead.
int field_height(HWND hwnd) {
    return font_height(hwnd) + 8;
}
int item_height(HWND hwnd) {
    return font_height(hwnd);
}
// The button follows the system's vertical scroll bar width; 17 stands in when that metric is not
// positive. layout, paint_button and on_button share this value, so the drawn button and the
// clickable area agree.
int button_width() {
    return GetSystemMetrics(SM_CXVSCROLL) > 0 ? GetSystemMetrics(SM_CXVSCROLL) : 17;
}

// The field takes what is left of the button and a 2-pixel gap: a client width of 120 and a
// 17-pixel button leave 101. The clamp to 0 keeps a very narrow combo box from asking for a
// negative width.
void layout(HWND hwnd) {
    ComboState& s = state(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (s.edit)
        MoveWindow(s.edit, 0, 0, static_cast<INT>(std::max(0, rc.right - button_width() - 2)),
                   rc.bottom, TRUE);
}

void set_edit_text(HWND hwnd, const std::string& text) {
    ComboState& s = state(hwnd);
    if (!s.edit)
        return;
    // The edit field reports its new text through WM_COMMAND while this call runs. A raised
    // counter makes combo_proc swallow those reports, so the parent hears of the user's typing but
    // not of changes made here.
    ++s.quiet;
    SetWindowText(s.edit, text.c_str());
    --state(hwnd).quiet;
    // Start 0 and end 0x7FFF select the whole text, so the next typed character replaces it.
    SendMessage(s.edit, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
}

// Computes how many rows the list shows. With drop_height 120, a 24-pixel window and 16-pixel
// rows, the room is 120 - 24 - 2 = 94, which is 5 rows. Three entries would cut that to 3, and an
// empty list still gets 1 row.
int visible_rows(HWND hwnd) {
    ComboState& s = state(hwnd);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int room = s.drop_height - (wr.bottom - wr.top) - 2;
    int ih = item_height(hwnd);
    int rows = std::max(1, room / std::max(1, ih));
    return std::min<int>(rows, std::max<int>(1, static_cast<int>(s.items.size())));
}

// Scrolls by the least amount that brings the entry into view. With 5 rows and top at 0, index 7
// moves top to 3, so entries 3 to 7 show. A negative index, meaning no selection, leaves the
// scroll position alone.
void keep_visible(HWND hwnd, int index) {
    ComboState& s = state(hwnd);
    int rows = visible_rows(hwnd);
    if (index < 0)
        return;
    if (index < s.top)
        s.top = index;
    if (index >= s.top + rows)
        s.top = index - rows + 1;
}

// Closing a closed list does nothing and sends nothing, so callers need not test first. The notify
// flag is false for a mouse choice, where combo_list_proc sends CBN_CLOSEUP itself after the
// selection has changed.
void close_list(HWND hwnd, bool notify) {
    ComboState& s = state(hwnd);
    if (!s.dropped)
        return;
    // Cleared before the window calls below, so a nested close caused by them returns at once and
    // CBN_CLOSEUP is not sent twice.
    s.dropped = false;
    if (s.list) {
        // The capture is given up only if the list still holds it; a capture that has since gone
        // to another window is left alone.
        if (GetCapture() == s.list)
            ReleaseCapture();
        ShowWindow(s.list, SW_HIDE);
    }
    // The same message carries 1 when the list opens, so the field can tell whether the list is
    // down.
    if (s.edit)
        SendMessage(s.edit, kEmInCombo, 0, 0);
    if (notify)
        notify_parent(hwnd, CBN_CLOSEUP);
}

void open_list(HWND hwnd) {
    ComboState& s = state(hwnd);
    if (s.dropped)
        return;
    // Sent before the rows are counted, so a parent that fills the list in answer to CBN_DROPDOWN
    // gets a list sized for the new entries. The handler may also destroy the combo box, hence the
    // check and the fresh lookup that follow.
    notify_parent(hwnd, CBN_DROPDOWN);
    if (!IsWindow(hwnd))
        return;
    ComboState& st = state(hwnd);
    // The pop-up is made on the first opening and afterwards merely hidden and shown again. Its
    // owner is the nearest ancestor without WS_CHILD, found by climbing from the combo box.
    if (!st.list) {
        HWND top = hwnd;
        while (window_style(top) & WS_CHILD)
            top = GetParent(top);
        st.list = CreateWindowEx(WS_EX_TOPMOST, kComboListClass, "", WS_POPUP | WS_BORDER, 0, 0, 1,
                                 1, top, 0, GetWindowInstance(hwnd), nullptr);
        if (!st.list)
            return;
        // combo_list_proc finds its combo box through this map. Until the entry exists, messages
        // sent during the list's creation go to DefWindowProc.
        list_owner()[st.list] = hwnd;
    }
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int rows = visible_rows(hwnd);
    // The extra 2 pixels are the top and bottom border that visible_rows subtracted: 5 rows of 16
    // give 82.
    int h = rows * item_height(hwnd) + 2;
    // The highlight starts on the current entry. Scrolling starts again from the top and moves
    // just far enough to show that entry.
    st.hot = st.cur;
    st.top = 0;
    keep_visible(hwnd, st.cur);
    st.dropped = true;
    if (st.edit)
        SendMessage(st.edit, kEmInCombo, 1, 0);
    // The list hangs from the combo box's lower left corner at the same width. SWP_NOACTIVATE
    // leaves the activation, and with it the keyboard focus, where it was.
    SetWindowPos(st.list, HWND_TOP, wr.left, wr.bottom, static_cast<INT>(wr.right - wr.left),
                 static_cast<INT>(h), SWP_SHOWWINDOW | SWP_NOACTIVATE);
    InvalidateRect(st.list, nullptr, TRUE);
    UpdateWindow(st.list);
    // With the capture, presses outside the list also reach combo_list_proc, which is how such a
    // press can close it. Taken last, once the list is on the screen.
    SetCapture(st.list);
}

// Makes `index` the current entry as the user does: CBN_SELCHANGE, then the field shows it.
void choose(HWND hwnd, int index) {
    ComboState& s = state(hwnd);
    // An index out of range changes nothing and sends no notification, unlike CB_SETCURSEL, which
    // clears the selection.
    if (index < 0 || index >= static_cast<int>(s.items.size()))
        return;
    s.cur = index;
    s.hot = index;
    keep_visible(hwnd, index);
    if (s.list && s.dropped)
        InvalidateRect(s.list, nullptr, TRUE);
    // The field still holds the old text while the parent handles this; a handler that wants the
    // new entry should ask for CB_GETCURSEL and CB_GETLBTEXT.
    notify_parent(hwnd, CBN_SELCHANGE);
    if (!IsWindow(hwnd))
        return;
    // The handler may have removed entries or selected another one, so the index is read again and
    // checked. The field then shows whatever is current now, not necessarily the `index` passed
    // in.
    ComboState& st = state(hwnd);
    if (st.cur >= 0 && st.cur < static_cast<int>(st.items.size()))
        set_edit_text(hwnd, st.items[static_cast<size_t>(st.cur)].text);
}

// Compares without regard to case. The length test comes first, so the loop cannot read past a
// shorter item, and an empty prefix matches every item.
bool prefix_match(const std::string& item, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (item.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (upper_char(item[i]) != upper_char(prefix[i]))
            return false;
    return true;
}

// Searches in a circle from the entry after `start` and tries `start` itself last: with 4 entries
// and start 1 the order is 2, 3, 0, 1. A start outside the list begins at 0. Both kinds of
// comparison ignore case; `exact` decides between the whole text and a prefix.
LRESULT find(HWND hwnd, WPARAM start, LPCSTR text, bool exact) {
    ComboState& s = state(hwnd);
    int n = static_cast<int>(s.items.size());
    if (n == 0 || !text)
        return CB_ERR;
    int from = static_cast<INT>(start);
    int begin = (from < 0 || from >= n) ? 0 : from + 1;
    for (int k = 0; k < n; ++k) {
        int i = (begin + k) % n;
        const std::string& t = s.items[static_cast<size_t>(i)].text;
        if (exact ? lstrcmpi(t.c_str(), text) == 0 : prefix_match(t, text))
            return i;
    }
    return CB_ERR;
}

// Paints just the gap and the button, because the edit field is a child window that draws itself.
// The gap takes the parent's WM_CTLCOLOR brush so it blends with the dialog.
void paint_button(HWND hwnd, HDC hdc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH back = control_brush(hwnd, hdc, CTLCOLOR_BTN);
    int bw = button_width();
    RECT gap{static_cast<INT>(std::max(0, rc.right - bw - 2)), 0, static_cast<INT>(rc.right - bw),
             rc.bottom};
    FillRect(hdc, &gap, back);
    RECT b{static_cast<INT>(rc.right - bw), 0, rc.right, rc.bottom};
    FillRect(hdc, &b, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(hdc, &b, GetSysColorBrush(COLOR_WINDOWFRAME));
    RECT in = b;
    InflateRect(&in, -1, -1);
    HBRUSH light = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
    HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
    // The light edges go on the top and left and the dark ones on the bottom and right, inside the
    // frame. Shadow is drawn later, so it wins the corners where the two meet.
    RECT edge{in.left, in.top, in.right, static_cast<INT>(in.top + 1)};
    FillRect(hdc, &edge, light);
    edge = RECT{in.left, in.top, static_cast<INT>(in.left + 1), in.bottom};
    FillRect(hdc, &edge, light);
    edge = RECT{in.left, static_cast<INT>(in.bottom - 1), in.right, in.bottom};
    FillRect(hdc, &edge, shadow);
    edge = RECT{static_cast<INT>(in.right - 1), in.top, in.right, in.bottom};
    FillRect(hdc, &edge, shadow);
    // The arrow: a small downward triangle over a bar.
    int cx = (b.left + b.right) / 2;
    // Moved up by 2 so that triangle and bar together look centred. In a button 24 high cy is 10:
    // the triangle fills rows 10 to 13, row 14 stays empty and the bar is row 15.
    int cy = (b.top + b.bottom) / 2 - 2;
    HBRUSH arrow = GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    // Each row loses a pixel at both sides, giving widths of 7, 5, 3 and 1.
    for (int row = 0; row < 4; ++row) {
        RECT line{static_cast<INT>(cx - 3 + row), static_cast<INT>(cy + row),
                  static_cast<INT>(cx + 4 - row), static_cast<INT>(cy + row + 1)};
        FillRect(hdc, &line, arrow);
    }
    RECT bar{static_cast<INT>(cx - 3), static_cast<INT>(cy + 5), static_cast<INT>(cx + 4),
             static_cast<INT>(cy + 6)};
    FillRect(hdc, &bar, arrow);
}

// Looks at the x position alone and counts the 2-pixel gap as part of the button. At a client
// width of 120 with a 17-pixel button, x from 101 on is a hit.
bool on_button(HWND hwnd, LPARAM lParam) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return static_cast<INT>(LOWORD(lParam)) >= rc.right - button_width() - 2;
}

// F4 and Alt with Up or Down toggle the list. The plain arrow and page keys select at once through
// choose, whether or not the list is open, so the parent gets CBN_SELCHANGE for each step.
void key(HWND hwnd, UINT msg, WPARAM vk) {
    ComboState& s = state(hwnd);
    int n = static_cast<int>(s.items.size());
    bool alt = msg == WM_SYSKEYDOWN;
    if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
        if (s.dropped)
            close_list(hwnd, true);
        else
            open_list(hwnd);
        return;
    }
    switch (vk) {
    case VK_RETURN:
    case VK_ESCAPE:
        // Both keys just close the list. Since the arrows have already changed the selection,
        // Escape does not bring back the earlier entry.
        close_list(hwnd, true);
        return;
    case VK_UP:
    case VK_PRIOR:
        if (n == 0)
            return;
        // Without a selection the first entry is taken. A page is the number of visible rows: from
        // entry 3 with 5 rows, Page Up gives max(0, -2), which is 0.
        choose(hwnd,
               s.cur < 0 ? 0 : std::max(0, s.cur - (vk == VK_PRIOR ? visible_rows(hwnd) : 1)));
        return;
    case VK_DOWN:
    case VK_NEXT:
        if (n == 0)
            return;
        // The last entry is the limit: with 10 entries, 5 rows and entry 7 current, Page Down
        // gives min(9, 12), which is 9.
        choose(hwnd,
               s.cur < 0 ? 0 : std::min(n - 1, s.cur + (vk == VK_NEXT ? visible_rows(hwnd) : 1)));
        return;
    default:
        return;
    }
}

// Shared by CB_ADDSTRING and CB_INSERTSTRING. An index outside 0 to n appends, and a null text is
// stored as an empty one.
LRESULT insert(HWND hwnd, int index, LPCSTR text) {
    ComboState& s = state(hwnd);
    int n = static_cast<int>(s.items.size());
    if (index < 0 || index > n)
        index = n;
    s.items.insert(s.items.begin() + index, Item{text ? text : "", 0});
    // Keeps the selection on the same entry rather than the same number: with cur 2, an insertion
    // at 1 makes it 3. A cur of -1 is below any valid index and stays.
    if (s.cur >= index)
        ++s.cur;
    if (s.list && s.dropped)
        InvalidateRect(s.list, nullptr, TRUE);
    return index;
}

} // namespace

// Window procedure of the combo box. Text, selection range and focus are handed on to the edit
// field, entries and selection live in ComboState, and what the field reports comes back as
// WM_COMMAND and is passed to the parent as CBN_ codes.
LRESULT combo_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        ComboState& s = state(hwnd);
        // Starts clean even if an earlier message already made an entry for this handle through
        // state().
        s = ComboState{};
        s.drop_height = cs ? cs->cy : 0;
        DWORD style = window_style(hwnd);
        DWORD edit_style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_LEFT;
        if (style & CBS_AUTOHSCROLL)
            edit_style |= ES_AUTOHSCROLL;
        if (style & WS_DISABLED)
            edit_style |= WS_DISABLED;
        RECT rc;
        GetClientRect(hwnd, &rc);
        // The window name becomes the field's first text. The 1 by 1 size is provisional; layout
        // sets the real one once the combo box has its final height.
        HWND edit =
            CreateWindowEx(0, kEditClass, cs && cs->lpszName ? cs->lpszName : "", edit_style, 0, 0,
                           1, 1, hwnd, kEditId, GetWindowInstance(hwnd), nullptr);
        // Returning -1 from WM_CREATE makes the creation of the combo box itself fail.
        if (!edit)
            return -1;
        state(hwnd).edit = edit;
        SendMessage(edit, kEmInCombo, 0, 0);
        RECT wr;
        GetWindowRect(hwnd, &wr);
        // The template's height covers field and list, so the window shrinks to the field alone
        // here. drop_height has already kept the full height.
        SetWindowPos(hwnd, 0, 0, 0, static_cast<INT>(wr.right - wr.left),
                     static_cast<INT>(field_height(hwnd)),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Called directly because a window that already had the right height would get no WM_SIZE.
        layout(hwnd);
        return 0;
    }
    case WM_NCDESTROY: {
        HWND list = state(hwnd).list;
        // Both map entries go before the list is destroyed. combo_list_proc then finds no combo
        // box for it and leaves the last messages to DefWindowProc, instead of reviving this state
        // through state().
        states().erase(hwnd);
        if (list) {
            list_owner().erase(list);
            DestroyWindow(list);
        }
        break;
    }
    case WM_SIZE:
        layout(hwnd);
        return 0;
    case WM_GETDLGCODE:
        // Asks the dialog's keyboard handling to leave characters and arrow keys to the control.
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paint_button(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFONT: {
        ComboState& s = state(hwnd);
        // Stored before the resizing, since field_height asks for the font through WM_GETFONT.
        // drop_height does not change, so a larger font means fewer visible rows.
        s.font = static_cast<HFONT>(wParam);
        if (s.edit)
            SendMessage(s.edit, WM_SETFONT, wParam, lParam);
        RECT wr;
        GetWindowRect(hwnd, &wr);
        SetWindowPos(hwnd, 0, 0, 0, static_cast<INT>(wr.right - wr.left),
                     static_cast<INT>(field_height(hwnd)),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_GETFONT:
        return state(hwnd).font;
    case WM_SETFOCUS: {
        ComboState& s = state(hwnd);
        if (s.edit) {
            SetFocus(s.edit);
            SendMessage(s.edit, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
        }
        return 0;
    }
    case WM_ENABLE: {
        ComboState& s = state(hwnd);
        // A disabled combo box must not keep an open list with the mouse capture. The repaint
        // below switches the arrow between its normal and grey colour.
        if (!wParam)
            close_list(hwnd, true);
        if (s.edit)
            EnableWindow(s.edit, static_cast<BOOL>(wParam != 0));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_SETTEXT: {
        ComboState& s = state(hwnd);
        if (s.edit) {
            ++s.quiet;
            SendMessage(s.edit, WM_SETTEXT, 0, lParam);
            --state(hwnd).quiet;
        }
        DefWindowProc(hwnd, msg, wParam, lParam);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        // Answered by the field, so the caller gets what the user typed and not the name given at
        // creation.
        if (state(hwnd).edit)
            return SendMessage(state(hwnd).edit, msg, wParam, lParam);
        break;
    case WM_CTLCOLOR: {
        // The field asks its parent, the combo box, for colours. Passing the question up lets the
        // dialog colour it like its other controls; a zero answer falls back to the defaults.
        HWND parent = GetParent(hwnd);
        LRESULT r = parent ? SendMessage(parent, msg, wParam, lParam) : 0;
        return r ? r : default_ctlcolor(static_cast<HDC>(wParam), HIWORD(lParam));
    }
    case WM_COMMAND: {
        ComboState& s = state(hwnd);
        // The low word of lParam is the sending control and the high word its code. Commands from
        // other windows are dropped.
        if (static_cast<HWND>(LOWORD(lParam)) != s.edit || !s.edit)
            return 0;
        switch (HIWORD(lParam)) {
        case EN_CHANGE:
            if (!s.quiet)
                notify_parent(hwnd, CBN_EDITCHANGE);
            break;
        case EN_UPDATE:
            if (!s.quiet)
                notify_parent(hwnd, CBN_EDITUPDATE);
            break;
        case EN_SETFOCUS:
            notify_parent(hwnd, CBN_SETFOCUS);
            break;
        case EN_KILLFOCUS:
            // The list must not outlive the field's focus. CBN_CLOSEUP goes out first, and since
            // its handler may destroy the combo box, the window is checked before CBN_KILLFOCUS.
            close_list(hwnd, true);
            if (IsWindow(hwnd))
                notify_parent(hwnd, CBN_KILLFOCUS);
            break;
        case EN_MAXTEXT:
            break;
        default:
            break;
        }
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        key(hwnd, msg, wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        ComboState& s = state(hwnd);
        // The focus moves before the list opens, because a later focus change would send
        // EN_KILLFOCUS and close it. Focus handlers can destroy the window, hence the check that
        // follows.
        if (s.edit && GetFocus() != s.edit)
            SetFocus(s.edit);
        if (IsWindow(hwnd) && on_button(hwnd, lParam)) {
            if (state(hwnd).dropped)
                close_list(hwnd, true);
            else
                open_list(hwnd);
        }
        return 0;
    }
    case CB_ADDSTRING: {
        ComboState& s = state(hwnd);
        auto text = reinterpret_cast<LPCSTR>(lParam);
        int index = static_cast<int>(s.items.size());
        // With CBS_SORT the new entry goes after those that compare less or equal, so equal texts
        // keep the order in which they were added. Adding B to A, B, D gives index 2.
        if (window_style(hwnd) & CBS_SORT) {
            index = 0;
            while (index < static_cast<int>(s.items.size()) &&
                   lstrcmpi(s.items[static_cast<size_t>(index)].text.c_str(), text ? text : "") <=
                       0)
                ++index;
        }
        return insert(hwnd, index, text);
    }
    case CB_INSERTSTRING: {
        int index = static_cast<INT>(wParam);
        int n = static_cast<int>(state(hwnd).items.size());
        // Position n is allowed and appends, as does a negative index. CBS_SORT plays no part
        // here.
        if (index > n)
            return CB_ERR;
        return insert(hwnd, index < 0 ? n : index, reinterpret_cast<LPCSTR>(lParam));
    }
    case CB_DELETESTRING: {
        ComboState& s = state(hwnd);
        int index = static_cast<INT>(wParam);
        if (index < 0 || index >= static_cast<int>(s.items.size()))
            return CB_ERR;
        s.items.erase(s.items.begin() + index);
        // Deleting the current entry leaves no selection but does not touch the field's text.
        // Deleting an earlier one shifts the index: cur 4 becomes 3 when entry 2 goes. The answer
        // is the number of entries left.
        if (s.cur == index)
            s.cur = -1;
        else if (s.cur > index)
            --s.cur;
        if (s.list && s.dropped)
            InvalidateRect(s.list, nullptr, TRUE);
        return static_cast<LRESULT>(s.items.size());
    }
    case CB_RESETCONTENT: {
        ComboState& s = state(hwnd);
        s.items.clear();
        s.cur = -1;
        s.top = 0;
        set_edit_text(hwnd, "");
        return CB_OKAY;
    }
    case CB_GETCOUNT:
        return static_cast<LRESULT>(state(hwnd).items.size());
    case CB_GETCURSEL:
        return state(hwnd).cur;
    case CB_SETCURSEL: {
        ComboState& s = state(hwnd);
        int index = static_cast<INT>(wParam);
        // An index of -1 is the usual way to clear selection and field, and it too returns CB_ERR.
        // The parent gets no CBN_SELCHANGE from this message, unlike a choice by key or mouse.
        if (index < 0 || index >= static_cast<int>(s.items.size())) {
            s.cur = -1;
            set_edit_text(hwnd, "");
            return CB_ERR;
        }
        s.cur = index;
        s.hot = index;
        keep_visible(hwnd, index);
        set_edit_text(hwnd, s.items[static_cast<size_t>(index)].text);
        return index;
    }
    case CB_GETLBTEXT: {
        ComboState& s = state(hwnd);
        int index = static_cast<INT>(wParam);
        if (index < 0 || index >= static_cast<int>(s.items.size()))
            return CB_ERR;
        const std::string& t = s.items[static_cast<size_t>(index)].text;
        // The caller's buffer needs room for the text and its final zero, one more than
        // CB_GETLBTEXTLEN reports. A null buffer just gets the length.
        if (auto* buf = reinterpret_cast<char*>(lParam))
            std::memcpy(buf, t.c_str(), t.size() + 1);
        return static_cast<LRESULT>(t.size());
    }
    case CB_GETLBTEXTLEN: {
        ComboState& s = state(hwnd);
        int index = static_cast<INT>(wParam);
        if (index < 0 || index >= static_cast<int>(s.items.size()))
            return CB_ERR;
        return static_cast<LRESULT>(s.items[static_cast<size_t>(index)].text.size());
    }
    case CB_FINDSTRING:
        return find(hwnd, wParam, reinterpret_cast<LPCSTR>(lParam), false);
    case CB_FINDSTRINGEXACT:
        return find(hwnd, wParam, reinterpret_cast<LPCSTR>(lParam), true);
    case CB_SELECTSTRING: {
        LRESULT i = find(hwnd, wParam, reinterpret_cast<LPCSTR>(lParam), false);
        if (i == CB_ERR)
            return CB_ERR;
        // Goes through CB_SETCURSEL so that field, highlight and scroll position change just as
        // for a direct selection.
        return combo_proc(hwnd, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
    case CB_GETITEMDATA: {
        ComboState& s = state(hwnd);
        int index = static_cast<INT>(wParam);
        if (index < 0 || index >= static_cast<int>(s.items.size()))
            return CB_ERR;
        return static_cast<LRESULT>(s.items[static_cast<size_t>(index)].data);
    }
    case CB_SETITEMDATA: {
        ComboState& s = state(hwnd);
        int index = static_cast<INT>(wParam);
        if (index < 0 || index >= static_cast<int>(s.items.size()))
            return CB_ERR;
        s.items[static_cast<size_t>(index)].data = static_cast<DWORD>(lParam);
        return CB_OKAY;
    }
    case CB_LIMITTEXT:
        if (state(hwnd).edit)
            SendMessage(state(hwnd).edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        return state(hwnd).edit ? SendMessage(state(hwnd).edit, EM_GETSEL, 0, 0) : CB_ERR;
    case CB_SETEDITSEL:
        if (!state(hwnd).edit)
            return CB_ERR;
        SendMessage(state(hwnd).edit, EM_SETSEL, 0, lParam);
        return TRUE;
    case CB_SHOWDROPDOWN:
        if (wParam)
            open_list(hwnd);
        else
            close_list(hwnd, true);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return state(hwnd).dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (rc) {
            GetWindowRect(hwnd, rc);
            // The bottom comes from the remembered full height, so the rectangle includes the
            // list's room even while it is closed.
            rc->bottom = static_cast<INT>(rc->top + state(hwnd).drop_height);
        }
        return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
        return item_height(hwnd);
    case CB_SETITEMHEIGHT:
        return CB_ERR;
    case CB_SETEXTENDEDUI:
        state(hwnd).extended_ui = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return state(hwnd).extended_ui ? TRUE : FALSE;
    case CB_DIR:
        return CB_ERR;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Window procedure of the drop-down list. It keeps no data of its own: entries, highlight and
// scroll position are read from the combo box's ComboState.
LRESULT combo_list_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = list_owner().find(hwnd);
    HWND combo = it == list_owner().end() ? 0 : it->second;
    if (!combo || !IsWindow(combo))
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Turns a mouse position into an entry: with top 3 and 16-pixel rows, y 40 gives 3 + 2 = 5.
    // The two negative answers differ: -2 is outside the window, -1 the blank space below the last
    // entry.
    auto item_at = [&](LPARAM lp) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        INT x = static_cast<INT>(LOWORD(lp)), y = static_cast<INT>(HIWORD(lp));
        if (x < 0 || x >= rc.right || y < 0 || y >= rc.bottom)
            return -2; // outside the list
        int i = state(combo).top + y / std::max(1, item_height(combo));
        return i < static_cast<int>(state(combo).items.size()) ? i : -1;
    };
    switch (msg) {
    case WM_NCDESTROY:
        // Destroyed with its dialog (owned windows go first): the combo box forgets it.
        if (state(combo).list == hwnd) {
            state(combo).list = 0;
            state(combo).dropped = false;
        }
        list_owner().erase(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_MOUSEACTIVATE:
        // A click in the list must not activate it, or the field would lose the focus and
        // EN_KILLFOCUS would close the list.
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        ComboState& s = state(combo);
        RECT rc;
        GetClientRect(hwnd, &rc);
        HWND parent = GetParent(combo);
        HBRUSH brush = parent ? static_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLOR, hdc,
                                                                MAKELPARAM(hwnd, CTLCOLOR_LISTBOX)))
                              : 0;
        if (!brush)
            brush = default_ctlcolor(hdc, CTLCOLOR_LISTBOX);
        FillRect(hdc, &rc, brush);
        // The text colour the parent chose is kept, because a highlighted row changes it in the DC
        // and the rows after that need it back.
        COLORREF text = GetTextColor(hdc);
        HGDIOBJ old = SelectObject(hdc, control_font(combo));
        SetBkMode(hdc, TRANSPARENT);
        int ih = item_height(combo);
        for (int i = s.top; i < static_cast<int>(s.items.size()); ++i) {
            int y = (i - s.top) * ih;
            if (y >= rc.bottom)
                break;
            RECT row{0, static_cast<INT>(y), rc.right, static_cast<INT>(y + ih)};
            if (i == s.hot) {
                FillRect(hdc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                SetTextColor(hdc, text);
            }
            const std::string& t = s.items[static_cast<size_t>(i)].text;
            // Indented after the fill, so the highlight still spans the full width.
            row.left = 2;
            DrawText(hdc, t.c_str(), static_cast<INT>(t.size()), &row,
                     DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
        }
        SelectObject(hdc, old);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_MOUSEMOVE: {
        int i = item_at(lParam);
        // Positions without an entry leave the highlight where it was, and a repaint happens only
        // when it moves to another entry.
        if (i >= 0 && i != state(combo).hot) {
            state(combo).hot = i;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (item_at(lParam) == -2) {
            // A press outside the open list closes it; on the arrow button the press
            // would open it again, so it is eaten here.
            close_list(combo, true);
        }
        return 0;
    case WM_LBUTTONUP: {
        int i = item_at(lParam);
        if (i >= 0) {
            // The list closes silently first, then choose sends CBN_SELCHANGE and sets the field,
            // and CBN_CLOSEUP comes last. A release outside leaves the list open, so the click
            // that opened it does not close it again.
            close_list(combo, false);
            choose(combo, i);
            if (IsWindow(combo))
                notify_parent(combo, CBN_CLOSEUP);
        }
        return 0;
    }
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace dialog::detail
