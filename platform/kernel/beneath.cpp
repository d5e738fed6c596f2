// Opening host paths below their drive's folder, the check and the open in one step.
//
// A path that resolve() checked can change before it is opened: a link on the way may be
// turned to lead out of the drive in between. So every open starts from a descriptor of
// the drive's folder and walks down from it. Where the kernel has openat2, one call with
// RESOLVE_BENEATH does the walk and refuses any way out; it also refuses absolute links
// and ".." that climbs above the folder, so those (and a kernel without openat2) take
// the walk component by component: each entry opened without following a link, a link
// followed only to a descriptor whose real path is then checked to lie inside the drive.
// What is used afterwards is that descriptor, never the path again.
#include "kernel/drives.h"
#include "kernel/internal.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kernel {
namespace {

std::atomic<bool> g_openat2{true}; // false once the kernel said it has none (or a test)

// Closes a descriptor when it goes.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
    void reset(int f) {
        if (fd >= 0) {
            ::close(fd);
        }
        fd = f;
    }
};

int fail(int e) {
    errno = e;
    return -1;
}

long try_openat2(int dir, const std::string& rel, int flags, mode_t mode) {
    if (!g_openat2.load(std::memory_order_relaxed)) {
        return fail(ENOSYS);
    }
    struct open_how how = {};
    how.flags = static_cast<uint64_t>(flags) | O_CLOEXEC;
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, dir, rel.c_str(), &how, sizeof how);
    if (fd < 0 && errno == ENOSYS) {
        g_openat2.store(false, std::memory_order_relaxed);
    }
    return fd;
}

// The entry `name` of the folder `dir`, following it when it is a link that leads to a
// place inside `root_real`. `flags` are used as given for an entry that is no link; a
// link is opened without O_CREAT, O_EXCL and O_TRUNC (a truncation waits for the check).
int open_entry(int dir, const std::string& name, int flags, mode_t mode,
               const std::string& root_real) {
    // O_PATH with O_NOFOLLOW opens a link itself, which O_DIRECTORY would refuse before it
    // could be told apart.
    const bool want_path = (flags & O_PATH) != 0;
    const int first = want_path ? flags & ~O_DIRECTORY : flags;
    int fd = ::openat(dir, name.c_str(), first | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
        struct stat st;
        if (!want_path || ::fstat(fd, &st) != 0) {
            return fd;
        }
        if (!S_ISLNK(st.st_mode)) {
            if ((flags & O_DIRECTORY) && !S_ISDIR(st.st_mode)) {
                ::close(fd);
                return fail(ENOTDIR);
            }
            return fd;
        }
        ::close(fd);
    } else if (errno == ENOTDIR || errno == EMLINK) {
        struct stat st;
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
            return fail(ENOTDIR);
        }
    } else if (errno != ELOOP) {
        return -1;
    }
    // A link.
    if (flags & O_NOFOLLOW) {
        return fail(ELOOP);
    }
    if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
        return fail(EEXIST);
    }
    Fd followed(::openat(dir, name.c_str(), (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_CLOEXEC));
    if (followed.fd < 0) {
        return -1;
    }
    if (!path_within(descriptor_path(followed.fd), root_real)) {
        return fail(EXDEV);
    }
    if (flags & O_TRUNC) {
        struct stat st;
        if (::fstat(followed.fd, &st) == 0 && S_ISREG(st.st_mode) &&
            ::ftruncate(followed.fd, 0) != 0) {
            return -1;
        }
    }
    return followed.release();
}

int walk(int root, const std::string& rel, int flags, mode_t mode) {
    const std::string root_real = descriptor_path(root);
    if (root_real.empty()) {
        return fail(EXDEV); // no way to tell where a link leads
    }
    Fd dir(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (dir.fd < 0) {
        return -1;
    }
    size_t pos = 0;
    for (;;) {
        while (pos < rel.size() && rel[pos] == '/') {
            ++pos;
        }
        const size_t end = rel.find('/', pos);
        const std::string name = rel.substr(pos, end == std::string::npos ? end : end - pos);
        size_t rest = end;
        while (rest != std::string::npos && rest < rel.size() && rel[rest] == '/') {
            ++rest;
        }
        const bool last = rest == std::string::npos || rest >= rel.size();
        if (name == "..") {
            return fail(EXDEV); // resolve() never makes one; a path that has one is refused
        }
        if (last) {
            return open_entry(dir.fd, name.empty() ? "." : name, flags, mode, root_real);
        }
        if (name.empty() || name == ".") {
            pos = rest;
            continue;
        }
        const int next = open_entry(dir.fd, name, O_PATH | O_DIRECTORY, 0, root_real);
        if (next < 0) {
            return -1;
        }
        dir.reset(next);
        pos = rest;
    }
}

// The path of `host_path` below the folder of drive `letter`; false when it lies
// elsewhere.
bool below(char letter, const std::string& host_path, std::string* rel) {
    const std::string folder = drive_folder(letter);
    if (!path_within(host_path, folder)) {
        return false;
    }
    if (folder == "/") {
        *rel = host_path.substr(1);
    } else if (host_path.size() == folder.size()) {
        rel->clear();
    } else {
        *rel = host_path.substr(folder.size() + 1);
    }
    while (!rel->empty() && (*rel)[0] == '/') {
        rel->erase(0, 1);
    }
    return true;
}

// The drive whose folder holds `host_path` (the innermost), with the path below it.
bool locate(const std::string& host_path, char* letter, std::string* rel) {
    size_t best = 0;
    bool found = false;
    for (char l = 'A'; l <= 'Z'; ++l) {
        std::string r;
        const size_t size = drive_folder(l).size();
        if ((!found || size > best) && below(l, host_path, &r)) {
            best = size;
            *letter = l;
            *rel = std::move(r);
            found = true;
        }
    }
    return found;
}

std::string parent_part(const std::string& rel, std::string* leaf) {
    const size_t slash = rel.rfind('/');
    *leaf = slash == std::string::npos ? rel : rel.substr(slash + 1);
    return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

} // namespace

std::string descriptor_path(int fd) {
    char buf[4096];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(proc.c_str(), buf, sizeof buf - 1);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf - 1 || buf[0] != '/') {
        return {}; // none, cut short, or no path ("anon_inode:...")
    }
    return std::string(buf, static_cast<size_t>(n));
}

