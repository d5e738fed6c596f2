// The EDIT class, single-line: typing with a limit, case conversion and the password
// character, a caret, selection with the mouse and Shift + arrows, Home/End/Delete/
// Backspace, the clipboard keys, and the notifications EN_UPDATE (before a change is
// shown), EN_CHANGE (after), EN_SETFOCUS, EN_KILLFOCUS and EN_MAXTEXT.
#include "user/dialog/internal.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace dialog::detail {

namespace {

constexpr int kDefaultLimit = 30000; // characters, the classic largest single-line text
constexpr int kMargin = 2;           // pixels between the client edge and the text

// Text positions count bytes, and anchor and caret stay between 0 and text.size(). The anchor is
// the fixed end of the selection and the caret the moving one, so either may be the larger; equal
// values mean that nothing is selected.
struct EditState {
    std::string text;
    int anchor = 0; // selection: anchor and caret, in characters
    int caret = 0;
    int scroll = 0; // first visible character
    // Bounds what replace_selection inserts; text given at creation or by WM_SETTEXT is stored
    // whatever its length.
    int limit = kDefaultLimit;
    bool modified = false;
    // Zero shows the text itself; any other value is drawn in place of each character.
    char password = 0;
    HFONT font = 0;
    bool focus = false;
    // True from a button press until its release or the loss of focus; mouse moves extend the
    // selection only meanwhile.
    bool selecting = false;
    // Set by kEmInCombo; the list keys then go to the parent window instead of moving the caret.
    bool in_combo = false;
    bool combo_dropped = false;
};

std::map<HWND, EditState>& states() {
    static std::map<HWND, EditState> map;
    return map;
}

// Creates a default entry when the window has none, so calling this after WM_NCDESTROY would leave
// a stale entry behind. The reference survives insertions for other windows but dies when this
// window's entry is erased.
EditState& state(HWND hwnd) {
    return states()[hwnd];
}

int sel_start(const EditState& s) {
    return std::min(s.anchor, s.caret);
}
int sel_end(const EditState& s) {
    return std::max(s.anchor, s.caret);
}

// Has the same length as the text, so an index into one is valid in the other. Measuring and
// drawing both use this string; measuring s.text in a password field would put the caret in the
// wrong place.
std::string display(const EditState& s) {
    return s.password ? std::string(s.text.size(), s.password) : s.text;
}

// A DC of the control with its font selected, for measuring and drawing.
class ControlDC {
public:
    explicit ControlDC(HWND hwnd) : hwnd_(hwnd), hdc_(GetDC(hwnd)) {
        old_ = SelectObject(hdc_, control_font(hwnd));
    }
    ~ControlDC() {
        // The previous font goes back before the DC is released, so that the control's font is not
        // left selected in it.
        SelectObject(hdc_, old_);
        ReleaseDC(hwnd_, hdc_);
    }
    // A copy would restore the font and release the same DC twice.
    ControlDC(const ControlDC&) = delete;
    ControlDC& operator=(const ControlDC&) = delete;
    HDC get() const { return hdc_; }

private:
    HWND hwnd_;
    HDC hdc_;
    HGDIOBJ old_;
};

// Width in pixels of the characters from `from` up to but not including `to`; an empty or reversed
// range gives 0.
int extent(HDC hdc, const std::string& s, int from, int to) {
    if (to <= from)
        return 0;
    SIZE sz{};
    GetTextExtentPoint(hdc, s.c_str() + from, static_cast<INT>(to - from), &sz);
    return sz.cx;
}

int line_height(HDC hdc) {
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    // Falls back to 16 pixels when the metrics give no usable height, so that the caret and the
    // selection bar never have zero height.
    return tm.tmHeight > 0 ? tm.tmHeight : 16;
}

struct Layout {
    int x0 = 0; // screen x of character 0 (may be negative when scrolled)
    int y0 = 0;
    int height = 0;
    int width = 0; // client width
};

Layout layout(HWND hwnd, HDC hdc, const EditState& s) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    Layout l;
    l.width = rc.right;
    l.height = line_height(hdc);
    // Centers the line vertically; a field no taller than the line starts it at the top edge
    // instead of at a negative y.
    l.y0 = rc.bottom > l.height ? (rc.bottom - l.height) / 2 : 0;
    std::string d = display(s);
    int total = extent(hdc, d, 0, static_cast<int>(d.size()));
    int avail = rc.right - 2 * kMargin;
    // The low two style bits hold the alignment: left 0, center 1, right 2.
    DWORD align = window_style(hwnd) & 3;
    int offset = 0;
    // Alignment applies only to text that fits and is not scrolled. With a client width of 104,
    // avail is 100; centered text 40 wide gets an offset of 30, so x0 becomes 32.
    if (total < avail && s.scroll == 0) {
        if (align == ES_CENTER)
            offset = (avail - total) / 2;
        else if (align == ES_RIGHT)
            offset = avail - total;
    }
    // Moves the origin left by the width of the scrolled-off characters. With 8-pixel characters
    // and scroll 3, x0 is 2 - 24 = -22, which puts character 3 exactly at the margin.
    l.x0 = kMargin + offset - extent(hdc, d, 0, s.scroll);
    return l;
}

