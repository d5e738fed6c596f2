// The dialog manager of the classic desktop API and its standard controls: dialog boxes
// from templates, the dialog keyboard interface, the BUTTON, STATIC, EDIT and COMBOBOX
// window classes, MessageBox and TranslateAccelerator, with the 16-bit widths of
// win/types.h. Included by <windows.h>.
//
// Dialog units: a template's coordinates are dialog units, 4 to the average character
// width and 8 to the character height of the dialog's font. Without a FONT, and with the
// font "System", the base units are the VGA system font's 8 x 16 pixels
// (GetDialogBaseUnits), so one dialog unit is 2 x 2 pixels. With any other face the base
// units are that font's: the average width of the 52 letters A-Z a-z and tmHeight.
//
// Placement: the template's x, y place the dialog's client area relative to the
// owner's client area (to the screen with DS_ABSALIGN or without an owner); the window
// is then moved, if need be, so that it lies on the screen.
//
// Colours: the dialog and its controls ask their parent for brushes with WM_CTLCOLOR
// (wParam the HDC, lParam MAKELONG(hwnd, CTLCOLOR_*)). Unanswered, a dialog paints with
// COLOR_WINDOW and text in COLOR_WINDOWTEXT, as the classic platform's dialogs are white.
//
// Dialog procedures: DLGPROC is a host function pointer, too wide for the 32-bit extra
// bytes, so the dialog manager keeps each dialog's procedure in a record of its own; the
// DWL_DLGPROC slot stays 0 and writing it changes nothing. DWL_MSGRESULT and DWL_USER are
// ordinary 32-bit slots of the extra bytes.
#pragma once

#include "win/types.h"
#include "win/user.h"

// ---- Dialog procedures and window data --------------------------------------------------

