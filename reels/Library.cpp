// LoadClipList, ReadCatalogue, ScanMovieDirectory and the DOS search they use.
#include "reels/Library.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <windows.h>

#include "classlib/cstring.h"
#include "classlib/winapp.h"
#include "dosfind.h"
#include "reels/Movie.h"
#include "reels/Paths.h"
#include "settings/Settings.h"

namespace {

constexpr UINT kStrArchiveDamaged = 500;
constexpr UINT kStrFileDamaged = 501;
constexpr LPCSTR kMciExtensions = "mci extensions";
constexpr LPCSTR kDefaultCaption = "Vantle Screen Saver";
// How deep below a video folder clips are looked for: a camera's DCIM\100MEDIA is two
// down, a year\month\event archive three.
constexpr int kVideoFolderDepth = 4;

ReelErrorProc g_errorProc = ShowReelError;

// size counts the terminator, so 260 yields at most 259 characters. The buffer is then cut to the
// returned length, which keeps its zero padding out of the string.
std::string setting(LPCSTR key, LPCSTR def, int size) {
    std::string buffer(static_cast<size_t>(size), '\0');
    const INT n = GetPrivateProfileString(SettingsSection(), key, def, buffer.data(),
                                          static_cast<INT>(size), SettingsFile());
    buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buffer;
}

// A key with nothing after the equals sign counts as no device. Only the first character is
// tested, so a long value cut to the buffer gives the same answer.
bool has_device(const std::string& ext) {
    char device[256] = "";
    GetProfileString(kMciExtensions, ext.c_str(), "", device, 256);
    return device[0] != '\0';
}

// The extensions that have a device in [mci extensions], read once for a whole
// directory scan (upper case, without the dot).
class DeviceTable {
public:
    DeviceTable() {
        // The keys of the section, each zero-terminated, the list ended by a second zero.
        std::vector<char> keys(4096);
        for (;;) {
            const INT n = GetProfileString(kMciExtensions, nullptr, "", keys.data(),
                                           static_cast<INT>(keys.size()));
            // A list that does not fit comes back cut with a length of size - 2: 4094 from 4096
            // bytes leads to another round with 8192. Growth ends at 16384 bytes, and a list still
            // longer is used as far as it was read.
            if (n < static_cast<INT>(keys.size()) - 2 || keys.size() >= 0x4000) {
                break;
            }
            keys.resize(keys.size() * 2);
        }
        keys.back() = '\0';
        for (const char* key = keys.data(); *key != '\0'; key += std::strlen(key) + 1) {
            // Passing a null key returned names only, so each name needs a second lookup for its
            // value.
            if (has_device(key)) {
                m_extensions.insert(upper(key));
            }
        }
    }
    // Both the stored keys and the question go through upper, so "avi" in the section matches a
    // file's "AVI".
    bool has(const std::string& ext) const { return m_extensions.count(upper(ext)) != 0; }

private:
    static std::string upper(std::string s) {
        AnsiUpperBuff(s.data(), static_cast<UINT>(s.size()));
        return s;
    }
    std::unordered_set<std::string> m_extensions;
};

bool file_exists(const std::string& path) {
    // OF_EXIST opens and closes the file again, so there is no handle to release here.
    OFSTRUCT of{};
    return path.size() <= kMaxPathChars && OpenFile(path.c_str(), &of, OF_EXIST) != HFILE_ERROR;
}

std::string windows_directory(int size) {
    std::string buffer(static_cast<size_t>(size), '\0');
    const UINT n = GetWindowsDirectory(buffer.data(), static_cast<UINT>(size));
    // With too small a buffer the call returns the size it needs, not the length copied, hence the
    // cap. A failure returns 0 and gives an empty string.
    buffer.resize(std::min<size_t>(n, static_cast<size_t>(size - 1)));
    return buffer;
}

// The long file name and extension of a clip path, in upper case. Long names, because
// the copies keep the disc's long names while their aliases follow the folder they are
// in: another file's alias there says nothing about the disc's clip.
std::string clip_name(const CMovie& movie) {
    const PathParts parts = SplitPath(LongPathOr(movie.m_lpszPath ? movie.m_lpszPath : "", 1024));
    std::string name = parts.fname + parts.ext;
    AnsiUpperBuff(name.data(), static_cast<UINT>(name.size()));
    return name;
}

// Takes out of the CD-ROM's clips those whose long name the movie directory lists: the
// clips copied from the disc into the movie directory keep their names, and a clip shows
// once.
// The same goes for a CD-ROM path that names the movie directory itself.
void LeaveOutNamesOf(const CMovieList& movieClips, CMovieList& cdromClips) {
    if (cdromClips.IsEmpty()) {
        return; // nothing to leave out: no long name of the movie folder is looked up
    }
    std::unordered_set<std::string> names;
    for (POSITION pos = movieClips.GetHeadPosition(); pos != nullptr;) {
        names.insert(clip_name(*movieClips.GetMovieAt(pos)));
        movieClips.GetNext(pos);
    }
    for (POSITION pos = cdromClips.GetHeadPosition(); pos != nullptr;) {
        const POSITION here = pos;
        CMovie* pMovie = cdromClips.GetMovieAt(pos);
        cdromClips.GetNext(pos);
        if (names.count(clip_name(*pMovie)) != 0) {
            cdromClips.RemoveAt(here);
            delete pMovie;
        }
    }
}

// Appends the clips of a directory: normal files whose extension is in devices, without
// the ones that have a sibling with the preferred extension, in the order the directory
// lists them.
void scan_files(LPCSTR lpszDir, CMovieList* pList, const DeviceTable& devices,
                const std::string& preferred) {
    const std::string pattern = MakePath("", lpszDir, "*", "*");
    if (pattern.size() > kMaxPathChars) {
        return;
    }
    DOSFINDDTA dta{};
    char name[260];
    for (WORD err = DosFindFirst(name, pattern.c_str(), _A_NORMAL, &dta); err == 0;
         err = DosFindNext(name, &dta)) {
        const std::string path = MakePath("", lpszDir, name, "");
        if (path.size() > kMaxPathChars) {
            continue;
        }
        const PathParts parts = SplitPath(path);
        if (parts.ext.size() < 2 || !devices.has(parts.ext.substr(1))) {
            continue;
        }
        if (!preferred.empty() && lstrcmpi(preferred.c_str(), parts.ext.c_str()) != 0 &&
            file_exists(MakePath(parts.drive, parts.dir, parts.fname, preferred))) {
            continue;
        }
        pList->AddTail(new CMovie(path.c_str()));
    }
}

// Appends the clips of a directory as scan_files does, then those of each of its
// subfolders (in name order, hidden ones left out) down to nDepth levels below it.
void ScanVideoFolder(LPCSTR lpszDir, CMovieList* pList, int nDepth, const DeviceTable& devices,
                     const std::string& preferred) {
    scan_files(lpszDir, pList, devices, preferred);
    if (nDepth <= 0) {
        return;
    }
    const std::string pattern = MakePath("", lpszDir, "*", "*");
    if (pattern.size() > kMaxPathChars) {
        return;
    }
    // The subfolders' names first, so that no search is open while a subfolder is walked.
    std::vector<std::string> folders;
    DOSFINDDTA dta{};
    char name[260];
    for (WORD err = DosFindFirst(name, pattern.c_str(), _A_SUBDIR, &dta); err == 0;
         err = DosFindNext(name, &dta)) {
        if ((dta.attrib & _A_SUBDIR) != 0 && std::strcmp(name, ".") != 0 &&
            std::strcmp(name, "..") != 0) {
            folders.emplace_back(name);
        }
    }
    for (const std::string& folder : folders) {
        const std::string path = MakePath("", lpszDir, folder, "");
        if (path.size() + 1 <= kMaxPathChars) {
            ScanVideoFolder(path.c_str(), pList, nDepth - 1, devices, preferred);
        }
    }
}

// The roots of the drives that hold the user's video folders ("V:\\" and so on), in the
// order the library lists them.
std::vector<std::string> video_roots() {
    std::vector<char> list(GetVideoFolders(nullptr, 0));
    GetVideoFolders(list.data(), static_cast<UINT>(list.size()));
    std::vector<std::string> roots;
    for (const char* root = list.data(); *root != '\0'; root += std::strlen(root) + 1) {
        roots.emplace_back(root);
    }
    return roots;
}

// Appends the clips of the user's video folders (GetVideoFolders), each with its
// subfolders, ScanVideoFolder's way. The devices and the preferred extension are read
// once for the whole walk, not once for each folder.
void AppendVideoFolders(CMovieList* pList) {
    const std::vector<std::string> roots = video_roots();
    if (roots.empty()) {
        return; // no video folder: nothing to scan, no settings to read
    }
    const std::string preferred = setting("PreferredExt", "", 256);
    const DeviceTable devices;
    for (const std::string& root : roots) {
        ScanVideoFolder(root.c_str(), pList, kVideoFolderDepth, devices, preferred);
    }
}

} // namespace

