// USER of the classic desktop API: window classes, windows, the message queue, painting,
// input, focus and activation, timers, hooks, cursors and icons, the caret, system
// metrics and colours, and the rectangle helpers, with the 16-bit widths of win/types.h.
//
// One thread runs every window procedure. Every loop (the program's, a modal dialog's, a
// player's yield procedure) pulls from the same queue. The queue hands out, in this
// order: posted messages, input, WM_QUIT, WM_PAINT (only when nothing else waits), and
// WM_TIMER last. Sent messages are direct calls.
//
// WM_QUIT and nested loops: PostQuitMessage sets a flag; GetMessage returns FALSE for it
// and PeekMessage with PM_REMOVE returns it, and both clear the flag. A nested loop that
// takes WM_QUIT must hand it on to the outermost loop by calling
//     PostQuitMessage((INT)msg.wParam);
// before it returns. A loop that only peeks (PM_NOREMOVE) leaves it queued.
//
// Window procedures and LONG: GWL_WNDPROC cannot hold a host function pointer in a LONG,
// so GetWindowLong/SetWindowLong(GWL_WNDPROC) and GetClassLong(GCL_WNDPROC) deal in
// procedure ids: small non-zero 32-bit numbers from a registry here. ProcToLong gives
// the id of a procedure (the same id every time), LongToProc the procedure of an id.
// A subclasser writes
//     LONG lOld = SetWindowLong(hwnd, GWL_WNDPROC, ProcToLong(MyProc));
//     ... CallWindowProc(lOld, hwnd, msg, wParam, lParam);    // or LongToProc(lOld)
// or simply `WNDPROC old = SubclassWindow(hwnd, MyProc);`. Never cast the LONG to a
// pointer.
#pragma once

#include "win/types.h"

// ---- Procedure types ----------------------------------------------------------------------

using WNDPROC = LRESULT (*)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND hwnd, UINT msg, UINT idEvent, DWORD dwTime);
using HOOKPROC = LRESULT (*)(INT code, WPARAM wParam, LPARAM lParam);
using WNDENUMPROC = BOOL (*)(HWND hwnd, LPARAM lParam);
using PROPENUMPROC = BOOL (*)(HWND hwnd, LPCSTR lpszString, HANDLE hData);

// ---- Structures ---------------------------------------------------------------------------

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    INT cbClsExtra;
    INT cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground; // a brush, or COLOR_xxx + 1, or 0 (the window erases itself)
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
using LPWNDCLASS = WNDCLASS*;

struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu; // the child id for a child window
    HWND hwndParent;
    INT cy;
    INT cx;
    INT y;
    INT x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCT = CREATESTRUCT*;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;
using NPMSG = MSG*;
using PMSG = MSG*;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase; // TRUE when the background still needs erasing (WM_ERASEBKGND returned 0)
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    INT x;
    INT y;
    INT cx;
    INT cy;
    UINT flags;
};
using LPWINDOWPOS = WINDOWPOS*;

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
    WINDOWPOS* lppos;
};

// lParam of WH_CBT with HCBT_CREATEWND.
struct CBT_CREATEWND {
    CREATESTRUCT* lpcs;
    HWND hwndInsertAfter;
};

// ---- Window messages ----------------------------------------------------------------------

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001; // lParam CREATESTRUCT*; -1 aborts the creation
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;      // lParam MAKELONG(x, y): client origin in parent coords
constexpr UINT WM_SIZE = 0x0005;      // wParam SIZE_*, lParam MAKELONG(cx, cy) of the client
constexpr UINT WM_ACTIVATE = 0x0006;  // wParam WA_*, lParam MAKELONG(other hwnd, minimized)
constexpr UINT WM_SETFOCUS = 0x0007;  // wParam the window losing the focus
constexpr UINT WM_KILLFOCUS = 0x0008; // wParam the window getting the focus
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D; // wParam buffer size, lParam char*; returns the length
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_QUERYOPEN = 0x0013;
constexpr UINT WM_ERASEBKGND = 0x0014; // wParam HDC; non-zero: erased
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SHOWWINDOW = 0x0018; // wParam shown, lParam SW_PARENTCLOSING... or 0
constexpr UINT WM_CTLCOLOR = 0x0019;   // wParam HDC, lParam MAKELONG(hwndChild, CTLCOLOR_*)
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_DEVMODECHANGE = 0x001B;
constexpr UINT WM_ACTIVATEAPP = 0x001C; // wParam TRUE/FALSE, LOWORD(lParam) other task
constexpr UINT WM_FONTCHANGE = 0x001D;
constexpr UINT WM_TIMECHANGE = 0x001E;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;     // wParam hwnd, lParam MAKELONG(hit test, mouse msg)
constexpr UINT WM_MOUSEACTIVATE = 0x0021; // wParam top-level, lParam MAKELONG(hit, msg)
constexpr UINT WM_CHILDACTIVATE = 0x0022;
constexpr UINT WM_QUEUESYNC = 0x0023;
constexpr UINT WM_GETMINMAXINFO = 0x0024; // lParam MINMAXINFO*
constexpr UINT WM_PAINTICON = 0x0026;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_SPOOLERSTATUS = 0x002A;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr UINT WM_VKEYTOITEM = 0x002E;
constexpr UINT WM_CHARTOITEM = 0x002F;
constexpr UINT WM_SETFONT = 0x0030; // wParam HFONT, LOWORD(lParam) redraw
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_COMPACTING = 0x0041;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046; // lParam WINDOWPOS*
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_POWER = 0x0048;

