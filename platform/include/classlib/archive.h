// CArchive: the buffered binary stream that objects serialise themselves through.
//
// Numbers are little-endian. Objects travel with tags (WriteObject / ReadObject):
// numbers are handed out from 1 upwards, in order of appearance, to every new class
// description and every object of the archive;
//   0xFFFF            a new class: WORD schema, WORD name length, the name, then the object
//   0x8000 + k        an object of the class described earlier with number k
//   k (1..0x7FFF)     the object with number k, stored earlier (no data follows)
//   0                 the null object
// Handing out a number that would bring the next number to 0x7FFF fails with badIndex.
//
// Errors: a value that runs past the end of the data raises CArchiveException
// endOfFile; a tag naming nothing known, badIndex; a class name that is not a
// registered serialisable class (compared exactly) or not of the class asked for,
// badClass; a stored schema other than the class's own, badSchema. Failures of the file
// itself come from CFile as CFileException. Both are thrown as objects.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "classlib/cstring.h"
#include "classlib/exceptions.h"
#include "classlib/object.h"

class CFile;

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };

    // nBufSize bytes are buffered between the archive and the file (at least 128);
    // lpBuf, when given, is used as that buffer (it must hold nBufSize bytes).
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 512, void* lpBuf = nullptr);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    // A storing archive that was not closed is flushed (errors ignored) unless it was
    // made with bNoFlushOnDelete.
    ~CArchive();

    BOOL IsLoading() const { return m_bLoading; }
    BOOL IsStoring() const { return !m_bLoading; }
    CFile* GetFile() const { return m_pFile; }

    // Raw bytes. Read returns the number of bytes read (fewer only at the end of the
    // data); Write buffers.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);

    // Store mode: writes the buffer to the file. Load mode: gives back what the buffer
    // holds beyond the current position by seeking the file back.
    void Flush();
    // Flush, then detach from the file (the file stays open).
    void Close();
    // Detach without flushing; never throws.
    void Abort();

    CArchive& operator<<(BYTE by);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(SHORT n);
    CArchive& operator<<(LONG l);
    CArchive& operator<<(DWORD dw);
    CArchive& operator<<(const CObject* pOb) {
        WriteObject(pOb);
        return *this;
    }

    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(SHORT& n);
    CArchive& operator>>(LONG& l);
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(CObject*& pOb) {
        pOb = ReadObject(nullptr);
        return *this;
    }

    // An object with its tag (and class description the first time its class occurs),
    // or a reference to it if it was stored before in this archive; null as tag 0.
    void WriteObject(const CObject* pOb);
    // Reads what WriteObject wrote: a new object of the stored class (which must be
    // pClassRefRequested or derived from it, unless that is null), the object a
    // reference names, or null. When pbReference is given it is set to TRUE when the
    // object came from a reference (it is then already owned by whoever read it first).
    CObject* ReadObject(const CRuntimeClass* pClassRefRequested, BOOL* pbReference = nullptr);

    // Class tags alone: a new description (0xFFFF ...) or 0x8000 + k.
    void WriteClass(const CRuntimeClass* pClassRef);
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr,
                             UINT* pSchema = nullptr);

    // The next object or class number this archive would hand out.
    UINT GetMapCount() const { return m_nMapCount; }

    // An object's Serialize may be told the schema of the data it loads.
    UINT m_nObjectSchema = kNoSchema;

private:
    void FillBuffer(UINT nNeeded);
    void EnsureRead(void* lpBuf, UINT n); // exactly n bytes or endOfFile
    UINT NextNumber();                    // hands out a number, applying the limit
    CRuntimeClass* ReadClassTag(WORD tag, const CRuntimeClass* pClassRefRequested, UINT* pSchema);

    CFile* m_pFile;
    bool m_bLoading;
    bool m_bNoFlushOnDelete;
    bool m_bClosed = false;

    std::unique_ptr<BYTE[]> m_ownBuffer;
    BYTE* m_lpBufStart;
    BYTE* m_lpBufCur;
    BYTE* m_lpBufMax; // loading: end of the valid data; storing: end of the buffer
    UINT m_nBufSize;
    bool m_bEndOfFile = false; // loading: the file has no more bytes

    UINT m_nMapCount = 1;
    // Storing: number of each object or class written. Loading: what each number names.
    std::unordered_map<const void*, UINT> m_storeMap;
    struct LoadEntry {
        CRuntimeClass* pClass; // set for class entries
        CObject* pObject;      // set for object entries
    };
    std::vector<LoadEntry> m_loadArray;
};

// Strings: the length as a BYTE when below 255; else 0xFF and a WORD when below
// 0xFFFF; else 0xFF, 0xFFFF and a DWORD. Then the bytes, without a terminator.
CArchive& operator<<(CArchive& ar, const CString& string);
CArchive& operator>>(CArchive& ar, CString& string);
// The length alone, as above (for readers that want to check it before reading).
void WriteStringLength(CArchive& ar, DWORD nLength);
DWORD ReadStringLength(CArchive& ar);
