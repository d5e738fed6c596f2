// The dialog manager's interface for the rest of the platform (the class library, the
// screen-saver library, the program entry). Program code uses win/dialog.h instead.
#pragma once

#include "win/dialog.h"

namespace dialog {

// Registers the global window classes BUTTON, STATIC, EDIT, COMBOBOX and the standard
// dialog class "#32770". Call after user::boot(); the dialog calls (DialogBox,
// CreateDialog, MessageBox...) also do it on first use, and again after
// user::reset_for_tests() emptied the class table.
void register_classes();

// Loads and parses a dialog template resource without creating anything: its item count
// (for tests and diagnostics), or -1 when the resource is missing or malformed.
int template_item_count(HINSTANCE instance, LPCSTR name);

// The dialog made from this template (a resource name or MAKEINTRESOURCE id) is the
// program's main window: in a window the desktop frames (host::framed_window), the
// frame's title bar becomes its caption (the frame takes the caption text) and the
// dialog is drawn without its own, so that the window does not show two title bars.
// Other dialogs and message boxes over it keep theirs.
void frame_dialog(LPCSTR template_name);

} // namespace dialog