constexpr UINT WM_NCCREATE = 0x0081; // lParam CREATESTRUCT*; FALSE aborts the creation
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084; // lParam MAKELONG(x, y) on the screen; returns HT*
constexpr UINT WM_NCPAINT = 0x0085;   // wParam HRGN of the update region, or 1: everything
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0; // wParam hit test, lParam screen point
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;
constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;

// Key messages: wParam the virtual key; lParam bits 0-15 repeat count, 16-23 scan code,
// 24 extended key, 29 Alt held (context), 30 previous key state, 31 transition (1 = up).
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102; // wParam the character (cp1252)
constexpr UINT WM_DEADCHAR = 0x0103;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSDEADCHAR = 0x0107;
constexpr UINT WM_KEYLAST = 0x0108;

constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;    // wParam id, lParam MAKELONG(hwndCtl, notification)
constexpr UINT WM_SYSCOMMAND = 0x0112; // wParam SC_*, lParam screen point for mouse
constexpr UINT WM_TIMER = 0x0113;      // wParam timer id, lParam the TIMERPROC or 0
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_SYSTIMER = 0x0118;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_ENTERIDLE = 0x0121;

// Mouse messages: wParam MK_* flags, lParam MAKELONG(x, y) in client coordinates.
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSELAST = 0x0209;
// A turn of the mouse wheel, sent to the focus window (DefWindowProc passes it to the
// parent): wParam the distance as a signed 16-bit multiple of WHEEL_DELTA, away from the
// user > 0; lParam the pointer's screen position.
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr INT WHEEL_DELTA = 120;

// wParam the event (WM_CREATE, WM_DESTROY, WM_xBUTTONDOWN); lParam MAKELONG(child, id) for
// creation and destruction, MAKELONG(x, y) in the parent's client for a button.
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_DROPFILES = 0x0233;

constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTEISCHANGING = 0x0310;
constexpr UINT WM_PALETTECHANGED = 0x0311; // wParam the window that realised its palette

constexpr UINT WM_USER = 0x0400;

// WM_SIZE
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM SIZENORMAL = SIZE_RESTORED;
constexpr WPARAM SIZEICONIC = SIZE_MINIMIZED;
constexpr WPARAM SIZEFULLSCREEN = SIZE_MAXIMIZED;

// WM_ACTIVATE
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

// WM_SHOWWINDOW lParam
constexpr LPARAM SW_PARENTCLOSING = 1;
constexpr LPARAM SW_OTHERZOOM = 2;
constexpr LPARAM SW_PARENTOPENING = 3;
constexpr LPARAM SW_OTHERUNZOOM = 4;

// WM_MOUSEACTIVATE results
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;

// WM_CTLCOLOR types
constexpr WORD CTLCOLOR_MSGBOX = 0;
constexpr WORD CTLCOLOR_EDIT = 1;
constexpr WORD CTLCOLOR_LISTBOX = 2;
constexpr WORD CTLCOLOR_BTN = 3;
constexpr WORD CTLCOLOR_DLG = 4;
constexpr WORD CTLCOLOR_SCROLLBAR = 5;
constexpr WORD CTLCOLOR_STATIC = 6;

// WM_SYSCOMMAND codes (the low four bits are reserved: compare wParam & 0xFFF0)
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_VSCROLL = 0xF070;
constexpr WPARAM SC_HSCROLL = 0xF080;
constexpr WPARAM SC_MOUSEMENU = 0xF090;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_ARRANGE = 0xF110;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_TASKLIST = 0xF130;
constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_HOTKEY = 0xF150;
constexpr WPARAM SC_ICON = SC_MINIMIZE;
constexpr WPARAM SC_ZOOM = SC_MAXIMIZE;

