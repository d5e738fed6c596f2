// Where the reel code reads and writes its settings: the program's settings section
// and file. They hold "Screen Saver.Vantle" and "control.ini" until the application sets
// them from the screen-saver library's buffers at start-up.
#pragma once

#include "win/types.h"

LPCSTR ReelSettingsSection();
LPCSTR ReelSettingsFile();
// Copies both names (cut to 40 and 13 characters, the library's buffer sizes).
void SetReelSettingsNames(LPCSTR lpszSection, LPCSTR lpszFile);
