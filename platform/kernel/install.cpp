// The first-run installation, as a table of small steps that only add what is missing.
#include "kernel/install.h"

#include "kernel/drives.h"
#include "kernel/files.h"
#include "kernel/internal.h"
#include "kernel/names.h"
#include "kernel/profile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kernel {
namespace {

// Fills a data folder with its starting folders and files and leaves alone what is already there.
// install_first_run walks a fixed table, writes drives.ini, then runs the callbacks kept in this
// function's static list. Files pass through install_file, which makes the parents with
// install_directory and hands the bytes to create_new, where a final link settles which of two
// writers wins. The DOS-path helpers resolve through the mounted drives, so those must be ready
// first. Results of the table's steps are ignored, so one failure does not stop the rest.
std::vector<std::function<void()>>& extra_steps() {
    static std::vector<std::function<void()>> steps;
    return steps;
}

// Each device under [mci extensions] is a key of [mci] in kSystemIni, which gives its driver: mp4
// leads to avivideo, and that to mciavi.drv. Change the two together.
constexpr const char* kWinIni = "[windows]\r\n"
                                "Beep=yes\r\n"
                                "\r\n"
                                "[Desktop]\r\n"
                                "TileWallPaper=0\r\n"
                                "\r\n"
                                "[mci extensions]\r\n"
                                "avi=avivideo\r\n"
                                "mpg=ReelMagic\r\n"
                                "mpeg=ReelMagic\r\n"
                                "wav=waveaudio\r\n"
                                "mp4=avivideo\r\n"
                                "mkv=avivideo\r\n"
                                "webm=avivideo\r\n"
                                "web=avivideo\r\n"
                                "mpe=ReelMagic\r\n"
                                "mov=avivideo\r\n"
                                "m4v=avivideo\r\n"
                                "ogv=avivideo\r\n"
                                "flv=avivideo\r\n"
                                "wmv=avivideo\r\n";

constexpr const char* kSystemIni = "[boot]\r\n"
                                   "shell=progman.exe\r\n"
                                   "\r\n"
                                   "[mci]\r\n"
                                   "avivideo=mciavi.drv\r\n"
                                   "ReelMagic=rmagic.drv\r\n"
                                   "waveaudio=mciwave.drv\r\n";

constexpr const char* kControlIni = "[current]\r\n"
                                    "\r\n"
                                    "[Screen Saver.Vantle]\r\n"
                                    "\r\n"
                                    "[ScreenSaver]\r\n";

// The extensions of today's clips and the three-letter extensions of their short aliases
// (".webm" is ".WEB", ".mpeg" ".MPE"): a WIN.INI made before they were known gains them.
struct Extension {
    const char* ext;
    const char* device;
};
// These pairs stand in kWinIni too, with the same devices, so a WIN.INI just installed already has
// them.
constexpr Extension kModernExtensions[] = {
    {"mp4", "avivideo"}, {"mkv", "avivideo"},  {"webm", "avivideo"}, {"web", "avivideo"},
    {"mov", "avivideo"}, {"m4v", "avivideo"},  {"ogv", "avivideo"},  {"flv", "avivideo"},
    {"wmv", "avivideo"}, {"mpe", "ReelMagic"},
};

// install_first_run chooses the helper by `contents`, and passes it on as a zero-terminated
// string, so a file in the table cannot hold a zero byte.
struct Step {
    const char* dos_path;
    const char* contents; // null: a directory
};

// Folders come before the files in them; WIN.INI comes before the registered steps so
// that they may add keys to it.
constexpr Step kSteps[] = {
    {"C:\\WINDOWS", nullptr},
    {"C:\\WINDOWS\\SYSTEM", nullptr},
    {"C:\\VANTLE\\MOVIES", nullptr},
    {"C:\\WINDOWS\\SYSTEM.INI", kSystemIni},
    {"C:\\WINDOWS\\CONTROL.INI", kControlIni},
    {"C:\\WINDOWS\\WIN.INI", kWinIni},
};

void write_drives_ini() {
    std::string path = data_dir() + "/drives.ini";
    struct stat st;
    // Any drives.ini, even an empty one, ends the step, so edits made to it survive.
    if (::stat(path.c_str(), &st) == 0) {
        return;
    }
    std::ostringstream out;
    out << "; Drive letters beyond C: (DATA/c), one per line: X=PATH,TYPE\n"
           "; PATH is a host folder (relative to this file's folder when not absolute),\n"
           "; TYPE is fixed, cdrom, removable or remote.\n"
           "[drives]\n";
    for (const host::DriveMapping& m : command_line_drives()) {
        // Only mappings whose letter has a drive behind it are recorded. C is left out because it
        // is DATA/c.
        if (drive_type(m.letter) != DriveType::None && m.letter != 'C' && m.letter != 'c') {
            // Clearing bit 0x20 makes an ASCII letter upper case: 'd' (0x64) becomes 'D' (0x44).
            // With the folder /media/x and no type, the line reads D=/media/x,fixed.
            out << static_cast<char>(m.letter & ~0x20) << '=' << drive_folder(m.letter) << ','
                << (m.type.empty() ? "fixed" : m.type) << '\n';
        }
    }
    write_file_atomically(path, out.str());
}

// Whether `name` is a temporary name a create_new of this program made: "NAME.part"
// and the writer's process id. *pid receives the id.
bool part_name(const std::string& name, pid_t* pid) {
    const size_t at = name.rfind(".part");
    if (at == std::string::npos || at == 0) {
        return false;
    }
    const std::string digits = name.substr(at + 5);
    if (digits.empty() || digits.size() > 10 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const long long n = std::stoll(digits);
    if (n <= 0 || n > std::numeric_limits<pid_t>::max()) {
        return false;
    }
    *pid = static_cast<pid_t>(n);
    return true;
}

// Removes the temporary names of create_new whose writer is gone: its process no longer
// runs and nothing holds the file's lock (a writer locks it for the whole write). Once
// per folder and run: a kill leaves one behind only where the file system has no
// unnamed files, or from a version that named every new file.
std::mutex g_swept_mutex;
std::set<std::string> g_swept; // host folders swept in this run

void sweep_parts(int dir, const std::string& host_dir) {
    {
        std::lock_guard lock(g_swept_mutex);
        if (!g_swept.insert(host_dir).second) {
            return;
        }
    }
    remove_unlocked(dir, host_dir, [](const char* name) {
        pid_t pid = 0;
        return part_name(name, &pid) && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
    });
}

// Writes a new file whole under the name `r` gives, never replacing anything there. The
// data goes to an unnamed file in the folder, which a kill discards, and is linked under
// its name when complete; where the file system has no unnamed files, to a temporary
// name of the process's own (two writers never share one), locked while it is written.
bool create_new(const Resolved& r, std::string_view bytes) {
    std::string leaf;
    const int dir = open_resolved_parent(r, &leaf);
    if (dir < 0) {
        return false;
    }
    const std::string host_dir = r.host.substr(0, r.host.size() - leaf.size() - 1);
    sweep_parts(dir, host_dir);
    int fd = unnamed_files() ? ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644) : -1;
    std::string tmp;
    if (fd < 0) {
        tmp = leaf + ".part" + std::to_string(::getpid());
        fd =
            ::openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            ::close(dir);
            return false;
        }
        ::flock(fd, LOCK_EX);
    }
    const int64_t before = folder_stamp(host_dir);
    bool ok = write_all(fd, bytes);
    ok = ::fsync(fd) == 0 && ok;
    // A link fails when the name exists, where a rename would replace it.
    if (tmp.empty()) {
        const std::string proc = "/proc/self/fd/" + std::to_string(fd);
        ok = ok && ::linkat(AT_FDCWD, proc.c_str(), dir, leaf.c_str(), AT_SYMLINK_FOLLOW) == 0;
    } else {
        ok = ok && ::linkat(dir, tmp.c_str(), dir, leaf.c_str(), 0) == 0;
        ::unlinkat(dir, tmp.c_str(), 0);
    }
    ok = ::close(fd) == 0 && ok;
    ::close(dir);
    if (ok) {
        entry_created(host_dir, leaf, before);
    } else if (!tmp.empty()) {
        folder_changed(host_dir);
    }
    return ok;
}

} // namespace