// WM_NCHITTEST results
constexpr INT HTERROR = -2;
constexpr INT HTTRANSPARENT = -1;
constexpr INT HTNOWHERE = 0;
constexpr INT HTCLIENT = 1;
constexpr INT HTCAPTION = 2;
constexpr INT HTSYSMENU = 3;
constexpr INT HTGROWBOX = 4;
constexpr INT HTSIZE = HTGROWBOX;
constexpr INT HTMENU = 5;
constexpr INT HTHSCROLL = 6;
constexpr INT HTVSCROLL = 7;
constexpr INT HTMINBUTTON = 8;
constexpr INT HTREDUCE = HTMINBUTTON;
constexpr INT HTMAXBUTTON = 9;
constexpr INT HTZOOM = HTMAXBUTTON;
constexpr INT HTLEFT = 10;
constexpr INT HTRIGHT = 11;
constexpr INT HTTOP = 12;
constexpr INT HTTOPLEFT = 13;
constexpr INT HTTOPRIGHT = 14;
constexpr INT HTBOTTOM = 15;
constexpr INT HTBOTTOMLEFT = 16;
constexpr INT HTBOTTOMRIGHT = 17;
constexpr INT HTBORDER = 18;

// Mouse key flags
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// ---- Styles -------------------------------------------------------------------------------

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000; // WS_BORDER | WS_DLGFRAME
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_TILED = WS_OVERLAPPED;
constexpr DWORD WS_ICONIC = WS_MINIMIZE;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_TILEDWINDOW = WS_OVERLAPPEDWINDOW;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;

// Extended styles. WS_EX_DLGMODALFRAME gives the 4-pixel dialog frame (the dialog manager
// sets it for DS_MODALFRAME templates).
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;

// Class styles. CS_OWNDC, CS_CLASSDC and CS_PARENTDC are accepted; every DC is a fresh one.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_KEYCVTWINDOW = 0x0004;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOKEYCVT = 0x0100;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// CreateWindow position and size default (the cascade position / a screen-based size).
constexpr INT CW_USEDEFAULT = static_cast<INT>(0x8000);

// ---- Window and class data ----------------------------------------------------------------

// GetWindowLong / SetWindowLong; non-negative offsets address the window's extra bytes.
constexpr INT GWL_WNDPROC = -4; // a procedure id (see the top of this header)
constexpr INT GWW_HINSTANCE = -6;
constexpr INT GWW_HWNDPARENT = -8;
constexpr INT GWW_ID = -12;
constexpr INT GWL_ID = -12;
constexpr INT GWL_STYLE = -16;
constexpr INT GWL_EXSTYLE = -20;

// GetClassWord / GetClassLong / SetClassWord / SetClassLong.
constexpr INT GCL_MENUNAME = -8;
constexpr INT GCW_HBRBACKGROUND = -10;
constexpr INT GCW_HCURSOR = -12;
constexpr INT GCW_HICON = -14;
constexpr INT GCW_HMODULE = -16;
constexpr INT GCW_CBWNDEXTRA = -18;
constexpr INT GCW_CBCLSEXTRA = -20;
constexpr INT GCL_WNDPROC = -24; // a procedure id
constexpr INT GCW_STYLE = -26;
constexpr INT GCW_ATOM = -32;

// GetWindow
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// ShowWindow
constexpr INT SW_HIDE = 0;
constexpr INT SW_SHOWNORMAL = 1;
constexpr INT SW_NORMAL = 1;
constexpr INT SW_SHOWMINIMIZED = 2;
constexpr INT SW_SHOWMAXIMIZED = 3;
constexpr INT SW_MAXIMIZE = 3;
constexpr INT SW_SHOWNOACTIVATE = 4;
constexpr INT SW_SHOW = 5;
constexpr INT SW_MINIMIZE = 6;
constexpr INT SW_SHOWMINNOACTIVE = 7;
constexpr INT SW_SHOWNA = 8;
constexpr INT SW_RESTORE = 9;

// SetWindowPos
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOREPOSITION = SWP_NOOWNERZORDER;

constexpr HWND HWND_DESKTOP = 0;
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
constexpr HWND HWND_TOPMOST = static_cast<HWND>(-1);
constexpr HWND HWND_NOTOPMOST = static_cast<HWND>(-2);
constexpr HWND HWND_BROADCAST = 0xFFFF; // PostMessage / SendMessage to every top-level window

// ---- Painting -----------------------------------------------------------------------------

// RedrawWindow
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

// ScrollWindowEx
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;

// GetDCEx
constexpr DWORD DCX_WINDOW = 0x00000001;
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
constexpr DWORD DCX_PARENTCLIP = 0x00000020;
constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
constexpr DWORD DCX_INTERSECTRGN = 0x00000080;
constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;
constexpr DWORD DCX_USESTYLE = 0x00010000;

// ---- Message queue ------------------------------------------------------------------------

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// GetQueueStatus (high word: what is queued now; low word: what arrived since last asked)
constexpr UINT QS_KEY = 0x0001;
constexpr UINT QS_MOUSEMOVE = 0x0002;
constexpr UINT QS_MOUSEBUTTON = 0x0004;
constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr UINT QS_POSTMESSAGE = 0x0008;
constexpr UINT QS_TIMER = 0x0010;
constexpr UINT QS_PAINT = 0x0020;
constexpr UINT QS_SENDMESSAGE = 0x0040;
constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY;
constexpr UINT QS_ALLINPUT = 0x007F;

