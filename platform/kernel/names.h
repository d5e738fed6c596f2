// How the names in a host folder look from the DOS side: short aliases for host names
// that do not fit 8.3, and a cache of each folder's names for lookups without regard to
// case.
//
// A host name fits when it is a DOS 8.3 name (one to eight characters, at most one dot
// and three after it, no blank, none of + , ; = [ ], only characters code page 437 can
// hold). Any other visible name (not starting with '.') gets an alias: where only the
// extension is too long, the stem upper-cased and the extension's first three
// characters (CLIP.WEBM is CLIP.WEB); else the first six usable characters of the stem
// without blanks and dots, upper case, "~N" and the extension so cut (MYHOLI~1.MP4).
// Files of one stem share N (MYHOLI~1.MP4 and its picture MYHOLI~1.BMP). An alias is
// unique within its folder (against the real short names and the other aliases) and,
// once given, is recorded in DATA/aliases.ini under the folder's real path, so it names
// the same file on every run for as long as that file exists, whatever appears or goes
// beside it and however the folder is reached. A recorded alias that could not be one
// (a device name, no 8.3 name, taken, another extension) is made afresh.
//
// The cache keeps, per host folder, the names folded to upper case and the aliases. It
// is checked against the folder's identity and modification time at each use and
// dropped when the program itself creates, renames or deletes in the folder; a folder
// modified within the last two seconds (inside the file system's timestamp
// granularity) is listed again before a miss is believed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kernel {

// True when `name` (cp1252, one component) is a DOS 8.3 name as above.
bool fits_short_name(std::string_view name);

struct FolderMatch {
    std::string host_name; // "" when nothing matched
    bool by_alias = false; // the name given was the entry's alias
};

// The entry of host folder `dir` that `name` (cp1252) names: the exact spelling first,
// then a name equal without regard to case (the first in byte order of several), then
// an alias.
FolderMatch find_in_folder(const std::string& dir, std::string_view name);

// The aliases of the entries of `dir` that have one: host name -> alias.
std::unordered_map<std::string, std::string> aliases_in_folder(const std::string& dir);

// The program changed the entries of `dir` (renamed or deleted one): its names are
// listed again at the next lookup.
void folder_changed(const std::string& dir);
// The modification time of a host folder (ns), or -1; taken just before a create.
int64_t folder_stamp(const std::string& dir);
// The program created (or renamed a file to) `host_name` in `dir`, whose modification
// time was `before` just before: a short name joins the cached names without listing the
// folder again. A long one, one that an alias holds, or a folder that had changed since
// it was listed has the folder listed again.
void entry_created(const std::string& dir, const std::string& host_name, int64_t before);
// Drops every cached folder and the loaded alias record (boot).
void reset_names();

} // namespace kernel