void forget_swept_folders() {
    std::lock_guard lock(g_swept_mutex);
    g_swept.clear();
}

InstallLock::InstallLock(const std::string& data_dir) {
    const std::string path = data_dir + "/install.lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        return;
    }
    // Waits until the present holder lets go. A signal can break the wait with EINTR, and then it
    // starts over; any other error leaves fd_ at -1, which tells the destructor there is nothing
    // to close.
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
}

InstallLock::~InstallLock() {
    if (fd_ >= 0) {
        ::close(fd_); // closing the last descriptor releases the lock
    }
}

bool install_directory(std::string_view dos_path) {
    std::string full;
    if (!full_dos_path(dos_path, &full)) {
        return false;
    }
    // Walk down, creating each missing component with the case given.
    std::string sofar = full.substr(0, 3);
    size_t pos = 3;
    while (pos < full.size()) {
        size_t next = full.find('\\', pos);
        std::string part =
            full.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        sofar += (sofar.size() > 3 ? "\\" : "") + part;
        auto r = resolve(sofar);
        if (!r) {
            return false;
        }
        if (!r->exists) {
            if (!make_directory(*r, 0755)) {
                return false;
            }
        } else if (!r->is_dir) {
            return false;
        }
        if (next == std::string::npos) {
            break;
        }
        pos = next + 1;
    }
    return true;
}

