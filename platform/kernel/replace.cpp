// Replacing a host file whole: the new data goes to an unnamed file in the target's
// folder (O_TMPFILE), which a kill simply discards, and takes the target's name in one
// rename only when it is complete and on the disk. The folder is opened once, below its
// drive's folder, and every step works in that descriptor. Where the file system has no unnamed
// files, a temporary name stands in. Either way a temporary name exists only while its
// writer holds a lock on it, so the next successful replacement in the folder removes
// any that a killed writer left behind.
#include "kernel/files.h"
#include "kernel/internal.h"
#include "kernel/names.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kernel {
namespace {

unsigned random_number() {
    static std::mt19937 gen{std::random_device{}()};
    return static_cast<unsigned>(gen());
}

// A fresh temporary name for `target` in its folder.
std::string temp_name(const std::string& target, TempStyle style) {
    char tail[16];
    if (style == TempStyle::File) {
        std::snprintf(tail, sizeof tail, "~VT%04X.TMP", random_number() & 0xFFFF);
        return host_folder_of(target) + "/" + tail;
    }
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = "." + host_base_of(target) + ".";
    for (int i = 0; i < 6; ++i) {
        name += kChars[random_number() % (sizeof kChars - 1)];
    }
    return host_folder_of(target) + "/" + name;
}

// Whether `name` is one of the temporary names replacements of `target` use.
bool is_temp_name(const std::string& name, const std::string& target, TempStyle style) {
    if (style == TempStyle::File) {
        if (name.size() != 11 || name.compare(0, 3, "~VT") != 0 ||
            name.compare(7, 4, ".TMP") != 0) {
            return false;
        }
        for (int i = 3; i < 7; ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(name[i]))) {
                return false;
            }
        }
        return true;
    }
    const std::string prefix = "." + host_base_of(target) + ".";
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

// Removes the temporary names that no writer holds any more, in the folder open as `dir`.
void remove_stale(int dir, const std::string& target, TempStyle style) {
    remove_unlocked(dir, host_folder_of(target),
                    [&](const char* name) { return is_temp_name(name, target, style); });
}

void sync_folder(int dir) {
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::atomic<bool> g_unnamed{true};

// The folder a replacement writes in, kept from its start to its end: opened once below
// the drive's folder, so that the temporary file, its link and the rename all happen in
// the one folder that was checked.
struct Pending {
    int dir = -1;
    std::string temp_leaf; // the temporary name in it, "" while unnamed
};
std::mutex g_pending_mutex;
std::map<int, Pending> g_pending; // by the replacement's descriptor

Pending take_pending(int fd) {
    std::lock_guard lock(g_pending_mutex);
    auto it = g_pending.find(fd);
    if (it == g_pending.end()) {
        return {};
    }
    Pending p = std::move(it->second);
    g_pending.erase(it);
    return p;
}

} // namespace

bool unnamed_files() {
    // An unnamed file gets its name through /proc/self/fd, which must be there.
    static const bool proc = ::access("/proc/self/fd", X_OK) == 0;
    return proc && g_unnamed.load(std::memory_order_relaxed);
}
void use_unnamed_files(bool on) {
    g_unnamed.store(on, std::memory_order_relaxed);
}

int open_replacement(const std::string& target, TempStyle style, std::string* temp) {
    temp->clear();
    std::string leaf;
    const int dir = open_host_parent(target, &leaf);
    if (dir < 0) {
        return -1;
    }
    struct stat st;
    const mode_t mode = ::fstatat(dir, leaf.c_str(), &st, 0) == 0 ? (st.st_mode & 07777) : 0644;
    std::string temp_leaf;
    int fd = unnamed_files() ? ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode) : -1;
    if (fd < 0) {
        if (unnamed_files() && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            ::close(dir);
            return -1;
        }
        for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
            temp_leaf = host_base_of(temp_name(target, style));
            fd = ::openat(dir, temp_leaf.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
            if (fd < 0 && errno != EEXIST) {
                break;
            }
        }
        if (fd < 0) {
            ::close(dir);
            return -1;
        }
        *temp = host_folder_of(target) + "/" + temp_leaf;
    }
    ::flock(fd, LOCK_EX);
    ::fchmod(fd, mode); // the umask does not narrow what the old file allowed
    std::lock_guard lock(g_pending_mutex);
    g_pending[fd] = Pending{dir, temp_leaf};
    return fd;
}

