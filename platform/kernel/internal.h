// Private links between the kernel's own source files.
#pragma once

#include "host/host.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace kernel {

// Drops every cached profile file (boot).
void reset_profiles();
// Drops what the profile layer remembers of where its files are (a drive was mapped).
void forget_profile_paths();
// The --drive mappings boot was given (recorded into drives.ini by the installation).
const std::vector<host::DriveMapping>& command_line_drives();
// Whether boot was told to report standard mode.
bool standard_mode();
// Creates a host directory and its parents; false when it cannot.
bool make_host_dirs(const std::string& path);
// Writes all of `bytes` to `fd`, again after an interruption; false on an error or a
// write that takes nothing.
bool write_all(int fd, std::string_view bytes);
// Replaces a host file with `bytes` atomically (kernel/replace.cpp). False (target
// untouched, nothing left behind) on any failure.
bool write_file_atomically(const std::string& host_path, const std::string& bytes);

// Opening below a drive's folder (kernel/beneath.cpp; see open_resolved in drives.h).
// `rel` is a host path below the folder of drive `letter`.
int open_in_drive(char letter, const std::string& rel, int flags, mode_t mode = 0644);
// The same for a host path that lies in a drive's folder (the innermost drive that holds
// it); a path on no drive (the data folder's own files) opens as it is.
int open_host(const std::string& host_path, int flags, mode_t mode = 0644);
// The folder holding `host_path`, opened O_PATH | O_DIRECTORY as above; *leaf gets the
// last component.
int open_host_parent(const std::string& host_path, std::string* leaf);
// stat(2) of a host path (lstat with AT_SYMLINK_NOFOLLOW in `flags`), also of one
// longer than one host call takes: that is looked at from its folder, opened below its
// drive's folder component by component. 0, or -1 with errno set.
int stat_host_path(const std::string& path, struct stat* st, int flags = 0);
// The path the kernel gives for an open descriptor (/proc/self/fd), or "" (also for one
// too long for the host to give).
std::string descriptor_path(int fd);
// Forgets which folders had the stale temporary names of killed writers removed (boot).
void forget_swept_folders();
// Whether new files are first made unnamed (O_TMPFILE) where the file system allows;
// tests turn it off to take the named temporary files of the file systems without.
bool unnamed_files();
void use_unnamed_files(bool on);
// Whether openat2 is tried (tests turn it off to take the walk by components).
void use_openat2(bool on);

// One line "vantle: LINE" on standard error: a setting the kernel could not take.
void warn(const std::string& line);
// `s` without the blanks, tabs and carriage returns at either end (a settings line).
std::string trim(std::string_view s);

// The real path of a host path (links resolved), or "" when it cannot be had (a missing
// target).
std::string real_path(const std::string& path);
// The real path of drive `letter`'s folder, kept from the moment it first exists until
// the letter is mapped again; "" for an unmapped drive or a folder that is not there.
std::string drive_real_folder(char letter);

// Whether the host path `path` is `root` or lies below it ("/" holds every absolute
// path); false when either is empty.
inline bool path_within(const std::string& path, const std::string& root) {
    if (path.empty() || root.empty()) {
        return false;
    }
    if (root == "/") {
        return path[0] == '/';
    }
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

// A stat's modification time in nanoseconds.
inline int64_t mtime_ns(const struct stat& st) {
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The folder part of a host path ("." for a bare name) and its last component.
std::string host_folder_of(const std::string& host_path);
std::string host_base_of(const std::string& host_path);

// Removes the regular files of the folder open as `dir` (host path `host_dir`) whose
// names `stale` accepts and whose lock nobody holds (every writer of a temporary file
// locks it while it writes): what a killed writer left. The folder's names are listed
// again afterwards when anything went.
template <typename Stale> void remove_unlocked(int dir, const std::string& host_dir, Stale stale);
void remove_unlocked_names(int dir, const std::string& host_dir, bool (*stale)(const char*, void*),
                           void* context);
template <typename Stale> void remove_unlocked(int dir, const std::string& host_dir, Stale stale) {
    remove_unlocked_names(
        dir, host_dir, [](const char* name, void* c) { return (*static_cast<Stale*>(c))(name); },
        &stale);
}

} // namespace kernel