// ---- Hooks --------------------------------------------------------------------------------

constexpr INT WH_MSGFILTER = -1; // CallMsgFilter: code MSGF_*, lParam MSG*
constexpr INT WH_JOURNALRECORD = 0;
constexpr INT WH_JOURNALPLAYBACK = 1;
constexpr INT WH_KEYBOARD = 2;    // code HC_ACTION/HC_NOREMOVE, wParam VK, lParam key bits
constexpr INT WH_GETMESSAGE = 3;  // lParam MSG* about to be returned by GetMessage/PeekMessage
constexpr INT WH_CALLWNDPROC = 4; // lParam CWPSTRUCT*
constexpr INT WH_CBT = 5;         // HCBT_CREATEWND and HCBT_DESTROYWND
constexpr INT WH_SYSMSGFILTER = 6;
constexpr INT WH_MOUSE = 7;
constexpr INT WH_HARDWARE = 8;
constexpr INT WH_DEBUG = 9;
constexpr INT WH_SHELL = 10;

constexpr INT HC_ACTION = 0;
constexpr INT HC_GETNEXT = 1;
constexpr INT HC_SKIP = 2;
constexpr INT HC_NOREMOVE = 3;
constexpr INT HC_NOREM = HC_NOREMOVE;
constexpr INT HC_SYSMODALON = 4;
constexpr INT HC_SYSMODALOFF = 5;

// WH_CBT codes: a non-zero answer to HCBT_CREATEWND fails the creation.
constexpr INT HCBT_MOVESIZE = 0;
constexpr INT HCBT_MINMAX = 1;
constexpr INT HCBT_QS = 2;
constexpr INT HCBT_CREATEWND = 3;  // wParam the new HWND, lParam CBT_CREATEWND*
constexpr INT HCBT_DESTROYWND = 4; // wParam the HWND being destroyed
constexpr INT HCBT_ACTIVATE = 5;
constexpr INT HCBT_CLICKSKIPPED = 6;
constexpr INT HCBT_KEYSKIPPED = 7;
constexpr INT HCBT_SYSCOMMAND = 8;
constexpr INT HCBT_SETFOCUS = 9;

// CallMsgFilter codes
constexpr INT MSGF_DIALOGBOX = 0;
constexpr INT MSGF_MESSAGEBOX = 1;
constexpr INT MSGF_MENU = 2;
constexpr INT MSGF_MOVE = 3;
constexpr INT MSGF_SIZE = 4;
constexpr INT MSGF_SCROLLBAR = 5;
constexpr INT MSGF_NEXTWINDOW = 6;
constexpr INT MSGF_MAINLOOP = 8;
constexpr INT MSGF_USER = 4096;

// lParam of WH_CALLWNDPROC: the message about to be sent.
struct CWPSTRUCT {
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
};

// ---- Virtual keys -------------------------------------------------------------------------

constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_CANCEL = 0x03;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_CLEAR = 0x0C;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_SELECT = 0x29;
constexpr UINT VK_PRINT = 0x2A;
constexpr UINT VK_EXECUTE = 0x2B;
constexpr UINT VK_SNAPSHOT = 0x2C;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_HELP = 0x2F;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_NUMPAD1 = 0x61;
constexpr UINT VK_NUMPAD2 = 0x62;
constexpr UINT VK_NUMPAD3 = 0x63;
constexpr UINT VK_NUMPAD4 = 0x64;
constexpr UINT VK_NUMPAD5 = 0x65;
constexpr UINT VK_NUMPAD6 = 0x66;
constexpr UINT VK_NUMPAD7 = 0x67;
constexpr UINT VK_NUMPAD8 = 0x68;
constexpr UINT VK_NUMPAD9 = 0x69;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SEPARATOR = 0x6C;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F2 = 0x71;
constexpr UINT VK_F3 = 0x72;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F5 = 0x74;
constexpr UINT VK_F6 = 0x75;
constexpr UINT VK_F7 = 0x76;
constexpr UINT VK_F8 = 0x77;
constexpr UINT VK_F9 = 0x78;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_F11 = 0x7A;
constexpr UINT VK_F12 = 0x7B;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;

// ---- System metrics and colours -----------------------------------------------------------

