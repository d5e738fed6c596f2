// Drive letters, DOS path rules and the case-insensitive walk over host folders.
#include "kernel/drives.h"
#include "kernel/videos.h"

#include "kernel/files.h"
#include "kernel/install.h"
#include "kernel/internal.h"
#include "kernel/names.h"
#include "kernel/profile.h"
#include "kernel/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kernel {
namespace {

constexpr size_t kMaxPath = 259; // characters of a DOS path, without the terminating zero

// A slot whose type is None is an unmounted letter, and resolve() refuses it. The folder need not
// exist when the drive is mounted, so `real` can stay empty for a while after `folder` is set.
struct Drive {
    std::string folder;
    std::string real; // the folder's real path (links resolved), once it exists
    DriveType type = DriveType::None;
};

// Indexed by drive_index(): A: is slot 0, C: is slot 2.
std::array<Drive, 26> g_drives;
std::string g_data_dir;
// Holds a full DOS path that begins with an upper-case letter, a colon and a backslash.
// full_dos_path() relies on that: it takes [0] as the current drive and cuts the first three
// characters to get the folders.
std::string g_current = "C:\\";
// Kept exactly as given, including mappings that boot() warns about and does not mount.
std::vector<host::DriveMapping> g_cmdline_drives;
bool g_standard_mode = false;

// Accepts either case ('c' and 'C' both give 2) and gives -1 for anything that is no letter. Check
// for -1 before using the result as an index into g_drives.
int drive_index(char letter) {
    uint8_t c = to_upper(static_cast<uint8_t>(letter));
    if (c < 'A' || c > 'Z') {
        return -1;
    }
    return c - 'A';
}

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Runs of separators and those at either end yield no empty parts: "\A//B\" gives "A" and "B". The
// parts "." and ".." come through unchanged, for full_dos_path() to work out.
std::vector<std::string> split_components(std::string_view s) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_separator(s[i])) {
            ++i;
        }
        size_t j = i;
        while (j < s.size() && !is_separator(s[j])) {
            ++j;
        }
        if (j > i) {
            parts.emplace_back(s.substr(i, j - i));
        }
        i = j;
    }
    return parts;
}

// The drive's real folder, filled in the first time it is asked for once the folder
// exists (mount fills it when the folder is there already).
const std::string& real_of(Drive& drive) {
    // A failed lookup leaves the field empty, so the next call tries again. Once filled, it stays
    // until mount(), unmount() or boot() replaces the slot.
    if (drive.real.empty()) {
        drive.real = real_path(drive.folder);
    }
    return drive.real;
}

// Whether a link at `path` leads to a place inside the drive; fills *st with what it
// leads to. A dangling link leads nowhere and counts as leading out.
bool link_inside(Drive& drive, const std::string& path, struct stat* st) {
    // Both sides are compared as real paths, because the drive's folder may itself be reached
    // through a link. The stat goes to the target, so the caller's *st, which described the link,
    // then describes the file or folder it leads to.
    const std::string& root = real_of(drive);
    const std::string target = real_path(path);
    if (target.empty() || root.empty()) {
        return false;
    }
    return path_within(target, root) && ::stat(target.c_str(), st) == 0;
}

// A drive may be mounted on "/", whose name already ends in a slash: "/" and "x" give "/x", while
// "/mnt" and "x" give "/mnt/x".
std::string host_join(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') {
        return dir + name;
    }
    return dir + "/" + name;
}

bool stat_host(const std::string& path, struct stat* st) {
    return ::stat(path.c_str(), st) == 0;
}

// One line of drives.ini's [drives] section, trimmed: "X=PATH[,TYPE]".
struct DriveLine {
    // Stays 0 unless exactly one character stands before the '='. That, an empty folder or an
    // empty `type` marks a line that cannot be mounted.
    char letter = 0;
    std::string folder; // as written (relative to DATA when not absolute)
    std::optional<DriveType> type;
};

DriveLine parse_drive_line(const std::string& t) {
    DriveLine d;
    size_t eq = t.find('=');
    std::string letter = eq == std::string::npos ? "" : trim(t.substr(0, eq));
    std::string rest = eq == std::string::npos ? "" : trim(t.substr(eq + 1));
    std::string type_name = "fixed";
    d.folder = rest;
    // The last comma splits off the type, so a folder with a comma in its name needs its type
    // written out: "D=/a,b,cdrom" gives "/a,b" and cdrom, but "D=/a,b" takes "b" as the type,
    // which parse_drive_type() does not know. With no comma at all the type is fixed.
    if (size_t comma = rest.rfind(','); comma != std::string::npos) {
        d.folder = trim(rest.substr(0, comma));
        type_name = trim(rest.substr(comma + 1));
    }
    d.type = parse_drive_type(type_name);
    if (letter.size() == 1) {
        d.letter = letter[0];
    }
    return d;
}

