// CMovie, CMovieList and the reel file's reader and writer.
#include "reels/Movie.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <mmsystem.h>

#include "pictures/Dib.h"
#include "reels/ClipCopy.h"
#include "reels/Library.h"
#include "reels/Paths.h"
#include "settings/Settings.h"

IMPLEMENT_SERIAL(CMovie, CObject, 0)
IMPLEMENT_SERIAL(CMovieList, CObList, 0)

namespace {

// Bytes moved between a reel file and its archive at a time.
constexpr int kArchiveBufferSize = 16384;
// The longest string the archive format carries for the class library's strings; a path
// length beyond it is not a path that was ever written.
constexpr DWORD kMaxStoredString = 0x7FFF;

LPSTR duplicate(LPCSTR s) {
    const size_t n = std::strlen(s);
    auto* p = new char[n + 1];
    std::memcpy(p, s, n + 1);
    return p;
}

// True when the clip lies in the movie folder (the MoviePath setting), whose clips may
// have their pictures made.
bool InMovieFolder(const PathParts& parts) {
    char szMovies[kMaxPathChars + 1] = "";
    GetPrivateProfileString(SettingsSection(), "MoviePath", "", szMovies, sizeof szMovies,
                            SettingsFile());
    std::string movies = szMovies;
    std::string dir = parts.drive + parts.dir;
    while (!movies.empty() && movies.back() == '\\')
        movies.pop_back();
    while (!dir.empty() && dir.back() == '\\')
        dir.pop_back();
    return !movies.empty() && lstrcmpi(movies.c_str(), dir.c_str()) == 0;
}

// Where the picture of a clip on a video folder is kept when none lies beside it: the
// program's own folder of pictures, one file per clip named after its long path, so that
// nothing is ever written into the user's folders.
std::string CachedPicturePath(LPCSTR lpszClip) {
    std::string key = LongPathOr(lpszClip, 2 * kMaxPathChars);
    AnsiUpperBuff(key.data(), static_cast<UINT>(key.size()));
    uint32_t hash = 2166136261u; // 32-bit FNV-1a
    for (unsigned char c : key) {
        hash = (hash ^ c) * 16777619u;
    }
    char szWindows[kMaxPathChars + 1] = "C";
    GetWindowsDirectory(szWindows, sizeof szWindows);
    char name[9];
    wsprintf(name, "%08lX", static_cast<DWORD>(hash));
    const std::string folder = std::string(1, szWindows[0]) + ":\\VANTLE\\PICTURES";
    return MakePath("", folder, name, ".bmp");
}

// Makes the folder of a picture path and the one above it where they are missing. Once a
// run for each folder that is there afterwards: a clip without its picture asks at every
// drawing until the picture is written.
void MakePictureFolder(const std::string& picture) {
    const PathParts parts = SplitPath(picture);
    std::string folder = parts.drive + parts.dir;
    while (!folder.empty() && folder.back() == '\\') {
        folder.pop_back();
    }
    static std::set<std::string> made;
    std::string key = folder;
    AnsiUpperBuff(key.data(), static_cast<UINT>(key.size()));
    if (made.count(key) != 0) {
        return;
    }
    const size_t up = folder.rfind('\\');
    if (up != std::string::npos) {
        CreateDirectory(folder.substr(0, up).c_str(), nullptr);
    }
    CreateDirectory(folder.c_str(), nullptr);
    if (GetLongPathName(folder.c_str(), nullptr, 0) != 0) {
        made.insert(key); // there now (made, or made before): not asked for again
    }
}

} // namespace

CMovie::CMovie() = default;

CMovie::CMovie(LPCSTR lpszPath) {
    if (lpszPath != nullptr && *lpszPath != '\0') {
        m_lpszPath = duplicate(lpszPath);
    }
}

CMovie::CMovie(const CMovie& src) : CObject(src) {
    if (src.m_lpszPath != nullptr && *src.m_lpszPath != '\0') {
        m_lpszPath = duplicate(src.m_lpszPath);
    }
    m_pPicture = new CDib;
    if (src.m_pPicture != nullptr) {
        m_pPicture->CopyFrom(*src.m_pPicture);
    }
}

CMovie::~CMovie() {
    delete[] m_lpszPath;
    delete m_pPicture;
}

const std::string& CMovie::GetDisplayName() {
    if (m_strDisplayName.empty() && m_lpszPath != nullptr) {
        const std::string full = LongPathOr(m_lpszPath, 2 * kMaxPathChars);
        m_strDisplayName = full.substr(full.rfind('\\') + 1);
    }
    return m_strDisplayName;
}

