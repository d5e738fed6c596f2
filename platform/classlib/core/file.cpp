// CFile on the kernel's file functions, with atomic replacement for modeReplace.
#include "classlib/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "kernel/drives.h"
#include "kernel/files.h"
#include "win/kernel.h"

// Wraps a kernel file handle and turns its error results into CFileException. Open has two modes:
// a plain one working on the file itself, and a replacing one that writes to a temporary file
// while the target stays untouched. In the second, only Close puts the new content in place; Abort
// or the destructor throws it away. m_bReplacing and m_strTempName carry that state from Open to
// Close.
IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

// _lread/_lwrite return 0xFFFF on failure, so one call moves less than that.
constexpr UINT kMaxTransfer = 0x8000;

// DOS error codes used where the kernel gives none.
constexpr LONG kErrAccessDenied = 5;
// Reported for calls on a closed file, and by Open for a null name or an object that is already
// open.
constexpr LONG kErrInvalidHandle = 6;
constexpr LONG kErrSeek = 25;
constexpr LONG kErrWriteFault = 29;
constexpr LONG kErrReadFault = 30;
// Stands for a write that moved fewer bytes than asked without reporting an error.
constexpr LONG kErrDiskFull = 39;

} // namespace

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) {
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e)) {
        throw e;
    }
}

// Errors from closing go unnoticed here, so code that has written data should call Close itself.
CFile::~CFile() {
    if (m_hFile != hFileNull) {
        if (!m_bReplacing) {
            _lclose(m_hFile);
            m_hFile = hFileNull;
        } else {
            Abort(); // never completed: the old file stays
        }
    }
}

// Reports failure by returning FALSE, with the details in pError if one is given; the constructor
// turns that into a throw. m_strFileName may already hold the new name after a failure, but
// m_hFile is set only on success.
BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    auto fail = [&](LONG osError) -> BOOL {
        if (pError != nullptr) {
            pError->m_cause = CFileException::OsErrorToException(osError);
            pError->m_lOsError = osError;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    };
    if (m_hFile != hFileNull || lpszFileName == nullptr) {
        return fail(kErrInvalidHandle);
    }
    std::string full;
    if (!kernel::full_dos_path(lpszFileName, &full)) {
        return fail(3); // path not found
    }
    m_strFileName = full.c_str();
    m_strTempName.Empty();
    m_bReplacing = FALSE;

    // The low two bits select the access and bits 4 to 6 the sharing mode; the remaining flags are
    // handled here and not passed to OpenFile.
    const UINT access = nOpenFlags & 0x0003;
    const UINT share = nOpenFlags & 0x0070;
    OFSTRUCT of{};
    HFILE hf = HFILE_ERROR;
    // Replacement needs write-only access. With read and write access the flags fall through to
    // the plain create branch.
    if ((nOpenFlags & modeCreate) && (nOpenFlags & modeReplace) && access == modeWrite) {
        // The target must be a place a file can go; the data goes to a temporary file in
        // the same directory so the final rename stays on one file system.
        auto target = kernel::resolve(full);
        if (!target || target->is_dir) {
            return fail(target ? kErrAccessDenied : 3);
        }
        std::string temp;
        const int fd = kernel::open_replacement(target->host, kernel::TempStyle::File, &temp);
        if (fd < 0) {
            return fail(errno == ENOENT ? 3 : kErrAccessDenied);
        }
        hf = kernel::adopt_descriptor(fd, full);
        if (hf == HFILE_ERROR) {
            // The descriptor was not taken over, so it has to be given up here together with its
            // temporary file.
            kernel::abandon_replacement(fd, temp);
            return fail(4); // too many open files
        }
        // Set only once a handle exists, because Close and Abort take m_bReplacing to mean that
        // both the handle and the temporary name are valid.
        m_strTempName = temp.c_str();
        m_bReplacing = TRUE;
    } else if (nOpenFlags & modeCreate) {
        // modeNoTruncate opens an existing file as it is (with the access asked for) and
        // creates only a missing one; a file that exists is never truncated here.
        OFSTRUCT probe{};
        if ((nOpenFlags & modeNoTruncate) &&
            OpenFile(full.c_str(), &probe, OF_EXIST) != HFILE_ERROR) {
            hf = OpenFile(full.c_str(), &of, access | share);
        } else {
            hf = OpenFile(full.c_str(), &of, OF_CREATE | share);
        }
    } else {
        hf = OpenFile(full.c_str(), &of, access | share);
    }
    if (hf == HFILE_ERROR) {
        // When the kernel leaves no error code, the failure is reported as file not found.
        return fail(of.nErrCode != 0 ? static_cast<LONG>(of.nErrCode) : 2);
    }
    m_hFile = hf;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

// Splits large requests: 50,000 bytes are read as 32,768 and 17,232. A short piece ends the loop,
// so a result below nCount means the data ran out, and zero is what CArchive takes as the end.
UINT CFile::Read(void* lpBuf, UINT nCount) {
    if (m_hFile == hFileNull) {
        CFileException::ThrowOsError(kErrInvalidHandle, m_strFileName);
    }
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nCount) {
        const UINT want = std::min<UINT>(static_cast<UINT>(nCount - done), kMaxTransfer);
        const UINT got = _lread(m_hFile, out + done, want);
        // Tested before adding, since the failure value would otherwise count as a large number of
        // bytes.
        if (got == static_cast<UINT>(HFILE_ERROR)) {
            CFileException::ThrowOsError(kErrReadFault, m_strFileName);
        }
        done = static_cast<UINT>(done + got);
        if (got < want) {
            break;
        }
    }
    return done;
}

