// CArchive: buffered little-endian stream with object and class tags.
#include "classlib/archive.h"

#include <algorithm>
#include <cstring>

#include "classlib/file.h"

namespace {

// Turns values, strings and object graphs into bytes and back through one buffer over a CFile, in
// the single direction chosen at construction. The stream operators go through Write and
// EnsureRead, which empty or refill the buffer when the cursor meets m_lpBufMax. WriteObject and
// ReadObject use 16-bit tags and number classes and objects in one shared sequence, so a repeat is
// stored as its number alone. Both directions must therefore number in the same order: m_storeMap
// leads from pointer to number, m_loadArray from number to pointer. When storing, call Close to
// learn of a failed last write.
constexpr WORD kNullTag = 0x0000;
constexpr WORD kNewClassTag = 0xFFFF;
// The high bit marks a class number: 0x8001 names class 1, while plain 0x0002 refers back to
// object 2.
constexpr WORD kClassTag = 0x8000;
// Numbers stay below this value: handing out a number that would bring the next one
// here fails with badIndex.
constexpr UINT kMaxMapCount = 0x7FFF;
constexpr int kMinBufSize = 128;
// A string is read in pieces of this size, so that a claimed length far beyond the data
// costs no more memory than the data itself.
constexpr DWORD kStringChunk = 4096;

} // namespace

// A caller's buffer is used only if it has at least kMinBufSize bytes, and it must then outlive
// the archive. With nBufSize 64 it is ignored and the archive allocates 128 bytes of its own.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_pFile(pFile), m_bLoading((nMode & load) != 0),
      m_bNoFlushOnDelete((nMode & bNoFlushOnDelete) != 0) {
    m_nBufSize = static_cast<UINT>(std::max(nBufSize, kMinBufSize));
    if (lpBuf != nullptr && nBufSize >= kMinBufSize) {
        m_lpBufStart = static_cast<BYTE*>(lpBuf);
    } else {
        m_ownBuffer = std::make_unique<BYTE[]>(m_nBufSize);
        m_lpBufStart = m_ownBuffer.get();
    }
    m_lpBufCur = m_lpBufStart;
    // For loading, equal pointers mean that nothing is buffered, so the first Read refills. For
    // storing, m_lpBufMax is the end of the free room.
    m_lpBufMax = m_bLoading ? m_lpBufStart : m_lpBufStart + m_nBufSize;
    if (m_bLoading) {
        m_loadArray.push_back({nullptr, nullptr}); // number 0: the null object
    }
}

CArchive::~CArchive() {
    if (!m_bClosed && !m_bLoading && !m_bNoFlushOnDelete && m_pFile != nullptr) {
        try {
            Flush();
        } catch (const CException&) {
            // A destructor cannot report; callers that care call Close.
        }
    }
}

// Copies across as many refills as it takes. The result is below nMax only when the data ends,
// which EnsureRead turns into an exception.
UINT CArchive::Read(void* lpBuf, UINT nMax) {
    if (!m_bLoading) {
        AfxThrowArchiveException(CArchiveException::writeOnly);
    }
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nMax) {
        if (m_lpBufCur == m_lpBufMax) {
            FillBuffer(nMax - done);
            if (m_lpBufCur == m_lpBufMax) {
                break; // the end of the data
            }
        }
        const UINT n = std::min<UINT>(nMax - done, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
        std::memcpy(out + done, m_lpBufCur, n);
        m_lpBufCur += n;
        done += n;
    }
    return done;
}

// Overwrites the buffer from its start, so it may run only when the buffered bytes are used up, as
// Read makes sure. A read of zero bytes sets m_bEndOfFile, and the file is not asked again until
// Flush clears it.
void CArchive::FillBuffer(UINT) {
    if (m_bEndOfFile || m_pFile == nullptr) {
        return;
    }
    const UINT n = m_pFile->Read(m_lpBufStart, static_cast<UINT>(m_nBufSize));
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + n;
    if (n == 0) {
        m_bEndOfFile = true;
    }
}