constexpr INT SM_CXSCREEN = 0;
constexpr INT SM_CYSCREEN = 1;
constexpr INT SM_CXVSCROLL = 2;
constexpr INT SM_CYHSCROLL = 3;
constexpr INT SM_CYCAPTION = 4;
constexpr INT SM_CXBORDER = 5;
constexpr INT SM_CYBORDER = 6;
constexpr INT SM_CXDLGFRAME = 7;
constexpr INT SM_CYDLGFRAME = 8;
constexpr INT SM_CYVTHUMB = 9;
constexpr INT SM_CXHTHUMB = 10;
constexpr INT SM_CXICON = 11;
constexpr INT SM_CYICON = 12;
constexpr INT SM_CXCURSOR = 13;
constexpr INT SM_CYCURSOR = 14;
constexpr INT SM_CYMENU = 15;
constexpr INT SM_CXFULLSCREEN = 16;
constexpr INT SM_CYFULLSCREEN = 17;
constexpr INT SM_CYKANJIWINDOW = 18;
constexpr INT SM_MOUSEPRESENT = 19;
constexpr INT SM_CYVSCROLL = 20;
constexpr INT SM_CXHSCROLL = 21;
constexpr INT SM_DEBUG = 22;
constexpr INT SM_SWAPBUTTON = 23;
constexpr INT SM_CXMIN = 28;
constexpr INT SM_CYMIN = 29;
constexpr INT SM_CXSIZE = 30;
constexpr INT SM_CYSIZE = 31;
constexpr INT SM_CXFRAME = 32;
constexpr INT SM_CYFRAME = 33;
constexpr INT SM_CXMINTRACK = 34;
constexpr INT SM_CYMINTRACK = 35;
constexpr INT SM_CXDOUBLECLK = 36;
constexpr INT SM_CYDOUBLECLK = 37;
constexpr INT SM_CXICONSPACING = 38;
constexpr INT SM_CYICONSPACING = 39;
constexpr INT SM_MENUDROPALIGNMENT = 40;
constexpr INT SM_PENWINDOWS = 41;
constexpr INT SM_DBCSENABLED = 42;
constexpr INT SM_CMETRICS = 43;

constexpr INT COLOR_SCROLLBAR = 0;
constexpr INT COLOR_BACKGROUND = 1;
constexpr INT COLOR_ACTIVECAPTION = 2;
constexpr INT COLOR_INACTIVECAPTION = 3;
constexpr INT COLOR_MENU = 4;
constexpr INT COLOR_WINDOW = 5;
constexpr INT COLOR_WINDOWFRAME = 6;
constexpr INT COLOR_MENUTEXT = 7;
constexpr INT COLOR_WINDOWTEXT = 8;
constexpr INT COLOR_CAPTIONTEXT = 9;
constexpr INT COLOR_ACTIVEBORDER = 10;
constexpr INT COLOR_INACTIVEBORDER = 11;
constexpr INT COLOR_APPWORKSPACE = 12;
constexpr INT COLOR_HIGHLIGHT = 13;
constexpr INT COLOR_HIGHLIGHTTEXT = 14;
constexpr INT COLOR_BTNFACE = 15;
constexpr INT COLOR_BTNSHADOW = 16;
constexpr INT COLOR_GRAYTEXT = 17;
constexpr INT COLOR_BTNTEXT = 18;
constexpr INT COLOR_INACTIVECAPTIONTEXT = 19;
constexpr INT COLOR_BTNHIGHLIGHT = 20;
constexpr INT COLOR_ENDCOLORS = COLOR_BTNHIGHLIGHT;

// ---- Cursors and icons --------------------------------------------------------------------

// Standard cursors and icons for LoadCursor(NULL, ...) / LoadIcon(NULL, ...).
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)

#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// ---- Window classes -----------------------------------------------------------------------

// Returns the class atom, or 0 when the name is taken (per instance; CS_GLOBALCLASS
// classes are seen by every instance) or the data is bad.
ATOM RegisterClass(const WNDCLASS* lpwc);
BOOL UnregisterClass(LPCSTR lpszClassName, HINSTANCE hInstance);
BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpszClassName, WNDCLASS* lpwc);
INT GetClassName(HWND hwnd, LPSTR lpszClassName, INT cchClassName);
WORD GetClassWord(HWND hwnd, INT nIndex);
WORD SetClassWord(HWND hwnd, INT nIndex, WORD wNewWord);
LONG GetClassLong(HWND hwnd, INT nIndex);
LONG SetClassLong(HWND hwnd, INT nIndex, LONG nVal);

// ---- Windows ------------------------------------------------------------------------------

// Creation sends (in order) WH_CBT HCBT_CREATEWND, WM_GETMINMAXINFO (overlapped and
// thick-frame windows), WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE and WM_MOVE, then
// WM_PARENTNOTIFY to the parent of a child (unless WS_EX_NOPARENTNOTIFY), and shows the
// window if WS_VISIBLE was given (top-level windows are then activated).
HWND CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, INT x, INT y,
                  INT nWidth, INT nHeight, HWND hwndParent, HMENU hmenu, HINSTANCE hinst,
                  void* lpvParam);
HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    INT x, INT y, INT nWidth, INT nHeight, HWND hwndParent, HMENU hmenu,
                    HINSTANCE hinst, void* lpvParam);
// Destroys owned windows first, hides the window, sends WM_PARENTNOTIFY, then WM_DESTROY
// to the window and then to its children (parents before children), then WM_NCDESTROY
// children first and the window itself last.
BOOL DestroyWindow(HWND hwnd);

BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd); // the window and all its ancestors have WS_VISIBLE
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL fEnable); // returns TRUE when it was disabled before
BOOL IsChild(HWND hwndParent, HWND hwnd);   // any descendant
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);

BOOL ShowWindow(HWND hwnd, INT nCmdShow); // returns TRUE when it was visible before
BOOL MoveWindow(HWND hwnd, INT x, INT y, INT nWidth, INT nHeight, BOOL fRepaint);
BOOL SetWindowPos(HWND hwnd, HWND hwndInsertAfter, INT x, INT y, INT cx, INT cy, UINT fuFlags);
void BringWindowToTop(HWND hwnd);
BOOL CloseWindow(HWND hwnd); // minimises

HWND GetParent(HWND hwnd); // the parent of a child, the owner of a top-level window
HWND SetParent(HWND hwndChild, HWND hwndNewParent);
HWND GetWindow(HWND hwnd, UINT fuRel);
HWND GetTopWindow(HWND hwnd);               // the top child (NULL: the top top-level window)
HWND GetNextWindow(HWND hwnd, UINT fuFlag); // GW_HWNDNEXT / GW_HWNDPREV
HWND GetDesktopWindow();
HWND FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName); // either may be NULL
BOOL EnumChildWindows(HWND hwndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);

void GetWindowRect(HWND hwnd, RECT* lprc); // screen coordinates
void GetClientRect(HWND hwnd, RECT* lprc); // (0, 0, width, height)
void AdjustWindowRect(RECT* lprc, DWORD dwStyle, BOOL fMenu);
void AdjustWindowRectEx(RECT* lprc, DWORD dwStyle, BOOL fMenu, DWORD dwExStyle);

void SetWindowText(HWND hwnd, LPCSTR lpsz);           // WM_SETTEXT
INT GetWindowText(HWND hwnd, LPSTR lpsz, INT cchMax); // WM_GETTEXT
INT GetWindowTextLength(HWND hwnd);

LONG GetWindowLong(HWND hwnd, INT nOffset);
LONG SetWindowLong(HWND hwnd, INT nOffset, LONG nVal); // returns the previous value
WORD GetWindowWord(HWND hwnd, INT nOffset);
WORD SetWindowWord(HWND hwnd, INT nOffset, WORD nVal);
HINSTANCE GetWindowInstance(HWND hwnd);
INT GetDlgCtrlID(HWND hwnd);

// The procedure-id registry (see the top of this header). ProcToLong(NULL) is 0.
LONG ProcToLong(WNDPROC proc);
WNDPROC LongToProc(LONG id); // NULL for an unknown id
// Replaces the window's procedure and returns the previous one.
WNDPROC SubclassWindow(HWND hwnd, WNDPROC proc);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(LONG procId, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The default behaviour of every message: text storage (WM_SETTEXT/WM_GETTEXT), the
// frame and caption (WM_NCPAINT, WM_NCHITTEST, WM_NCACTIVATE), erasing with the class
// brush (WM_ERASEBKGND), WM_PAINT validation, WM_SETCURSOR (the parent first, then the
// class cursor over the client), WM_MOUSEACTIVATE (the parent's answer, or MA_ACTIVATE),
// WM_ACTIVATE (focus to the window), WM_CLOSE (DestroyWindow), WM_SYSCOMMAND SC_CLOSE
// (WM_CLOSE), Alt+F4, a click on the system-menu box, dragging by the caption,
// WM_CTLCOLOR (system colours) and WM_SETFONT/WM_GETFONT storage.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Window properties: HANDLE values under a name (compared without regard to case) or an
// atom (MAKEINTATOM). SetProp of 0 stores 0.
BOOL SetProp(HWND hwnd, LPCSTR lpsz, HANDLE hData);
HANDLE GetProp(HWND hwnd, LPCSTR lpsz);
HANDLE RemoveProp(HWND hwnd, LPCSTR lpsz);
INT EnumProps(HWND hwnd, PROPENUMPROC lpEnumFunc);
inline LPCSTR MAKEINTATOM(ATOM a) {
    return MAKEINTRESOURCE(a);
}

// ---- Coordinates and hit testing ----------------------------------------------------------

void ClientToScreen(HWND hwnd, POINT* lppt);
void ScreenToClient(HWND hwnd, POINT* lppt);
void MapWindowPoints(HWND hwndFrom, HWND hwndTo, POINT* lppt, UINT cPoints);
// The visible, enabled-or-not child of hwndParent at a point of its client, hwndParent
// itself where no child lies, NULL outside the parent.
HWND ChildWindowFromPoint(HWND hwndParent, POINT pt);
// The deepest visible window at a screen point (disabled children give their parent).
HWND WindowFromPoint(POINT pt);

// ---- Messages -----------------------------------------------------------------------------

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam); // hwnd 0: the queue
BOOL PostAppMessage(HTASK htask, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(INT nExitCode);
// Waits for a message. FALSE for WM_QUIT (then msg.wParam holds the exit code).
BOOL GetMessage(MSG* lpmsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax);
BOOL PeekMessage(MSG* lpmsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax, UINT fuRemove);
BOOL TranslateMessage(const MSG* lpmsg);   // WM_KEYDOWN -> WM_CHAR, WM_SYSKEYDOWN -> WM_SYSCHAR
LRESULT DispatchMessage(const MSG* lpmsg); // WM_TIMER with a TIMERPROC calls the procedure
void WaitMessage();
// Yields to other tasks: there are none, so it processes nothing; it lets the clock move
// on by a millisecond under a headless run's virtual clock, so a loop that watches
// GetTickCount and yields terminates there too.
void Yield();
DWORD GetMessageTime();
DWORD GetMessagePos(); // MAKELONG(x, y) on the screen
LONG GetMessageExtraInfo();
BOOL InSendMessage();
void ReplyMessage(LRESULT lResult); // no effect: sends are direct calls
DWORD GetQueueStatus(UINT fuFlags);
BOOL GetInputState(); // key or mouse button input waiting
// Message numbers from 0xC000 up; the same name (without regard to case) the same number.
UINT RegisterWindowMessage(LPCSTR lpsz);

// ---- Painting -----------------------------------------------------------------------------

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* lpps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* lpps);
void InvalidateRect(HWND hwnd, const RECT* lprc, BOOL fErase); // client coords; NULL: all
void InvalidateRgn(HWND hwnd, HRGN hrgn, BOOL fErase);
void ValidateRect(HWND hwnd, const RECT* lprc);
void ValidateRgn(HWND hwnd, HRGN hrgn);
void UpdateWindow(HWND hwnd); // paints the window and its children now if they need it
BOOL RedrawWindow(HWND hwnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT fuRedraw);
BOOL GetUpdateRect(HWND hwnd, RECT* lprc, BOOL fErase); // FALSE when nothing is invalid
INT GetUpdateRgn(HWND hwnd, HRGN hrgn, BOOL fErase);
INT ExcludeUpdateRgn(HDC hdc, HWND hwnd);
BOOL LockWindowUpdate(HWND hwnd);