// Scrolls so that the caret is visible.
void scroll_to_caret(HWND hwnd, HDC hdc, EditState& s) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    // At least 1, so that a field narrower than its margins still has a positive width to compare
    // with.
    int avail = std::max(1, rc.right - 2 * kMargin);
    std::string d = display(s);
    // A caret left of the view brings up to four characters before it into sight: caret 10 with
    // scroll 12 gives scroll 6.
    if (s.caret < s.scroll)
        s.scroll = std::max(0, s.caret - 4);
    // A caret beyond the right edge advances the view one character at a time until the stretch
    // from the first visible character to the caret fits.
    while (s.scroll < s.caret && extent(hdc, d, s.scroll, s.caret) > avail)
        ++s.scroll;
    // Show as much text as fits when the end comes into view.
    while (s.scroll > 0 && extent(hdc, d, s.scroll - 1, static_cast<int>(d.size())) <= avail)
        --s.scroll;
}

void place_caret(HWND hwnd, HDC hdc, const EditState& s) {
    // The caret is shared between windows, so a field without the focus must not move it.
    if (!s.focus)
        return;
    Layout l = layout(hwnd, hdc, s);
    std::string d = display(s);
    SetCaretPos(static_cast<INT>(l.x0 + extent(hdc, d, 0, s.caret)), static_cast<INT>(l.y0));
}

void draw(HWND hwnd, HDC hdc, EditState& s) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The brush is fetched before the gray is set, so a disabled field gets gray text whatever
    // text color this call leaves in the DC.
    HBRUSH brush = control_brush(hwnd, hdc, CTLCOLOR_EDIT);
    FillRect(hdc, &rc, brush);
    if (!IsWindowEnabled(hwnd))
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    Layout l = layout(hwnd, hdc, s);
    std::string d = display(s);
    SetBkMode(hdc, TRANSPARENT);
    TextOut(hdc, static_cast<INT>(l.x0), static_cast<INT>(l.y0), d.c_str(),
            static_cast<INT>(d.size()));
    int a = sel_start(s), b = sel_end(s);
    // Without the focus the selection is kept but not shown, unless the style has ES_NOHIDESEL.
    bool show_sel = s.focus || (window_style(hwnd) & ES_NOHIDESEL);
    if (show_sel && a < b) {
        // Both edges are measured from character 0, as the caret is, so the highlighted piece lies
        // exactly over the same characters of the text drawn before.
        int xa = l.x0 + extent(hdc, d, 0, a);
        int xb = l.x0 + extent(hdc, d, 0, b);
        RECT sel{static_cast<INT>(xa), static_cast<INT>(l.y0), static_cast<INT>(xb),
                 static_cast<INT>(l.y0 + l.height)};
        FillRect(hdc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
        COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOut(hdc, static_cast<INT>(xa), static_cast<INT>(l.y0), d.c_str() + a,
                static_cast<INT>(b - a));
        SetTextColor(hdc, old);
    }
}

