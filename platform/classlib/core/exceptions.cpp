// The class library's exception classes.
#include "classlib/exceptions.h"

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

int CFileException::OsErrorToException(LONG lOsError) {
    switch (lOsError) {
    case 0:
        return none;
    case 2: // file not found
        return fileNotFound;
    case 3:  // path not found
    case 15: // invalid drive
        return badPath;
    case 4: // too many open files
        return tooManyOpenFiles;
    case 5:  // access denied
    case 19: // write-protected disk
        return accessDenied;
    case 6: // invalid handle
        return invalidFile;
    case 16: // attempt to remove the current directory
        return removeCurrentDir;
    case 18: // no more files
        return directoryFull;
    case 25: // seek error
    case 131:
        return badSeek;
    case 29: // write fault
    case 30: // read fault
    case 31: // general failure
        return hardIO;
    case 32:
        return sharingViolation;
    case 33:
        return lockViolation;
    case 39: // disk full
    case 112:
        return diskFull;
    case 38: // handle end of file
        return endOfFile;
    default:
        return generic;
    }
}

void CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName) {
    throw CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName) {
    throw CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause) {
    throw CArchiveException(cause);
}
