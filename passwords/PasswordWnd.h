// The window procedures of the program's password dialog classes: the screen-saver
// library runs its password dialogs from templates whose classes are these, so the
// dialogs get bitmap buttons and coloured text, and the saver-mode ones hold the clip
// behind them and give up by themselves when the user takes longer than the screen
// saver delay ([windows] ScreenSaveTimeOut of WIN.INI).
#pragma once

#include <windows.h>

// Posted once a second by the password timer when the time allowed is up, to the Enter
// Password dialog and the Incorrect Password box.
constexpr UINT WM_PASSWORDTIMEOUT = WM_USER + 100;

LRESULT CALLBACK EnterPasswordClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK InvalidPasswordClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ChangePasswordClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
void CALLBACK PasswordTimerProc(HWND hWnd, UINT message, UINT idTimer, DWORD dwTime);

// Registers "EnterPasswordClass" and "InvalidPasswordClass" (saver mode) or
// "ChangePasswordClass" (the editor) for the program's instance; a failed registration
// (for example a class registered already) is ignored.
void RegisterSaverPasswordClasses();

// What the Enter Password dialog asks of the saver behind it: hold the clip while the
// dialog is open, and go on when it closes. The saver window installs its procedures while
// it exists; with none installed (SetPlayHoldProcs(nullptr, nullptr)) the dialog holds
// nothing.
using PLAYHOLDPROC = void (*)();
void SetPlayHoldProcs(PLAYHOLDPROC pfnHold, PLAYHOLDPROC pfnResume);
void RegisterChangePasswordClass();
