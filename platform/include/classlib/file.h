// CFile: a binary file on the virtual drives, through the kernel's file functions.
//
// Read, Write, Seek and Flush throw CFileException on a failure of the file system;
// Open reports through its CFileException* argument instead and returns FALSE. Close
// throws when the last data cannot be written; the destructor closes without throwing.
//
// modeReplace (an addition to the classic modes) makes a write-only creation atomic:
// the data goes to a temporary file beside the target, and Close flushes it to the
// disk and renames it over the target in one step. Abort, a failed Close or destruction
// without Close delete the temporary file and leave any old target whole.
#pragma once

#include "classlib/cstring.h"
#include "classlib/exceptions.h"
#include "classlib/object.h"

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        modeReplace = 0x0800, // with modeCreate | modeWrite: atomic replacement, above
        typeText = 0x4000,    // text and binary are the same here
        typeBinary = 0x8000,
    };
    enum Attribute { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04 };
    enum SeekPosition { begin = 0, current = 1, end = 2 };
    static constexpr HFILE hFileNull = HFILE_ERROR;

    CFile() = default;
    explicit CFile(HFILE hFile) : m_hFile(hFile) {}
    // Opens or throws CFileException.
    CFile(LPCSTR lpszFileName, UINT nOpenFlags);
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    ~CFile() override;

    // lpszFileName is a DOS path on the virtual drives, at most 259 characters.
    virtual BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    virtual UINT Read(void* lpBuf, UINT nCount); // bytes read; 0 at the end
    virtual void Write(const void* lpBuf, UINT nCount);
    DWORD ReadHuge(void* lpBuffer, DWORD dwCount);
    void WriteHuge(const void* lpBuffer, DWORD dwCount);

    virtual LONG Seek(LONG lOff, UINT nFrom); // the new position
    void SeekToBegin() { Seek(0, begin); }
    DWORD SeekToEnd() { return static_cast<DWORD>(Seek(0, end)); }
    virtual DWORD GetLength() const;
    virtual DWORD GetPosition() const;

    virtual void Flush();
    virtual void Close();
    virtual void Abort(); // closes, ignoring errors; never throws

    // The full DOS path of the file given to Open ("C:\\DIR\\NAME.EXT": drive letter
    // upper case, "." and ".." applied, components as given).
    CString GetFilePath() const { return m_strFileName; }

    HFILE m_hFile = hFileNull;

protected:
    CString m_strFileName;
    CString m_strTempName;     // modeReplace: the temporary host file being written ("" unnamed)
    BOOL m_bReplacing = FALSE; // opened with modeReplace: Close renames over the target
    BOOL m_bCloseOnDelete = FALSE;
};