using DLGPROC = BOOL (*)(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// A dialog class's window extra bytes: DefDlgProc keeps its slots in them.
constexpr INT DLGWINDOWEXTRA = 30;
constexpr INT DWL_MSGRESULT = 0; // the result of a message the procedure answered TRUE
constexpr INT DWL_DLGPROC = 4;   // unused: see above
constexpr INT DWL_USER = 8;

// Command ids of the standard buttons.
constexpr INT IDOK = 1;
constexpr INT IDCANCEL = 2;
constexpr INT IDABORT = 3;
constexpr INT IDRETRY = 4;
constexpr INT IDIGNORE = 5;
constexpr INT IDYES = 6;
constexpr INT IDNO = 7;

// Dialog styles (the low bits of a template's style).
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
// Not a style of the classic dialog manager, but accepted from resource scripts: the
// dialog is centred on the screen instead of placed at its x, y.
constexpr DWORD DS_CENTER = 0x0800;

// Dialog messages.
constexpr UINT DM_GETDEFID = WM_USER + 0; // MAKELONG(id, DC_HASDEFID), or 0 when none
constexpr UINT DM_SETDEFID = WM_USER + 1; // wParam the new default push button's id
constexpr WORD DC_HASDEFID = 0x534B;

// WM_GETDLGCODE answers (lParam of the query: the MSG* being handled, or 0).
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// ---- Owner-drawn controls -------------------------------------------------------------

constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;

constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;

constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;

// WM_DRAWITEM: wParam the control id, lParam a DRAWITEMSTRUCT*. The control sends it to
// its parent; the parent draws into hDC within rcItem and answers TRUE.
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    DWORD itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    DWORD itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// ---- BUTTON ---------------------------------------------------------------------------

constexpr DWORD BS_PUSHBUTTON = 0x00;
constexpr DWORD BS_DEFPUSHBUTTON = 0x01;
constexpr DWORD BS_CHECKBOX = 0x02;
constexpr DWORD BS_AUTOCHECKBOX = 0x03;
constexpr DWORD BS_RADIOBUTTON = 0x04;
constexpr DWORD BS_3STATE = 0x05;
constexpr DWORD BS_AUTO3STATE = 0x06;
constexpr DWORD BS_GROUPBOX = 0x07;
constexpr DWORD BS_USERBUTTON = 0x08;
constexpr DWORD BS_AUTORADIOBUTTON = 0x09;
constexpr DWORD BS_OWNERDRAW = 0x0B;
constexpr DWORD BS_LEFTTEXT = 0x20;

constexpr UINT BM_GETCHECK = WM_USER + 0; // 0, 1, or 2 (indeterminate)
constexpr UINT BM_SETCHECK = WM_USER + 1; // wParam the state
constexpr UINT BM_GETSTATE = WM_USER + 2; // check state | 0x0004 pushed | 0x0008 focus
constexpr UINT BM_SETSTATE = WM_USER + 3; // wParam TRUE: pushed look
constexpr UINT BM_SETSTYLE = WM_USER + 4; // wParam the BS_* type, LOWORD(lParam) redraw

// Notifications (WM_COMMAND: wParam the id, lParam MAKELONG(hwndButton, code)).
constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_PAINT = 1;
constexpr WORD BN_HILITE = 2;
constexpr WORD BN_UNHILITE = 3;
constexpr WORD BN_DISABLE = 4;
constexpr WORD BN_DOUBLECLICKED = 5; // radio and owner-drawn buttons, on a double click

// ---- STATIC ---------------------------------------------------------------------------

constexpr DWORD SS_LEFT = 0x00;
constexpr DWORD SS_CENTER = 0x01;
constexpr DWORD SS_RIGHT = 0x02;
constexpr DWORD SS_ICON = 0x03; // the text names an icon resource of the instance
constexpr DWORD SS_BLACKRECT = 0x04;
constexpr DWORD SS_GRAYRECT = 0x05;
constexpr DWORD SS_WHITERECT = 0x06;
constexpr DWORD SS_BLACKFRAME = 0x07;
constexpr DWORD SS_GRAYFRAME = 0x08;
constexpr DWORD SS_WHITEFRAME = 0x09;
constexpr DWORD SS_USERITEM = 0x0A;
constexpr DWORD SS_SIMPLE = 0x0B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0C;
constexpr DWORD SS_NOPREFIX = 0x80;

constexpr UINT STM_SETICON = WM_USER + 0; // wParam HICON; returns the previous icon
constexpr UINT STM_GETICON = WM_USER + 1;

// ---- EDIT (single line) ---------------------------------------------------------------

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_OEMCONVERT = 0x0400;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;

// Selections are character positions; EM_SETSEL takes lParam MAKELONG(start, end) (end -1
// or past the text: the end of the text; start -1: no selection), EM_GETSEL answers
// MAKELONG(start, end) with start <= end.
constexpr UINT EM_GETSEL = WM_USER + 0;
constexpr UINT EM_SETSEL = WM_USER + 1;
constexpr UINT EM_GETRECT = WM_USER + 2;
constexpr UINT EM_GETMODIFY = WM_USER + 8;
constexpr UINT EM_SETMODIFY = WM_USER + 9;
constexpr UINT EM_GETLINECOUNT = WM_USER + 10;
constexpr UINT EM_LINEINDEX = WM_USER + 11;
constexpr UINT EM_LINELENGTH = WM_USER + 17;
constexpr UINT EM_REPLACESEL = WM_USER + 18; // lParam LPCSTR
constexpr UINT EM_GETLINE = WM_USER + 20;
constexpr UINT EM_LIMITTEXT = WM_USER + 21; // wParam the limit; 0: the largest (30000)
constexpr UINT EM_CANUNDO = WM_USER + 22;
constexpr UINT EM_UNDO = WM_USER + 23;
constexpr UINT EM_SETPASSWORDCHAR = WM_USER + 28; // wParam the character; 0 shows the text
constexpr UINT EM_EMPTYUNDOBUFFER = WM_USER + 29;
constexpr UINT EM_GETFIRSTVISIBLELINE = WM_USER + 30;
constexpr UINT EM_SETREADONLY = WM_USER + 31;
constexpr UINT EM_GETPASSWORDCHAR = WM_USER + 34;

constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300; // after the changed text is shown
constexpr WORD EN_UPDATE = 0x0400; // before the changed text is shown
constexpr WORD EN_ERRSPACE = 0x0500;
constexpr WORD EN_MAXTEXT = 0x0501; // an insertion was cut at the limit or the width
constexpr WORD EN_HSCROLL = 0x0601;
constexpr WORD EN_VSCROLL = 0x0602;

// ---- COMBOBOX -------------------------------------------------------------------------

constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_OEMCONVERT = 0x0080;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;

constexpr UINT CB_GETEDITSEL = WM_USER + 0; // MAKELONG(start, end) of the edit field
constexpr UINT CB_LIMITTEXT = WM_USER + 1;
constexpr UINT CB_SETEDITSEL = WM_USER + 2; // lParam MAKELONG(start, end)
constexpr UINT CB_ADDSTRING = WM_USER + 3;
constexpr UINT CB_DELETESTRING = WM_USER + 4; // answers the count left, or CB_ERR
constexpr UINT CB_DIR = WM_USER + 5;
constexpr UINT CB_GETCOUNT = WM_USER + 6;
constexpr UINT CB_GETCURSEL = WM_USER + 7;
constexpr UINT CB_GETLBTEXT = WM_USER + 8; // wParam index, lParam buffer
constexpr UINT CB_GETLBTEXTLEN = WM_USER + 9;
constexpr UINT CB_INSERTSTRING = WM_USER + 10; // wParam index (-1: at the end)
constexpr UINT CB_RESETCONTENT = WM_USER + 11;
// Prefix match ignoring case, from the entry after wParam to the end and then from the
// start up to wParam itself; wParam -1 searches the whole list from the start.
constexpr UINT CB_FINDSTRING = WM_USER + 12;
constexpr UINT CB_SELECTSTRING = WM_USER + 13;
constexpr UINT CB_SETCURSEL = WM_USER + 14;
constexpr UINT CB_SHOWDROPDOWN = WM_USER + 15;
constexpr UINT CB_GETITEMDATA = WM_USER + 16;
constexpr UINT CB_SETITEMDATA = WM_USER + 17;
constexpr UINT CB_GETDROPPEDCONTROLRECT = WM_USER + 18;
constexpr UINT CB_SETITEMHEIGHT = WM_USER + 19;
constexpr UINT CB_GETITEMHEIGHT = WM_USER + 20;
constexpr UINT CB_SETEXTENDEDUI = WM_USER + 21;
constexpr UINT CB_GETEXTENDEDUI = WM_USER + 22;
constexpr UINT CB_GETDROPPEDSTATE = WM_USER + 23;
constexpr UINT CB_FINDSTRINGEXACT = WM_USER + 24; // the whole text, ignoring case

constexpr LRESULT CB_OKAY = 0;
constexpr LRESULT CB_ERR = -1;
constexpr LRESULT CB_ERRSPACE = -2;

constexpr WORD CBN_ERRSPACE = static_cast<WORD>(-1);
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_EDITUPDATE = 6;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD CBN_SELENDCANCEL = 10;

// ---- Dialog boxes ---------------------------------------------------------------------

// Modal dialogs: create the dialog, disable the owner's top-level window, show the dialog
// and run a message loop until EndDialog. Each message goes through
// CallMsgFilter(msg, MSGF_DIALOGBOX) and then IsDialogMessage. A WM_QUIT that arrives is
// posted again for the outer loop and ends the dialog with 0. The owner is enabled again
// before the dialog is destroyed. Answers the EndDialog result, -1 when the template is
// missing or the dialog cannot be created.
INT DialogBox(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc);
INT DialogBoxParam(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc,
                   LPARAM lParamInit);
// lpvTemplate: a dialog template in the classic 16-bit layout (resources/README.md).
INT DialogBoxIndirect(HINSTANCE hInstance, const void* lpvTemplate, HWND hwndOwner, DLGPROC dlgprc);
INT DialogBoxIndirectParam(HINSTANCE hInstance, const void* lpvTemplate, HWND hwndOwner,
                           DLGPROC dlgprc, LPARAM lParamInit);

// Modeless dialogs: the caller's loop passes messages through IsDialogMessage. The dialog
// shows itself when the template has WS_VISIBLE. NULL on failure.
HWND CreateDialog(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc);
HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc,
                       LPARAM lParamInit);