// The host folder a drives.ini line names.
std::filesystem::path line_folder(const DriveLine& d) {
    // Needs g_data_dir to be set already, which is why boot() settles that folder before it reads
    // drives.ini.
    std::filesystem::path p(d.folder);
    return p.is_relative() ? std::filesystem::path(g_data_dir) / p : p;
}

// Calls `each` with every line of drives.ini (as read) and, for the lines of its [drives]
// section that are drive lines, the parsed line (else null).
template <typename Each> bool for_each_drives_line(const std::string& path, Each each) {
    // Binary mode keeps a carriage return in the line handed to `each`, so a caller that writes
    // the lines back preserves it; trim() removes it only from the copy that is parsed. The result
    // is false only when the file cannot be opened, not when it has no drive lines.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string line;
    bool in_section = false;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') {
            each(line, nullptr);
            continue;
        }
        if (t[0] == '[') {
            // The count is the distance between the brackets: in "[drives]" the ']' is at 7, which
            // leaves 6 characters from position 1.
            in_section = iequals(trim(t.substr(1, t.find(']') - 1)), "drives");
            each(line, nullptr);
            continue;
        }
        if (!in_section) {
            each(line, nullptr);
            continue;
        }
        const DriveLine d = parse_drive_line(t);
        each(line, &d);
    }
    return true;
}

void read_drives_ini(const std::string& path) {
    int number = 0;
    for_each_drives_line(path, [&](const std::string&, const DriveLine* d) {
        // Counted before any line is skipped, so comments, blank lines and other sections are
        // included and the warnings give the line's place in the file, starting at 1.
        ++number;
        if (!d) {
            return;
        }
        if (!d->letter || drive_index(d->letter) < 0 || d->folder.empty() || !d->type) {
            warn(path + ":" + std::to_string(number) + ": expected X=PATH,type");
            return;
        }
        if (drive_index(d->letter) == 2) {
            warn(path + ":" + std::to_string(number) + ": drive C: is always DATA/c");
            return;
        }
        // A later line for the same letter replaces an earlier one, since mount() overwrites the
        // slot.
        mount(d->letter, line_folder(*d).string(), *d->type);
    });
}

// For a link, list_folder() passes the link's own name with the stat of its target, so a dot hides
// by the link's name while the folder and read-only bits come from the target. Only the owner's
// write bit decides read-only, whoever runs the program.
uint8_t entry_attributes(const std::string& cp_name, const struct stat& st) {
    uint8_t a = 0;
    if (S_ISDIR(st.st_mode)) {
        a |= kAttrDirectory;
    } else {
        a |= kAttrArchive;
    }
    if (!(st.st_mode & S_IWUSR)) {
        a |= kAttrReadOnly;
    }
    if (!cp_name.empty() && cp_name[0] == '.') {
        a |= kAttrHidden;
    }
    return a;
}

// Packs local time into the two DOS words: year since 1980, month and day in 7, 4 and 5 bits;
// hour, minute and half seconds in 5, 6 and 5. For 2024-03-15 13:45:31 the date is 44<<9 | 3<<5 |
// 15 = 22639 and the time 13<<11 | 45<<5 | 15 = 28079, so an odd second is rounded down. Times
// before 1980, or that cannot be converted, become the first moment of 1980.
void dos_date_time(int64_t t, uint16_t* date, uint16_t* time) {
    time_t tt = static_cast<time_t>(t);
    struct tm tmv;
    if (!localtime_r(&tt, &tmv) || tmv.tm_year < 80) {
        *date = (1 << 5) | 1; // 1980-01-01
        *time = 0;
        return;
    }
    // The year has seven bits, so it stops at 127 (2107); a larger value would not fit in the
    // word.
    int year = std::min(tmv.tm_year - 80, 127);
    *date = static_cast<uint16_t>((year << 9) | ((tmv.tm_mon + 1) << 5) | tmv.tm_mday);
    *time = static_cast<uint16_t>((tmv.tm_hour << 11) | (tmv.tm_min << 5) | (tmv.tm_sec / 2));
}

} // namespace