// Either all bytes are written or it throws. After a throw the pieces already written stay in the
// file, and the position has moved past them.
void CFile::Write(const void* lpBuf, UINT nCount) {
    if (m_hFile == hFileNull) {
        CFileException::ThrowOsError(kErrInvalidHandle, m_strFileName);
    }
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    UINT done = 0;
    // A zero-length _lwrite would truncate the file, so an empty write does nothing.
    while (done < nCount) {
        const UINT want = std::min<UINT>(static_cast<UINT>(nCount - done), kMaxTransfer);
        const UINT put = _lwrite(m_hFile, in + done, want);
        if (put == static_cast<UINT>(HFILE_ERROR)) {
            CFileException::ThrowOsError(kErrWriteFault, m_strFileName);
        }
        if (put < want) {
            CFileException::ThrowOsError(kErrDiskFull, m_strFileName);
        }
        done = static_cast<UINT>(done + put);
    }
}

// Makes one call with a 32-bit count, without the splitting done in Read. Fewer bytes than asked
// is a normal result.
DWORD CFile::ReadHuge(void* lpBuffer, DWORD dwCount) {
    if (m_hFile == hFileNull) {
        CFileException::ThrowOsError(kErrInvalidHandle, m_strFileName);
    }
    const LONG got = _hread(m_hFile, lpBuffer, static_cast<LONG>(dwCount));
    if (got < 0) {
        CFileException::ThrowOsError(kErrReadFault, m_strFileName);
    }
    return static_cast<DWORD>(got);
}

void CFile::WriteHuge(const void* lpBuffer, DWORD dwCount) {
    if (m_hFile == hFileNull) {
        CFileException::ThrowOsError(kErrInvalidHandle, m_strFileName);
    }
    if (dwCount == 0) {
        return;
    }
    const LONG put = _hwrite(m_hFile, lpBuffer, static_cast<LONG>(dwCount));
    if (put < 0) {
        CFileException::ThrowOsError(kErrWriteFault, m_strFileName);
    }
    if (static_cast<DWORD>(put) < dwCount) {
        CFileException::ThrowOsError(kErrDiskFull, m_strFileName);
    }
}

