// Short aliases for long host names and the per-folder name cache behind lookups.
#include "kernel/names.h"

#include "host/host.h"
#include "kernel/drives.h"
#include "kernel/internal.h"
#include "kernel/text.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kernel {
namespace {

// A folder changed this recently may still change within the same timestamp.
constexpr int64_t kSettleNs = 2'000'000'000;
// Folders kept at once; past that the cache starts again (a walk over a whole disk).
constexpr size_t kMaxFolders = 256;

struct Folder {
    dev_t dev = 0;
    ino_t ino = 0;
    int64_t mtime_ns = 0;
    bool settled = false; // listed when the folder had not changed for kSettleNs
    std::unordered_map<std::string, std::string> folded;   // upper-case cp1252 -> host name
    std::unordered_map<std::string, std::string> by_alias; // alias -> host name
    std::unordered_map<std::string, std::string> alias_of; // host name -> alias
};

using AliasMap = std::map<std::string, std::string>; // host name -> alias

// The record of given aliases, per host folder, as DATA/aliases.ini holds it.
struct Record {
    bool loaded = false;
    int64_t mtime_ns = -1;
    std::map<std::string, AliasMap> folders;
    bool respelled = false; // a section was read for its folder's real path: write it so
};

std::recursive_mutex g_mutex;
std::unordered_map<std::string, Folder> g_folders;
Record g_record;

// The cp1252 characters (0x80 and up) that code page 437 holds too.
bool oem_holds(uint8_t c) {
    static const uint8_t kChars[] = {
        0x83, 0xA0, 0xA1, 0xA2, 0xA3, 0xA5, 0xAA, 0xAB, 0xAC, 0xB0, 0xB1, 0xB2, 0xB5, 0xB7,
        0xBA, 0xBB, 0xBC, 0xBD, 0xBF, 0xC4, 0xC5, 0xC6, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xDF,
        0xE0, 0xE1, 0xE2, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE,
        0xEF, 0xF1, 0xF2, 0xF3, 0xF4, 0xF6, 0xF7, 0xF9, 0xFA, 0xFB, 0xFC, 0xFF};
    return std::binary_search(std::begin(kChars), std::end(kChars), c);
}

// A character a short name may hold (the dot apart).
bool short_char(uint8_t c) {
    if (c >= 0x80) {
        return c != 0xA0 && oem_holds(c);
    }
    if (c <= 0x20 || c == 0x7F) {
        return false;
    }
    return std::string_view("\"*+,./:;<=>?[\\]|").find(static_cast<char>(c)) ==
           std::string_view::npos;
}

std::string host_join(const std::string& dir, const std::string& name) {
    return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string record_path() {
    return data_dir().empty() ? std::string() : data_dir() + "/aliases.ini";
}

void load_record() {
    const std::string path = record_path();
    struct stat st;
    const int64_t stamp = !path.empty() && ::stat(path.c_str(), &st) == 0 ? mtime_ns(st) : -1;
    if (g_record.loaded && g_record.mtime_ns == stamp) {
        return;
    }
    g_record = Record{};
    g_record.loaded = true;
    g_record.mtime_ns = stamp;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    AliasMap* folder = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line[0] == '[' && line.back() == ']') {
            folder = &g_record.folders[line.substr(1, line.size() - 2)];
            continue;
        }
        const size_t eq = line.find('=');
        if (folder && eq != std::string::npos && eq > 0) {
            (*folder)[line.substr(eq + 1)] = line.substr(0, eq);
        }
    }
    // Older records name a folder as it was spelled (perhaps through a link): such a
    // section counts for its folder's real path, unless one written under that real path
    // is there too; it is written back under the real path.
    for (auto it = g_record.folders.begin(); it != g_record.folders.end();) {
        const std::string real = real_path(it->first);
        if (real.empty() || real == it->first) {
            ++it;
            continue;
        }
        g_record.folders.emplace(real, std::move(it->second));
        it = g_record.folders.erase(it);
        g_record.respelled = true;
    }
}