void ShowReelError(UINT nStringId) {
    CString text;
    text.LoadString(nStringId);
    LPCSTR caption = AfxGetAppName();
    if (caption == nullptr || *caption == '\0') {
        caption = kDefaultCaption; // before the application object names itself
    }
    MessageBox(GetActiveWindow(), text, caption, MB_ICONEXCLAMATION);
}

// Null selects the default, so g_errorProc is never null and LoadClipList can call it without a
// test.
ReelErrorProc SetReelErrorProc(ReelErrorProc pfnReport) {
    ReelErrorProc old = g_errorProc;
    g_errorProc = pfnReport ? pfnReport : ShowReelError;
    return old;
}

CMovieList* LoadClipList(LPCSTR lpszKey, BOOL bReportErrors) {
    if (lpszKey != nullptr) {
        std::string path = setting(lpszKey, "", 260);
        if (path.empty()) {
            path = MakePath("", windows_directory(260), "Movie", "Lst");
        }
        CFile file;
        if (path.size() > kMaxPathChars || !file.Open(path.c_str(), CFile::modeRead)) {
            return new CMovieList;
        }
        CMovieList* pList = nullptr;
        UINT nError = 0;
        try {
            pList = ReadClipList(&file);
        } catch (const CArchiveException&) {
            nError = kStrArchiveDamaged;
        } catch (const CFileException&) {
            nError = kStrFileDamaged;
        }
        file.Abort(); // opened for reading: nothing to lose
        if (nError != 0 && bReportErrors) {
            g_errorProc(nError);
        }
        return pList ? pList : new CMovieList;
    }

    std::string moviePath = setting("MoviePath", "", 256);
    if (moviePath.empty()) {
        moviePath = windows_directory(256);
    }
    const std::string cdromPath = setting("CDROMPath", "", 256);

    // The movie directory's clips and the CD-ROM directory's, each from its catalogue or
    // its listing; the CD-ROM's catalogue, when the movie directory has none, leads.
    std::unique_ptr<CMovieList> movieClips(ReadCatalogue(moviePath.c_str()));
    std::unique_ptr<CMovieList> cdromClips;
    const bool movieCovered = movieClips != nullptr;
    if (!movieCovered && !cdromPath.empty()) {
        cdromClips.reset(ReadCatalogue(cdromPath.c_str()));
    }
    const bool cdromCovered = cdromClips != nullptr;
    if (!movieCovered) {
        movieClips = std::make_unique<CMovieList>();
        ScanMovieDirectory(moviePath.c_str(), movieClips.get());
    }
    if (!cdromCovered) {
        cdromClips = std::make_unique<CMovieList>();
        if (!cdromPath.empty()) {
            ScanMovieDirectory(cdromPath.c_str(), cdromClips.get());
        }
    }
    LeaveOutNamesOf(*movieClips, *cdromClips);
    // Whichever list leads, the video folders' clips come after both.
    if (cdromCovered) {
        cdromClips->AddTail(movieClips.get());
        movieClips->RemoveAll(); // the clips belong to the CD-ROM's list now
        movieClips.swap(cdromClips);
    } else {
        movieClips->AddTail(cdromClips.get());
        cdromClips->RemoveAll();
    }
    AppendVideoFolders(movieClips.get());
    return movieClips.release();
}

