// OpenFile and the _l* file functions over the host descriptors of resolved DOS paths.
#include "kernel/files.h"

#include "kernel/drives.h"
#include "kernel/internal.h"
#include "kernel/names.h"
#include "win/kernel.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kernel {
namespace {

// Handles 0-4 are the DOS standard devices; the program's files start at 5.
constexpr int kFirstHandle = 5;
// add_file limits the table to 255 - 5 = 250 slots, so the highest handle it gives out is 249 + 5
// = 254.
constexpr int kMaxHandles = 255;

struct OpenedFile {
    // Negative marks a free slot, which add_file may fill again; lookup treats such a slot as not
    // open.
    int fd = -1;
    std::string dos;
};

// The slot at index i belongs to handle i + 5. Closing a file empties its slot instead of erasing
// it, because erasing would shift the handles of the files behind it.
std::vector<OpenedFile> g_files;

// DOS error codes that OFSTRUCT.nErrCode reports.
constexpr WORD kErrFileNotFound = 2;
constexpr WORD kErrPathNotFound = 3;
constexpr WORD kErrTooManyFiles = 4;
constexpr WORD kErrAccessDenied = 5;
constexpr WORD kErrSharingViolation = 32;

// Maps a handle to its slot, or to nullptr for the device handles 0-4, an error value, a handle
// past the table or a closed one. The pointer is only good until g_files grows or is cleared.
OpenedFile* lookup(HFILE hf) {
    int i = hf - kFirstHandle;
    if (i < 0 || i >= static_cast<int>(g_files.size()) || g_files[i].fd < 0) {
        return nullptr;
    }
    return &g_files[i];
}

// Takes the lowest free slot before growing the table, so the number of a closed handle soon comes
// back for another file. On HFILE_ERROR the descriptor is left open and still belongs to the
// caller.
HFILE add_file(int fd, const std::string& dos) {
    for (size_t i = 0; i < g_files.size(); ++i) {
        if (g_files[i].fd < 0) {
            g_files[i] = OpenedFile{fd, dos};
            return static_cast<HFILE>(i + kFirstHandle);
        }
    }
    if (g_files.size() >= kMaxHandles - kFirstHandle) {
        return HFILE_ERROR;
    }
    g_files.push_back(OpenedFile{fd, dos});
    return static_cast<HFILE>(g_files.size() - 1 + kFirstHandle);
}

// Whether one of the program's open files is the host file `st` describes.
bool is_open(const struct stat& st) {
    // Device and inode together identify a file whatever path led to it. The caller's own
    // descriptor must not be in the table yet, or the file would match itself.
    for (const OpenedFile& f : g_files) {
        struct stat o;
        if (f.fd >= 0 && ::fstat(f.fd, &o) == 0 && o.st_dev == st.st_dev && o.st_ino == st.st_ino) {
            return true;
        }
    }
    return false;
}

// Anything without a case of its own, such as EACCES or EROFS, reports access denied. open_path
// handles EXDEV before it gets here.
WORD error_from_errno(int e) {
    switch (e) {
    case ENOENT:
        return kErrFileNotFound;
    case ENOTDIR:
        return kErrPathNotFound;
    case EMFILE:
    case ENFILE:
        return kErrTooManyFiles;
    default:
        return kErrAccessDenied;
    }
}

// Opens `dos_path` in `access` (OF_READ, OF_WRITE, OF_READWRITE), creating or truncating
// it when `create`. On failure returns HFILE_ERROR with the DOS error in *err.
HFILE open_path(std::string_view dos_path, int access, bool create, WORD* err, std::string* full) {
    auto r = resolve(dos_path);
    if (!r) {
        // resolve() gives no reason for failing, so the syntax check tells the cases apart: a
        // well-formed path means an unmapped drive or missing directory (3), a malformed one
        // reports file not found (2).
        std::string f;
        *err = full_dos_path(dos_path, &f) ? kErrPathNotFound : kErrFileNotFound;
        return HFILE_ERROR;
    }
    *full = r->dos;
    // A directory is refused even when creating; a missing entry is an error only when not
    // creating.
    if (r->is_dir || (!create && !r->exists)) {
        *err = r->is_dir ? kErrAccessDenied : kErrFileNotFound;
        return HFILE_ERROR;
    }
    int flags = O_CLOEXEC;
    switch (access & 3) {
    case OF_WRITE:
        flags |= O_WRONLY;
        break;
    case OF_READWRITE:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    // Creating replaces the access mode chosen above: the handle is read/write whatever was asked
    // for. open_resolved adds O_CLOEXEC again.
    if (create) {
        // Not truncated yet: the file may be one the program has open.
        flags = O_RDWR | O_CREAT;
    }
    // The folder's stamp has to be read before the open below adds the entry; entry_created
    // receives it once the file exists. -1 stands for no new entry expected.
    const int64_t before = create && !r->exists ? folder_stamp(host_folder_of(r->host)) : -1;
    // Opened below the drive's folder, so that no link changed since resolve() leads out.
    int fd = open_resolved(*r, flags, 0644);
    if (fd < 0) {
        *err = errno == EXDEV ? kErrPathNotFound : error_from_errno(errno);
        return HFILE_ERROR;
    }
    struct stat st;
    // Checked on the open descriptor, not the path, so it holds for exactly what was opened.
    // Devices, pipes and directories are turned away.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *err = kErrAccessDenied;
        return HFILE_ERROR;
    }
    if (create) {
        // Truncating a file the program has open would destroy what it reads: a copy of a
        // file onto itself, under whatever other name, alias or link.
        if (is_open(st)) {
            ::close(fd);
            *err = kErrSharingViolation;
            return HFILE_ERROR;
        }
        if (st.st_size != 0 && ::ftruncate(fd, 0) != 0) {
            *err = error_from_errno(errno);
            ::close(fd);
            return HFILE_ERROR;
        }
        if (!r->exists) {
            entry_created(host_folder_of(r->host), host_base_of(r->host), before);
        }
    }
    // The stored path carries the case found on disk. When the table is full the descriptor is
    // still owned here and has to be closed.
    HFILE hf = add_file(fd, r->dos);
    if (hf == HFILE_ERROR) {
        ::close(fd);
        *err = kErrTooManyFiles;
    }
    return hf;
}

} // namespace