void save_record() {
    const std::string path = record_path();
    if (path.empty()) {
        return;
    }
    std::ostringstream out;
    out << "; Short names given to host files whose names do not fit 8.3, per host folder\n"
           "; (ALIAS=host name), kept so that each file keeps its short name.\n";
    for (const auto& [dir, aliases] : g_record.folders) {
        if (aliases.empty() || dir.find('\n') != std::string::npos) {
            continue;
        }
        out << '[' << dir << "]\n";
        for (const auto& [host_name, alias] : aliases) {
            out << alias << '=' << host_name << '\n';
        }
    }
    g_record.respelled = false;
    if (write_file_atomically(path, out.str())) {
        struct stat st;
        g_record.mtime_ns = ::stat(path.c_str(), &st) == 0 ? mtime_ns(st) : -1;
    }
}

// The parts an alias is made of: the stem (the name up to its last dot) and the
// extension, without blanks and dots, upper case, with '_' for what a short name cannot
// hold; at most eight and three characters.
// *whole says whether the stem itself is a short name's first part (only the extension
// is too long).
void alias_parts(std::string_view cp, std::string* stem, std::string* base, std::string* ext,
                 bool* whole = nullptr) {
    std::string_view b = cp, e;
    const size_t dot = cp.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
        b = cp.substr(0, dot);
        e = cp.substr(dot + 1);
    }
    auto clean = [](std::string_view s, size_t max) {
        std::string out;
        for (char ch : s) {
            if (ch == ' ' || ch == '.' || out.size() == max) {
                continue;
            }
            const uint8_t c = to_upper(static_cast<uint8_t>(ch));
            out += short_char(c) ? static_cast<char>(c) : '_';
        }
        return out;
    };
    *stem = upper(b);
    *base = clean(b, 8);
    *ext = clean(e, 3);
    if (whole) {
        *whole = !b.empty() && b.size() <= 8 && *base == *stem;
    }
    if (base->empty()) {
        *base = "_";
    }
}

std::string with_ext(const std::string& base, const std::string& ext) {
    return ext.empty() ? base : base + "." + ext;
}

struct LongName {
    std::string cp;
    std::string host_name;
};

// Whether a recorded `alias` may stay the alias of `n` (see build()).
bool recorded_alias_fits(const LongName& n, const std::string& alias,
                         const std::unordered_set<std::string>& taken,
                         const std::unordered_map<std::string, std::string>& base_stem) {
    if (!fits_short_name(alias) || upper(alias) != alias || !valid_component(alias) ||
        taken.count(alias)) {
        return false;
    }
    std::string stem, base, ext;
    alias_parts(n.cp, &stem, &base, &ext);
    const size_t dot = alias.find('.');
    const std::string alias_ext = dot == std::string::npos ? std::string() : alias.substr(dot + 1);
    if (alias_ext != ext) {
        return false;
    }
    const auto owner = base_stem.find(alias.substr(0, dot));
    return owner == base_stem.end() || owner->second == stem;
}