// ---- Internal links -------------------------------------------------------------------

const std::vector<host::DriveMapping>& command_line_drives() {
    return g_cmdline_drives;
}
bool standard_mode() {
    return g_standard_mode;
}

// The stat afterwards decides, not the error code: a folder that was there already counts as
// success, and a plain file of that name as failure.
bool make_host_dirs(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    struct stat st;
    return stat_host(path, &st) && S_ISDIR(st.st_mode);
}

// ---- Boot -----------------------------------------------------------------------------

void boot(const host::Options& options) {
    // Drops what an earlier boot in the same process left, before any drive is mounted again. The
    // current directory goes back to the root of C:, as its old drive may no longer exist.
    close_all_files();
    reset_profiles();
    reset_names();
    forget_swept_folders();
    for (Drive& d : g_drives) {
        d = Drive{};
    }
    g_current = "C:\\";
    g_standard_mode = options.standard_mode;
    g_cmdline_drives = options.drives;

    g_data_dir = options.data_dir;
    if (g_data_dir.empty()) {
        // Used only when the options name no data folder. An empty XDG_DATA_HOME counts as unset,
        // and without HOME the folder is made relative to the process's working folder.
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && *xdg) {
            g_data_dir = std::string(xdg) + "/vantle";
        } else {
            g_data_dir = std::string(home ? home : ".") + "/.local/share/vantle";
        }
    }
    // Created before it is mounted, so that mount() can record its real path straight away. A
    // failure only warns, and boot goes on.
    std::string c = host_join(g_data_dir, "c");
    if (!make_host_dirs(c)) {
        warn("cannot create " + c);
    }
    mount('C', c, DriveType::Fixed);
    // Held until the installation below is done: a process that starts while another
    // installs reads the drives.ini that installation writes.
    const InstallLock install_lock(g_data_dir);
    read_drives_ini(host_join(g_data_dir, "drives.ini"));
    for (const host::DriveMapping& m : options.drives) {
        // These come after drives.ini, so a mapping given on the command line replaces a
        // remembered one for the same letter.
        auto type = parse_drive_type(m.type.empty() ? "fixed" : m.type);
        if (drive_index(m.letter) == 2) {
            warn("--drive: drive C: is always DATA/c");
            continue;
        }
        if (!type || drive_index(m.letter) < 0) {
            warn("--drive: bad mapping for " + std::string(1, m.letter));
            continue;
        }
        // Unlike a folder in drives.ini, a relative path here counts from the process's working
        // folder. It is stored as absolute so that a later change of that folder does not move the
        // drive.
        std::error_code ec;
        std::filesystem::path p = std::filesystem::absolute(m.path, ec);
        mount(m.letter, ec ? m.path : p.string(), *type);
    }
    mount_video_folders(options);
    // WIN.INI is the mark of a finished installation: without it the first-run installation is
    // done, with it only missing extensions are added. The lookup goes through resolve(), so C:
    // must be mounted by now.
    auto win_ini = resolve("C:\\WINDOWS\\WIN.INI");
    if (!win_ini || !win_ini->exists) {
        install_first_run();
    } else {
        add_missing_extensions();
    }
    sweep_installation();
    // What the installation wrote is on the disk before another instance may look.
    flush_profiles();
}

const std::string& data_dir() {
    return g_data_dir;
}

bool replace_remembered_drive(char letter, const std::string& was, const std::string& folder) {
    const std::string path = host_join(g_data_dir, "drives.ini");
    const std::filesystem::path old_folder = std::filesystem::path(was).lexically_normal();
    std::string text;
    bool replaced = false;
    for_each_drives_line(path, [&](const std::string& line, const DriveLine* d) {
        // Only the first line with both this letter and this folder is replaced. The folders are
        // compared as text after normalising, so "/media/x/../disc" matches "/media/disc" and the
        // disc need not be present.
        if (!replaced && d && d->letter && drive_index(d->letter) == drive_index(letter) &&
            line_folder(*d).lexically_normal() == old_folder) {
            // Clearing bit 0x20 turns an ASCII letter to upper case: 'd' (0x64) becomes 'D'
            // (0x44).
            text += std::string(1, static_cast<char>(letter & ~0x20)) + '=' + folder + ",cdrom\n";
            replaced = true;
            return;
        }
        // Comments, blank lines and other sections are copied as read. A last line that had no
        // newline gains one.
        text += line + '\n';
    });
    // With no matching line the file is not written at all.
    return replaced && write_file_atomically(path, text);
}

