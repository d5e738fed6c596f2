// The class library's exceptions: CException and the two the program meets, the file
// error CFileException and the format error CArchiveException.
//
// They are thrown as objects (`throw CArchiveException(CArchiveException::badIndex)`)
// and caught by reference (`catch (const CArchiveException& e)`), so no caller has an
// exception object to delete and none can leak. The program catches them only around
// reading and writing clip lists; everything else lets them reach the top.
#pragma once

#include "classlib/cstring.h"
#include "classlib/object.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    CException() = default;
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, LPCSTR lpszFileName = nullptr)
        : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName) {}

    // The cause for an MS-DOS error code (2 file not found, 3 path not found, 4 too
    // many open files, 5 access denied, 6 invalid handle, ...); generic for others.
    static int OsErrorToException(LONG lOsError);
    // Throws a CFileException for an MS-DOS error code.
    [[noreturn]] static void ThrowOsError(LONG lOsError, LPCSTR lpszFileName = nullptr);

    int m_cause;
    LONG m_lOsError;       // the MS-DOS error code, -1 when there is none
    CString m_strFileName; // the file the error is about, when known
};

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum { none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };

    explicit CArchiveException(int cause = none) : m_cause(cause) {}

    int m_cause;
};

[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1,
                                        LPCSTR lpszFileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause);