HFILE adopt_descriptor(int fd, const std::string& dos) {
    return add_file(fd, dos);
}

// Hands the descriptor over to the caller, who must close it from then on; the handle becomes
// invalid at once. -1 when the handle is not open.
int release_descriptor(HFILE hf) {
    OpenedFile* f = lookup(hf);
    if (!f) {
        return -1;
    }
    const int fd = f->fd;
    *f = OpenedFile{};
    return fd;
}

// The descriptor is only lent: the table keeps it, and closing it directly would leave the handle
// pointing at a dead or reused descriptor.
int file_descriptor(HFILE hf) {
    OpenedFile* f = lookup(hf);
    return f ? f->fd : -1;
}

std::string file_dos_path(HFILE hf) {
    OpenedFile* f = lookup(hf);
    return f ? f->dos : std::string();
}

void close_all_files() {
    for (OpenedFile& f : g_files) {
        if (f.fd >= 0) {
            ::close(f.fd);
        }
    }
    g_files.clear();
}

bool delete_file(std::string_view dos_path) {
    auto r = resolve(dos_path);
    if (!r || !r->exists || r->is_dir) {
        return false;
    }
    std::string leaf;
    const int dir = open_resolved_parent(*r, &leaf);
    if (dir < 0) {
        return false;
    }
    // Works on the name inside the opened parent, so a link is removed itself and not its target.
    const int rc = ::unlinkat(dir, leaf.c_str(), 0);
    // Saved because close() may overwrite errno, which OpenFile turns into the DOS error.
    const int e = errno;
    ::close(dir);
    if (rc != 0) {
        errno = e;
        return false;
    }
    folder_changed(host_folder_of(r->host));
    host::TraceLine("delete").str("path", r->dos);
    return true;
}

bool make_directory(const Resolved& r, mode_t mode) {
    // An entry of a drive that is the host's root folder lies in "/".
    const std::string folder = host_folder_of(r.host);
    const std::string dir = folder.empty() ? std::string(1, '/') : folder;
    // Read before mkdirat changes the folder, as for a new file in open_path.
    const int64_t before = folder_stamp(dir);
    // Made in its parent as opened below the drive's folder: a link turned meanwhile
    // cannot put the new folder outside the drive.
    std::string leaf;
    const int parent = open_resolved_parent(r, &leaf);
    const bool made = parent >= 0 && ::mkdirat(parent, leaf.c_str(), mode) == 0;
    if (parent >= 0) {
        ::close(parent);
    }
    if (!made) {
        return false;
    }
    entry_created(dir, leaf, before);
    return true;
}

} // namespace kernel

