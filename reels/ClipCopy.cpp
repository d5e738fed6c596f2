// CopyToMovieDirectory: the clip copy of reel and catalogue storing, and the record that
// tells the program's copies from the user's files.
#include "reels/ClipCopy.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <windows.h>

#include "kernel/copyfile.h"
#include "lzexpand.h"
#include "reels/Paths.h"
#include "settings/Settings.h"

BOOL CopyNoticeShown = 0;

namespace {

CopyNoticeProc g_noticeProc = RunCopyNoticeDialog;

// How many "NAME (N)" forms a copy tries before giving up on a crowded folder.
constexpr int kMaxNameTries = 99;
// The record's form with the copy's stamp: "2|SIZE|TIME|SOURCESIZE|SOURCETIME|NAME|SOURCE".
constexpr char kRecordForm[] = "2";

// ---- The record of copies --------------------------------------------------------------

// One entry: the copy as it was written (its exact long name, size and modification
// time) and the source it came from as it was then.
struct CopyEntry {
    kernel::FileStamp copy;
    int64_t sourceSize = -1;
    int64_t sourceTime = 0;
    std::string source; // the source's long DOS path
};

std::string folder_of(const std::string& path) {
    const PathParts parts = SplitPath(path);
    // A copy named relative to the current directory has its record there too, not in
    // the Windows directory where a bare profile name would put it.
    const std::string dir = parts.drive.empty() && parts.dir.empty() ? "." : parts.dir;
    return MakePath(parts.drive, dir, "", "");
}

std::string record_file(const std::string& folder) {
    return MakePath("", folder, kCopyRecordName, "");
}

std::string format_entry(const CopyEntry& e) {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%s|%lld|%lld|%lld|%lld|", kRecordForm,
                  static_cast<long long>(e.copy.size), static_cast<long long>(e.copy.mtime_ns),
                  static_cast<long long>(e.sourceSize), static_cast<long long>(e.sourceTime));
    return numbers + e.copy.name + "|" + e.source;
}

// An entry of today's form; an older one (the source path alone, with no stamp of the
// copy) cannot tell the copy from a file that took its name, so it counts for nothing.
std::optional<CopyEntry> parse_entry(const std::string& value) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (fields.size() < 6) {
        const size_t bar = value.find('|', start);
        if (bar == std::string::npos) {
            return std::nullopt;
        }
        fields.push_back(value.substr(start, bar - start));
        start = bar + 1;
    }
    if (fields[0] != kRecordForm || fields[5].empty()) {
        return std::nullopt;
    }
    CopyEntry e;
    long long n[4];
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        n[i] = std::strtoll(fields[1 + i].c_str(), &end, 10);
        if (fields[1 + i].empty() || *end != '\0') {
            return std::nullopt;
        }
    }
    e.copy = kernel::FileStamp{fields[5], n[0], n[1]};
    e.sourceSize = n[2];
    e.sourceTime = n[3];
    e.source = value.substr(start);
    return e;
}

std::optional<CopyEntry> read_entry(const std::string& folder, const std::string& name) {
    char value[600] = "";
    GetPrivateProfileString(kCopyRecordSection, name.c_str(), "", value, sizeof value,
                            record_file(folder).c_str());
    return parse_entry(value);
}

// Writes (or with null drops) one entry and puts the record on the disk at once: a copy
// is published only after its entry is there, so a kill never leaves an unrecorded copy.
void write_entry(const std::string& folder, const std::string& name, const CopyEntry* e) {
    const std::string file = record_file(folder);
    const std::string value = e ? format_entry(*e) : std::string();
    WritePrivateProfileString(kCopyRecordSection, name.c_str(), e ? value.c_str() : nullptr,
                              file.c_str());
    WritePrivateProfileString(nullptr, nullptr, nullptr, file.c_str());
}

// The entry for the file at `path` when that file is the very one the program wrote.
std::optional<CopyEntry> valid_entry(const std::string& path) {
    const std::optional<kernel::FileStamp> stamp = kernel::file_stamp(path);
    const std::string folder = folder_of(path);
    if (!stamp || record_file(folder).size() > kMaxPathChars) {
        return std::nullopt;
    }
    std::optional<CopyEntry> e = read_entry(folder, stamp->name);
    if (!e || !(e->copy == *stamp)) {
        return std::nullopt;
    }
    return e;
}