HWND CreateDialogIndirect(HINSTANCE hInstance, const void* lpvTemplate, HWND hwndOwner,
                          DLGPROC dlgprc);
HWND CreateDialogIndirectParam(HINSTANCE hInstance, const void* lpvTemplate, HWND hwndOwner,
                               DLGPROC dlgprc, LPARAM lParamInit);

// Ends a modal dialog's loop with nResult (also from WM_INITDIALOG); the dialog is hidden
// at once and destroyed when its loop ends.
void EndDialog(HWND hDlg, INT nResult);

// The default procedure of dialog windows. It first calls the dialog's DLGPROC; when that
// answers TRUE the result is the DWL_MSGRESULT slot (for WM_CTLCOLOR, WM_INITDIALOG,
// WM_COMPAREITEM, WM_VKEYTOITEM, WM_CHARTOITEM and WM_QUERYDRAGICON the procedure's own
// answer). Otherwise: the background from WM_CTLCOLOR, the focus kept across activation,
// WM_CLOSE and the system menu's Close as IDCANCEL, DM_GETDEFID / DM_SETDEFID,
// WM_NEXTDLGCTL, WM_GETFONT, and DefWindowProc for the rest. A window class named in a
// template sends its unhandled messages here.
LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// The dialog keyboard interface for a message of hDlg or one of its descendants: Tab and
// Shift+Tab, the arrow keys within a group, Enter (the focused push button, else the
// default button, else IDOK), Escape (IDCANCEL), and "&" mnemonics (Alt+letter, or the
// letter alone when the focus control does not want characters). Every message of the
// dialog is handled here (translated and dispatched if not a dialog key): TRUE. FALSE for
// messages of other windows.
BOOL IsDialogMessage(HWND hDlg, MSG* lpmsg);