HDC GetDC(HWND hwnd);       // the client area (NULL: the whole screen)
HDC GetWindowDC(HWND hwnd); // the whole window including the frame
HDC GetDCEx(HWND hwnd, HRGN hrgnClip, DWORD flags);
INT ReleaseDC(HWND hwnd, HDC hdc);
HWND WindowFromDC(HDC hdc);

// Moves client pixels within the visible region. The part that gets no pixels (uncovered
// or scrolled in from a hidden area) is returned in hrgnUpdate / lprcUpdate (client
// coordinates) and invalidated only with SW_INVALIDATE (erased as well with SW_ERASE).
// SW_SCROLLCHILDREN moves the children too. Returns the region type of the update part.
INT ScrollWindowEx(HWND hwnd, INT dx, INT dy, const RECT* prcScroll, const RECT* prcClip,
                   HRGN hrgnUpdate, RECT* prcUpdate, UINT flags);
// ScrollWindowEx with SW_INVALIDATE | SW_ERASE, and SW_SCROLLCHILDREN when lprcScroll is
// NULL.
void ScrollWindow(HWND hwnd, INT dx, INT dy, const RECT* lprcScroll, const RECT* lprcClip);

// ---- Input, focus and activation ----------------------------------------------------------

HWND SetFocus(HWND hwnd); // returns the previous focus
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
HWND SetSysModalWindow(HWND hwnd);
HWND GetSysModalWindow();

INT GetKeyState(INT vk);      // high bit: down (as of the last message taken); bit 0 toggled
INT GetAsyncKeyState(INT vk); // high bit: down now
void GetKeyboardState(BYTE* lpbKeyState);
// US layout: the virtual key in the low byte, shift state in the high byte (1 Shift,
// 2 Control, 4 Alt); -1 when no key makes the character.
INT VkKeyScan(UINT uChar);
UINT MapVirtualKey(UINT uKeyCode, UINT fuMapType);

UINT GetDoubleClickTime(); // 500 ms
void SetDoubleClickTime(UINT uInterval);
BOOL SwapMouseButton(BOOL fSwap);

// ---- Cursor -------------------------------------------------------------------------------

HCURSOR SetCursor(HCURSOR hcur); // returns the previous cursor; NULL hides it
HCURSOR GetCursor();
INT ShowCursor(BOOL fShow); // the new display count; the cursor shows while it is >= 0
void GetCursorPos(POINT* lppt);
void SetCursorPos(INT x, INT y);
void ClipCursor(const RECT* lprc); // NULL frees the cursor
void GetClipCursor(RECT* lprc);

// ---- Cursors and icons from resources -----------------------------------------------------