// Drops the entries whose file is gone or is another file now: they can only mislead.
// Once a run for each folder: a walk of the whole record.
void drop_stale(const std::string& folder) {
    static std::set<std::string> swept;
    std::string upper = folder;
    AnsiUpperBuff(upper.data(), static_cast<UINT>(upper.size()));
    if (!swept.insert(upper).second) {
        return;
    }
    std::vector<char> keys(32000); // the buffer size is a 16-bit count
    const std::string file = record_file(folder);
    const INT n = GetPrivateProfileString(kCopyRecordSection, nullptr, "", keys.data(),
                                          static_cast<INT>(keys.size()), file.c_str());
    bool dropped = false;
    for (INT at = 0; at < n && keys[at] != '\0';) {
        const std::string key = keys.data() + at;
        at += static_cast<INT>(key.size()) + 1;
        const std::optional<CopyEntry> e = read_entry(folder, key);
        const std::string path = MakePath("", folder, key, "");
        const std::optional<kernel::FileStamp> stamp =
            path.size() <= kMaxPathChars ? kernel::file_stamp(path) : std::nullopt;
        if (!e || !stamp || !(*stamp == e->copy)) {
            WritePrivateProfileString(kCopyRecordSection, key.c_str(), nullptr, file.c_str());
            dropped = true;
        }
    }
    if (dropped) {
        WritePrivateProfileString(nullptr, nullptr, nullptr, file.c_str());
    }
}

bool exists(const std::string& path) {
    return GetLongPathName(path.c_str(), nullptr, 0) != 0;
}

std::string with_suffix(const std::string& stem, int n) {
    return n == 1 ? stem : stem + " (" + std::to_string(n) + ")";
}

// A recorded copy of `source` (its long path) in `folder` that is still as written,
// among the names its copies take ("STEM.EXT", "STEM (2).EXT"...), up to the first name
// that neither the record nor the folder has: a lookup per name, not a walk of the record.
std::optional<CopyEntry> find_copy_of(const std::string& folder, const std::string& source,
                                      const std::string& stem, const std::string& ext) {
    for (int n = 1; n <= kMaxNameTries; ++n) {
        const std::string name = with_suffix(stem, n) + ext;
        const std::string path = MakePath("", folder, name, "");
        if (path.size() > kMaxPathChars) {
            break;
        }
        std::optional<CopyEntry> e = read_entry(folder, name);
        if (!e && !exists(path)) {
            break;
        }
        if (!e || lstrcmpi(e->source.c_str(), source.c_str()) != 0) {
            continue;
        }
        const std::optional<kernel::FileStamp> stamp = kernel::file_stamp(path);
        if (stamp && *stamp == e->copy) {
            return e;
        }
    }
    return std::nullopt;
}

// ---- Copying ---------------------------------------------------------------------------

// A file's name as the copy takes it: the source's long name, made safe as a key of the
// record (no '=', no leading ';', '[' or blank, no trailing blank).
std::string copy_name(const std::string& given, const std::string& longName) {
    std::string name = lstrcmpi(given.c_str(), longName.c_str()) == 0 || longName.empty()
                           ? given // the spelling the reel gave, when it is the name
                           : longName;
    for (char& ch : name) {
        if (ch == '=') {
            ch = '_';
        }
    }
    while (!name.empty() && (name[0] == ';' || name[0] == '[' || name[0] == ' ')) {
        name.erase(0, 1);
    }
    while (!name.empty() && name.back() == ' ') {
        name.pop_back();
    }
    return name.empty() || name[0] == '.' ? given : name;
}

struct Source {
    std::string path;     // as the reel names it
    std::string longPath; // its long form ("" when it is missing)
    std::optional<kernel::FileStamp> stamp;
};

Source source_of(const std::string& path) {
    Source src{path, LongPath(path.c_str(), 1024), kernel::file_stamp(path)};
    if (!src.stamp && !path.empty()) {
        // The expander reads the compressed form (the extension's last letter '_') when
        // the file itself is missing.
        std::string packed = path;
        packed.back() = '_';
        src.stamp = kernel::file_stamp(packed);
    }
    return src;
}

bool unchanged(const CopyEntry& e, const Source& src) {
    return src.stamp && e.sourceSize == src.stamp->size && e.sourceTime == src.stamp->mtime_ns;
}

enum class Made { Done, Taken, Failed };

