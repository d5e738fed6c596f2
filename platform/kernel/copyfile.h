// Files that the program copies into a folder of its drives: written unnamed, given
// their name only when whole and on the disk, and never in place of a file that is there.
// Also what tells one version of a file from another, so that the program can recognise
// a file it wrote later on, whatever took its name meanwhile.
#pragma once

#include "win/types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kernel {

// One version of a regular file: its long name (cp1252, the last component as on disk,
// case included), its size and its modification time. A file rewritten, replaced or
// renamed, or another file that took its name, has another stamp.
struct FileStamp {
    std::string name;
    int64_t size = -1;
    int64_t mtime_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the regular file `dos_path` names (by long name or alias), or nullopt.
std::optional<FileStamp> file_stamp(std::string_view dos_path);

// A new file in the folder of `dos_target` (a DOS path whose folder exists; the file
// itself need not be free yet), open for reading and writing as an HFILE of the program's
// file functions. Until it is published it has no name (or, where the file system has
// no unnamed files, a locked temporary one), so a kill leaves nothing under any name the
// program reads. HFILE_ERROR when it cannot be made.
HFILE create_unnamed(std::string_view dos_target);
// Syncs the unnamed file to the disk and gives its stamp (`name` left empty). False when
// the data cannot be synced.
bool sync_unnamed(HFILE hf, FileStamp* stamp);

enum class Publish {
    Done,   // the file has its name; the HFILE is closed
    Taken,  // something answers to the name (a file, a folder, an alias): nothing changed,
            // the HFILE stays open and unnamed for another try
    Failed, // it cannot be named here: nothing changed, the HFILE stays open
};
// Gives the synced unnamed file the name `dos_path` in its folder, only when nothing
// answers to that name: never replacing anything.
Publish publish_unnamed(HFILE hf, std::string_view dos_path);
// Puts the synced unnamed file in place of the file at `dos_path`, only when that file
// still has the stamp `expected` at the moment of the swap (the old file is removed).
// Taken, with the file at `dos_path` untouched, when it has another stamp or is gone, or
// when the file system cannot swap two names in one step.
Publish replace_stamped(HFILE hf, std::string_view dos_path, const FileStamp& expected);
// Closes an unnamed file that is not to be published, leaving nothing behind.
void discard_unnamed(HFILE hf);

// The DOS path with its last component's short alias where that component has one (the
// form the program's lists and reels use); the path as given otherwise.
std::string short_dos_path(std::string_view dos_path);

} // namespace kernel
