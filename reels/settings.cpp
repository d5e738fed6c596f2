// The settings section and file of the reel code.
#include "reels/settings.h"

#include <cstring>

namespace {

// Keeps both names in fixed buffers whose addresses the getters return, so pointers obtained
// earlier show the new names after SetReelSettingsNames.
char g_section[40] = "Screen Saver.Vantle";
char g_file[13] = "control.ini";

void copy_cut(char* out, size_t size, LPCSTR in) {
    // Null keeps the current name.
    if (in == nullptr) {
        return;
    }
    std::strncpy(out, in, size - 1);
    // strncpy writes no terminator when it cuts.
    out[size - 1] = '\0';
}

} // namespace

LPCSTR ReelSettingsSection() {
    return g_section;
}
LPCSTR ReelSettingsFile() {
    return g_file;
}

void SetReelSettingsNames(LPCSTR lpszSection, LPCSTR lpszFile) {
    copy_cut(g_section, sizeof g_section, lpszSection);
    copy_cut(g_file, sizeof g_file, lpszFile);
}