void use_openat2(bool on) {
    g_openat2.store(on, std::memory_order_relaxed);
}

int open_in_drive(char letter, const std::string& rel, int flags, mode_t mode) {
    const std::string folder = drive_folder(letter);
    if (folder.empty()) {
        return fail(ENOENT);
    }
    Fd root(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (root.fd < 0) {
        return -1;
    }
    std::string path = rel;
    while (!path.empty() && path[0] == '/') {
        path.erase(0, 1);
    }
    if (path.empty()) {
        path = ".";
    }
    const long fd = try_openat2(root.fd, path, flags, mode);
    if (fd >= 0) {
        return static_cast<int>(fd);
    }
    // EXDEV: a way out, or an absolute link or ".." that may still stay inside; ELOOP: a
    // magic link or too many links; ENAMETOOLONG: a path longer than one call takes,
    // whose components each fit; the rest: no openat2 to be had.
    if (errno != ENOSYS && errno != EXDEV && errno != ELOOP && errno != EPERM && errno != EINVAL &&
        errno != E2BIG && errno != EAGAIN && errno != ENAMETOOLONG) {
        return -1;
    }
    return walk(root.fd, path, flags, mode);
}

int open_resolved(const Resolved& r, int flags, mode_t mode) {
    std::string rel;
    if (!below(r.drive, r.host, &rel)) {
        return fail(ENOENT);
    }
    return open_in_drive(r.drive, rel, flags, mode);
}

int open_resolved_parent(const Resolved& r, std::string* leaf) {
    std::string rel;
    if (!below(r.drive, r.host, &rel) || rel.empty()) {
        return fail(ENOENT);
    }
    return open_in_drive(r.drive, parent_part(rel, leaf), O_PATH | O_DIRECTORY, 0);
}

int open_host(const std::string& host_path, int flags, mode_t mode) {
    std::string rel;
    char letter = 0;
    if (!locate(host_path, &letter, &rel)) {
        return ::open(host_path.c_str(), flags | O_CLOEXEC, mode);
    }
    return open_in_drive(letter, rel, flags, mode);
}

int open_host_parent(const std::string& host_path, std::string* leaf) {
    std::string rel;
    char letter = 0;
    if (!locate(host_path, &letter, &rel)) {
        const size_t slash = host_path.rfind('/');
        *leaf = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
        const std::string dir = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : host_path.substr(0, slash);
        return ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (rel.empty()) {
        return fail(EISDIR);
    }
    return open_in_drive(letter, parent_part(rel, leaf), O_PATH | O_DIRECTORY, 0);
}

bool real_host_path(const Resolved& r, std::string* real) {
    Fd fd(open_resolved(r, O_PATH));
    if (fd.fd < 0) {
        return false;
    }
    *real = descriptor_path(fd.fd);
    if (real->empty()) {
        // No /proc, or a real path too long for it to give: the check was made, the path
        // is all there is to give. One longer than the host takes is none, though: no
        // reader could open the file by it.
        if (r.host.size() >= PATH_MAX) {
            errno = ENAMETOOLONG;
            return false;
        }
        *real = r.host;
    }
    return true;
}

int stat_host_path(const std::string& path, struct stat* st, int flags) {
    const int rc =
        (flags & AT_SYMLINK_NOFOLLOW) ? ::lstat(path.c_str(), st) : ::stat(path.c_str(), st);
    if (rc == 0 || errno != ENAMETOOLONG) {
        return rc;
    }
    std::string leaf;
    Fd dir(open_host_parent(path, &leaf));
    if (dir.fd < 0) {
        return -1;
    }
    return ::fstatat(dir.fd, leaf.c_str(), st, flags);
}

} // namespace kernel
