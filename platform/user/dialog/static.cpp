// The STATIC class: text (left, centred, right, without word wrap, simple), icons, and
// the black, grey and white rectangles and frames.
#include "user/dialog/internal.h"

#include <cstdlib>
#include <map>

namespace dialog::detail {

namespace {

// Implements a control that shows text, an icon, or a plain rectangle or frame, chosen by the low
// four style bits. static_proc keeps a font and an icon per window in the states() map, from
// WM_CREATE until WM_NCDESTROY, and paint draws from them and the window's own text. An icon
// arrives either by name through the window text or as a handle through STM_SETICON.
struct StaticState {
    HFONT font = 0;
    HICON icon = 0;
};

std::map<HWND, StaticState>& states() {
    static std::map<HWND, StaticState> map;
    return map;
}

DWORD type_of(HWND hwnd) {
    return window_style(hwnd) & 0x0F;
}

bool is_text(DWORD t) {
    return t == SS_LEFT || t == SS_CENTER || t == SS_RIGHT || t == SS_SIMPLE ||
           t == SS_LEFTNOWORDWRAP;
}

// SS_ICON: the window text names an icon resource of the window's instance.
void load_icon_from_text(HWND hwnd, LPCSTR text) {
    // Without a name the icon is left alone; the message box creates its icon item this way and
    // sends the handle later.
    if (!text || !*text)
        return;
    HINSTANCE inst = GetWindowInstance(hwnd);
    LPCSTR name = text;
    // A text such as "#32" stands for the ordinal 32, the form in which the parsed template writes
    // numbers.
    if (text[0] == '#') {
        long id = std::strtol(text + 1, nullptr, 10);
        name = MAKEINTRESOURCE(static_cast<WORD>(id));
    }
    HICON icon = LoadIcon(inst, name);
    // A name the instance does not have is tried among the system's icons.
    if (!icon)
        icon = LoadIcon(0, name);
    // If both lookups fail, the earlier icon and size stay. Otherwise the window takes the system
    // icon size, whatever its template asked for.
    if (icon) {
        states()[hwnd].icon = icon;
        INT cx = static_cast<INT>(GetSystemMetrics(SM_CXICON));
        INT cy = static_cast<INT>(GetSystemMetrics(SM_CYICON));
        SetWindowPos(hwnd, 0, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void paint(HWND hwnd, HDC hdc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    DWORD style = window_style(hwnd);
    DWORD t = style & 0x0F;
    switch (t) {
    case SS_BLACKRECT:
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
        return;
    case SS_GRAYRECT:
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_BACKGROUND));
        return;
    case SS_WHITERECT:
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
        return;
    case SS_BLACKFRAME:
        FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
        return;
    case SS_GRAYFRAME:
        FrameRect(hdc, &rc, GetSysColorBrush(COLOR_BACKGROUND));
        return;
    case SS_WHITEFRAME:
        FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
        return;
    case SS_ICON: {
        HBRUSH brush = control_brush(hwnd, hdc, CTLCOLOR_STATIC);
        FillRect(hdc, &rc, brush);
        HICON icon = states()[hwnd].icon;
        if (icon)
            DrawIcon(hdc, 0, 0, icon);
        return;
    }
    default:
        break;
    }
    // Types not handled above and not text draw nothing.
    if (!is_text(t))
        return;
    HBRUSH brush = control_brush(hwnd, hdc, CTLCOLOR_STATIC);
    HGDIOBJ old_font = SelectObject(hdc, control_font(hwnd));
    std::string text = window_text(hwnd);
    UINT format = DT_EXPANDTABS;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    // Must follow control_brush, which sets the DC's colours and would overwrite the grey.
    if (!IsWindowEnabled(hwnd))
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    if (t == SS_SIMPLE) {
        // One line, drawn opaque with the DC's colours, without clearing beyond the text.
        SetBkMode(hdc, OPAQUE);
        DrawText(hdc, text.c_str(), static_cast<INT>(text.size()), &rc,
                 static_cast<UINT>(format | DT_SINGLELINE | DT_NOCLIP));
    } else {
        FillRect(hdc, &rc, brush);
        // SS_LEFTNOWORDWRAP matches none of these, so its lines break only where the text itself
        // does.
        if (t == SS_CENTER)
            format |= DT_CENTER | DT_WORDBREAK;
        else if (t == SS_RIGHT)
            format |= DT_RIGHT | DT_WORDBREAK;
        else if (t == SS_LEFT)
            format |= DT_LEFT | DT_WORDBREAK;
        SetBkMode(hdc, TRANSPARENT);
        DrawText(hdc, text.c_str(), static_cast<INT>(text.size()), &rc, format);
    }
    SelectObject(hdc, old_font);
}

} // namespace

LRESULT static_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        states()[hwnd] = StaticState{};
        if (type_of(hwnd) == SS_ICON) {
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
            load_icon_from_text(hwnd, cs ? cs->lpszName : nullptr);
        }
        return 0;
    }
    case WM_NCDESTROY:
        states().erase(hwnd);
        break;
    case WM_GETDLGCODE:
        // Tells the keyboard interface to pass this control over and hand its mnemonic to the next
        // control.
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // Mouse input goes to the window beneath, so a label does not catch clicks.
        return HTTRANSPARENT;
    case WM_ERASEBKGND:
        // Claims the background is erased, as paint fills what it needs; this avoids a flash and
        // leaves SS_SIMPLE uncleared beyond its text.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFONT:
        states()[hwnd].font = static_cast<HFONT>(wParam);
        // The low word of lParam is the sender's request to redraw at once.
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return states()[hwnd].font;
    case WM_SETTEXT: {
        // The default procedure stores the text first, since paint reads it back from the window.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        if (type_of(hwnd) == SS_ICON)
            load_icon_from_text(hwnd, reinterpret_cast<LPCSTR>(lParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        // Enabled and disabled text differ in colour.
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case STM_SETICON: {
        StaticState& s = states()[hwnd];
        HICON old = s.icon;
        s.icon = static_cast<HICON>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        // The previous icon is handed back, not destroyed, and unlike loading by name this does
        // not resize the window.
        return old;
    }
    case STM_GETICON:
        return states()[hwnd].icon;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace dialog::detail