using kernel::lookup;

// The mode bits are tested in a fixed order: OF_PARSE only fills in the structure, OF_DELETE
// deletes without opening, and everything else goes through open_path. The structure's path is
// updated as better forms of it become known.
HFILE OpenFile(LPCSTR lpszFileName, OFSTRUCT* of, UINT fuMode) {
    OFSTRUCT scratch{};
    if (!of) {
        of = &scratch;
    }
    // Copied into a string first, since set_path later overwrites the szPathName buffer that
    // OF_REOPEN reads from.
    std::string name = (fuMode & OF_REOPEN) ? std::string(of->szPathName)
                                            : std::string(lpszFileName ? lpszFileName : "");
    of->cBytes = sizeof(OFSTRUCT);
    of->nErrCode = 0;
    std::string full;
    if (!kernel::full_dos_path(name, &full)) {
        of->nErrCode = kernel::kErrFileNotFound;
        return HFILE_ERROR;
    }
    of->fFixedDisk = kernel::drive_type(full[0]) == kernel::DriveType::Fixed;
    // strncpy adds no terminator when the text fills the buffer, hence the explicit zero; a longer
    // path is cut off.
    auto set_path = [&](const std::string& p) {
        std::strncpy(of->szPathName, p.c_str(), OFS_MAXPATHNAME - 1);
        of->szPathName[OFS_MAXPATHNAME - 1] = 0;
    };
    set_path(full);
    if (fuMode & OF_PARSE) {
        return 0;
    }
    if (fuMode & OF_DELETE) {
        auto r = kernel::resolve(full);
        if (!r) {
            of->nErrCode = kernel::kErrPathNotFound;
            return HFILE_ERROR;
        }
        set_path(r->dos);
        if (!r->exists || r->is_dir) {
            of->nErrCode = r->is_dir ? kernel::kErrAccessDenied : kernel::kErrFileNotFound;
            return HFILE_ERROR;
        }
        if (!kernel::delete_file(r->dos)) {
            of->nErrCode = kernel::error_from_errno(errno);
            return HFILE_ERROR;
        }
        return 1;
    }
    WORD err = 0;
    std::string resolved;
    HFILE hf = kernel::open_path(full, fuMode & 3, (fuMode & OF_CREATE) != 0, &err, &resolved);
    // open_path sets this as soon as the path resolves, so the on-disk case is reported even if
    // the open then fails. It stays empty when resolving failed, and the plain full path is kept.
    if (!resolved.empty()) {
        set_path(resolved);
    }
    if (hf == HFILE_ERROR) {
        of->nErrCode = err;
        return HFILE_ERROR;
    }
    // Only the success matters here: the returned handle number is already closed and must not be
    // used for I/O.
    if (fuMode & OF_EXIST) {
        _lclose(hf);
    }
    return hf;
}

HFILE _lopen(LPCSTR lpszFileName, INT fuOpenMode) {
    WORD err;
    std::string full;
    return kernel::open_path(lpszFileName ? lpszFileName : "", fuOpenMode & 3, false, &err, &full);
}

HFILE _lcreat(LPCSTR lpszFileName, INT fuAttribute) {
    WORD err;
    std::string full;
    HFILE hf = kernel::open_path(lpszFileName ? lpszFileName : "", OF_READWRITE, true, &err, &full);
    // Permissions are checked when a file is opened, so this handle can still write after the file
    // turns read-only. Other attribute bits are ignored.
    if (hf != HFILE_ERROR && (fuAttribute & 1)) {
        ::fchmod(kernel::file_descriptor(hf), 0444); // the read-only attribute
    }
    return hf;
}

// The slot is freed even when close() reports an error, so the handle must not be closed a second
// time.
HFILE _lclose(HFILE hf) {
    kernel::OpenedFile* f = lookup(hf);
    if (!f) {
        return HFILE_ERROR;
    }
    int rc = ::close(f->fd);
    *f = kernel::OpenedFile{};
    return rc == 0 ? 0 : HFILE_ERROR;
}