// ---- Drives ---------------------------------------------------------------------------

bool mount(char letter, const std::string& host_folder, DriveType type) {
    int i = drive_index(letter);
    if (i < 0 || type == DriveType::None) {
        return false;
    }
    std::string folder = host_folder;
    // Trailing slashes must go: code that cuts a host path down to its part below the drive skips
    // the folder's length plus one character for the slash. A lone "/" is kept, as it is the whole
    // name.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    g_drives[i] = Drive{folder, real_path(folder), type};
    forget_profile_paths();
    return true;
}

void unmount(char letter) {
    int i = drive_index(letter);
    if (i >= 0) {
        // The current directory is left as it is. While it names the emptied slot, relative paths
        // make resolve() return nullopt.
        g_drives[i] = Drive{};
        forget_profile_paths();
    }
}

DriveType drive_type(char letter) {
    int i = drive_index(letter);
    return i < 0 ? DriveType::None : g_drives[i].type;
}

bool is_cdrom(char letter) {
    return drive_type(letter) == DriveType::Cdrom;
}

std::string drive_folder(char letter) {
    int i = drive_index(letter);
    return i < 0 ? std::string() : g_drives[i].folder;
}

// Can be empty for a mounted drive too, as long as its folder does not exist.
std::string drive_real_folder(char letter) {
    int i = drive_index(letter);
    return i < 0 ? std::string() : real_of(g_drives[i]);
}

std::optional<DriveType> parse_drive_type(std::string_view name) {
    if (iequals(name, "fixed")) {
        return DriveType::Fixed;
    }
    if (iequals(name, "cdrom")) {
        return DriveType::Cdrom;
    }
    if (iequals(name, "removable")) {
        return DriveType::Removable;
    }
    if (iequals(name, "remote")) {
        return DriveType::Remote;
    }
    return std::nullopt;
}

const std::string& current_directory() {
    return g_current;
}

bool set_current_directory(std::string_view dos_path) {
    auto r = resolve(dos_path);
    if (!r || !r->exists || !r->is_dir) {
        return false;
    }
    // Takes the resolved form, not the caller's text, so it is absolute and free of "." and "..".
    // A folder named by its alias stays in alias form.
    g_current = r->dos;
    return true;
}

// ---- Paths ----------------------------------------------------------------------------

bool is_device_name(std::string_view name) {
    // Only the part before the first dot counts, without trailing spaces, so "nul.txt" and "CON
    // .tar.gz" are devices while "CONSOLE" is not.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') {
        base.remove_suffix(1);
    }
    static const char* const kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                           "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
    for (const char* d : kDevices) {
        if (iequals(base, d)) {
            return true;
        }
    }
    return false;
}

// Applied to typed names and also to names found on the host, so that a listing shows no entry
// that full_dos_path() would then refuse.
bool valid_component(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (char ch : name) {
        // Where char is signed, a cp1252 letter above 0x7F would be negative and be taken for a
        // control character without this cast.
        uint8_t c = static_cast<uint8_t>(ch);
        if (c < 0x20 || ch == '<' || ch == '>' || ch == ':' || ch == '"' || ch == '|' ||
            ch == '?' || ch == '*' || ch == '\\' || ch == '/') {
            return false;
        }
    }
    if (name.find_first_not_of('.') == std::string_view::npos) {
        return false;
    }
    return !is_device_name(name);
}

