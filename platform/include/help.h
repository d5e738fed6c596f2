// WinHelp: the platform's help engine. Help files are plain text in the help format of
// this platform (see platform/help/README.md); WinHelp shows their contents in a help
// window and writes a {"ev":"winhelp","file":..,"command":N} trace line.
#pragma once

#include <windows.h>

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_SETINDEX 0x0005
#define HELP_SETCONTENTS 0x0005
#define HELP_CONTEXTPOPUP 0x0008
#define HELP_FORCEFILE 0x0009
#define HELP_KEY 0x0101
#define HELP_COMMAND 0x0102
#define HELP_PARTIALKEY 0x0105

// Opens a help file (looked up as given, then in the Windows directory, then beside the
// module) and shows it. HELP_QUIT closes the help window. FALSE when the file cannot be
// opened or read as a help file.
BOOL WinHelp(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, DWORD dwData);

namespace help {
// The help window, 0 when none is open (tests).
HWND help_window();
} // namespace help