Folder* build(const std::string& dir, const struct stat& seen) {
    // Listed from the folder as opened below its drive's folder, and known by what that
    // descriptor is: a link turned meanwhile cannot fill the cache, or the record, with
    // the names of a folder outside the drive.
    const int fd = open_host(dir, O_RDONLY | O_DIRECTORY);
    DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!d) {
        if (fd >= 0) {
            ::close(fd);
        }
        g_folders.erase(dir);
        return nullptr;
    }
    struct stat st = seen;
    ::fstat(fd, &st);
    std::string real = descriptor_path(fd);
    if (g_folders.size() >= kMaxFolders) {
        g_folders.clear();
    }
    Folder& f = g_folders[dir];
    f = Folder{};
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    f.mtime_ns = mtime_ns(st);
    f.settled = host::file_clock_ns() - f.mtime_ns >= kSettleNs;
    std::vector<LongName> longs;
    std::unordered_set<std::string> taken;
    while (struct dirent* e = ::readdir(d)) {
        std::string hn = e->d_name;
        std::string cp;
        if (hn == "." || hn == ".." || !host::utf8_to_cp1252(hn, &cp) || !valid_component(cp)) {
            continue;
        }
        std::string up = upper(cp);
        auto [it, inserted] = f.folded.emplace(up, hn);
        if (!inserted && hn < it->second) {
            it->second = hn;
        }
        if (cp[0] == '.') {
            continue; // hidden on the host: no alias
        }
        if (fits_short_name(cp)) {
            taken.insert(std::move(up));
        } else {
            longs.push_back({std::move(cp), std::move(hn)});
        }
    }
    ::closedir(d);
    std::sort(longs.begin(), longs.end(), [](const LongName& a, const LongName& b) {
        const int c = icompare(a.cp, b.cp);
        return c != 0 ? c < 0 : a.host_name < b.host_name;
    });

    load_record();
    // The record knows a folder by its real path, so that it gives the same aliases
    // however the folder is reached.
    if (real.empty()) {
        real = real_path(dir);
    }
    const std::string& key = real.empty() ? dir : real;
    const auto old_it = g_record.folders.find(key);
    const AliasMap old = old_it == g_record.folders.end() ? AliasMap{} : old_it->second;
    AliasMap now;
    // Files of one stem share the numbered part ("clip.mp4" and "clip.bmp" are
    // CLIP~1.MP4 and CLIP~1.BMP), so that a clip's picture is found beside its alias.
    std::unordered_map<std::string, std::string> stem_base; // stem -> "MYHOLI~1"
    std::unordered_map<std::string, std::string> base_stem; // "MYHOLI~1" -> stem
    std::unordered_map<std::string, unsigned> first_free;   // "MYHOLI.MP4" -> 1
    auto give = [&](const LongName& n, const std::string& alias) {
        std::string stem, base, ext;
        alias_parts(n.cp, &stem, &base, &ext);
        const std::string numbered = alias.substr(0, alias.find('.'));
        stem_base.emplace(stem, numbered);
        base_stem.emplace(numbered, stem);
        taken.insert(alias);
        f.by_alias[alias] = n.host_name;
        f.alias_of[n.host_name] = alias;
        now[n.host_name] = alias;
    };
    // Recorded aliases first, so that a new name never takes one that is in use. A
    // damaged record is no alias: one that names a device or is no 8.3 name, one already
    // taken (by a short name or an alias given before it), one with another extension
    // than the name's or whose numbered part another stem holds; the name gets a fresh one.
    for (const LongName& n : longs) {
        auto r = old.find(n.host_name);
        if (r != old.end() && recorded_alias_fits(n, r->second, taken, base_stem)) {
            give(n, r->second);
        }
    }
    for (const LongName& n : longs) {
        if (f.alias_of.count(n.host_name)) {
            continue;
        }
        std::string stem, base, ext;
        bool whole = false;
        alias_parts(n.cp, &stem, &base, &ext, &whole);
        // A stem that fits keeps its letters: only the extension is cut ("clip.webm" is
        // CLIP.WEB), so the clip's 8.3 picture "clip.bmp" still pairs with it.
        if (whole && !taken.count(with_ext(base, ext)) && !base_stem.count(base)) {
            give(n, with_ext(base, ext));
            continue;
        }
        if (auto sb = stem_base.find(stem);
            sb != stem_base.end() && !taken.count(with_ext(sb->second, ext))) {
            give(n, with_ext(sb->second, ext));
            continue;
        }
        // The numbered names of one six-letter start and extension are tried from the
        // first that may still be free: a number another stem holds, or whose name is
        // taken, stays so for every name after (thousands of "VID_2023..." files would
        // otherwise each try every number before theirs).
        unsigned& first = first_free[base.substr(0, std::min<size_t>(base.size(), 6)) + "." + ext];
        first = std::max(first, 1u);
        for (unsigned k = first;; ++k) {
            const std::string tail = "~" + std::to_string(k);
            const std::string numbered =
                base.substr(0, std::min(base.size(), 8 - tail.size())) + tail;
            auto owner = base_stem.find(numbered);
            if ((owner == base_stem.end() || owner->second == stem) &&
                !taken.count(with_ext(numbered, ext))) {
                give(n, with_ext(numbered, ext));
                break;
            }
            if (k == first) {
                ++first;
            }
        }
    }
    if (now != old || g_record.respelled) {
        if (now.empty()) {
            g_record.folders.erase(key);
        } else {
            g_record.folders[key] = std::move(now);
        }
        save_record();
        // Saving the record changed its own folder, which may be this one: list it again
        // (the record now matches, so this ends).
        if (auto it = g_folders.find(dir); it == g_folders.end() || &it->second != &f) {
            struct stat again;
            return stat_host_path(dir, &again) == 0 ? build(dir, again) : nullptr;
        }
    }
    return &f;
}