void CMovie::DrawPicture(HDC hdc, int x, int y) {
    if (m_pPicture != nullptr && m_pPicture->IsValid()) {
        m_pPicture->Draw(hdc, x, y, FALSE);
        return;
    }
    const PathParts parts = SplitPath(m_lpszPath ? m_lpszPath : "");
    if (m_lpszPath != nullptr) {
        // Tried at every drawing, so a picture that appears later is picked up.
        std::string picture = MakePath(parts.drive, parts.dir, parts.fname, ".bmp");
        delete m_pPicture;
        m_pPicture = new CDib(picture.size() <= kMaxPathChars ? picture.c_str() : nullptr);
        const bool onVideoFolder = IsOnVideoFolder(m_lpszPath) != FALSE;
        if (!m_pPicture->IsValid() && onVideoFolder) {
            picture = CachedPicturePath(m_lpszPath);
            delete m_pPicture;
            m_pPicture = new CDib(picture.c_str());
        }
        if (m_pPicture->IsValid()) {
            m_pPicture->Draw(hdc, x, y, FALSE);
            return;
        }
        // A clip of the movie folder or of a video folder without its picture gets one
        // made from the clip, in the background: the window is repainted when it is
        // written.
        if (picture.size() <= kMaxPathChars && (onVideoFolder || InMovieFolder(parts))) {
            if (onVideoFolder) {
                MakePictureFolder(picture); // made once a picture is asked for
            }
            mciMakeClipPicture(m_lpszPath, picture.c_str(), kPictureWidth, kPictureHeight,
                               WindowFromDC(hdc));
        }
    }
    RECT rc{static_cast<INT>(x), static_cast<INT>(y), static_cast<INT>(x + kPictureWidth),
            static_cast<INT>(y + kPictureHeight)};
    FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The clip's long name where it has one, not the short alias the list holds.
    const std::string name = m_lpszPath ? GetDisplayName() : parts.fname + parts.ext;
    // The name inside the box, centred and wrapped, and the box framed: a name at the
    // box's top edge would read as the caption of the picture above it.
    FrameRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    RECT rcText = rc;
    InflateRect(&rcText, -4, -4);
    RECT rcCalc = rcText;
    const UINT nFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    const INT cyText = DrawText(hdc, name.c_str(), -1, &rcCalc, nFormat | DT_CALCRECT);
    if (cyText < rcText.bottom - rcText.top)
        rcText.top = static_cast<INT>(rcText.top + (rcText.bottom - rcText.top - cyText) / 2);
    // A name too long for the box is cut at its edges, not drawn over the next cell.
    const INT nSaved = SaveDC(hdc);
    SetBkMode(hdc, TRANSPARENT);
    IntersectClipRect(hdc, rcText.left, rcText.top, rcText.right, rcText.bottom);
    DrawText(hdc, name.c_str(), -1, &rcText, nFormat);
    RestoreDC(hdc, nSaved);
}

void CMovie::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        char path[kMaxPathChars + 1] = "";
        CopyToMovieDirectory(m_lpszPath ? m_lpszPath : "", path);
        const size_t n = std::strlen(path);
        WriteStringLength(ar, static_cast<DWORD>(n));
        ar.Write(path, static_cast<UINT>(n));
        return;
    }
    const DWORD n = ReadStringLength(ar);
    if (n > kMaxPathChars) {
        // Every user of a clip holds its path in a 260-byte buffer, so this entry cannot be
        // taken in; the rest of the file may well be sound. The text is passed over and the
        // clip stays without a path, which the list reads as "leave this one out". A length
        // beyond what any string of the format holds is no path at all.
        if (n > kMaxStoredString) {
            AfxThrowArchiveException(CArchiveException::generic);
        }
        char chunk[256];
        for (DWORD done = 0; done < n;) {
            const UINT want = static_cast<UINT>(std::min<DWORD>(sizeof chunk, n - done));
            if (ar.Read(chunk, want) != want) {
                AfxThrowArchiveException(CArchiveException::endOfFile);
            }
            done += want;
        }
        delete[] m_lpszPath;
        m_lpszPath = nullptr;
        return;
    }
    char path[kMaxPathChars + 1];
    if (ar.Read(path, static_cast<UINT>(n)) != n) {
        AfxThrowArchiveException(CArchiveException::endOfFile);
    }
    path[n] = '\0';
    delete[] m_lpszPath;
    m_lpszPath = new char[n + 1];
    std::memcpy(m_lpszPath, path, n + 1);
}

CMovieList::~CMovieList() {
    while (!IsEmpty()) {
        delete static_cast<CMovie*>(RemoveHead());
    }
}

void CMovieList::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(GetCount());
        for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
            ar.WriteObject(GetNext(pos));
        }
        return;
    }
    WORD nCount = 0;
    ar >> nCount;
    // Entries left out (a path too long to take in) live until the whole list is read: a
    // later reference to one of them points at it through the archive.
    std::vector<std::unique_ptr<CMovie>> leftOut;
    while (nCount-- > 0) {
        BOOL bReference = FALSE;
        CObject* pOb = ar.ReadObject(RUNTIME_CLASS(CMovie), &bReference);
        if (pOb == nullptr) {
            // A list never holds an empty entry; one in the data means damage.
            AfxThrowArchiveException(CArchiveException::badIndex);
        }
        auto* pMovie = static_cast<CMovie*>(pOb);
        if (bReference) {
            pMovie = new CMovie(*pMovie);
        }
        if (pMovie->m_lpszPath == nullptr) {
            if (!bReference) {
                leftOut.emplace_back(pMovie);
            } else {
                delete pMovie;
            }
            continue;
        }
        AddTail(pMovie);
    }
}

void WriteClipList(CFile* pFile, CMovieList* pList) {
    CArchive ar(pFile, CArchive::store, kArchiveBufferSize);
    try {
        ar.WriteObject(pList);
        ar.Close();
    } catch (...) {
        ar.Abort();
        throw;
    }
}

CMovieList* ReadClipList(CFile* pFile) {
    CArchive ar(pFile, CArchive::load, kArchiveBufferSize);
    CObject* pOb = ar.ReadObject(RUNTIME_CLASS(CMovieList));
    if (pOb == nullptr) {
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
    ar.Abort(); // nothing to give back: the file is closed by the caller
    return static_cast<CMovieList*>(pOb);
}

void SaveClipList(LPCSTR lpszPath, CMovieList* pList) {
    CFile file;
    CFileException error;
    if (!file.Open(lpszPath, CFile::modeCreate | CFile::modeWrite | CFile::modeReplace, &error)) {
        throw error;
    }
    WriteClipList(&file, pList); // on a throw, the file's destructor drops the temporary
    file.Close();
}
