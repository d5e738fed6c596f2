// CopyToMovieDirectory: the clip copy of reel and catalogue storing.
#include "reels/ClipCopy.h"

#include <cctype>
#include <string>

#include <windows.h>

#include "lzexpand.h"
#include "reels/Paths.h"
#include "settings/Settings.h"

BOOL CopyNoticeShown = 0;

namespace {

CopyNoticeProc g_noticeProc = RunCopyNoticeDialog;

bool file_exists(const std::string& path) {
    OFSTRUCT of{};
    return OpenFile(path.c_str(), &of, OF_EXIST) != HFILE_ERROR;
}

// The record of a file's folder and the file's key in it; false when the record's path
// would not fit a path buffer.
bool record_of(const std::string& path, std::string* record, std::string* key) {
    const PathParts parts = SplitPath(path);
    // A copy named relative to the current directory has its record there too, not in
    // the Windows directory where a bare profile name would put it.
    const std::string dir = parts.drive.empty() && parts.dir.empty() ? "." : parts.dir;
    *record = MakePath(parts.drive, dir, kCopyRecordName, "");
    *key = parts.fname + parts.ext;
    return record->size() <= kMaxPathChars && !key->empty();
}

void record_copy(const std::string& dest, const std::string& source) {
    std::string record, key;
    if (record_of(dest, &record, &key)) {
        WritePrivateProfileString(kCopyRecordSection, key.c_str(), source.c_str(), record.c_str());
    }
}

// Copies one file through the expander; a source that cannot be opened leaves the
// destination alone. A destination that the copy creates is recorded as the program's.
void copy_file(const std::string& source, const std::string& dest) {
    OFSTRUCT ofSource{};
    OFSTRUCT ofDest{};
    std::string src = source; // LZOpenFile takes a writable name
    std::string dst = dest;
    const HFILE hfSource = LZOpenFile(src.data(), &ofSource, OF_READ);
    if (hfSource == HFILE_ERROR) {
        return;
    }
    const bool bExisted = file_exists(dest);
    const HFILE hfDest = LZOpenFile(dst.data(), &ofDest, OF_CREATE);
    if (hfDest != HFILE_ERROR) {
        LZCopy(hfSource, hfDest);
        LZClose(hfDest);
        if (!bExisted) {
            record_copy(dest, source);
        }
    }
    LZClose(hfSource);
}

} // namespace

BOOL IsRecordedCopy(LPCSTR lpszPath) {
    std::string record, key;
    if (lpszPath == nullptr || !record_of(lpszPath, &record, &key)) {
        return FALSE;
    }
    char source[8] = "";
    GetPrivateProfileString(kCopyRecordSection, key.c_str(), "", source, sizeof source,
                            record.c_str());
    return source[0] != '\0';
}

BOOL DeleteRecordedCopy(LPCSTR lpszPath) {
    if (!IsRecordedCopy(lpszPath)) {
        return FALSE;
    }
    OFSTRUCT of{};
    OpenFile(lpszPath, &of, OF_DELETE);
    // A copy that is gone (now, or by hand before) leaves the record; one that could not
    // be deleted stays in it, to be reclaimed another time.
    if (file_exists(lpszPath)) {
        return FALSE;
    }
    std::string record, key;
    record_of(lpszPath, &record, &key);
    WritePrivateProfileString(kCopyRecordSection, key.c_str(), nullptr, record.c_str());
    return TRUE;
}

CopyNoticeProc SetCopyNoticeProc(CopyNoticeProc pfnNotice) {
    CopyNoticeProc old = g_noticeProc;
    g_noticeProc = pfnNotice ? pfnNotice : RunCopyNoticeDialog;
    return old;
}

void CopyToMovieDirectory(LPCSTR lpszPath, LPSTR lpszOut) {
    lstrcpyn(lpszOut, lpszPath, static_cast<INT>(kMaxPathChars + 1));
    // Most clips lie on a fixed disk: decide that before taking the path apart.
    if (lpszOut[0] == '\0' || lpszOut[1] != ':') {
        return;
    }
    const int letter = std::toupper(static_cast<unsigned char>(lpszOut[0]));
    if (letter < 'A' || letter > 'Z' ||
        GetDriveType(static_cast<INT>(letter - 'A')) == DRIVE_FIXED) {
        return;
    }
    const std::string path = lpszOut;
    const PathParts parts = SplitPath(path);

    const LPCSTR section = SettingsSection();
    const LPCSTR file = SettingsFile();
    char moviePath[261] = "";
    GetPrivateProfileString(section, "MoviePath", "", moviePath, sizeof moviePath, file);

    if (GetPrivateProfileInt(section, "DoNotDisplayCopyDlg", 0, file) == 0 && !CopyNoticeShown) {
        BOOL bDoNotShow = 0;
        const int result = g_noticeProc(&bDoNotShow);
        CopyNoticeShown = 1;
        if (result != 0) {
            char value[8];
            wsprintf(value, "%u", static_cast<unsigned>(static_cast<UINT>(bDoNotShow)));
            WritePrivateProfileString(section, "DoNotDisplayCopyDlg", value, file);
        }
    }

    const std::string dest = MakePath("", moviePath, parts.fname, parts.ext);
    if (dest.size() > kMaxPathChars) {
        return;
    }
    // Another spelling of the same place (".", "..", "/") names the same file: compare
    // the full paths. (The file layer also refuses to copy a file onto itself.)
    OFSTRUCT ofDest{};
    OFSTRUCT ofSource{};
    if (OpenFile(dest.c_str(), &ofDest, OF_PARSE) == HFILE_ERROR ||
        OpenFile(path.c_str(), &ofSource, OF_PARSE) == HFILE_ERROR ||
        lstrcmpi(ofDest.szPathName, ofSource.szPathName) == 0) {
        return;
    }
    copy_file(path, dest);
    StorePath(dest, lpszOut);

    const std::string pictureSource = MakePath(parts.drive, parts.dir, parts.fname, ".bmp");
    const std::string pictureDest = MakePath("", moviePath, parts.fname, ".bmp");
    if (pictureSource.size() <= kMaxPathChars && pictureDest.size() <= kMaxPathChars) {
        copy_file(pictureSource, pictureDest);
    }
}