// The cached names of `dir`, listed again when the folder changed. Null when it cannot
// be read.
Folder* folder(const std::string& dir, bool relist = false) {
    struct stat st;
    if (stat_host_path(dir, &st) != 0 || !S_ISDIR(st.st_mode)) {
        g_folders.erase(dir);
        return nullptr;
    }
    auto it = g_folders.find(dir);
    if (!relist && it != g_folders.end() && it->second.dev == st.st_dev &&
        it->second.ino == st.st_ino && it->second.mtime_ns == mtime_ns(st)) {
        return &it->second;
    }
    return build(dir, st);
}

const std::string* lookup(const Folder& f, const std::string& up, bool* by_alias) {
    if (auto it = f.folded.find(up); it != f.folded.end()) {
        *by_alias = false;
        return &it->second;
    }
    if (auto it = f.by_alias.find(up); it != f.by_alias.end()) {
        *by_alias = true;
        return &it->second;
    }
    return nullptr;
}

} // namespace

bool fits_short_name(std::string_view name) {
    if (name.empty() || name[0] == '.') {
        return false;
    }
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.size() > 8 || ext.size() > 3 || (dot != std::string_view::npos && ext.empty())) {
        return false;
    }
    for (std::string_view part : {base, ext}) {
        for (char c : part) {
            if (!short_char(static_cast<uint8_t>(c))) {
                return false;
            }
        }
    }
    return true;
}

FolderMatch find_in_folder(const std::string& dir, std::string_view name) {
    const std::string utf8 = host::cp1252_to_utf8(name);
    struct stat st;
    if (stat_host_path(host_join(dir, utf8), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return {utf8, false};
    }
    std::lock_guard lock(g_mutex);
    Folder* f = folder(dir);
    if (!f) {
        return {};
    }
    const std::string up = upper(name);
    bool by_alias = false;
    const std::string* found = lookup(*f, up, &by_alias);
    if (!found && !f->settled) {
        f = folder(dir, true);
        found = f ? lookup(*f, up, &by_alias) : nullptr;
    }
    return found ? FolderMatch{*found, by_alias} : FolderMatch{};
}

std::unordered_map<std::string, std::string> aliases_in_folder(const std::string& dir) {
    std::lock_guard lock(g_mutex);
    Folder* f = folder(dir);
    return f ? f->alias_of : std::unordered_map<std::string, std::string>{};
}

int64_t folder_stamp(const std::string& dir) {
    struct stat st;
    return stat_host_path(dir, &st) == 0 ? mtime_ns(st) : -1;
}

void entry_created(const std::string& dir, const std::string& host_name, int64_t before) {
    std::lock_guard lock(g_mutex);
    auto it = g_folders.find(dir);
    if (it == g_folders.end()) {
        return;
    }
    Folder& f = it->second;
    if (before != f.mtime_ns) {
        g_folders.erase(it); // something else changed the folder as well
        return;
    }
    std::string cp;
    struct stat st;
    if (!host::utf8_to_cp1252(host_name, &cp) || !valid_component(cp) ||
        stat_host_path(dir, &st) != 0 || st.st_dev != f.dev || st.st_ino != f.ino) {
        g_folders.erase(it);
        return;
    }
    // A long name needs an alias, and a short one may take an alias's place: list again.
    std::string up = upper(cp);
    if ((cp[0] != '.' && !fits_short_name(cp)) || f.by_alias.count(up)) {
        g_folders.erase(it);
        return;
    }
    auto [entry, inserted] = f.folded.emplace(std::move(up), host_name);
    if (!inserted && host_name < entry->second) {
        entry->second = host_name;
    }
    f.mtime_ns = mtime_ns(st);
}

void folder_changed(const std::string& dir) {
    std::lock_guard lock(g_mutex);
    g_folders.erase(dir);
}

void reset_names() {
    std::lock_guard lock(g_mutex);
    g_folders.clear();
    g_record = Record{};
}

} // namespace kernel