// Copies `src` into an unnamed file of `folder`, records it as `name`, then gives it that
// name (or, with `replacing`, swaps it with that stamped copy). Taken when something
// answers to the name by then; nothing is left behind but a whole, recorded copy.
Made copy_into(const Source& src, const std::string& folder, const std::string& name,
               const kernel::FileStamp* replacing) {
    const std::string dest = MakePath("", folder, name, "");
    OFSTRUCT ofSource{};
    std::string s = src.path; // LZOpenFile takes a writable name
    const HFILE hfSource = LZOpenFile(s.data(), &ofSource, OF_READ);
    if (hfSource == HFILE_ERROR) {
        return Made::Failed;
    }
    const HFILE hfDest = kernel::create_unnamed(dest);
    if (hfDest == HFILE_ERROR) {
        LZClose(hfSource);
        return Made::Failed;
    }
    const LONG copied = LZCopy(hfSource, hfDest);
    LZClose(hfSource);
    CopyEntry e;
    // Only the error codes are failures: the byte count of a clip over 2 GB does not fit.
    const bool failed = copied < 0 && copied >= LZERROR_UNKNOWNALG;
    if (failed || !kernel::sync_unnamed(hfDest, &e.copy)) {
        kernel::discard_unnamed(hfDest);
        return Made::Failed;
    }
    e.copy.name = name;
    e.source = src.longPath.empty() ? src.path : src.longPath;
    if (src.stamp) {
        e.sourceSize = src.stamp->size;
        e.sourceTime = src.stamp->mtime_ns;
    }
    // Recorded first: once the copy has its name, the record already knows it.
    const std::optional<CopyEntry> before = read_entry(folder, name);
    write_entry(folder, name, &e);
    const kernel::Publish result = replacing ? kernel::replace_stamped(hfDest, dest, *replacing)
                                             : kernel::publish_unnamed(hfDest, dest);
    if (result == kernel::Publish::Done) {
        return Made::Done;
    }
    kernel::discard_unnamed(hfDest);
    write_entry(folder, name, before ? &*before : nullptr);
    return result == kernel::Publish::Taken ? Made::Taken : Made::Failed;
}

// Brings the file `name` of `folder` up to date as a copy of `src`: a recorded copy of it
// stays when the source is as it was and is replaced when the source changed; a free
// name gets a new copy; a file of the user's is never touched. True when `name` then is
// a copy of the source.
bool refresh(const Source& src, const std::string& folder, const std::string& name) {
    const std::string dest = MakePath("", folder, name, "");
    if (dest.size() > kMaxPathChars || !src.stamp) {
        return false;
    }
    if (!exists(dest)) {
        return copy_into(src, folder, name, nullptr) == Made::Done;
    }
    const std::optional<CopyEntry> e = valid_entry(dest);
    if (!e || lstrcmpi(e->source.c_str(), src.longPath.c_str()) != 0) {
        return false; // the user's
    }
    return unchanged(*e, src) || copy_into(src, folder, name, &e->copy) == Made::Done;
}

// The path the reel records for the file `name` of `folder`: its short alias where it
// has one, as the library lists it, in the folder as MoviePath spells it.
std::string listed_path(const std::string& moviePath, const std::string& folder,
                        const std::string& name) {
    const PathParts shortParts = SplitPath(kernel::short_dos_path(MakePath("", folder, name, "")));
    return MakePath("", moviePath, shortParts.fname, shortParts.ext);
}

} // namespace

BOOL IsRecordedCopy(LPCSTR lpszPath) {
    return lpszPath != nullptr && valid_entry(lpszPath).has_value();
}

BOOL DeleteRecordedCopy(LPCSTR lpszPath) {
    if (lpszPath == nullptr) {
        return FALSE;
    }
    const std::string folder = folder_of(lpszPath);
    if (record_file(folder).size() > kMaxPathChars) {
        return FALSE;
    }
    const std::optional<CopyEntry> e = valid_entry(lpszPath);
    if (!e) {
        // Not the file the program wrote (another took its name, or an older entry cannot
        // tell): it stays, and the entries that no longer name their files go.
        drop_stale(folder);
        return FALSE;
    }
    OFSTRUCT of{};
    OpenFile(lpszPath, &of, OF_DELETE);
    // A copy that could not be deleted stays in the record, to be reclaimed another time.
    if (exists(lpszPath)) {
        return FALSE;
    }
    write_entry(folder, e->copy.name, nullptr);
    return TRUE;
}

CopyNoticeProc SetCopyNoticeProc(CopyNoticeProc pfnNotice) {
    CopyNoticeProc old = g_noticeProc;
    g_noticeProc = pfnNotice ? pfnNotice : RunCopyNoticeDialog;
    return old;
}

