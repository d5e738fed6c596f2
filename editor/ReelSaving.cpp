// Writing the reel and the catalogue, and switching the library's directory and the reel
// file. Files are replaced atomically (CFile::modeReplace), so a failed write leaves the
// old reel whole.
#include "editor/ReelSaving.h"

#include <scrnsave.h>

#include "app/screensaverapp.h"
#include "app/settings.h"
#include "editor/LibraryStrip.h"
#include "editor/ReelStrip.h"
#include "reels/library.h"
#include "reels/movie.h"
#include "reels/paths.h"
#include "reels/settings.h"

namespace {

// Settings strings are read into 256-byte buffers, paths into 260-byte ones.
constexpr int kSettingChars = 256;
constexpr int kPathChars = 260;

// nBuffer is the size told to Windows and must not exceed kPathChars, the real size of buf. A
// longer value is cut to fit: with 256, at most 255 characters come back.
std::string ReadSetting(LPCSTR lpszKey, int nBuffer) {
    char buf[kPathChars] = {};
    GetPrivateProfileString(ReelSettingsSection(), lpszKey, "", buf, static_cast<INT>(nBuffer),
                            ReelSettingsFile());
    return buf;
}

// Windows lists the file types that have an MCI driver in this section of win.ini. Which driver an
// entry names does not matter here, only that the entry is not empty.
BOOL HasMciExtension(LPCSTR lpszExt) {
    char buf[kSettingChars] = {};
    GetProfileString("mci extensions", lpszExt, "", buf, sizeof buf);
    return buf[0] != '\0';
}

} // namespace

// Reads the setting anew on each call, so a changed ReelPath decides where the very next save
// goes. Without one the reel is movie.lst in the Windows directory.
std::string ReelFilePath() {
    std::string path = ReadSetting("ReelPath", kPathChars);
    if (!path.empty())
        return path;
    char windir[kPathChars] = {};
    GetWindowsDirectory(windir, kPathChars);
    return MakePath("", windir, "movie", "lst");
}

// The name tells which clip types can play: "movieam" with both registered, "moviea" or "moviem"
// with one, "movie" with neither. Installing a driver therefore switches to another catalogue
// file.
std::string CatalogueFileName() {
    std::string name = "movie";
    if (HasMciExtension("avi"))
        name += "a";
    if (HasMciExtension("mpg"))
        name += "m";
    return name;
}

std::string CatalogueFilePath() {
    return MakePath("", ReadSetting("MoviePath", kSettingChars), CatalogueFileName(), "vcl");
}

BOOL CFilmStrip::StoreList(LPCSTR lpszPath) {
    CFile file;
    CFileException error;
    if (!file.Open(lpszPath, CFile::modeCreate | CFile::modeWrite | CFile::modeReplace, &error)) {
        MessageBox(ErrorMessages[503 - 500], szName, MB_ICONEXCLAMATION);
        return FALSE;
    }
    UINT nFailure = 0;
    try {
        WriteClipList(&file, m_pList);
        // Closing belongs inside the try, so that an error raised only here is also reported as a
        // failed write.
        file.Close();
    } catch (const CArchiveException&) {
        nFailure = 504;
    } catch (const CFileException&) {
        nFailure = 505;
    }
    if (nFailure) {
        // The file is given up before the message box waits for the user. Message numbers start at
        // 500, so 504 picks entry 4.
        file.Abort();
        MessageBox(ErrorMessages[nFailure - 500], szName, MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

void CFilmStrip::SaveReel() {
    StoreList(ReelFilePath().c_str());
}

void CFilmStrip::WriteCatalogue() {
    if (StoreList(CatalogueFilePath().c_str())) {
        MessageBeep(0);
        MessageBeep(0);
        MessageBeep(0);
    }
}

void CLibraryStrip::SetPath(LPCSTR lpszPath) {
    delete m_pList;
    m_pList = nullptr;
    WritePrivateProfileString(ReelSettingsSection(), "MoviePath", lpszPath ? lpszPath : "",
                              ReelSettingsFile());
    WritePrivateProfileString(ReelSettingsSection(), "CDROMPath", "", ReelSettingsFile());
    m_pList = LoadClipList(nullptr, TRUE);
    m_nSel = GetCount() > 0 ? 0 : -1;
    m_nTop = 0;
    Invalidate(TRUE);
    EnsureVisible();
}

void CReelStrip::SetPath(LPCSTR lpszPath) {
    // Must come before ReelPath is rewritten: SaveReel looks the path up in the settings, and
    // would otherwise write the old reel over the newly chosen file.
    SaveReel();
    delete m_pList;
    m_pList = nullptr;
    WritePrivateProfileString(ReelSettingsSection(), "ReelPath", lpszPath ? lpszPath : "",
                              ReelSettingsFile());
    m_pList = LoadClipList("ReelPath", TRUE);
    if (GetCount() > 0) {
        m_nSel = 0;
        SelectFirst();
    } else {
        m_nSel = -1;
    }
    m_bShiftUp = TRUE;
    Invalidate(TRUE);
    UpdateWindow();
}
