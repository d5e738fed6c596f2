// WriteProfileUInt: every integer setting of the program is written through here.
#include "settings/Settings.h"

BOOL WriteProfileUInt(LPCSTR lpszSection, LPCSTR lpszKey, UINT value, LPCSTR lpszFile) {
    char szText[12];
    wsprintf(szText, "%u", value);
    return WritePrivateProfileString(lpszSection, lpszKey, szText, lpszFile);
}