void CArchive::EnsureRead(void* lpBuf, UINT n) {
    if (Read(lpBuf, n) != n) {
        AfxThrowArchiveException(CArchiveException::endOfFile);
    }
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
    if (m_bLoading) {
        AfxThrowArchiveException(CArchiveException::readOnly);
    }
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    while (nMax > 0) {
        // Checked before copying, so data that exactly fills the buffer waits there until a later
        // call flushes it.
        if (m_lpBufCur == m_lpBufMax) {
            Flush();
        }
        const UINT n = std::min<UINT>(nMax, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
        std::memcpy(m_lpBufCur, in, n);
        m_lpBufCur += n;
        in += n;
        nMax = static_cast<UINT>(nMax - n);
    }
}

void CArchive::Flush() {
    if (m_pFile == nullptr) {
        return;
    }
    if (m_bLoading) {
        // Give back what was read ahead, so the file stands just after the archive's data.
        const LONG ahead = static_cast<LONG>(m_lpBufMax - m_lpBufCur);
        // With 100 bytes buffered and 30 used, ahead is 70 and the file moves back by 70.
        if (ahead != 0) {
            m_pFile->Seek(-ahead, CFile::current);
        }
        m_lpBufCur = m_lpBufMax = m_lpBufStart;
        m_bEndOfFile = false;
    } else {
        const UINT n = static_cast<UINT>(m_lpBufCur - m_lpBufStart);
        // Reset first: after a failed write the buffered bytes are gone either way.
        m_lpBufCur = m_lpBufStart;
        if (n != 0) {
            m_pFile->Write(m_lpBufStart, n);
        }
    }
}

// Flush has to come first, because it does nothing once m_pFile is null. If it throws while
// storing, the archive still counts as open, but the destructor's own Flush then finds the buffer
// empty.
void CArchive::Close() {
    Flush();
    m_bClosed = true;
    m_pFile = nullptr;
}

// Drops unwritten bytes; when loading, the file stays where the last refill left it.
void CArchive::Abort() {
    m_bClosed = true;
    m_pFile = nullptr;
}

CArchive& CArchive::operator<<(BYTE by) {
    Write(&by, 1);
    return *this;
}

CArchive& CArchive::operator<<(WORD w) {
    // The shifts fix the byte order on any host: 0x1234 goes out as 34 12.
    const BYTE b[2] = {static_cast<BYTE>(w), static_cast<BYTE>(w >> 8)};
    Write(b, 2);
    return *this;
}

CArchive& CArchive::operator<<(SHORT n) {
    return *this << static_cast<WORD>(n);
}

CArchive& CArchive::operator<<(DWORD dw) {
    const BYTE b[4] = {static_cast<BYTE>(dw), static_cast<BYTE>(dw >> 8),
                       static_cast<BYTE>(dw >> 16), static_cast<BYTE>(dw >> 24)};
    Write(b, 4);
    return *this;
}

CArchive& CArchive::operator<<(LONG l) {
    return *this << static_cast<DWORD>(l);
}

CArchive& CArchive::operator>>(BYTE& by) {
    EnsureRead(&by, 1);
    return *this;
}

CArchive& CArchive::operator>>(WORD& w) {
    BYTE b[2];
    EnsureRead(b, 2);
    w = static_cast<WORD>(b[0] | (b[1] << 8));
    return *this;
}

CArchive& CArchive::operator>>(SHORT& n) {
    WORD w = 0;
    *this >> w;
    n = static_cast<SHORT>(w);
    return *this;
}

CArchive& CArchive::operator>>(DWORD& dw) {
    BYTE b[4];
    EnsureRead(b, 4);
    // Widened before shifting, since a byte promoted to int and shifted by 24 could run into the
    // sign bit.
    dw = static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) |
         (static_cast<DWORD>(b[2]) << 16) | (static_cast<DWORD>(b[3]) << 24);
    return *this;
}