void redraw_now(HWND hwnd) {
    EditState& s = state(hwnd);
    ControlDC dc(hwnd);
    // Scrolling comes first because the drawing and the caret position both depend on s.scroll.
    scroll_to_caret(hwnd, dc.get(), s);
    if (IsWindowVisible(hwnd)) {
        // The caret is hidden while the pixels under it change, or its blinking could leave marks.
        // Hiding is cumulative, so each HideCaret needs its ShowCaret.
        if (s.focus)
            HideCaret(hwnd);
        draw(hwnd, dc.get(), s);
        if (s.focus)
            ShowCaret(hwnd);
    }
    place_caret(hwnd, dc.get(), s);
    // Everything has just been drawn, so a pending WM_PAINT would only repeat the work.
    ValidateRect(hwnd, nullptr);
}

void notify(HWND hwnd, WORD code) {
    notify_parent(hwnd, code);
}

// Keeps the window system's copy of the text (GetWindowText without a message) in step.
void sync_text(HWND hwnd, const EditState& s) {
    // Calls the default procedure directly; sending WM_SETTEXT to the window would enter set_text
    // again, which resets the selection and notifies the parent.
    DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
}

// The text changed: EN_UPDATE, show it, EN_CHANGE.
void changed(HWND hwnd) {
    sync_text(hwnd, state(hwnd));
    notify(hwnd, EN_UPDATE);
    // The parent may destroy the window while handling EN_UPDATE; redraw_now would then create a
    // new state for a dead handle.
    if (!IsWindow(hwnd))
        return;
    redraw_now(hwnd);
    notify(hwnd, EN_CHANGE);
}

// Replaces the selection with `in` as typing or pasting does. False when nothing changed.
bool replace_selection(HWND hwnd, std::string in, bool notify_change = true) {
    EditState& s = state(hwnd);
    // A single-line field takes only the part before the first line break: "one\r\ntwo" inserts
    // "one".
    size_t cut = in.find_first_of("\r\n");
    if (cut != std::string::npos)
        in.resize(cut);
    DWORD style = window_style(hwnd);
    if (style & ES_UPPERCASE)
        AnsiUpperBuff(in.data(), static_cast<UINT>(in.size()));
    else if (style & ES_LOWERCASE)
        AnsiLowerBuff(in.data(), static_cast<UINT>(in.size()));
    int a = sel_start(s), b = sel_end(s);
    bool maxed = false;
    // The selected characters are about to go, so they count as free room. With limit 10, 8
    // characters and 3 of them selected, 5 may be inserted. A limit set below the present length
    // gives a negative value, taken as 0.
    int room = s.limit - (static_cast<int>(s.text.size()) - (b - a));
    if (room < 0)
        room = 0;
    if (static_cast<int>(in.size()) > room) {
        in.resize(static_cast<size_t>(room));
        maxed = true;
    }
    if (!(style & ES_AUTOHSCROLL) && !in.empty()) {
        // Without automatic scrolling the text must fit the field's width.
        ControlDC dc(hwnd);
        RECT rc;
        GetClientRect(hwnd, &rc);
        int avail = rc.right - 2 * kMargin;
        // Tries the complete resulting text and drops the last inserted character until it fits.
        // The probe copies the state so that the password character is measured too; the loop ends
        // at the latest when nothing is left to insert.
        while (!in.empty()) {
            EditState probe = s;
            probe.text = s.text.substr(0, static_cast<size_t>(a)) + in +
                         s.text.substr(static_cast<size_t>(b));
            std::string d = display(probe);
            if (extent(dc.get(), d, 0, static_cast<int>(d.size())) <= avail)
                break;
            in.pop_back();
            maxed = true;
        }
    }
    // Nothing to insert and nothing to delete: the text and the modified flag stay as they are and
    // no EN_CHANGE is sent. An empty insertion over a selection goes on and deletes it.
    if (in.empty() && a == b) {
        if (maxed)
            notify(hwnd, EN_MAXTEXT);
        return false;
    }
    s.text = s.text.substr(0, static_cast<size_t>(a)) + in + s.text.substr(static_cast<size_t>(b));
    // The caret ends up behind the inserted text with no selection.
    s.caret = s.anchor = a + static_cast<int>(in.size());
    s.modified = true;
    if (notify_change)
        changed(hwnd);
    // The handlers run by changed() may have destroyed the window and with it `s`, so from here on
    // only the handle is used.
    if (maxed && IsWindow(hwnd))
        notify(hwnd, EN_MAXTEXT);
    return true;
}

