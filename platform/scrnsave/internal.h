// The screen-saver library's internal interface between its files.
#pragma once

#include <scrnsave.h>

extern HHOOK g_hHelpHook;

namespace scrnsave {

// Records where the mouse was when the saver started (the reference of the 3-pixel rule).
void reset_saver_state(POINT ptStart);

// Hands the host's signals to the module: an ending signal ends the saver without asking
// for its password (who may signal the process may end it) and a configuration as
// Cancel would (every dialog ends, nothing is saved); SIGUSR1 stops the clip that plays,
// so that the saver goes on to its next one.
void catch_signals();

// From here on run_setting gives the switches' settings (saver mode only).
void enter_saver_mode();

// Registers a plain dialog class under a template's class name when no one has
// registered that class yet (the program registers its own dialog windows).
void ensure_dialog_class(LPCSTR lpszClassName, UINT style);

// Runs the Enter Password dialog over the saver window: true when the saver may end.
bool verify_password(HWND hWnd);

// The standalone saver under a password takes the keyboard and the pointer, as a locker
// does (host::hold_input). Where another program holds them it protects nothing, and
// so asks for no password either: it says so on standard error and ends on input.
void hold_saver_input();

// Opens the password help file, or shows the "not enough memory" message over hWnd.
void show_password_help(HWND hWnd);

} // namespace scrnsave