// Repeats short reads until the count is met or the file ends: asking for 300 bytes of a 100-byte
// file returns 100, the next call 0. An error after some bytes returns those bytes; -1 means none
// were read.
LONG _hread(HFILE hf, LPVOID buffer, LONG cb) {
    kernel::OpenedFile* f = lookup(hf);
    if (!f || cb < 0 || (!buffer && cb > 0)) {
        return -1;
    }
    char* p = static_cast<char*>(buffer);
    LONG done = 0;
    while (done < cb) {
        ssize_t n = ::read(f->fd, p + done, static_cast<size_t>(cb - done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return done > 0 ? done : -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<LONG>(n);
    }
    return done;
}

// Unlike _hread, an error part of the way through returns -1, although the bytes written before it
// stay in the file.
LONG _hwrite(HFILE hf, LPCVOID buffer, LONG cb) {
    kernel::OpenedFile* f = lookup(hf);
    if (!f || cb < 0 || (!buffer && cb > 0)) {
        return -1;
    }
    if (cb == 0) {
        // A zero-length write sets the file's size to the current position.
        off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
        return pos >= 0 && ::ftruncate(f->fd, pos) == 0 ? 0 : -1;
    }
    const char* p = static_cast<const char*>(buffer);
    LONG done = 0;
    while (done < cb) {
        ssize_t n = ::write(f->fd, p + done, static_cast<size_t>(cb - done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        done += static_cast<LONG>(n);
    }
    return done;
}

// A count too large for LONG turns negative on the way and is refused by _hread.
UINT _lread(HFILE hf, LPVOID buffer, UINT cb) {
    LONG n = _hread(hf, buffer, cb);
    return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

UINT _lwrite(HFILE hf, LPCVOID buffer, UINT cb) {
    LONG n = _hwrite(hf, buffer, cb);
    return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

LONG _llseek(HFILE hf, LONG offset, INT origin) {
    kernel::OpenedFile* f = lookup(hf);
    if (!f || origin < 0 || origin > 2) {
        return HFILE_ERROR;
    }
    // Indexed by origin, which the check above keeps within 0 to 2: start, current position, end.
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t pos = ::lseek(f->fd, offset, kWhence[origin]);
    if (pos < 0 || pos > 0x7FFFFFFF) {
        return HFILE_ERROR;
    }
    return static_cast<LONG>(pos);
}

DWORD GetLongPathName(LPCSTR lpszShortPath, LPSTR lpszLongPath, DWORD cchBuffer) {
    auto r = kernel::resolve(lpszShortPath ? lpszShortPath : "");
    if (!r || !r->exists) {
        return 0;
    }
    const std::string& path = r->long_dos;
    // The size returned for a short buffer includes the terminator, the one after copying does
    // not. For "C:\A.TXT" (8 characters) a buffer of 8 gives 9, and a buffer of 9 is filled and
    // gives 8.
    if (!lpszLongPath || cchBuffer <= path.size()) {
        return static_cast<DWORD>(path.size() + 1);
    }
    std::memcpy(lpszLongPath, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

// Drives count from 0 for A, so 2 is C and 25 is Z. A CD-ROM is reported as a remote drive, and 0
// covers both unmapped and out-of-range drives.
UINT GetDriveType(INT nDrive) {
    if (nDrive < 0 || nDrive > 25) {
        return 0;
    }
    switch (kernel::drive_type(static_cast<char>('A' + nDrive))) {
    case kernel::DriveType::Fixed:
        return DRIVE_FIXED;
    case kernel::DriveType::Removable:
        return DRIVE_REMOVABLE;
    case kernel::DriveType::Cdrom:
    case kernel::DriveType::Remote:
        return DRIVE_REMOTE;
    default:
        return 0;
    }
}

BOOL CreateDirectory(LPCSTR lpszPathName, LPVOID) {
    if (lpszPathName == nullptr) {
        return FALSE;
    }
    const auto r = kernel::resolve(lpszPathName);
    // An existing file of that name blocks the call as well as a directory, and a missing parent
    // already fails in resolve().
    if (!r || r->exists || kernel::is_cdrom(r->drive)) {
        return FALSE;
    }
    // The process umask still takes its bits off 0777.
    return kernel::make_directory(*r, 0777) ? TRUE : FALSE;
}
