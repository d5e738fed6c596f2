// System metrics and colours (a VGA display with the default colour scheme), the beep,
// and starting and resetting the window system.
#include "gdi/dc.h"
#include "internal.h"
#include "user/user.h"

namespace user::detail {

void create_desktop();
void reset_painting();

namespace {

COLORREF g_colors[COLOR_ENDCOLORS + 1] = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(192, 192, 192), // COLOR_BACKGROUND
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(255, 255, 255), // COLOR_INACTIVECAPTION
    RGB(255, 255, 255), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(255, 255, 255), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(0, 0, 0),       // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
};
HBRUSH g_brushes[COLOR_ENDCOLORS + 1] = {};

} // namespace

void reset_brushes() {
    for (HBRUSH& b : g_brushes) {
        b = 0; // the GDI tables are reset by their owner; never delete stock-like brushes here
    }
}

} // namespace user::detail

using namespace user::detail;

INT GetSystemMetrics(INT i) {
    const host::Screen& s = host::screen();
    switch (i) {
    case SM_CXSCREEN:
        return static_cast<INT>(s.width);
    case SM_CYSCREEN:
        return static_cast<INT>(s.height);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
        return 17;
    case SM_CYCAPTION:
        return 20;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 18;
    case SM_CXFULLSCREEN:
        return static_cast<INT>(s.width);
    case SM_CYFULLSCREEN:
        return static_cast<INT>(s.height - 20);
    case SM_MOUSEPRESENT:
        return 1;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 100;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 64;
    default:
        return 0;
    }
}

DWORD GetDialogBaseUnits() {
    return MAKELONG(8, 16);
}

COLORREF GetSysColor(INT i) {
    if (i < 0 || i > COLOR_ENDCOLORS) {
        return 0;
    }
    return g_colors[i];
}

HBRUSH GetSysColorBrush(INT i) {
    if (i < 0 || i > COLOR_ENDCOLORS) {
        return 0;
    }
    if (g_brushes[i] == 0) {
        g_brushes[i] = CreateSolidBrush(g_colors[i]);
    }
    return g_brushes[i];
}

void SetSysColors(INT n, const INT* which, const COLORREF* values) {
    if (which == nullptr || values == nullptr) {
        return;
    }
    for (INT k = 0; k < n; ++k) {
        INT i = which[k];
        if (i < 0 || i > COLOR_ENDCOLORS) {
            continue;
        }
        g_colors[i] = values[k];
        if (g_brushes[i] != 0) {
            DeleteObject(g_brushes[i]);
            g_brushes[i] = 0;
        }
    }
    SendMessage(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
    InvalidateRect(0, nullptr, TRUE);
}

void MessageBeep(UINT type) {
    int value = static_cast<int16_t>(type);
    host::beep(value);
    host::TraceLine("beep").num("type", value);
}

BOOL ExitWindows(DWORD, UINT) {
    return FALSE;
}

namespace user {

void boot() {
    if (desktop() != 0) {
        return;
    }
    // The stock objects and the system-colour brushes take the smallest GDI handles, so
    // that a class background of COLOR_xxx + 1 cannot name another brush.
    GetStockObject(WHITE_BRUSH);
    for (INT i = 0; i <= COLOR_ENDCOLORS; ++i) {
        GetSysColorBrush(i);
    }
    create_desktop();
    SetCursor(LoadCursor(0, IDC_ARROW));
}

void reset_for_tests() {
    reset_input();
    reset_caret();
    reset_queue();
    reset_painting();
    reset_windows();
    reset_classes();
    reset_cursors();
    create_desktop();
    SetCursor(LoadCursor(0, IDC_ARROW));
}

} // namespace user