// hInstance NULL: the standard cursors and icons (IDC_*, IDI_*). Otherwise the RT_CURSOR /
// RT_ICON resource (a .cur/.ico file: the entry nearest 32 x 32 is taken).
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpszCursor);
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpszIcon);
BOOL DestroyCursor(HCURSOR hcur);
BOOL DestroyIcon(HICON hicon);
HCURSOR CopyCursor(HINSTANCE hinst, HCURSOR hcur);
HICON CopyIcon(HINSTANCE hinst, HICON hicon);
BOOL DrawIcon(HDC hdc, INT x, INT y, HICON hicon);

// ---- Caret --------------------------------------------------------------------------------

// hbmp NULL: a solid caret; (HBITMAP)1: a grey one. The caret blinks every
// GetCaretBlinkTime() ms while shown (it is drawn by inverting its rectangle).
void CreateCaret(HWND hwnd, HBITMAP hbmp, INT nWidth, INT nHeight);
void DestroyCaret();
void HideCaret(HWND hwnd); // NULL: the caret's window; calls nest
void ShowCaret(HWND hwnd);
void SetCaretPos(INT x, INT y);
void GetCaretPos(POINT* lppt);
void SetCaretBlinkTime(UINT uMSeconds);
UINT GetCaretBlinkTime();

// ---- Timers -------------------------------------------------------------------------------

// With a window: the timer (hwnd, idTimer) posts WM_TIMER, and is replaced if it exists;
// returns idTimer. Without a window: returns a new id; WM_TIMER has hwnd NULL and
// DispatchMessage calls the TIMERPROC. Returns 0 on failure. Timers read the platform
// clock; one WM_TIMER is pending per timer at most.
UINT SetTimer(HWND hwnd, UINT idTimer, UINT uTimeout, TIMERPROC tmprc);
BOOL KillTimer(HWND hwnd, UINT idTimer);

// ---- Hooks --------------------------------------------------------------------------------

// WH_KEYBOARD runs before a key message is returned by GetMessage or PeekMessage: code
// HC_ACTION when it is being removed, HC_NOREMOVE for a PM_NOREMOVE peek; a non-zero answer
// discards the message. WH_MSGFILTER / WH_SYSMSGFILTER run from CallMsgFilter;
// WH_GETMESSAGE, WH_CALLWNDPROC and WH_CBT (HCBT_CREATEWND, HCBT_DESTROYWND) are also
// called. The newest hook runs first. htask is accepted and ignored (one task).
HHOOK SetWindowsHookEx(INT idHook, HOOKPROC lpfn, HINSTANCE hInstance, HTASK htask);
BOOL UnhookWindowsHookEx(HHOOK hhook);
LRESULT CallNextHookEx(HHOOK hhook, INT code, WPARAM wParam, LPARAM lParam);
// The older form: returns a hook handle as SetWindowsHookEx does.
HHOOK SetWindowsHook(INT idHook, HOOKPROC lpfn);
BOOL UnhookWindowsHook(INT idHook, HOOKPROC lpfn);
LRESULT DefHookProc(INT code, WPARAM wParam, LPARAM lParam, HHOOK* lphhook);
// Runs the WH_SYSMSGFILTER hooks, then the WH_MSGFILTER hooks; TRUE if one handled the
// message (the loop then skips it).
BOOL CallMsgFilter(MSG* lpmsg, INT nCode);

// ---- System -------------------------------------------------------------------------------

INT GetSystemMetrics(INT nIndex);
DWORD GetDialogBaseUnits(); // MAKELONG(8, 16)
COLORREF GetSysColor(INT nIndex);
// A solid brush of a system colour, owned by the window system: never delete it.
HBRUSH GetSysColorBrush(INT nIndex);
void SetSysColors(INT cDspElements, const INT* lpnDspElements, const COLORREF* lpdwRgbValues);
// host beep and a {"ev":"beep","type":N} trace line; the argument is traced as a signed
// 16-bit value, so MessageBeep(-1) and MessageBeep(0xFFFF) both trace -1.
void MessageBeep(UINT uAlert);
BOOL ExitWindows(DWORD dwReserved, UINT wReturnCode);

// ---- Rectangles ---------------------------------------------------------------------------

void SetRect(RECT* lprc, INT nLeft, INT nTop, INT nRight, INT nBottom);
void SetRectEmpty(RECT* lprc);
void CopyRect(RECT* lprcDst, const RECT* lprcSrc);
void InflateRect(RECT* lprc, INT dx, INT dy);
void OffsetRect(RECT* lprc, INT dx, INT dy);
BOOL IntersectRect(RECT* lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
BOOL UnionRect(RECT* lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
BOOL SubtractRect(RECT* lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
BOOL EqualRect(const RECT* lprc1, const RECT* lprc2);
BOOL IsRectEmpty(const RECT* lprc);
BOOL PtInRect(const RECT* lprc, POINT pt); // right and bottom edges are outside
