// Settings access: the integer writer every integer setting goes through, and the
// screen-saver library's buffers that name the settings section and file.
//
// The program's own keys live in section szAppName ("Screen Saver.Vantle") of file
// szIniFile ("control.ini"); both buffers are filled at start-up (CScreenSaverApp::
// StartUp) and must not be used before. Readers call the profile functions directly:
//     GetPrivateProfileInt(szAppName, "Interval", 60, szIniFile);
#pragma once

#include <scrnsave.h>
#include <windows.h>

// Writes `value` as the unsigned decimal text of its 16-bit pattern ("%u": -1 is
// "65535") with WritePrivateProfileString; returns that call's result.
BOOL WriteProfileUInt(LPCSTR lpszSection, LPCSTR lpszKey, UINT value, LPCSTR lpszFile);