void copy_selection(HWND hwnd) {
    EditState& s = state(hwnd);
    if (s.password)
        return; // a hidden text never leaves the field
    int a = sel_start(s), b = sel_end(s);
    if (a < b)
        clipboard_text() = s.text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
}

bool read_only(HWND hwnd) {
    return (window_style(hwnd) & ES_READONLY) != 0;
}

void cut(HWND hwnd) {
    EditState& s = state(hwnd);
    if (read_only(hwnd) || sel_start(s) == sel_end(s))
        return;
    copy_selection(hwnd);
    // Copying does nothing in a password field, so deleting there would lose the text without
    // having put it on the clipboard.
    if (!state(hwnd).password)
        replace_selection(hwnd, "");
}

void paste(HWND hwnd) {
    if (read_only(hwnd)) {
        MessageBeep(0);
        return;
    }
    // The text is passed by value, so trimming it to the limit or changing its case leaves the
    // clipboard alone.
    replace_selection(hwnd, clipboard_text());
}

// Finds the gap between characters nearest to x by comparing x with the middle of each character.
// With x0 = 2 and 8-pixel characters the middles are 6 and 14, so x = 5 gives 0 and x = 7 gives 1.
// Points beyond either end give 0 or the text length.
int index_at(HWND hwnd, int x) {
    EditState& s = state(hwnd);
    ControlDC dc(hwnd);
    Layout l = layout(hwnd, dc.get(), s);
    std::string d = display(s);
    int n = static_cast<int>(d.size());
    int best = 0;
    int prev = l.x0;
    for (int i = 1; i <= n; ++i) {
        int xi = l.x0 + extent(dc.get(), d, 0, i);
        if (x >= (prev + xi) / 2)
            best = i;
        prev = xi;
    }
    return best;
}

bool is_word_char(char c) {
    return IsCharAlphaNumeric(c) != 0;
}

// Skips separators first, then the word before them, to land on a word's start: in "foo bar", 7
// goes to 4 and 4 goes to 0.
int word_left(const std::string& t, int pos) {
    while (pos > 0 && !is_word_char(t[static_cast<size_t>(pos - 1)]))
        --pos;
    while (pos > 0 && is_word_char(t[static_cast<size_t>(pos - 1)]))
        --pos;
    return pos;
}

// Skips the rest of the word and then the separators, to land on the next word's start: in "foo
// bar", 0 goes to 4. In the last word it stops at the end of the text.
int word_right(const std::string& t, int pos) {
    int n = static_cast<int>(t.size());
    while (pos < n && is_word_char(t[static_cast<size_t>(pos)]))
        ++pos;
    while (pos < n && !is_word_char(t[static_cast<size_t>(pos)]))
        ++pos;
    return pos;
}

void move_caret(HWND hwnd, int pos, bool extend) {
    EditState& s = state(hwnd);
    int n = static_cast<int>(s.text.size());
    // Callers may pass one less than 0 or one more than the length, as the arrow keys do at the
    // ends of the text.
    pos = std::clamp(pos, 0, n);
    s.caret = pos;
    // Leaving the anchor in place is what extends the selection; moving it along clears the
    // selection.
    if (!extend)
        s.anchor = pos;
    redraw_now(hwnd);
}