// Returns the new position counted from the start of the file. lOff may be negative, as when
// CArchive gives back read-ahead.
LONG CFile::Seek(LONG lOff, UINT nFrom) {
    if (m_hFile == hFileNull) {
        CFileException::ThrowOsError(kErrInvalidHandle, m_strFileName);
    }
    const LONG pos = _llseek(m_hFile, lOff, static_cast<INT>(nFrom));
    if (pos < 0) {
        CFileException::ThrowOsError(kErrSeek, m_strFileName);
    }
    return pos;
}

DWORD CFile::GetPosition() const {
    if (m_hFile == hFileNull) {
        CFileException::ThrowOsError(kErrInvalidHandle, m_strFileName);
    }
    const LONG pos = _llseek(m_hFile, 0, current);
    if (pos < 0) {
        CFileException::ThrowOsError(kErrSeek, m_strFileName);
    }
    return static_cast<DWORD>(pos);
}

DWORD CFile::GetLength() const {
    const DWORD here = GetPosition();
    const LONG end = _llseek(m_hFile, 0, CFile::end);
    // Goes back before the result is checked, so the position is restored even when finding the
    // end failed.
    _llseek(m_hFile, static_cast<LONG>(here), begin);
    if (end < 0) {
        CFileException::ThrowOsError(kErrSeek, m_strFileName);
    }
    return static_cast<DWORD>(end);
}

// While replacing, this syncs the temporary file only; the target still has its old content.
void CFile::Flush() {
    if (m_hFile == hFileNull) {
        return;
    }
    // Like the DOS commit call: the data reaches the disk.
    const int fd = kernel::file_descriptor(m_hFile);
    // EINVAL means that the descriptor does not support syncing, which is not a failed write.
    if (fd >= 0 && ::fsync(fd) != 0 && errno != EINVAL) {
        CFileException::ThrowOsError(kErrWriteFault, m_strFileName);
    }
}

void CFile::Close() {
    if (m_hFile == hFileNull) {
        return;
    }
    if (!m_bReplacing) {
        const HFILE hf = m_hFile;
        // Cleared before closing, so that after a throw the object counts as closed and the
        // destructor does not close the handle again.
        m_hFile = hFileNull;
        if (_lclose(hf) == HFILE_ERROR) {
            CFileException::ThrowOsError(kErrWriteFault, m_strFileName);
        }
        return;
    }

    // Atomic replacement: a durable new file, then one rename over the target.
    const int fd = kernel::release_descriptor(m_hFile);
    const std::string temp = static_cast<LPCSTR>(m_strTempName);
    // From here the descriptor and the name live only in locals. Whatever happens below, the
    // object is closed and a later Abort finds nothing to undo.
    m_hFile = hFileNull;
    m_strTempName.Empty();
    m_bReplacing = FALSE;
    // Resolved afresh, because the target may have changed since Open, for instance into a
    // directory.
    auto to = kernel::resolve(static_cast<LPCSTR>(m_strFileName));
    if (to && !to->is_dir) {
        if (kernel::commit_replacement(fd, temp, to->host, kernel::TempStyle::File)) {
            return;
        }
    } else {
        kernel::abandon_replacement(fd, temp);
    }
    // Reached when the target no longer resolves to a file place or when the commit fails.
    CFileException::ThrowOsError(kErrAccessDenied, m_strFileName);
}

// Closes without throwing and may be called repeatedly. Only a replacement is undone; in plain
// mode, data already written stays in the file.
void CFile::Abort() {
    if (m_bReplacing) {
        kernel::abandon_replacement(kernel::release_descriptor(m_hFile),
                                    static_cast<LPCSTR>(m_strTempName));
        m_hFile = hFileNull;
        m_strTempName.Empty();
        m_bReplacing = FALSE;
        return;
    }
    if (m_hFile != hFileNull) {
        _lclose(m_hFile);
        m_hFile = hFileNull;
    }
}
