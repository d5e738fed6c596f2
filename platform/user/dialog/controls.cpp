// Registration of the standard control classes and the helpers they share.
#include "user/dialog/internal.h"

#include "kernel/resources.h"

namespace dialog::detail {

const char* const kButtonClass = "BUTTON";
const char* const kStaticClass = "STATIC";
const char* const kEditClass = "EDIT";
const char* const kComboClass = "COMBOBOX";
const char* const kComboListClass = "ComboLBox";

namespace {

// Registers a class unless one of that name is already known, so repeated calls are harmless.
// CS_GLOBALCLASS lets other modules use it, and the null background brush leaves erasing to the
// window procedure.
void register_one(const char* name, WNDPROC proc, UINT style, HCURSOR cursor, INT extra) {
    WNDCLASS wc{};
    if (GetClassInfo(0, name, &wc) || GetClassInfo(kernel::module_instance(), name, &wc))
        return;
    wc = WNDCLASS{};
    wc.style = static_cast<UINT>(style | CS_GLOBALCLASS);
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.hInstance = kernel::module_instance();
    wc.hCursor = cursor;
    wc.hbrBackground = 0;
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

} // namespace

void ensure_classes() {
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    register_one(kButtonClass, button_proc, CS_DBLCLKS | CS_PARENTDC, arrow, 0);
    register_one(kStaticClass, static_proc, CS_PARENTDC, arrow, 0);
    register_one(kEditClass, edit_proc, CS_DBLCLKS, LoadCursor(0, IDC_IBEAM), 0);
    register_one(kComboClass, combo_proc, CS_DBLCLKS | CS_PARENTDC, arrow, 0);
    register_one(kComboListClass, combo_list_proc, CS_SAVEBITS, arrow, 0);
    // The extra window bytes hold the dialog's own values, among them the DWL_MSGRESULT that
    // DefDlgProc reads.
    register_one(kDialogClass, dialog_class_proc, CS_SAVEBITS, arrow, DLGWINDOWEXTRA);
}

// Sent, not posted: the parent's handler has finished on return and may have destroyed the
// control, so callers check IsWindow before going on.
void notify_parent(HWND hwnd, WORD code) {
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    SendMessage(parent, WM_COMMAND, GetWindowWord(hwnd, GWW_ID), MAKELPARAM(hwnd, code));
}

// The parent may set colours in hdc as well as supply the brush. Without a parent or an answer,
// default_ctlcolor does both.
HBRUSH control_brush(HWND hwnd, HDC hdc, WORD type) {
    HWND parent = GetParent(hwnd);
    HBRUSH brush = 0;
    if (parent)
        brush = static_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLOR, hdc, MAKELPARAM(hwnd, type)));
    if (!brush)
        brush = default_ctlcolor(hdc, type);
    return brush;
}

// A control without a font of its own answers 0 and gets the system font.
HFONT control_font(HWND hwnd) {
    HFONT font = static_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

std::string& clipboard_text() {
    static std::string text;
    return text;
}

} // namespace dialog::detail

namespace dialog {

void register_classes() {
    detail::ensure_classes();
}

} // namespace dialog