bool install_file(std::string_view dos_path, std::string_view bytes) {
    std::string full;
    if (!full_dos_path(dos_path, &full)) {
        return false;
    }
    size_t slash = full.rfind('\\');
    if (slash > 2 && !install_directory(full.substr(0, slash))) {
        return false;
    }
    auto r = resolve(full);
    if (!r || r->exists) {
        return false;
    }
    return create_new(*r, bytes);
}

// Reads the whole source into memory first. A source that cannot be opened creates nothing, not
// even the parents.
bool install_copy(const std::string& host_source, std::string_view dos_path) {
    std::ifstream in(host_source, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    return install_file(dos_path, buf.str());
}

bool install_profile(std::string_view file, std::string_view section, std::string_view key,
                     std::string_view value) {
    if (read_profile(section, key, file)) {
        return true;
    }
    // write_profile takes C strings and a string_view need not end in a zero, so copies supply the
    // terminators.
    std::string f(file), s(section), k(key), v(value);
    return write_profile(s.c_str(), k.c_str(), v.c_str(), f.c_str(), f, false);
}

void add_install_step(std::function<void()> step) {
    extra_steps().push_back(std::move(step));
}
void clear_install_steps() {
    extra_steps().clear();
}

void sweep_installation() {
    // The folders of the steps above and the one that holds the movie folder, where the
    // program's own steps put their pictures.
    std::set<std::string> folders = {"C:\\VANTLE"};
    for (const Step& step : kSteps) {
        const std::string path = step.dos_path;
        folders.insert(step.contents ? path.substr(0, path.rfind('\\')) : path);
    }
    for (const std::string& folder : folders) {
        auto r = resolve(folder);
        if (!r || !r->exists || !r->is_dir) {
            continue;
        }
        const int dir = open_resolved(*r, O_PATH | O_DIRECTORY);
        if (dir >= 0) {
            sweep_parts(dir, r->host);
            ::close(dir);
        }
    }
}

// Works key by key: a WIN.INI that gives mp4 another device keeps it and gains just the absent
// entries.
void add_missing_extensions() {
    for (const Extension& e : kModernExtensions) {
        install_profile("WIN.INI", "mci extensions", e.ext, e.device);
    }
}

void install_first_run() {
    for (const Step& s : kSteps) {
        if (s.contents) {
            install_file(s.dos_path, s.contents);
        } else {
            install_directory(s.dos_path);
        }
    }
    write_drives_ini();
    // Run last, so that steps can build on the folders and files above. A step must not add or
    // clear steps, since changing the vector would invalidate this loop's iterators.
    for (const auto& step : extra_steps()) {
        step();
    }
}

} // namespace kernel