// Works on the text alone and never looks at the disk. With C:\GAMES\OLD as the current directory,
// "..\A.\B" gives "C:\GAMES\A\B". *full is set only on success.
bool full_dos_path(std::string_view dos_path, std::string* full) {
    if (dos_path.empty() || dos_path.size() > kMaxPath) {
        return false;
    }
    char drive = g_current[0];
    std::string_view rest = dos_path;
    if (dos_path.size() >= 2 && dos_path[1] == ':') {
        if (drive_index(dos_path[0]) < 0) {
            return false;
        }
        drive = static_cast<char>(to_upper(static_cast<uint8_t>(dos_path[0])));
        rest = dos_path.substr(2);
    }
    std::vector<std::string> parts;
    if (rest.empty() || !is_separator(rest[0])) {
        // There is one current directory, not one per drive: "D:X" starts from the root of D:
        // unless D: is the current drive. "C:" alone, with C: current, gives the current
        // directory.
        if (drive == g_current[0]) {
            parts = split_components(std::string_view(g_current).substr(3));
        }
    }
    for (std::string& p : split_components(rest)) {
        if (p == ".") {
            continue;
        }
        if (p == "..") {
            // At the root ".." has no effect, so a path cannot climb above its drive.
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        // "NAME." is NAME without an extension.
        if (p.find_first_not_of('.') != std::string::npos) {
            // The check above ensures that a character other than a dot remains, so the loop stops
            // before the name is empty. Names of dots only, such as "...", are left alone and
            // refused by valid_component().
            while (p.back() == '.') {
                p.pop_back();
            }
        }
        if (!valid_component(p)) {
            return false;
        }
        parts.push_back(std::move(p));
    }
    std::string out = std::string(1, drive) + ":\\";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) {
            out += '\\';
        }
        out += parts[i];
    }
    // Checked again because a short relative path can grow past the limit once the current
    // directory is put in front.
    if (out.size() > kMaxPath) {
        return false;
    }
    *full = std::move(out);
    return true;
}

