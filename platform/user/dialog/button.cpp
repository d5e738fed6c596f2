// The BUTTON class: push buttons (plain and default), check boxes (two- and three-state,
// automatic or not), radio buttons, group boxes and owner-drawn buttons, drawn in the
// classic look: a black frame with clipped corners around a grey face with a white and a
// grey bevel, square check boxes with an X, round radio buttons, framed group boxes.
#include "user/dialog/internal.h"

#include <map>

namespace dialog::detail {

namespace {

// Runs button windows from one window procedure and a map that keeps a state record per window
// handle. Mouse, space bar and kBmClick input all go through the pushed flag; a release while it
// is still set reaches clicked, which updates automatic styles and then notifies the parent. State
// setters store the new value first and then redraw at once through repaint, because paint reads
// the map. Messages sent along the way can destroy the window or cancel the press, so several
// steps check IsWindow or the state again before going on.
struct ButtonState {
    // 0 is clear, 1 checked, 2 the third state. BM_GETSTATE puts it in the two bits below the
    // pushed flag, so it must stay under 4.
    UINT check = 0;
    // The button is drawn down. During a mouse press this follows the pointer in and out of the
    // button while tracking stays true.
    bool pushed = false;
    bool focus = false;
    bool tracking = false; // mouse captured after a press
    bool spacing = false;  // space bar held
    // Kept to answer WM_GETFONT; the button does not delete it.
    HFONT font = 0;
};

// A std::map keeps references to its elements valid while other windows are added or erased, so
// handlers can hold a ButtonState& until this window's own WM_NCDESTROY.
std::map<HWND, ButtonState>& states() {
    static std::map<HWND, ButtonState> map;
    return map;
}

// Looking up an unknown handle inserts a default record, so this never fails, but it also makes an
// entry for a window that is already gone.
ButtonState& state(HWND hwnd) {
    return states()[hwnd];
}

// Reads the style afresh on each call, so a type changed by BM_SETSTYLE counts from the next
// message on.
DWORD type_of(HWND hwnd) {
    return window_style(hwnd) & 0x0F;
}

bool is_push(DWORD t) {
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON;
}
bool is_check(DWORD t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool is_radio(DWORD t) {
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

constexpr int kBoxSize = 13; // check box square and radio circle, pixels

// The right and bottom edges are excluded: passing t and t + 1 fills a single row of pixels.
void fill(HDC hdc, int l, int t, int r, int b, HBRUSH brush) {
    RECT rc{static_cast<INT>(l), static_cast<INT>(t), static_cast<INT>(r), static_cast<INT>(b)};
    FillRect(hdc, &rc, brush);
}

// Hands the drawing to the parent. The structure lives on this stack and the DC belongs to the
// caller, so it has to be SendMessage, which returns only when the parent has finished. Without a
// parent nothing is drawn.
void send_drawitem(HWND hwnd, HDC hdc, UINT action) {
    const ButtonState& s = state(hwnd);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = GetWindowWord(hwnd, GWW_ID);
    dis.itemID = 0;
    dis.itemAction = action;
    dis.itemState = static_cast<UINT>((s.pushed ? ODS_SELECTED : 0) | (s.focus ? ODS_FOCUS : 0) |
                                      (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED));
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    GetClientRect(hwnd, &dis.rcItem);
    dis.itemData = 0;
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// The text rectangle a caption occupies when drawn with `format` into `area`.
RECT text_rect(HDC hdc, const std::string& text, const RECT& area, UINT format) {
    // DT_CALCRECT only measures. The alignment flags are removed for that call and applied by hand
    // below: in an area from 10 to 90, a centred text 30 wide starts at 10 + (80 - 30) / 2 = 35
    // and ends at 65.
    RECT calc = area;
    DrawText(hdc, text.c_str(), static_cast<INT>(text.size()), &calc,
             static_cast<UINT>((format & ~(DT_VCENTER | DT_CENTER | DT_RIGHT)) | DT_CALCRECT));
    INT w = static_cast<INT>(calc.right - calc.left);
    INT h = static_cast<INT>(calc.bottom - calc.top);
    RECT out = area;
    if (format & DT_CENTER)
        out.left = static_cast<INT>(area.left + (area.right - area.left - w) / 2);
    else if (format & DT_RIGHT)
        out.left = static_cast<INT>(area.right - w);
    out.right = static_cast<INT>(out.left + w);
    if (format & DT_VCENTER)
        out.top = static_cast<INT>(area.top + (area.bottom - area.top - h) / 2);
    out.bottom = static_cast<INT>(out.top + h);
    return out;
}

// Uses the font already selected into the DC. A disabled button overrides the caller's text colour
// with grey; otherwise that colour stands.
void draw_caption(HWND hwnd, HDC hdc, const RECT& area, UINT format, bool focus_rect) {
    std::string text = window_text(hwnd);
    SetBkMode(hdc, TRANSPARENT);
    bool enabled = IsWindowEnabled(hwnd);
    if (!enabled)
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    RECT rc = area;
    DrawText(hdc, text.c_str(), static_cast<INT>(text.size()), &rc, format);
    if (focus_rect && !text.empty()) {
        RECT fr = text_rect(hdc, text, area, format);
        // The focus rectangle sits one pixel outside the text, then is cut to the area so that a
        // long caption cannot push it over the frame.
        InflateRect(&fr, 1, 1);
        IntersectRect(&fr, &fr, &area);
        DrawFocusRect(hdc, &fr);
    }
}

void paint_push(HWND hwnd, HDC hdc, const ButtonState& s, bool is_default) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    HBRUSH back = control_brush(hwnd, hdc, CTLCOLOR_BTN);
    HBRUSH frame = GetSysColorBrush(COLOR_WINDOWFRAME);
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    HBRUSH light = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
    HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
    // The corners outside the rounded frame show the parent's colour.
    fill(hdc, l, t, r, b, back);
    // Each edge stops one pixel short of the corners, which keep the background colour: with a
    // width of 80 the top edge covers pixels 1 to 78.
    fill(hdc, l + 1, t, r - 1, t + 1, frame);
    fill(hdc, l + 1, b - 1, r - 1, b, frame);
    fill(hdc, l, t + 1, l + 1, b - 1, frame);
    fill(hdc, r - 1, t + 1, r, b - 1, frame);
    int in = 1;
    // A default button gets a second ring inside the first, and the face then starts two pixels in
    // instead of one.
    if (is_default) {
        fill(hdc, l + 1, t + 1, r - 1, t + 2, frame);
        fill(hdc, l + 1, b - 2, r - 1, b - 1, frame);
        fill(hdc, l + 1, t + 1, l + 2, b - 1, frame);
        fill(hdc, r - 2, t + 1, r - 1, b - 1, frame);
        in = 2;
    }
    int il = l + in, it = t + in, ir = r - in, ib = b - in;
    fill(hdc, il, it, ir, ib, face);
    int offset = 0;
    // A pushed face has shadow on its top and left only, and the caption moves one pixel right and
    // down.
    if (s.pushed) {
        fill(hdc, il, it, ir, it + 1, shadow);
        fill(hdc, il, it, il + 1, ib, shadow);
        offset = 1;
    } else {
        // The bevel is two pixels wide only when the face is at least 16 high. Each pass moves in
        // by one pixel and shortens the light lines, so light and shadow meet on a diagonal at the
        // corners.
        int bevel = (ib - it) >= 16 ? 2 : 1;
        for (int k = 0; k < bevel; ++k) {
            fill(hdc, il, it + k, ir - k, it + k + 1, light);
            fill(hdc, il + k, it, il + k + 1, ib - k, light);
            fill(hdc, il + k + 1, ib - 1 - k, ir, ib - k, shadow);
            fill(hdc, ir - 1 - k, it + k + 1, ir - k, ib, shadow);
        }
    }
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    // For an unpushed plain button 80 wide, the face spans 1 to 79 and the caption area 3 to 77;
    // pushed, it is 4 to 78.
    RECT area{static_cast<INT>(il + 2 + offset), static_cast<INT>(it + 1 + offset),
              static_cast<INT>(ir - 2 + offset), static_cast<INT>(ib - 1 + offset)};
    draw_caption(hwnd, hdc, area, DT_CENTER | DT_VCENTER | DT_SINGLELINE, s.focus);
}

void paint_check_or_radio(HWND hwnd, HDC hdc, const ButtonState& s, bool radio) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH back = control_brush(hwnd, hdc, CTLCOLOR_BTN);
    FillRect(hdc, &rc, back);
    bool left_text = (window_style(hwnd) & BS_LEFTTEXT) != 0;
    // With BS_LEFTTEXT the box moves to the right edge and the caption takes the space before it,
    // four pixels away in either layout.
    int x = left_text ? rc.right - kBoxSize : rc.left;
    int y = rc.top + (rc.bottom - rc.top - kBoxSize) / 2;
    HBRUSH frame = GetSysColorBrush(COLOR_WINDOWFRAME);
    HBRUSH white = GetSysColorBrush(COLOR_WINDOW);
    if (radio) {
        HGDIOBJ old_pen = SelectObject(hdc, GetStockObject(BLACK_PEN));
        HGDIOBJ old_brush = SelectObject(hdc, white);
        Ellipse(hdc, static_cast<INT>(x), static_cast<INT>(y), static_cast<INT>(x + kBoxSize),
                static_cast<INT>(y + kBoxSize));
        // A second outline one pixel further in thickens the ring while the button is held down.
        if (s.pushed)
            Ellipse(hdc, static_cast<INT>(x + 1), static_cast<INT>(y + 1),
                    static_cast<INT>(x + kBoxSize - 1), static_cast<INT>(y + kBoxSize - 1));
        if (s.check) {
            SelectObject(hdc, GetStockObject(BLACK_BRUSH));
            Ellipse(hdc, static_cast<INT>(x + 3), static_cast<INT>(y + 3),
                    static_cast<INT>(x + kBoxSize - 3), static_cast<INT>(y + kBoxSize - 3));
        }
        // The stock pen and brush must not stay selected, since the caller goes on using this DC.
        SelectObject(hdc, old_brush);
        SelectObject(hdc, old_pen);
    } else {
        fill(hdc, x, y, x + kBoxSize, y + kBoxSize, white);
        RECT box{static_cast<INT>(x), static_cast<INT>(y), static_cast<INT>(x + kBoxSize),
                 static_cast<INT>(y + kBoxSize)};
        FrameRect(hdc, &box, frame);
        if (s.pushed) {
            InflateRect(&box, -1, -1);
            FrameRect(hdc, &box, frame);
        }
        if (s.check == 2) {
            fill(hdc, x + 2, y + 2, x + kBoxSize - 2, y + kBoxSize - 2,
                 GetSysColorBrush(COLOR_BTNSHADOW));
        } else if (s.check == 1) {
            HGDIOBJ old_pen = SelectObject(hdc, GetStockObject(BLACK_PEN));
            // LineTo leaves out its end point. With the box at 0, the strokes run from 1,1 to
            // 11,11 and from 11,1 to 1,11, so the X stays inside the frame, which occupies pixels
            // 0 and 12.
            MoveTo(hdc, static_cast<INT>(x + 1), static_cast<INT>(y + 1));
            LineTo(hdc, static_cast<INT>(x + kBoxSize - 1), static_cast<INT>(y + kBoxSize - 1));
            MoveTo(hdc, static_cast<INT>(x + kBoxSize - 2), static_cast<INT>(y + 1));
            LineTo(hdc, static_cast<INT>(x), static_cast<INT>(y + kBoxSize - 1));
            SelectObject(hdc, old_pen);
        }
    }
    RECT area = rc;
    if (left_text)
        area.right = static_cast<INT>(x - 4);
    else
        area.left = static_cast<INT>(x + kBoxSize + 4);
    draw_caption(hwnd, hdc, area, DT_LEFT | DT_VCENTER | DT_SINGLELINE, s.focus);
}

// Paints only the frame and a strip behind the caption, leaving the interior untouched, so
// controls standing inside the box are not painted over.
void paint_group(HWND hwnd, HDC hdc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH back = control_brush(hwnd, hdc, CTLCOLOR_BTN);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    RECT frame = rc;
    // Lowering the top by half the text height makes the line run through the middle of the
    // caption: a height of 16 puts it 8 pixels down.
    frame.top = static_cast<INT>(rc.top + tm.tmHeight / 2);
    FrameRect(hdc, &frame, GetSysColorBrush(COLOR_WINDOWFRAME));
    std::string text = window_text(hwnd);
    if (text.empty())
        return;
    RECT area{static_cast<INT>(rc.left + 8), rc.top, static_cast<INT>(rc.right - 8), rc.bottom};
    RECT tr = text_rect(hdc, text, area, DT_LEFT | DT_SINGLELINE);
    RECT bg = tr;
    // The strip erases the frame line two pixels beyond each end of the text. It must be filled
    // after the frame and before the caption.
    bg.left = static_cast<INT>(bg.left - 2);
    bg.right = static_cast<INT>(bg.right + 2);
    IntersectRect(&bg, &bg, &rc);
    FillRect(hdc, &bg, back);
    draw_caption(hwnd, hdc, area, DT_LEFT | DT_SINGLELINE, false);
}

// Draws the button now; for owner-drawn buttons, `action` says what changed.
void paint(HWND hwnd, HDC hdc, UINT action) {
    // A copy, so the built-in drawing works from one snapshot even if code called during painting
    // changes the record.
    ButtonState s = state(hwnd);
    DWORD t = type_of(hwnd);
    // Returns before a font is selected: the parent gets the DC as it is.
    if (t == BS_OWNERDRAW) {
        send_drawitem(hwnd, hdc, action);
        return;
    }
    HGDIOBJ old_font = SelectObject(hdc, control_font(hwnd));
    if (is_push(t) || t == BS_USERBUTTON)
        paint_push(hwnd, hdc, s, t == BS_DEFPUSHBUTTON);
    else if (is_check(t))
        paint_check_or_radio(hwnd, hdc, s, false);
    else if (is_radio(t))
        paint_check_or_radio(hwnd, hdc, s, true);
    else if (t == BS_GROUPBOX)
        paint_group(hwnd, hdc);
    SelectObject(hdc, old_font);
}

// Draws immediately instead of waiting for WM_PAINT. A hidden window is skipped; its stored state
// shows when it is next painted.
void repaint(HWND hwnd, UINT action) {
    if (!IsWindowVisible(hwnd))
        return;
    HDC hdc = GetDC(hwnd);
    if (!hdc)
        return;
    paint(hwnd, hdc, action);
    ReleaseDC(hwnd, hdc);
}

// An unchanged value returns early, which avoids flicker and spares an owner-drawn button's parent
// a needless ODA_SELECT.
void set_pushed(HWND hwnd, bool pushed) {
    ButtonState& s = state(hwnd);
    if (s.pushed == pushed)
        return;
    s.pushed = pushed;
    repaint(hwnd, ODA_SELECT);
}

void set_check(HWND hwnd, UINT check) {
    ButtonState& s = state(hwnd);
    if (s.check == check)
        return;
    s.check = check;
    repaint(hwnd, ODA_SELECT);
}

// Checks an automatic radio button and unchecks the other radio buttons of its group.
void check_radio_in_group(HWND hwnd) {
    set_check(hwnd, 1);
    HWND dlg = GetParent(hwnd);
    if (!dlg)
        return;
    std::vector<HWND> kids = children(dlg);
    // The group: from the nearest WS_GROUP item at or before hwnd to the next one.
    size_t at = 0;
    for (size_t i = 0; i < kids.size(); ++i)
        if (kids[i] == hwnd)
            at = i;
    // Walks back to the group's first item, or to item 0 if none has WS_GROUP. With WS_GROUP on
    // items 1 and 4 and hwnd at 2, first becomes 1, items 1 and 3 are cleared, and the loop stops
    // at 4.
    size_t first = at;
    while (first > 0 && !(window_style(kids[first]) & WS_GROUP))
        --first;
    for (size_t i = first; i < kids.size(); ++i) {
        // Only items after hwnd can end the group; otherwise a button that carries WS_GROUP itself
        // would stop the loop at once.
        if (i > at && (window_style(kids[i]) & WS_GROUP))
            break;
        // Asking for the dialog code finds radio buttons by their answer, not by class or style,
        // so other controls in the group are left alone.
        if (kids[i] != hwnd && (SendMessage(kids[i], WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            SendMessage(kids[i], BM_SETCHECK, 0, 0);
    }
}

// The effect of a completed click: automatic styles change their state, then the
// parent hears BN_CLICKED.
void clicked(HWND hwnd) {
    // Styles that are not automatic keep their check state here; the parent changes it with
    // BM_SETCHECK if it wants to. The three-state box cycles 0, 1, 2, 0.
    DWORD t = type_of(hwnd);
    ButtonState& s = state(hwnd);
    if (t == BS_AUTOCHECKBOX)
        set_check(hwnd, s.check ? 0 : 1);
    else if (t == BS_AUTO3STATE)
        set_check(hwnd, (s.check + 1) % 3);
    else if (t == BS_AUTORADIOBUTTON)
        check_radio_in_group(hwnd);
    // Redrawing and clearing the other radio buttons send messages whose handlers may have
    // destroyed this window.
    if (IsWindow(hwnd))
        notify_parent(hwnd, BN_CLICKED);
}

LRESULT dlg_code_of(DWORD t) {
    switch (t) {
    case BS_PUSHBUTTON:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    default:
        return DLGC_BUTTON;
    }
}

// Tracking is set before the focus moves, so that a WM_KILLFOCUS arriving during SetFocus can
// cancel the press. The window and the flag are therefore checked again before the button is shown
// down.
void press(HWND hwnd) {
    ButtonState& s = state(hwnd);
    SetCapture(hwnd);
    s.tracking = true;
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    if (IsWindow(hwnd) && state(hwnd).tracking)
        set_pushed(hwnd, true);
}

} // namespace

LRESULT button_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DWORD t = type_of(hwnd);
    switch (msg) {
    case WM_CREATE:
        // Starts from a fresh record, so nothing left under a reused handle carries over.
        state(hwnd) = ButtonState{};
        return 0;
    case WM_NCDESTROY:
        states().erase(hwnd);
        break;
    case kBmIsButton:
        // Adding one keeps the answer nonzero even for BS_PUSHBUTTON, whose type is 0.
        return static_cast<LRESULT>(t + 1);
    case WM_GETDLGCODE:
        return dlg_code_of(t);
    case WM_NCHITTEST:
        // Lets the mouse reach the windows that lie under the group box.
        if (t == BS_GROUPBOX)
            return HTTRANSPARENT;
        break;
    case WM_ERASEBKGND:
        // Reports the background as erased, which avoids a flash before WM_PAINT; the paint
        // functions fill what they need.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paint(hwnd, hdc, ODA_DRAWENTIRE);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFONT:
        state(hwnd).font = static_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return state(hwnd).font;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE: {
        ButtonState& s = state(hwnd);
        if (!wParam && (s.tracking || s.spacing)) {
            // Disabled while pressed: the press is dropped without a click.
            s.tracking = s.spacing = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
            // Written directly, not through set_pushed, because the invalidation below redraws the
            // whole button anyway.
            s.pushed = false;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_SETFOCUS: {
        ButtonState& s = state(hwnd);
        s.focus = true;
        repaint(hwnd, ODA_FOCUS);
        // A radio button that is already checked is not reported again. The plain style only
        // notifies the parent and leaves the check mark to it.
        if (is_radio(t) && g_arrow_focus && !s.check) {
            // Arrow keys select the radio button they move to.
            if (t == BS_AUTORADIOBUTTON)
                check_radio_in_group(hwnd);
            if (IsWindow(hwnd))
                notify_parent(hwnd, BN_CLICKED);
        }
        control_took_focus(hwnd);
        return 0;
    }
    // Losing focus abandons a mouse or space press without a click. A pushed owner-drawn button is
    // drawn twice, first with ODA_SELECT and then with ODA_FOCUS.
    case WM_KILLFOCUS: {
        ButtonState& s = state(hwnd);
        s.focus = false;
        s.spacing = false;
        if (s.tracking) {
            s.tracking = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
        }
        set_pushed(hwnd, false);
        repaint(hwnd, ODA_FOCUS);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        // These types report the double click and start no new press. For the others the second
        // press counts as an ordinary one, so two quick clicks toggle an automatic check box
        // twice.
        if (is_radio(t) || t == BS_OWNERDRAW || t == BS_USERBUTTON) {
            notify_parent(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (t == BS_GROUPBOX)
            return 0;
        press(hwnd);
        return 0;
    case WM_MOUSEMOVE: {
        ButtonState& s = state(hwnd);
        if (!s.tracking)
            break;
        RECT rc;
        GetClientRect(hwnd, &rc);
        POINT pt{static_cast<INT>(LOWORD(lParam)), static_cast<INT>(HIWORD(lParam))};
        // Dragging out raises the button and dragging back lowers it, so a release outside ends
        // the press without a click.
        set_pushed(hwnd, PtInRect(&rc, pt) != 0);
        return 0;
    }
    case WM_LBUTTONUP: {
        ButtonState& s = state(hwnd);
        if (!s.tracking)
            break;
        s.tracking = false;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (state(hwnd).pushed) {
            // The button is raised before the parent is told, so it does not stay down while the
            // parent handles BN_CLICKED, for instance by opening a dialog.
            set_pushed(hwnd, false);
            clicked(hwnd);
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && t != BS_GROUPBOX) {
            ButtonState& s = state(hwnd);
            // Key repeat sends further WM_KEYDOWN messages while the bar is held; the flag makes
            // only the first count. A mouse press in progress also blocks it.
            if (!s.spacing && !s.tracking) {
                s.spacing = true;
                set_pushed(hwnd, true);
            }
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE) {
            ButtonState& s = state(hwnd);
            // A release counts only if the press began here, so a space bar pressed in another
            // control and released in this one does nothing.
            if (s.spacing) {
                s.spacing = false;
                if (s.pushed) {
                    set_pushed(hwnd, false);
                    clicked(hwnd);
                }
            }
            return 0;
        }
        break;
    case kBmClick:
        // A click from the keyboard (a mnemonic) is a press and a release inside the
        // button, sent through the window's own procedure, so that a subclass that acts on
        // a completed press (a bitmap check box) sees it as it sees the mouse's.
        if (t != BS_GROUPBOX) {
            SendMessage(hwnd, WM_LBUTTONDOWN, 0, 0);
            // Moving the focus during the press may have destroyed the window or cancelled
            // tracking, and then no release is sent.
            if (IsWindow(hwnd) && state(hwnd).tracking)
                SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
        }
        return 0;
    case BM_GETCHECK:
        return (is_check(t) || is_radio(t)) ? state(hwnd).check : 0;
    case BM_SETCHECK:
        if (is_check(t) || is_radio(t)) {
            // Values above the type's maximum are clamped: 5 becomes 1 on a two-state box and 2 on
            // a three-state one.
            UINT max = (t == BS_3STATE || t == BS_AUTO3STATE) ? 2 : 1;
            set_check(hwnd, wParam > max ? max : wParam);
        }
        return 0;
    case BM_GETSTATE: {
        const ButtonState& s = state(hwnd);
        // A checked button that is pushed and has the focus returns 1 | 4 | 8 = 13.
        return static_cast<LRESULT>(s.check | (s.pushed ? 0x0004 : 0) | (s.focus ? 0x0008 : 0));
    }
    case BM_SETSTATE:
        set_pushed(hwnd, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        DWORD style = window_style(hwnd);
        // Replaces only the four type bits, so flags such as WS_GROUP and BS_LEFTTEXT survive.
        // Turning a push button into the default one changes the low digit from 0 to 1, and the
        // new frame is drawn only if the caller asks for it in lParam.
        DWORD updated = (style & ~static_cast<DWORD>(0x0F)) | (wParam & 0x0F);
        if (updated != style) {
            SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(updated));
            if (LOWORD(lParam))
                InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    }
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace dialog::detail