bool commit_replacement(int fd, const std::string& temp, const std::string& target,
                        TempStyle style) {
    Pending p = take_pending(fd);
    std::string leaf = host_base_of(target);
    if (p.dir < 0) {
        p.dir = open_host_parent(target, &leaf);
        p.temp_leaf = temp.empty() ? std::string() : host_base_of(temp);
    }
    bool ok = p.dir >= 0 && ::fsync(fd) == 0;
    const int64_t before = folder_stamp(host_folder_of(target));
    std::string named = p.temp_leaf;
    if (ok && named.empty()) {
        // Give the unnamed file a temporary name (a link cannot replace a file), then
        // rename that over the target at once.
        const std::string proc = "/proc/self/fd/" + std::to_string(fd);
        ok = false;
        for (int attempt = 0; attempt < 64 && !ok; ++attempt) {
            named = host_base_of(temp_name(target, style));
            ok = ::linkat(AT_FDCWD, proc.c_str(), p.dir, named.c_str(), AT_SYMLINK_FOLLOW) == 0;
            if (!ok && errno != EEXIST) {
                break;
            }
        }
        if (!ok) {
            named.clear();
        }
    }
    ok = ok && ::renameat(p.dir, named.c_str(), p.dir, leaf.c_str()) == 0;
    if (!ok && !named.empty() && p.dir >= 0) {
        ::unlinkat(p.dir, named.c_str(), 0);
    }
    ::close(fd);
    const std::string dir = host_folder_of(target);
    if (!ok) {
        if (p.dir >= 0) {
            ::close(p.dir);
        }
        folder_changed(dir);
        return false;
    }
    entry_created(dir, leaf, before);
    sync_folder(p.dir); // the rename itself reaches the disk
    remove_stale(p.dir, target, style);
    ::close(p.dir);
    return true;
}

void end_replacement(int fd) {
    const Pending p = take_pending(fd);
    if (p.dir >= 0) {
        ::close(p.dir);
    }
    ::close(fd);
}

void abandon_replacement(int fd, const std::string& temp) {
    Pending p = take_pending(fd);
    if (!temp.empty()) {
        if (p.dir >= 0 && !p.temp_leaf.empty()) {
            ::unlinkat(p.dir, p.temp_leaf.c_str(), 0);
        } else {
            ::unlink(temp.c_str());
        }
        folder_changed(host_folder_of(temp));
    }
    if (p.dir >= 0) {
        ::close(p.dir);
    }
    if (fd >= 0) {
        ::close(fd);
    }
}

bool write_file_atomically(const std::string& host_path, const std::string& bytes) {
    std::string temp;
    const int fd = open_replacement(host_path, TempStyle::Profile, &temp);
    if (fd < 0) {
        return false;
    }
    if (!write_all(fd, bytes)) {
        abandon_replacement(fd, temp);
        return false;
    }
    return commit_replacement(fd, temp, host_path, TempStyle::Profile);
}

bool write_all(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string host_folder_of(const std::string& host_path) {
    const size_t slash = host_path.rfind('/');
    return slash == std::string::npos ? std::string(".") : host_path.substr(0, slash);
}

std::string host_base_of(const std::string& host_path) {
    const size_t slash = host_path.rfind('/');
    return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

void remove_unlocked_names(int dir, const std::string& host_dir, bool (*stale)(const char*, void*),
                           void* context) {
    const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!d) {
        if (listing >= 0) {
            ::close(listing);
        }
        return;
    }
    bool removed = false;
    while (struct dirent* e = ::readdir(d)) {
        if (!stale(e->d_name, context)) {
            continue;
        }
        const int fd = ::openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            removed = ::unlinkat(dir, e->d_name, 0) == 0 || removed;
        }
        ::close(fd);
    }
    ::closedir(d);
    if (removed) {
        folder_changed(host_dir);
    }
}

} // namespace kernel