// Goes down one component at a time, building three spellings together: `host` with the names on
// disk, `dos` with aliases kept where they were used, `long_dos` with long names throughout. A
// missing last component still gives a result, with `exists` false, so that a new file can be
// placed. A missing or non-folder component before it, an unmounted drive or a link leading out
// gives nullopt.
std::optional<Resolved> resolve(std::string_view dos_path) {
    std::string full;
    if (!full_dos_path(dos_path, &full)) {
        return std::nullopt;
    }
    int di = drive_index(full[0]);
    Drive& drive = g_drives[di];
    if (drive.type == DriveType::None) {
        return std::nullopt;
    }
    Resolved r;
    r.drive = full[0];
    r.host = drive.folder;
    r.dos = full.substr(0, 3);
    r.long_dos = r.dos;
    std::vector<std::string> parts = split_components(std::string_view(full).substr(3));
    struct stat st;
    if (parts.empty()) {
        r.exists = stat_host(r.host, &st) && S_ISDIR(st.st_mode);
        r.is_dir = true;
        if (!r.exists) {
            return std::nullopt;
        }
        return r;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const FolderMatch m = find_in_folder(r.host, parts[i]);
        const std::string path =
            m.host_name.empty() ? std::string() : host_join(r.host, m.host_name);
        // The link itself is looked at first; otherwise its target would be accepted before
        // link_inside() has compared it with the drive's folder.
        if (path.empty() || stat_host_path(path, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (!last) {
                return std::nullopt;
            }
            // A new name keeps the case it was typed in, turned from cp1252 into the host's UTF-8.
            r.host = host_join(r.host, host::cp1252_to_utf8(parts[i]));
            r.dos += parts[i];
            r.long_dos += parts[i];
            return r;
        }
        // A link counts only where its real target lies inside the drive's folder, so
        // that nothing reads, writes, lists or deletes outside a drive through one.
        if (S_ISLNK(st.st_mode) && !link_inside(drive, path, &st)) {
            // This holds for the last component too: a dangling link is not reported as a free
            // name, so no caller takes it for a place to create a file.
            return std::nullopt;
        }
        std::string cp;
        // A host name with no cp1252 form falls back to what the caller typed, which is what
        // matched it.
        const std::string long_name = host::utf8_to_cp1252(m.host_name, &cp) ? cp : parts[i];
        // If "longfi~1.txt" matched "Long File.txt" by its alias, `dos` gets "LONGFI~1.TXT" and
        // `long_dos` gets "Long File.txt".
        const std::string shown = m.by_alias ? upper(parts[i]) : long_name;
        if (!last) {
            if (!S_ISDIR(st.st_mode)) {
                return std::nullopt;
            }
            r.host = path;
            r.dos += shown + "\\";
            r.long_dos += long_name + "\\";
            continue;
        }
        // For a link this is the link's own path, not its target's, while `is_dir` describes the
        // target.
        r.host = path;
        r.dos += shown;
        r.long_dos += long_name;
        r.exists = true;
        r.is_dir = S_ISDIR(st.st_mode);
    }
    return r;
}

// ---- Directories ----------------------------------------------------------------------

namespace {

// Lists the folder open as `dirfd` (taken over). With a drive, a link counts only when
// the descriptor it opens lies inside the drive's folder (`root_real`).
bool list_folder(const std::string& host_dir, int dirfd, const std::string* root_real,
                 std::vector<DirEntry>* out) {
    out->clear();
    // On success the stream owns `dirfd`, which stays usable for the fstatat and openat calls
    // below until closedir() closes it. On failure the ownership has not passed, so it is closed
    // here.
    DIR* d = dirfd >= 0 ? ::fdopendir(dirfd) : nullptr;
    if (!d) {
        if (dirfd >= 0) {
            ::close(dirfd);
        }
        return false;
    }
    const auto aliases = aliases_in_folder(host_dir);
    while (struct dirent* e = ::readdir(d)) {
        std::string hn = e->d_name;
        if (hn == "." || hn == "..") {
            continue;
        }
        DirEntry de;
        // Names that cp1252 or the DOS rules cannot express are left out, since no DOS path could
        // open them.
        if (!host::utf8_to_cp1252(hn, &de.name) || !valid_component(de.name)) {
            continue;
        }
        struct stat st;
        if (::fstatat(dirfd, hn.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            // Without O_NOFOLLOW this opens the link's target, and O_PATH does so without opening
            // it for reading. The fstat then replaces the link's data in `st`, so type, size and
            // time below are the target's.
            const int fd = ::openat(dirfd, hn.c_str(), O_PATH | O_CLOEXEC);
            const bool ok = fd >= 0 && ::fstat(fd, &st) == 0 &&
                            (!root_real || path_within(descriptor_path(fd), *root_real));
            if (fd >= 0) {
                ::close(fd);
            }
            if (!ok) {
                continue;
            }
        }
        // Leaves out pipes, sockets and device nodes, and links that lead to them.
        if (!(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
            continue;
        }
        if (auto a = aliases.find(hn); a != aliases.end()) {
            de.alias = a->second;
        }
        de.host_name = hn;
        de.attributes = entry_attributes(de.name, st);
        // The field has 32 bits, so a 5 GiB file is listed as 4294967295 bytes instead of wrapping
        // round to 1 GiB.
        de.size = S_ISDIR(st.st_mode)         ? 0
                  : st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu
                                              : static_cast<uint32_t>(st.st_size);
        de.mtime = static_cast<int64_t>(st.st_mtime);
        dos_date_time(de.mtime, &de.dos_date, &de.dos_time);
        out->push_back(std::move(de));
    }
    ::closedir(d);
    // The host may hold names that differ only in case; the host name breaks that tie, so the
    // order does not depend on how readdir returns them.
    std::sort(out->begin(), out->end(), [](const DirEntry& a, const DirEntry& b) {
        int c = icompare(a.name, b.name);
        return c != 0 ? c < 0 : a.host_name < b.host_name;
    });
    return true;
}

} // namespace

bool list_host_directory(const std::string& host_dir, std::vector<DirEntry>* out) {
    // With no drive root given, links are listed wherever they lead. A failed open passes -1 on,
    // and list_folder() then empties *out and returns false.
    return list_folder(host_dir, ::open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                       nullptr, out);
}

bool list_directory(std::string_view dos_dir, std::vector<DirEntry>* out) {
    auto r = resolve(dos_dir);
    if (!r || !r->exists || !r->is_dir) {
        out->clear();
        return false;
    }
    // The folder is opened below the drive's, and its entries are looked at from that
    // descriptor: a link changed meanwhile cannot have the listing show another folder.
    const int dirfd = open_resolved(*r, O_RDONLY | O_DIRECTORY);
    if (dirfd < 0) {
        out->clear();
        return false;
    }
    const std::string& root = real_of(g_drives[drive_index(r->drive)]);
    return list_folder(r->host, dirfd, &root, out);
}

std::string real_path(const std::string& path) {
    // Given a null buffer, realpath allocates the result, which is freed below; free accepts the
    // null of a failed call. Every component must exist, so an empty string also means a path that
    // is not there.
    char* rp = ::realpath(path.c_str(), nullptr);
    std::string out = rp ? rp : "";
    std::free(rp);
    return out;
}

void warn(const std::string& line) {
    std::fprintf(stderr, "vantle: %s\n", line.c_str());
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    // The carriage return is included because drives.ini is read in binary mode and may have CRLF
    // line ends.
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) {
        ++b;
    }
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) {
        --e;
    }
    return std::string(s.substr(b, e - b));
}

} // namespace kernel
