// The virtual DOS drives: which host folder each drive letter is, how DOS paths (cp1252)
// become host paths (UTF-8) and how a host directory looks as DOS directory entries.
// The platform's file, profile, DOS-search and file-expansion layers are built on this.
//
// Rules: a DOS path has at most 259 characters; "\" and "/" both separate; a path
// without a drive, or relative to a drive, resolves against the current directory
// (C:\ at start); "." and ".." never climb above the drive's root; components may not
// hold control characters or any of < > : " | ? * and may not be device names (CON,
// PRN, AUX, NUL, COM1-COM4, LPT1-LPT3, with or without an extension). Names match host
// entries without regard to case (cp1252 rules); a new last component keeps the case it
// was given. Host entries whose names have no cp1252 form are invisible.
#pragma once

#include "host/host.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace kernel {

enum class DriveType { None, Fixed, Cdrom, Removable, Remote };

// Mounts C: = DATA/c (fixed; created when missing), then the drives of DATA/drives.ini,
// then the --drive mappings; runs the first-run installation when
// DATA/c/WINDOWS/WIN.INI is missing. May be called again (tests): drops every mapping,
// open file and cached profile first.
//
// DATA/drives.ini holds one line per drive in a [drives] section:
//     [drives]
//     D=/media/cdrom,cdrom
// PATH is a host folder (UTF-8, relative to DATA when not absolute), the type one of
// fixed, cdrom, removable, remote (fixed when left out). C: cannot be remapped. The
// first-run installation writes the file with the --drive mappings of that run, so they
// persist; later --drive options add to it for one run only.
void boot(const host::Options& options);

// The DATA folder given to boot ("" before).
const std::string& data_dir();

// Points the drives.ini line of `letter` that names the host folder `was` at `folder`, as
// a CD-ROM drive, keeping every other line; the file is replaced atomically. False when
// no line names it (a --drive mapping) or the file cannot be written. Does not mount.
bool replace_remembered_drive(char letter, const std::string& was, const std::string& folder);

// Adds or replaces one mapping (letter A-Z, any case). Returns false for a bad letter.
bool mount(char letter, const std::string& host_folder, DriveType type);
void unmount(char letter);
DriveType drive_type(char letter); // None when not mapped
bool is_cdrom(char letter);
std::string drive_folder(char letter); // "" when not mapped
// "fixed", "cdrom", "removable", "remote" -> the type; std::nullopt for anything else.
std::optional<DriveType> parse_drive_type(std::string_view name);

// The current directory, a full DOS path such as "C:\\" or "C:\\VANTLE".
const std::string& current_directory();
// Changes it to an existing directory; false (and no change) otherwise.
bool set_current_directory(std::string_view dos_path);

// Turns a DOS path into its full form "X:\\A\\B" (drive letter upper case, components
// as given, "." and ".." applied) without looking at the disk. False for an invalid or
// over-long path or a device name. The drive need not be mapped.
bool full_dos_path(std::string_view dos_path, std::string* full);

struct Resolved {
    std::string dos;      // the full DOS path, with the case of the entries found on disk
                          // (an entry named by its alias keeps the alias)
    std::string long_dos; // the same with every entry's long name
    std::string host;     // the host path (UTF-8)
    char drive = 'C';
    bool exists = false; // an entry of that name exists (file or directory)
    bool is_dir = false;
};

// Resolves a DOS path against the disk. Every directory component must exist (matched
// without regard to case); the last component is matched when an entry exists, else
// `exists` is false and `host` names the entry to create, with the case given. Fails
// (std::nullopt) for an invalid path, an unmapped drive, or a missing directory.
// The root of a drive ("C:\\") resolves to the drive folder with is_dir set. A component
// may be an entry's long name or its short alias (kernel/names.h). A host link counts
// only when its real target lies inside the drive's folder: one that leads out, or
// nowhere, fails like a missing directory.
std::optional<Resolved> resolve(std::string_view dos_path);

// Opens what `r` names below its drive's folder, the check and the open in one step: the
// walk starts from the drive's folder, and a link on the way (or the entry itself, being
// one) is followed only to a place inside the drive, whatever changed on the disk since
// resolve(). `flags` and `mode` as for open(2) (O_CLOEXEC is added); O_CREAT never
// creates through a link, O_CREAT | O_EXCL fails on any existing entry, O_TRUNC truncates
// only what lies inside. -1 with errno set (EXDEV for a way out of the drive).
int open_resolved(const Resolved& r, int flags, mode_t mode = 0644);
// The folder that holds what `r` names, opened (O_PATH | O_DIRECTORY) below the drive's
// folder as above; *leaf receives the entry's host name, for the *at calls (create,
// link, rename, delete) on it. -1 for a drive's root or a way out.
int open_resolved_parent(const Resolved& r, std::string* leaf);
// The real path (no link left in it) of the existing entry `r` names, opened as above;
// for a reader that must take a path (a decoder). False when it cannot be opened, or
// when no path the host takes names it (longer than PATH_MAX).
bool real_host_path(const Resolved& r, std::string* real);

// DOS file attributes as the DOS directory search reports them.
enum : uint8_t {
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrSystem = 0x04,
    kAttrVolume = 0x08,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
};

struct DirEntry {
    std::string name;       // cp1252, as on the host (may be longer than 8.3)
    std::string alias;      // the short alias when `name` does not fit 8.3, else ""
    std::string host_name;  // UTF-8
    uint8_t attributes = 0; // kAttr*: directory, read-only (no write permission), hidden
                            // (names starting with '.'), archive for every file
    uint32_t size = 0;      // bytes (files over 4 GiB report 0xFFFFFFFF)
    int64_t mtime = 0;      // modification time, seconds since 1970 (UTC)
    uint16_t dos_date = 0;  // the same in DOS form, local time: (year-1980)<<9|month<<5|day
    uint16_t dos_time = 0;  //   hour<<11 | minute<<5 | seconds/2
};

// The entries of a host directory (without "." and ".."), sorted by name without regard
// to case. Entries that are neither files nor directories, and names with no cp1252
// form or with characters DOS cannot hold, are left out; so are links that lead out of
// the drive (list_directory) or nowhere. False when the directory cannot be read.
bool list_host_directory(const std::string& host_dir, std::vector<DirEntry>* out);
// The same for a DOS directory path (resolved as above).
bool list_directory(std::string_view dos_dir, std::vector<DirEntry>* out);

// True when `name` (cp1252, one component) may name a file: not empty, no invalid
// character, not a device name. Says nothing about 8.3 form.
bool valid_component(std::string_view name);
bool is_device_name(std::string_view name);

} // namespace kernel