BOOL IsClipName(LPCSTR lpszName) {
    const PathParts parts = SplitPath(lpszName ? lpszName : "");
    return parts.ext.size() >= 2 && has_device(parts.ext.substr(1)) ? TRUE : FALSE;
}

BOOL IsOnVideoFolder(LPCSTR lpszPath) {
    if (lpszPath == nullptr || lpszPath[0] == '\0' || lpszPath[1] != ':') {
        return FALSE;
    }
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(lpszPath[0])));
    for (const std::string& root : video_roots()) {
        if (root[0] == drive) {
            return TRUE;
        }
    }
    return FALSE;
}

CMovieList* ReadCatalogue(LPCSTR lpszDir) {
    // The name follows the installed devices: "moviea.vcl" with avi alone, "movieam.vcl" with
    // both, "movie.vcl" with neither.
    std::string name = "movie";
    if (has_device("avi")) {
        name += 'a';
    }
    if (has_device("mpg")) {
        name += 'm';
    }
    const std::string catalogueDir = setting(lpszDir, lpszDir, 261);
    const std::string path = MakePath("", catalogueDir, name, "vcl");
    if (!file_exists(path)) {
        return nullptr;
    }
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead)) {
        return nullptr;
    }
    CMovieList* pList = nullptr;
    // Damage is not reported here: pList stays null, and LoadClipList turns to another source as
    // if there were no catalogue.
    try {
        pList = ReadClipList(&file);
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    }
    file.Abort();
    if (pList == nullptr) {
        return nullptr;
    }
    // Only the names count: the clips are where the catalogue was asked for.
    for (POSITION pos = pList->GetHeadPosition(); pos != nullptr;) {
        const POSITION here = pos;
        CMovie* pMovie = static_cast<CMovie*>(pList->GetNext(pos));
        const PathParts parts = SplitPath(pMovie->m_lpszPath ? pMovie->m_lpszPath : "");
        // With lpszDir "D:\MOVIES", an entry stored as E:\CLIPS\SURF.AVI becomes
        // D:\MOVIES\SURF.AVI.
        const std::string rerooted = MakePath("", lpszDir, parts.fname, parts.ext);
        // An entry without a name, or named "." or "..", would name the directory itself
        // or its parent once re-rooted.
        const std::string name = parts.fname + parts.ext;
        // SplitPath turns ".." into "." and ".", so the test needs the joined name. An empty name
        // also gives npos, and one search covers all these cases.
        if (rerooted.size() > kMaxPathChars || name.find_first_not_of('.') == std::string::npos) {
            pList->RemoveAt(here);
            delete pMovie;
            continue;
        }
        delete[] pMovie->m_lpszPath;
        // The old buffer fits its own path exactly and the new path may be longer, so it is
        // replaced, not overwritten.
        pMovie->m_lpszPath = new char[rerooted.size() + 1];
        lstrcpy(pMovie->m_lpszPath, rerooted.c_str());
    }
    return pList;
}

void ScanMovieDirectory(LPCSTR lpszDir, CMovieList* pList) {
    scan_files(lpszDir, pList, DeviceTable(), setting("PreferredExt", "", 256));
}

WORD DosFindFirst(LPSTR lpszOut, LPCSTR lpszPattern, WORD wAttributes, LPVOID lpDta) {
    char oem[260];
    // The conversion works in place, so it is done on a copy, cut to 259 characters, and the
    // caller's pattern stays as it was.
    lstrcpyn(oem, lpszPattern, sizeof oem);
    AnsiToOem(oem, oem);
    const WORD err = Int21FindFirst(oem, wAttributes, lpDta);
    if (err == 0 && lpszOut != nullptr) {
        OemToAnsi(static_cast<DOSFINDDTA*>(lpDta)->name, lpszOut);
    }
    return err;
}

// Needs the lpDta that a successful DosFindFirst filled. On an error lpszOut keeps its earlier
// contents.
WORD DosFindNext(LPSTR lpszOut, LPVOID lpDta) {
    const WORD err = Int21FindNext(lpDta);
    if (err == 0 && lpszOut != nullptr) {
        OemToAnsi(static_cast<DOSFINDDTA*>(lpDta)->name, lpszOut);
    }
    return err;
}
