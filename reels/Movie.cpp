// CMovie, CMovieList and the reel file's reader and writer.
#include "reels/Movie.h"

#include <cstring>
#include <string>

#include "pictures/Dib.h"
#include "reels/ClipCopy.h"
#include "reels/Paths.h"

IMPLEMENT_SERIAL(CMovie, CObject, 0)
IMPLEMENT_SERIAL(CMovieList, CObList, 0)

namespace {

// Bytes moved between a reel file and its archive at a time.
constexpr int kArchiveBufferSize = 16384;

LPSTR duplicate(LPCSTR s) {
    const size_t n = std::strlen(s);
    auto* p = new char[n + 1];
    std::memcpy(p, s, n + 1);
    return p;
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

void CMovie::DrawPicture(HDC hdc, int x, int y) {
    if (m_pPicture != nullptr && m_pPicture->IsValid()) {
        m_pPicture->Draw(hdc, x, y, FALSE);
        return;
    }
    const PathParts parts = SplitPath(m_lpszPath ? m_lpszPath : "");
    if (m_lpszPath != nullptr) {
        // Tried at every drawing, so a picture that appears later is picked up.
        const std::string picture = MakePath(parts.drive, parts.dir, parts.fname, ".bmp");
        delete m_pPicture;
        m_pPicture = new CDib(picture.size() <= kMaxPathChars ? picture.c_str() : nullptr);
        if (m_pPicture->IsValid()) {
            m_pPicture->Draw(hdc, x, y, FALSE);
            return;
        }
    }
    RECT rc{static_cast<INT>(x), static_cast<INT>(y), static_cast<INT>(x + kPictureWidth),
            static_cast<INT>(y + kPictureHeight)};
    FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const std::string name = parts.fname + parts.ext;
    DrawText(hdc, name.c_str(), -1, &rc, DT_VCENTER);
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
    // Every user of a clip holds its path in a 260-byte buffer: a longer one is damage.
    if (n > kMaxPathChars) {
        AfxThrowArchiveException(CArchiveException::generic);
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
    while (nCount-- > 0) {
        BOOL bReference = FALSE;
        CObject* pOb = ar.ReadObject(RUNTIME_CLASS(CMovie), &bReference);
        if (pOb == nullptr) {
            // A list never holds an empty entry; one in the data means damage.
            AfxThrowArchiveException(CArchiveException::badIndex);
        }
        if (bReference) {
            pOb = new CMovie(*static_cast<CMovie*>(pOb));
        }
        AddTail(pOb);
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
