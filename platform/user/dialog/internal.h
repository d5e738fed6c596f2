// The dialog manager's shared internals: dialog records, the parsed template, the
// control classes' registration and the helpers the controls share. Only the files of
// platform/user/dialog include this.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "user/dialog/dialog.h"
#include "win/dialog.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace dialog::detail {

// ---- Templates --------------------------------------------------------------------------

struct TemplateItem {
    INT x = 0, y = 0, cx = 0, cy = 0; // dialog units
    WORD id = 0;
    DWORD style = 0;
    std::string class_name;    // "BUTTON", "EDIT", ... or the template's own class name
    std::string text;          // an ordinal text reads "#n"
    std::vector<uint8_t> data; // creation data handed to WM_CREATE
};

struct Template {
    DWORD style = 0;
    INT x = 0, y = 0, cx = 0, cy = 0;
    std::string menu;       // empty: none; an ordinal reads "#n"
    std::string class_name; // empty: the standard dialog class
    std::string caption;
    bool has_font = false;
    WORD point_size = 0;
    std::string face;
    std::vector<TemplateItem> items;
};

// Parses the classic 16-bit layout. `size` bounds the reading (SIZE_MAX: trust the data).
bool parse_template(const uint8_t* data, size_t size, Template* out);

// ---- Dialog records ---------------------------------------------------------------------

struct DialogRecord {
    HWND hwnd = 0;
    DLGPROC proc = nullptr;
    HFONT font = 0;
    bool own_font = false; // created from the template: deleted with the dialog
    INT cx_base = 8, cy_base = 16;
    WORD def_id = 0;
    bool modal = false;
    bool ended = false;
    INT result = 0;
    HWND owner_disabled = 0; // the top-level window a modal loop disabled
    HWND focus_save = 0;
};

std::shared_ptr<DialogRecord> find_dialog(HWND hwnd);
// The nearest dialog among hwnd's ancestors (hwnd a control, or a control's part), or 0.
HWND parent_dialog(HWND hwnd);

// The standard dialog class ("#32770").
extern const char* const kDialogClass;

// Creates a dialog from a parsed template. Returns 0 on failure.
HWND create_dialog(HINSTANCE instance, const Template& tmpl, HWND owner, DLGPROC proc, LPARAM param,
                   bool modal);
// Runs a modal loop for a dialog made by create_dialog(..., modal = true), destroys it and
// answers its result.
INT run_modal(HWND hDlg);

// IsDialogMessage without the message filter (the modal loop calls the filter itself).
BOOL dialog_message(HWND hDlg, MSG* msg);

// Moves the focus within a dialog as the keyboard interface does: an edit field gets its
// text selected; `by_keyboard` lets an arrow key check an automatic radio button.
void set_dialog_focus(HWND hDlg, HWND hwnd, bool by_keyboard);
// Gives the default-button look to the push button that has the focus, or back to the
// default id's button when the focus is elsewhere.
void update_default_look(HWND hDlg, HWND focus);
// A control that has just gained the focus: the default-button look of its dialog (if it
// is in one and still exists) follows it.
void control_took_focus(HWND hwnd);

// The direct child of hDlg that holds hwnd (hwnd itself when it is one), or 0.
HWND direct_child(HWND hDlg, HWND hwnd);
std::vector<HWND> children(HWND hwnd);

// ---- Controls ---------------------------------------------------------------------------

extern const char* const kButtonClass;
extern const char* const kStaticClass;
extern const char* const kEditClass;
extern const char* const kComboClass;
extern const char* const kComboListClass;

LRESULT button_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT static_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT edit_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT combo_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT combo_list_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT dialog_class_proc(HWND, UINT, WPARAM, LPARAM);

// Private messages of our own classes (above the classic control ranges and away from
// the program's WM_USER + 100 messages).
constexpr UINT kBmClick = WM_USER + 0x7F0;    // a complete click (mnemonic, Enter)
constexpr UINT kBmIsButton = WM_USER + 0x7F1; // answers the BS_* type + 1
constexpr UINT kEmInCombo = WM_USER + 0x7F2;  // the edit field of a combo box

// True while set_dialog_focus moves the focus by an arrow key.
extern bool g_arrow_focus;

// Sends WM_COMMAND(id, MAKELONG(hwnd, code)) to the control's parent.
void notify_parent(HWND hwnd, WORD code);
// Asks the parent for the control's brush (WM_CTLCOLOR); sets the DC's colours. Never 0.
HBRUSH control_brush(HWND hwnd, HDC hdc, WORD type);
// The default colours of WM_CTLCOLOR for dialogs and controls.
HBRUSH default_ctlcolor(HDC hdc, WORD type);
// The font a control draws with: its WM_SETFONT font, else the system font.
HFONT control_font(HWND hwnd);
DWORD window_style(HWND hwnd);
std::string window_text(HWND hwnd);
char upper_char(char c);

// The process-wide clipboard of the edit fields.
std::string& clipboard_text();

// Registers the control classes and the dialog class if they are not registered (again
// after user::reset_for_tests).
void ensure_classes();

} // namespace dialog::detail