// Returns true when the key is used up, even if it changed nothing; false leaves it to the default
// procedure.
bool key_down(HWND hwnd, UINT vk) {
    EditState& s = state(hwnd);
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    int a = sel_start(s), b = sel_end(s);
    int n = static_cast<int>(s.text.size());
    switch (vk) {
    case VK_LEFT:
    case VK_UP:
        // An arrow without Shift first collapses a selection to the side it points to: with 2 to 5
        // selected, Left goes to 2 and Right to 5.
        if (!shift && a != b)
            move_caret(hwnd, a, false);
        else
            move_caret(hwnd, ctrl ? word_left(s.text, s.caret) : s.caret - 1, shift);
        return true;
    case VK_RIGHT:
    case VK_DOWN:
        if (!shift && a != b)
            move_caret(hwnd, b, false);
        else
            move_caret(hwnd, ctrl ? word_right(s.text, s.caret) : s.caret + 1, shift);
        return true;
    case VK_HOME:
        move_caret(hwnd, 0, shift);
        return true;
    case VK_END:
        move_caret(hwnd, n, shift);
        return true;
    case VK_DELETE:
        if (shift) {
            cut(hwnd);
            return true;
        }
        if (read_only(hwnd)) {
            MessageBeep(0);
            return true;
        }
        // With no selection, the character after the caret is selected first, so that the same
        // replacement deletes it; at the end of the text there is none.
        if (a == b) {
            if (a >= n)
                return true;
            s.anchor = a;
            s.caret = a + 1;
        }
        replace_selection(hwnd, "");
        return true;
    case VK_INSERT:
        if (ctrl)
            copy_selection(hwnd);
        else if (shift)
            paste(hwnd);
        return true;
    default:
        return false;
    }
}

void char_typed(HWND hwnd, uint8_t ch) {
    EditState& s = state(hwnd);
    switch (ch) {
    case 3:
        copy_selection(hwnd);
        return; // Ctrl+C
    case 22:
        paste(hwnd);
        return; // Ctrl+V
    case 24:
        cut(hwnd);
        return; // Ctrl+X
    case VK_BACK:
        if (read_only(hwnd)) {
            MessageBeep(0);
            return;
        }
        if (sel_start(s) == sel_end(s)) {
            if (s.caret == 0)
                return;
            // Selects the character before the caret, so that the replacement below deletes it.
            s.anchor = s.caret - 1;
        }
        replace_selection(hwnd, "");
        return;
    default:
        break;
    }
    // Other control characters, such as Tab, Enter and Escape, and 0x7F, which Ctrl+Backspace
    // produces, are not text. Bytes from 0x80 up are accepted.
    if (ch < 0x20 || ch == 0x7F)
        return;
    if (read_only(hwnd)) {
        MessageBeep(0);
        return;
    }
    replace_selection(hwnd, std::string(1, static_cast<char>(ch)));
}

// Replaces everything, with null taken as empty. The limit, the case styles and the read-only
// style are not applied here. The parent still gets EN_UPDATE and EN_CHANGE, but the text counts
// as unmodified.
void set_text(HWND hwnd, LPCSTR text) {
    EditState& s = state(hwnd);
    s.text = text ? text : "";
    s.anchor = s.caret = 0;
    s.scroll = 0;
    s.modified = false;
    changed(hwnd);
}

} // namespace

