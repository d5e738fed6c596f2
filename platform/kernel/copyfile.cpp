// Copies into a folder: an unnamed file that takes a free name, or swaps with a file of a
// known stamp, only when it is whole and synced; and the stamps that tell files apart.
#include "kernel/copyfile.h"
#include "kernel/internal.h"

#include "kernel/drives.h"
#include "kernel/files.h"
#include "kernel/names.h"
#include "win/kernel.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace kernel {
namespace {

std::mutex g_mutex;
// The temporary name of each unnamed file that has one ("" when it has none).
std::unordered_map<HFILE, std::string> g_unnamed;

std::string last_component(const std::string& dos) {
    const size_t slash = dos.rfind('\\');
    return slash == std::string::npos ? dos : dos.substr(slash + 1);
}

bool same_version(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           mtime_ns(a) == mtime_ns(b);
}

bool has_unnamed(HFILE hf, std::string* temp) {
    std::lock_guard lock(g_mutex);
    auto it = g_unnamed.find(hf);
    if (it == g_unnamed.end()) {
        return false;
    }
    *temp = it->second;
    return true;
}

void set_temp(HFILE hf, const std::string& temp) {
    std::lock_guard lock(g_mutex);
    g_unnamed[hf] = temp;
}

// Takes the named file out of the table and closes it, with what its replacement kept
// open (its temporary name, if it had one, is gone already).
void close_unnamed(HFILE hf) {
    {
        std::lock_guard lock(g_mutex);
        g_unnamed.erase(hf);
    }
    const int fd = release_descriptor(hf);
    if (fd >= 0) {
        end_replacement(fd);
    }
}

void sync_folder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A name for an unnamed file in `dir` that the platform's sweep of temporary names knows
// ("~VTxxxx.TMP"); the open descriptor's lock keeps the sweep off it while it lives.
bool name_temporarily(int fd, const std::string& dir, std::string* temp) {
    static std::mt19937 gen{std::random_device{}()};
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 64; ++attempt) {
        char tail[16];
        std::snprintf(tail, sizeof tail, "~VT%04X.TMP", static_cast<unsigned>(gen()) & 0xFFFF);
        *temp = dir + "/" + tail;
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp->c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    temp->clear();
    return false;
}

// Gives the file behind fd (unnamed, or under `temp`) the host name `target`, failing
// with EEXIST when that name is taken. A temporary name is gone afterwards on success.
bool link_no_replace(int fd, const std::string& temp, const std::string& target) {
    if (temp.empty()) {
        const std::string proc = "/proc/self/fd/" + std::to_string(fd);
        return ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the flag: a link fails on a taken name as the rename would.
    if (::link(temp.c_str(), target.c_str()) != 0) {
        return false;
    }
    ::unlink(temp.c_str());
    return true;
}

} // namespace

std::optional<FileStamp> file_stamp(std::string_view dos_path) {
    auto r = resolve(dos_path);
    struct stat st;
    if (!r || !r->exists || r->is_dir || ::lstat(r->host.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return FileStamp{last_component(r->long_dos), static_cast<int64_t>(st.st_size), mtime_ns(st)};
}

HFILE create_unnamed(std::string_view dos_target) {
    auto r = resolve(dos_target);
    if (!r || r->is_dir) {
        return HFILE_ERROR;
    }
    // A replacement's file: new, and unnamed (or locked under a temporary name) until it
    // is committed, here by a name that never replaces.
    std::string temp;
    const int fd = open_replacement(r->host, TempStyle::File, &temp);
    if (fd < 0) {
        return HFILE_ERROR;
    }
    ::fchmod(fd, 0644);
    const HFILE hf = adopt_descriptor(fd, r->dos);
    if (hf == HFILE_ERROR) {
        abandon_replacement(fd, temp);
        return HFILE_ERROR;
    }
    set_temp(hf, temp);
    return hf;
}

bool sync_unnamed(HFILE hf, FileStamp* stamp) {
    std::string temp;
    const int fd = file_descriptor(hf);
    struct stat st;
    if (!has_unnamed(hf, &temp) || fd < 0 || ::fsync(fd) != 0 || ::fstat(fd, &st) != 0) {
        return false;
    }
    *stamp = FileStamp{"", static_cast<int64_t>(st.st_size), mtime_ns(st)};
    return true;
}

Publish publish_unnamed(HFILE hf, std::string_view dos_path) {
    std::string temp;
    const int fd = file_descriptor(hf);
    if (!has_unnamed(hf, &temp) || fd < 0) {
        return Publish::Failed;
    }
    auto r = resolve(dos_path);
    if (!r) {
        return Publish::Failed;
    }
    if (r->exists) {
        return Publish::Taken; // by this name, another case of it, or an alias
    }
    const std::string dir = host_folder_of(r->host);
    const int64_t before = folder_stamp(dir);
    if (!link_no_replace(fd, temp, r->host)) {
        const int e = errno;
        folder_changed(dir);
        return e == EEXIST ? Publish::Taken : Publish::Failed;
    }
    close_unnamed(hf);
    entry_created(dir, host_base_of(r->host), before);
    sync_folder(dir);
    return Publish::Done;
}

Publish replace_stamped(HFILE hf, std::string_view dos_path, const FileStamp& expected) {
    std::string temp;
    const int fd = file_descriptor(hf);
    if (!has_unnamed(hf, &temp) || fd < 0) {
        return Publish::Failed;
    }
    auto r = resolve(dos_path);
    struct stat old;
    if (!r || !r->exists || r->is_dir || last_component(r->long_dos) != expected.name ||
        ::lstat(r->host.c_str(), &old) != 0 || !S_ISREG(old.st_mode) ||
        old.st_size != expected.size || mtime_ns(old) != expected.mtime_ns) {
        return Publish::Taken;
    }
    const std::string dir = host_folder_of(r->host);
    if (temp.empty()) {
        if (!name_temporarily(fd, dir, &temp)) {
            return Publish::Failed;
        }
        set_temp(hf, temp);
    }
    // Swap the two names in one step, then look at what came out: the file checked above
    // goes; anything else (a file put there in the meantime) is swapped back.
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, r->host.c_str(), RENAME_EXCHANGE) != 0) {
        return Publish::Taken;
    }
    struct stat out;
    if (::lstat(temp.c_str(), &out) != 0 || !same_version(out, old)) {
        ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, r->host.c_str(), RENAME_EXCHANGE);
        folder_changed(dir);
        return Publish::Taken;
    }
    ::unlink(temp.c_str());
    close_unnamed(hf);
    folder_changed(dir);
    sync_folder(dir);
    return Publish::Done;
}

void discard_unnamed(HFILE hf) {
    std::string temp;
    if (!has_unnamed(hf, &temp)) {
        _lclose(hf);
        return;
    }
    {
        std::lock_guard lock(g_mutex);
        g_unnamed.erase(hf);
    }
    const int fd = release_descriptor(hf);
    abandon_replacement(fd, temp);
}

std::string short_dos_path(std::string_view dos_path) {
    auto r = resolve(dos_path);
    if (!r || !r->exists) {
        return std::string(dos_path);
    }
    const auto aliases = aliases_in_folder(host_folder_of(r->host));
    const auto it = aliases.find(host_base_of(r->host));
    if (it == aliases.end() || it->second.empty()) {
        return r->dos;
    }
    const size_t slash = r->dos.rfind('\\');
    return r->dos.substr(0, slash + 1) + it->second;
}

} // namespace kernel
