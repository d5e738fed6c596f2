// The program's settings: the integer writer every integer setting goes through, and the
// section and file that hold the program's own keys.
//
// The program's keys live in section "Screen Saver.Vantle" of file "control.ini". Once
// the application has started, these are the screen-saver library's buffers szAppName
// and szIniFile (CScreenSaverApp::StartUp fills them and hands them to
// SetSettingsNames); code that runs without the application (tools, the reel code's
// tests) gets the same names by default. Readers call the profile functions directly:
//     GetPrivateProfileInt(SettingsSection(), "Interval", 60, SettingsFile());
#pragma once

#include <scrnsave.h>
#include <windows.h>

// Writes `value` as the unsigned decimal text of its 16-bit pattern ("%u": -1 is
// "65535") with WritePrivateProfileString; returns that call's result.
BOOL WriteProfileUInt(LPCSTR lpszSection, LPCSTR lpszKey, UINT value, LPCSTR lpszFile);

// An integer setting of the program's section and file, read with GetPrivateProfileInt
// (so with its digit rules and default); GetSettingInt gives the same bits signed. In
// saver mode a command-line switch for the key (scrnsave::run_setting) wins for the run.
UINT GetSettingUInt(LPCSTR lpszKey, INT nDefault);
INT GetSettingInt(LPCSTR lpszKey, INT nDefault);

// Sends every settings change still waiting in the profile cache to the disk (the
// profile functions keep a command's writes until the program next waits, so that they
// reach the file in one replacement). When they do not reach it, the file keeps what it
// held, the waiting changes are dropped, a message box owned by hOwner says so (string
// IDS_CANT_WRITE_SETTINGS, "Error: Can't write to control.ini. The settings are not
// saved.") and the result is FALSE: the dialog that wrote them stays open with the
// user's values, so that OK can be tried again.
BOOL SaveSettings(HWND hOwner);
// The resource string of that message (shell.rc).
constexpr UINT IDS_CANT_WRITE_SETTINGS = 510;

// The program's settings section and file.
LPCSTR SettingsSection();
LPCSTR SettingsFile();
// Copies both names (cut to 40 and 13 characters, the library's buffer sizes).
void SetSettingsNames(LPCSTR lpszSection, LPCSTR lpszFile);