void CopyToMovieDirectory(LPCSTR lpszPath, LPSTR lpszOut) {
    lstrcpyn(lpszOut, lpszPath, static_cast<INT>(kMaxPathChars + 1));
    // Most clips lie on a fixed disk: decide that before taking the path apart.
    if (lpszOut[0] == '\0' || lpszOut[1] != ':') {
        return;
    }
    const int letter = std::toupper(static_cast<unsigned char>(lpszOut[0]));
    if (letter < 'A' || letter > 'Z' ||
        GetDriveType(static_cast<INT>(letter - 'A')) == DRIVE_FIXED) {
        return;
    }
    const std::string path = lpszOut;
    const PathParts parts = SplitPath(path);

    const LPCSTR section = SettingsSection();
    const LPCSTR file = SettingsFile();
    char moviePath[261] = "";
    GetPrivateProfileString(section, "MoviePath", "", moviePath, sizeof moviePath, file);

    if (GetPrivateProfileInt(section, "DoNotDisplayCopyDlg", 0, file) == 0 && !CopyNoticeShown) {
        BOOL bDoNotShow = 0;
        const int result = g_noticeProc(&bDoNotShow);
        CopyNoticeShown = 1;
        if (result != 0) {
            char value[8];
            wsprintf(value, "%u", static_cast<unsigned>(static_cast<UINT>(bDoNotShow)));
            WritePrivateProfileString(section, "DoNotDisplayCopyDlg", value, file);
        }
    }

    const std::string naive = MakePath("", moviePath, parts.fname, parts.ext);
    if (naive.size() > kMaxPathChars) {
        return;
    }
    // Another spelling of the same place (".", "..", "/") names the same file: compare
    // the full paths, and the folders' long forms.
    OFSTRUCT ofDest{};
    OFSTRUCT ofSource{};
    if (OpenFile(naive.c_str(), &ofDest, OF_PARSE) == HFILE_ERROR ||
        OpenFile(path.c_str(), &ofSource, OF_PARSE) == HFILE_ERROR ||
        lstrcmpi(ofDest.szPathName, ofSource.szPathName) == 0) {
        return;
    }
    // The folder as the record and the copies take it ("." for an empty MoviePath).
    const std::string folder = folder_of(naive);
    const std::string folderLong = LongPath(folder_of(ofDest.szPathName).c_str(), 1024);
    if (!folderLong.empty() &&
        lstrcmpi(folderLong.c_str(),
                 LongPath(folder_of(ofSource.szPathName).c_str(), 1024).c_str()) == 0) {
        return;
    }

    const Source clip = source_of(path);
    const Source picture = source_of(MakePath(parts.drive, parts.dir, parts.fname, ".bmp"));
    const std::string given = parts.fname + parts.ext;
    const PathParts longParts =
        SplitPath(copy_name(given, clip.longPath.empty() ? ""
                                                         : SplitPath(clip.longPath).fname +
                                                               SplitPath(clip.longPath).ext));

    // A copy the program made of this clip before serves again (brought up to date when
    // the source changed); else the clip and its picture take the first name free for
    // both, so they never land on a file that is there, nor pair with another's picture.
    std::string stem;
    const std::optional<CopyEntry> earlier =
        clip.longPath.empty() ? std::nullopt
                              : find_copy_of(folder, clip.longPath, longParts.fname, longParts.ext);
    if (earlier) {
        const PathParts p = SplitPath(earlier->copy.name);
        if (refresh(clip, folder, earlier->copy.name) || !clip.stamp) {
            stem = p.fname;
            StorePath(listed_path(moviePath, folder, earlier->copy.name), lpszOut);
        }
    }
    if (stem.empty() && clip.stamp) {
        for (int n = 1; n <= kMaxNameTries && stem.empty(); ++n) {
            const std::string s = with_suffix(longParts.fname, n);
            const std::string name = s + longParts.ext;
            if (MakePath("", folder, name, "").size() > kMaxPathChars ||
                MakePath("", folder, s, ".bmp").size() > kMaxPathChars) {
                break;
            }
            if (exists(MakePath("", folder, name, "")) || exists(MakePath("", folder, s, ".bmp"))) {
                continue;
            }
            const Made made = copy_into(clip, folder, name, nullptr);
            if (made == Made::Failed) {
                break;
            }
            if (made == Made::Done) {
                stem = s;
                StorePath(listed_path(moviePath, folder, name), lpszOut);
            }
        }
    } else if (stem.empty() && !exists(naive)) {
        // No source to copy (a disc taken out): the reel names where its copy goes, as
        // long as that names nothing else.
        StorePath(naive, lpszOut);
        return;
    }
    if (!stem.empty() && picture.stamp) {
        refresh(picture, folder, stem + ".bmp");
    }
}