void MapDialogRect(HWND hDlg, RECT* lprc); // dialog units to pixels, the dialog's font

// ---- Dialog items ---------------------------------------------------------------------

HWND GetDlgItem(HWND hDlg, INT nIDDlgItem);
LRESULT SendDlgItemMessage(HWND hDlg, INT nIDDlgItem, UINT msg, WPARAM wParam, LPARAM lParam);
void SetDlgItemText(HWND hDlg, INT nIDDlgItem, LPCSTR lpsz);
INT GetDlgItemText(HWND hDlg, INT nIDDlgItem, LPSTR lpsz, INT cbMax);
void SetDlgItemInt(HWND hDlg, INT nIDDlgItem, UINT uValue, BOOL fSigned);
// Leading and trailing blanks are ignored; any other non-digit, or a value out of the
// 16-bit range, answers 0 with *lpfTranslated FALSE.
UINT GetDlgItemInt(HWND hDlg, INT nIDDlgItem, BOOL* lpfTranslated, BOOL fSigned);
void CheckDlgButton(HWND hDlg, INT nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, INT nIDButton);
void CheckRadioButton(HWND hDlg, INT nIDFirstButton, INT nIDLastButton, INT nIDCheckButton);
// The next or previous control of hCtl's group (WS_GROUP starts a group), wrapping within
// the group; hidden and disabled controls are skipped. hCtl when no other qualifies.
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL fPrevious);
// The next or previous visible, enabled WS_TABSTOP control, wrapping; hCtl NULL starts
// from the first (or, for previous, the last) control.
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL fPrevious);

// ---- Message boxes --------------------------------------------------------------------

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_TYPEMASK = 0x000F;

constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x00F0;

constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFMASK = 0x0F00;

constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_MODEMASK = 0x3000;
constexpr UINT MB_NOFOCUS = 0x8000;
constexpr UINT MB_MISCMASK = 0xC000;

// A modal box centred on the screen: the icon, the text word-wrapped, the buttons of the
// style. The owner's top-level window is disabled while it runs (MB_TASKMODAL without an
// owner: every top-level window). A NULL caption reads "Error". Beeps MessageBeep(icon)
// when it opens with an icon; writes a "msgbox" trace line when it returns. Answers the
// id of the chosen button (IDOK...), 0 when the box cannot be made.
INT MessageBox(HWND hwndOwner, LPCSTR lpszText, LPCSTR lpszTitle, UINT fuStyle);

// ---- Accelerators ---------------------------------------------------------------------

// For WM_KEYDOWN / WM_SYSKEYDOWN (FVIRTKEY entries, matched with the Shift, Control and
// Alt states exactly) and WM_CHAR / WM_SYSCHAR (character entries; FALT entries match
// WM_SYSCHAR only), the first matching entry sends hwnd WM_COMMAND with wParam its id and
// lParam MAKELONG(0, 1). TRUE when a key was translated.
INT TranslateAccelerator(HWND hwnd, HACCEL haccl, MSG* lpmsg);
