// The two messages by which other windows ask the editor to switch the library to
// another movie directory or the reel to another reel file. The editor hands them to the
// strips' SetPath (the reel strip writes the current reel first).
#pragma once

#include <windows.h>

// wParam 0, lParam a zero-terminated path (LPCSTR); result 0.
constexpr UINT WM_SETMOVIEPATH = WM_USER + 200; // the library's movie directory
constexpr UINT WM_SETREELPATH = WM_USER + 201;  // the reel file
