// The kernel's open-file table behind HFILE, for platform layers that work on files the
// program opened (file expansion copies between two HFILEs).
#pragma once

#include "win/types.h"

#include <string>
#include <string_view>
#include <sys/types.h>

namespace kernel {

struct Resolved;

// The host descriptor of an open HFILE, or -1.
int file_descriptor(HFILE hf);
// The full DOS path an HFILE was opened with, or "".
std::string file_dos_path(HFILE hf);
// Closes every open file (boot does this when it runs again).
void close_all_files();
// Deletes a file by DOS path, writing the "delete" trace line on success.
bool delete_file(std::string_view dos_path);
// Makes the folder `r` names (one that does not exist yet) in its parent as opened below
// the drive's folder, and has the parent's cached names learn of it. False when it
// cannot be made.
bool make_directory(const Resolved& r, mode_t mode);

// Replacing a file whole (kernel/replace.cpp). The temporary names a replacement may use
// beside its target: ".NAME.XXXXXX" for profiles, "~VTxxxx.TMP" for the class library's
// files.
enum class TempStyle { Profile, File };
// Opens a new file that is to replace the host file `target`: unnamed in its folder
// where the file system allows, else under a fresh temporary name (in *temp; "" when
// unnamed). Returns the descriptor, or -1.
int open_replacement(const std::string& target, TempStyle style, std::string* temp);
// Syncs the file and renames it over the target in one step, then removes the
// temporary names that killed writers left in the folder. Closes fd. False (the target
// untouched, nothing left behind) on failure.
bool commit_replacement(int fd, const std::string& temp, const std::string& target,
                        TempStyle style);
// Drops a replacement that is not to be completed. Closes fd.
void abandon_replacement(int fd, const std::string& temp);
// Ends a replacement that its caller gave a name in its own way (a link that never
// replaces, a swap): closes fd and what was kept open for it.
void end_replacement(int fd);
// Puts a host descriptor in the HFILE table under the DOS path `dos`; HFILE_ERROR when
// the table is full (fd stays open).
HFILE adopt_descriptor(int fd, const std::string& dos);
// Takes an HFILE out of the table without closing its descriptor; returns it, or -1.
int release_descriptor(HFILE hf);

} // namespace kernel
