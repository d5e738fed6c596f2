// CFile on the kernel's file functions, with atomic replacement for modeReplace.
#include "classlib/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include "kernel/drives.h"
#include "kernel/files.h"
#include "win/kernel.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

// _lread/_lwrite return 0xFFFF on failure, so one call moves less than that.
constexpr UINT kMaxTransfer = 0x8000;

// DOS error codes used where the kernel gives none.
constexpr LONG kErrAccessDenied = 5;
constexpr LONG kErrInvalidHandle = 6;
constexpr LONG kErrSeek = 25;
constexpr LONG kErrWriteFault = 29;
constexpr LONG kErrReadFault = 30;
constexpr LONG kErrDiskFull = 39;

std::atomic<unsigned> g_tempCounter{0};

// The directory part of a full DOS path, with its trailing backslash.
std::string directory_of(const std::string& full) {
    const size_t slash = full.find_last_of('\\');
    return slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
}

// Makes a file's data durable on the disk before it is renamed into place.
bool sync_fd(int fd) {
    return fd >= 0 && ::fsync(fd) == 0;
}

void sync_directory(const std::string& host_dir) {
    const int fd = ::open(host_dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void remove_host_file(const std::string& dos_path) {
    if (auto r = kernel::resolve(dos_path); r && r->exists && !r->is_dir) {
        std::error_code ec;
        std::filesystem::remove(r->host, ec);
    }
}

} // namespace

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) {
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e)) {
        throw e;
    }
}

CFile::~CFile() {
    if (m_hFile != hFileNull) {
        if (m_strTempName.IsEmpty()) {
            _lclose(m_hFile);
            m_hFile = hFileNull;
        } else {
            Abort(); // never completed: the old file stays
        }
    }
}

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

    const UINT access = nOpenFlags & 0x0003;
    const UINT share = nOpenFlags & 0x0070;
    OFSTRUCT of{};
    HFILE hf = HFILE_ERROR;
    if ((nOpenFlags & modeCreate) && (nOpenFlags & modeReplace) && access == modeWrite) {
        // The target must be a place a file can go; the data goes to a temporary file in
        // the same directory so the final rename stays on one file system.
        auto target = kernel::resolve(full);
        if (!target || target->is_dir) {
            return fail(target ? kErrAccessDenied : 3);
        }
        const std::string dir = directory_of(full);
        for (int attempt = 0; attempt < 64 && hf == HFILE_ERROR; ++attempt) {
            const unsigned n = (static_cast<unsigned>(::getpid()) * 31u + g_tempCounter++) & 0xFFFF;
            char name[16];
            std::snprintf(name, sizeof name, "~VT%04X.TMP", n);
            const std::string temp = dir + name;
            OFSTRUCT probe{};
            if (OpenFile(temp.c_str(), &probe, OF_EXIST) != HFILE_ERROR) {
                continue;
            }
            hf = OpenFile(temp.c_str(), &of, OF_CREATE | share);
            if (hf != HFILE_ERROR) {
                m_strTempName = temp.c_str();
            } else if (of.nErrCode != 0 && of.nErrCode != 2) {
                break;
            }
        }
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
        return fail(of.nErrCode != 0 ? static_cast<LONG>(of.nErrCode) : 2);
    }
    m_hFile = hf;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
    if (m_hFile == hFileNull) {
        CFileException::ThrowOsError(kErrInvalidHandle, m_strFileName);
    }
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nCount) {
        const UINT want = std::min<UINT>(static_cast<UINT>(nCount - done), kMaxTransfer);
        const UINT got = _lread(m_hFile, out + done, want);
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
    _llseek(m_hFile, static_cast<LONG>(here), begin);
    if (end < 0) {
        CFileException::ThrowOsError(kErrSeek, m_strFileName);
    }
    return static_cast<DWORD>(end);
}

void CFile::Flush() {
    if (m_hFile == hFileNull) {
        return;
    }
    // Like the DOS commit call: the data reaches the disk.
    const int fd = kernel::file_descriptor(m_hFile);
    if (fd >= 0 && ::fsync(fd) != 0 && errno != EINVAL) {
        CFileException::ThrowOsError(kErrWriteFault, m_strFileName);
    }
}

void CFile::Close() {
    if (m_hFile == hFileNull) {
        return;
    }
    if (m_strTempName.IsEmpty()) {
        const HFILE hf = m_hFile;
        m_hFile = hFileNull;
        if (_lclose(hf) == HFILE_ERROR) {
            CFileException::ThrowOsError(kErrWriteFault, m_strFileName);
        }
        return;
    }

    // Atomic replacement: durable temporary file, then one rename over the target.
    const CString temp = m_strTempName;
    const bool synced = sync_fd(kernel::file_descriptor(m_hFile));
    const bool closed = _lclose(m_hFile) != HFILE_ERROR;
    m_hFile = hFileNull;
    m_strTempName.Empty();
    auto from = kernel::resolve(static_cast<LPCSTR>(temp));
    auto to = kernel::resolve(static_cast<LPCSTR>(m_strFileName));
    std::error_code ec;
    if (synced && closed && from && from->exists && to && !to->is_dir) {
        std::filesystem::rename(from->host, to->host, ec);
        if (!ec) {
            sync_directory(std::filesystem::path(to->host).parent_path().string());
            return;
        }
    }
    remove_host_file(static_cast<LPCSTR>(temp));
    CFileException::ThrowOsError(synced ? kErrAccessDenied : kErrDiskFull, m_strFileName);
}

void CFile::Abort() {
    if (m_hFile != hFileNull) {
        _lclose(m_hFile);
        m_hFile = hFileNull;
    }
    if (!m_strTempName.IsEmpty()) {
        remove_host_file(static_cast<LPCSTR>(m_strTempName));
        m_strTempName.Empty();
    }
}