CArchive& CArchive::operator>>(LONG& l) {
    DWORD dw = 0;
    *this >> dw;
    l = static_cast<LONG>(dw);
    return *this;
}

// The highest number handed out is 0x7FFD. That leaves bit 15 free for kClassTag and keeps a
// tagged class number from looking like kNewClassTag.
UINT CArchive::NextNumber() {
    if (m_nMapCount + 1 >= kMaxMapCount) {
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
    return m_nMapCount++;
}

// A class gets its number after its description is written, and ReadClassTag follows the same
// order. One with kNoSchema is refused before anything of it is written.
void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
    if (pClassRef->m_wSchema == kNoSchema) {
        AfxThrowArchiveException(CArchiveException::badClass);
    }
    auto it = m_storeMap.find(pClassRef);
    if (it != m_storeMap.end()) {
        *this << static_cast<WORD>(kClassTag | it->second);
        return;
    }
    *this << kNewClassTag;
    pClassRef->Store(*this);
    m_storeMap.emplace(pClassRef, NextNumber());
}

// Objects are recognised by address, so they must stay alive until storing ends. If a class is
// number 1, its first object is 2; a second object of that class is written with tag 0x8001 and
// becomes 3, and a repeat of the first is just 0x0002.
void CArchive::WriteObject(const CObject* pOb) {
    if (pOb == nullptr) {
        *this << kNullTag;
        return;
    }
    auto it = m_storeMap.find(pOb);
    if (it != m_storeMap.end()) {
        *this << static_cast<WORD>(it->second);
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    // Numbered before Serialize, so an object that points back here, even in a cycle, writes a
    // reference and the recursion ends.
    m_storeMap.emplace(pOb, NextNumber());
    // Storing does not change the object's state; Serialize is one function for both
    // directions, hence the cast.
    const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema) {
    WORD tag = 0;
    *this >> tag;
    return ReadClassTag(tag, pClassRefRequested, pSchema);
}

// Works on a tag already taken from the stream, because ReadObject must look at the tag before it
// knows that a class follows.
CRuntimeClass* CArchive::ReadClassTag(WORD tag, const CRuntimeClass* pClassRefRequested,
                                      UINT* pSchema) {
    CRuntimeClass* pClass = nullptr;
    UINT nSchema = 0;
    if (tag == kNewClassTag) {
        pClass = CRuntimeClass::Load(*this, &nSchema);
        if (pClass == nullptr) {
            AfxThrowArchiveException(CArchiveException::badClass);
        }
        // The stored schema must equal the one of the class in the program; a difference in either
        // direction is refused.
        if (nSchema != pClass->m_wSchema) {
            AfxThrowArchiveException(CArchiveException::badSchema);
        }
        m_loadArray.push_back({pClass, nullptr});
        NextNumber();
    } else if (tag & kClassTag) {
        const UINT k = tag & ~kClassTag;
        // The null test rejects 0x8000, which points at the null entry in slot 0, and numbers that
        // belong to objects.
        if (k >= m_loadArray.size() || m_loadArray[k].pClass == nullptr) {
            AfxThrowArchiveException(CArchiveException::badIndex);
        }
        pClass = m_loadArray[k].pClass;
        nSchema = pClass->m_wSchema;
    } else {
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
    if (pClassRefRequested != nullptr && !pClass->IsDerivedFrom(pClassRefRequested)) {
        AfxThrowArchiveException(CArchiveException::badClass);
    }
    if (pSchema != nullptr) {
        *pSchema = nSchema;
    }
    return pClass;
}

// Gives null for the null tag, the existing pointer for a reference, or a new object. pbReference
// tells the last two apart, so a caller can see that a pointer was handed out before.
CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested, BOOL* pbReference) {
    if (pbReference != nullptr) {
        *pbReference = FALSE;
    }
    WORD tag = 0;
    *this >> tag;
    if (tag == kNullTag) {
        return nullptr;
    }
    if ((tag & kClassTag) == 0) {
        // A reference to an object read earlier.
        if (tag >= m_loadArray.size() || m_loadArray[tag].pObject == nullptr) {
            // Also reached when the number belongs to a class or to an object whose own reading
            // failed.
            AfxThrowArchiveException(CArchiveException::badIndex);
        }
        CObject* pOb = m_loadArray[tag].pObject;
        if (pClassRefRequested != nullptr && !pOb->IsKindOf(pClassRefRequested)) {
            AfxThrowArchiveException(CArchiveException::badClass);
        }
        if (pbReference != nullptr) {
            *pbReference = TRUE;
        }
        return pOb;
    }
    UINT nSchema = 0;
    CRuntimeClass* pClass = ReadClassTag(tag, pClassRefRequested, &nSchema);
    CObject* pOb = pClass->CreateObject();
    if (pOb == nullptr) {
        AfxThrowArchiveException(CArchiveException::badClass);
    }
    // NextNumber or push_back may throw before the entry exists; the handler compares this index
    // with the size to find out.
    const size_t index = m_loadArray.size();
    try {
        NextNumber();
        // Entered before Serialize, in step with WriteObject, so that nested data can refer to an
        // object still being read.
        m_loadArray.push_back({nullptr, pOb});
        // Serialize may read nested objects, which set their own schema; this one's caller needs
        // its value back afterwards.
        const UINT nOldSchema = m_nObjectSchema;
        m_nObjectSchema = nSchema;
        pOb->Serialize(*this);
        m_nObjectSchema = nOldSchema;
    } catch (...) {
        // The half-read object dies here; whatever it had read is its own to free.
        if (index < m_loadArray.size()) {
            // A later reference to this number then fails with badIndex and does not reach the
            // deleted object.
            m_loadArray[index].pObject = nullptr;
        }
        delete pOb;
        throw;
    }
    return pOb;
}

// Takes 1, 3 or 7 bytes, with 0xFF and 0xFFFF reserved to announce a wider field. Length 200 is
// C8, 300 is FF 2C 01, and 255 already needs FF FF 00.
void WriteStringLength(CArchive& ar, DWORD nLength) {
    if (nLength < 0xFF) {
        ar << static_cast<BYTE>(nLength);
    } else if (nLength < 0xFFFF) {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(nLength);
    } else {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << nLength;
    }
}

DWORD ReadStringLength(CArchive& ar) {
    BYTE by = 0;
    ar >> by;
    if (by < 0xFF) {
        return by;
    }
    WORD w = 0;
    ar >> w;
    if (w < 0xFFFF) {
        return w;
    }
    DWORD dw = 0;
    ar >> dw;
    return dw;
}

CArchive& operator<<(CArchive& ar, const CString& string) {
    const DWORD n = static_cast<DWORD>(string.GetLength());
    WriteStringLength(ar, n);
    ar.Write(static_cast<LPCSTR>(string), static_cast<UINT>(n));
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& string) {
    const DWORD n = ReadStringLength(ar);
    // A CString holds at most 32,767 bytes; a longer one is not something we wrote.
    if (n > 0x7FFF) {
        AfxThrowArchiveException(CArchiveException::generic);
    }
    // Collected apart from the target, which a failed read leaves unchanged. A length of 5,000
    // takes two reads, of 4,096 and 904 bytes.
    std::string text;
    char chunk[kStringChunk];
    for (DWORD done = 0; done < n;) {
        const UINT want = static_cast<UINT>(std::min(kStringChunk, n - done));
        if (ar.Read(chunk, want) != want) {
            AfxThrowArchiveException(CArchiveException::endOfFile);
        }
        text.append(chunk, want);
        done += want;
    }
    string = CString(text.data(), static_cast<int>(text.size()));
    return ar;
}