LRESULT edit_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        EditState& s = state(hwnd);
        // Starts from defaults, so that nothing remains from an earlier use of the same handle
        // value.
        s = EditState{};
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        if (cs && cs->lpszName)
            s.text = cs->lpszName;
        if (window_style(hwnd) & ES_PASSWORD)
            s.password = '*';
        // The initial text is stored without going through changed(), so the parent gets no
        // notifications during creation.
        sync_text(hwnd, s);
        return 0;
    }
    case WM_NCDESTROY:
        // The last message a window receives, so the entry is not needed after it.
        states().erase(hwnd);
        break;
    case kEmInCombo:
        state(hwnd).in_combo = true;
        // wParam tells whether the list is open, so the message has to be sent again when that
        // changes.
        state(hwnd).combo_dropped = wParam != 0;
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        const EditState& s = state(hwnd);
        // While the list is open, Enter and Escape must reach this control, which passes them to
        // its parent, instead of pressing the dialog's default or cancel button.
        if (s.in_combo && s.combo_dropped)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_ERASEBKGND:
        // draw() fills the whole client area itself, so erasing first would only cause flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        EditState& s = state(hwnd);
        HGDIOBJ old = SelectObject(hdc, control_font(hwnd));
        if (s.focus)
            HideCaret(hwnd);
        draw(hwnd, hdc, s);
        if (s.focus)
            ShowCaret(hwnd);
        SelectObject(hdc, old);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        state(hwnd).font = static_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return state(hwnd).font;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETTEXT:
        set_text(hwnd, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<char*>(lParam);
        // A size of zero has to be caught here, because wParam - 1 would wrap around to a huge
        // count.
        if (!buf || wParam == 0)
            return 0;
        const std::string& t = state(hwnd).text;
        // One byte is kept for the terminator, which the result does not count: a size of 5 with
        // "hello" stores "hell" and returns 4.
        size_t n = std::min(t.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(buf, t.data(), n);
        buf[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(state(hwnd).text.size());
    case WM_SETFOCUS: {
        EditState& s = state(hwnd);
        // Set before redraw_now, which shows the selection and places the caret only in a field
        // with the focus.
        s.focus = true;
        {
            ControlDC dc(hwnd);
            CreateCaret(hwnd, 0, 1, static_cast<INT>(line_height(dc.get())));
        }
        redraw_now(hwnd);
        ShowCaret(hwnd); // a new caret starts hidden
        notify(hwnd, EN_SETFOCUS);
        control_took_focus(hwnd);
        return 0;
    }
    case WM_KILLFOCUS: {
        EditState& s = state(hwnd);
        // Cleared before the redraw, so that the selection highlight disappears and the destroyed
        // caret is not touched.
        s.focus = false;
        s.selecting = false;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        DestroyCaret();
        redraw_now(hwnd);
        notify(hwnd, EN_KILLFOCUS);
        return 0;
    }
    case WM_KEYDOWN: {
        EditState& s = state(hwnd);
        if (s.in_combo &&
            (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4 || wParam == VK_RETURN ||
             wParam == VK_ESCAPE || wParam == VK_PRIOR || wParam == VK_NEXT)) {
            // Keys that work the list belong to the parent, so Up and Down do not move the caret
            // here as they do in a plain field.
            SendMessage(GetParent(hwnd), msg, wParam, lParam);
            return 0;
        }
        if (key_down(hwnd, wParam))
            return 0;
        break;
    }
    case WM_SYSKEYDOWN:
        if (state(hwnd).in_combo && (wParam == VK_DOWN || wParam == VK_UP)) {
            SendMessage(GetParent(hwnd), msg, wParam, lParam);
            return 0;
        }
        break;
    case WM_CHAR:
        if (state(hwnd).in_combo && (wParam == VK_RETURN || wParam == VK_ESCAPE))
            return 0;
        char_typed(hwnd, static_cast<uint8_t>(wParam));
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        // Changing the focus runs handlers in other windows, which may destroy this one or move
        // the focus on; the click is then dropped.
        if (!IsWindow(hwnd) || GetFocus() != hwnd)
            return 0;
        int pos = index_at(hwnd, static_cast<INT>(LOWORD(lParam)));
        state(hwnd).selecting = true;
        // With the capture, a drag keeps selecting when the mouse leaves the field, and the
        // release arrives here too.
        SetCapture(hwnd);
        move_caret(hwnd, pos, (wParam & MK_SHIFT) != 0);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (state(hwnd).selecting)
            move_caret(hwnd, index_at(hwnd, static_cast<INT>(LOWORD(lParam))), true);
        return 0;
    case WM_LBUTTONUP:
        if (state(hwnd).selecting) {
            state(hwnd).selecting = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        EditState& s = state(hwnd);
        int pos = index_at(hwnd, static_cast<INT>(LOWORD(lParam)));
        int a = pos, b = pos, n = static_cast<int>(s.text.size());
        // Widens from the clicked position in both directions over word characters: in "foo bar",
        // position 5 selects 4 to 7.
        while (a > 0 && is_word_char(s.text[static_cast<size_t>(a - 1)]))
            --a;
        while (b < n && is_word_char(s.text[static_cast<size_t>(b)]))
            ++b;
        // The anchor is set first, and extending the selection then keeps it while the caret goes
        // to the word's end.
        s.anchor = a;
        move_caret(hwnd, b, true);
        return 0;
    }
    case WM_CUT:
        cut(hwnd);
        return 0;
    case WM_COPY:
        copy_selection(hwnd);
        return 0;
    case WM_PASTE:
        paste(hwnd);
        return 0;
    case WM_CLEAR:
        if (!read_only(hwnd))
            replace_selection(hwnd, "");
        return 0;
    case EM_GETSEL: {
        const EditState& s = state(hwnd);
        // The start goes in the low word and the end in the high word, in ascending order, so the
        // result does not tell which end holds the caret.
        return static_cast<LRESULT>(
            MAKELONG(static_cast<WORD>(sel_start(s)), static_cast<WORD>(sel_end(s))));
    }
    case EM_SETSEL: {
        EditState& s = state(hwnd);
        int n = static_cast<int>(s.text.size());
        int a = static_cast<INT>(LOWORD(lParam));
        int b = static_cast<INT>(HIWORD(lParam));
        // A start of -1 removes the selection and leaves the caret in place. Otherwise a negative
        // or too large end means the end of the text, so 0 and -1 select everything.
        if (a == -1) {
            s.anchor = s.caret; // no selection
        } else {
            if (b < 0 || b > n)
                b = n;
            a = std::clamp(a, 0, n);
            s.anchor = a;
            s.caret = b;
        }
        redraw_now(hwnd);
        return TRUE;
    }
    case EM_REPLACESEL:
        // The read-only style is not checked, so a program can still insert into such a field; the
        // limit and the case styles do apply. Null deletes the selection.
        replace_selection(hwnd, lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
        return 0;
    case EM_GETMODIFY:
        return state(hwnd).modified ? 1 : 0;
    case EM_SETMODIFY:
        state(hwnd).modified = wParam != 0;
        return 0;
    case EM_LIMITTEXT:
        // Zero restores the default. Text already longer than a new limit is not cut; it only
        // leaves no room for more.
        state(hwnd).limit = wParam ? static_cast<int>(wParam) : kDefaultLimit;
        return 0;
    case EM_SETPASSWORDCHAR: {
        EditState& s = state(hwnd);
        s.password = static_cast<char>(wParam & 0xFF);
        DWORD style = window_style(hwnd);
        // Keeps the style bit in step with the stored character; drawing and copying go by the
        // character, not by the bit.
        style = s.password ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD);
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case EM_GETPASSWORDCHAR:
        return static_cast<uint8_t>(state(hwnd).password);
    case EM_SETREADONLY: {
        DWORD style = window_style(hwnd);
        // The style bit is the only record of this state; read_only() looks it up each time, so
        // the change applies from the next key.
        style = wParam ? (style | ES_READONLY) : (style & ~ES_READONLY);
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style));
        return TRUE;
    }
    case EM_GETLINECOUNT:
        return 1;
    case EM_LINEINDEX:
        return 0;
    case EM_LINELENGTH:
        return static_cast<LRESULT>(state(hwnd).text.size());
    case EM_GETFIRSTVISIBLELINE:
        return 0;
    case EM_GETLINE: {
        auto* buf = reinterpret_cast<char*>(lParam);
        if (!buf)
            return 0;
        WORD cap = 0;
        // The buffer's first word holds its capacity and has to be read before the text overwrites
        // it; memcpy works at any alignment. No terminator is written, so the caller must use the
        // returned count.
        std::memcpy(&cap, buf, sizeof cap);
        const std::string& t = state(hwnd).text;
        size_t n = std::min(t.size(), static_cast<size_t>(cap));
        std::memcpy(buf, t.data(), n);
        return static_cast<LRESULT>(n);
    }
    case EM_GETRECT: {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (rc) {
            GetClientRect(hwnd, rc);
            // The text area is the client area less the left and right margins, the same width
            // that layout() uses.
            InflateRect(rc, static_cast<INT>(-kMargin), 0);
        }
        return 0;
    }
    case EM_CANUNDO:
    case EM_UNDO:
    case EM_EMPTYUNDOBUFFER:
        // No undo history is kept, so a program is told that there is nothing to undo.
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace dialog::detail
