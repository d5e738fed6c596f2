// WriteProfileUInt, through which every integer setting of the program is written, and the
// names of the program's settings section and file.
#include "settings/Settings.h"

#include <cstdlib>
#include <cstring>

namespace {

char g_section[40] = "Screen Saver.Vantle";
char g_file[13] = "control.ini";

void copy_cut(char* out, size_t size, LPCSTR in) {
    if (in == nullptr) {
        return;
    }
    std::strncpy(out, in, size - 1);
    out[size - 1] = '\0';
}

} // namespace

BOOL WriteProfileUInt(LPCSTR lpszSection, LPCSTR lpszKey, UINT value, LPCSTR lpszFile) {
    char szText[12];
    wsprintf(szText, "%u", value);
    return WritePrivateProfileString(lpszSection, lpszKey, szText, lpszFile);
}

BOOL SaveSettings(HWND hOwner) {
    // All three null: the profile functions write what they hold for the file.
    if (WritePrivateProfileString(nullptr, nullptr, nullptr, g_file))
        return TRUE;
    char szText[256];
    if (LoadString(GetModuleHandle(nullptr), IDS_CANT_WRITE_SETTINGS, szText, sizeof szText) <= 0)
        lstrcpyn(szText, "Error: Can't write to control.ini.", sizeof szText);
    MessageBox(hOwner, szText, "Vantle Screen Saver", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

UINT GetSettingUInt(LPCSTR lpszKey, INT nDefault) {
    // A switch of this run's command line comes before the file (decimal, as written).
    if (const char* lpszRun = scrnsave::run_setting(lpszKey))
        return static_cast<UINT>(std::strtoul(lpszRun, nullptr, 10));
    return GetPrivateProfileInt(g_section, lpszKey, nDefault, g_file);
}

INT GetSettingInt(LPCSTR lpszKey, INT nDefault) {
    return static_cast<INT>(GetSettingUInt(lpszKey, nDefault));
}

LPCSTR SettingsSection() {
    return g_section;
}
LPCSTR SettingsFile() {
    return g_file;
}

void SetSettingsNames(LPCSTR lpszSection, LPCSTR lpszFile) {
    copy_cut(g_section, sizeof g_section, lpszSection);
    copy_cut(g_file, sizeof g_file, lpszFile);
}
