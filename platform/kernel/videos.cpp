// The user's video folders as drives of their own (kernel/videos.h).
#include "kernel/videos.h"

#include "kernel/drives.h"
#include "kernel/internal.h"
#include "kernel/names.h"
#include "win/kernel.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace kernel {

namespace {

// The letters a video folder may take, in the order they are given out: from V: up, then
// down from U:, so that the CD-ROM's D: and the letters near it stay for disc drives.
constexpr const char kLetters[] = "VWXYZUTSRQPONMLKJIHGFE";
constexpr const char kFileName[] = "videos.ini";

struct Remembered {
    char letter = 0;
    std::string folder;
};

std::vector<char> g_video_drives;

std::string file_path() {
    return (std::filesystem::path(data_dir()) / kFileName).string();
}

bool is_folder(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The [videos] lines of videos.ini, in file order; malformed lines are passed over.
std::vector<Remembered> read_file() {
    std::vector<Remembered> out;
    std::ifstream in(file_path(), std::ios::binary);
    std::string line;
    bool in_section = false;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            in_section = line == "[videos]" || line == "[Videos]";
            continue;
        }
        const size_t eq = line.find('=');
        if (!in_section || eq == std::string::npos) {
            continue;
        }
        const std::string letter = trim(line.substr(0, eq));
        const std::string folder = trim(line.substr(eq + 1));
        if (letter.size() == 1 && std::isalpha(static_cast<unsigned char>(letter[0])) &&
            !folder.empty()) {
            out.push_back({static_cast<char>(std::toupper(letter[0])), folder});
        }
    }
    return out;
}

bool write_file(const std::vector<Remembered>& folders) {
    std::string text = "[videos]\n";
    for (const Remembered& r : folders) {
        text += std::string(1, r.letter) + "=" + r.folder + "\n";
    }
    return write_file_atomically(file_path(), text);
}

char free_letter() {
    for (const char* l = kLetters; *l != '\0'; ++l) {
        if (drive_type(*l) == DriveType::None) {
            return *l;
        }
    }
    return 0;
}

// The letter of a mounted drive whose folder is `real` (a real path), else 0.
char letter_of(const std::string& real) {
    for (char l = 'A'; l <= 'Z'; ++l) {
        if (drive_type(l) != DriveType::None && drive_real_folder(l) == real) {
            return l;
        }
    }
    return 0;
}

void note(char letter) {
    for (char l : g_video_drives) {
        if (l == letter) {
            return;
        }
    }
    g_video_drives.push_back(letter);
}

// $XDG_CONFIG_HOME/user-dirs.dirs' XDG_VIDEOS_DIR ("$HOME/..." or an absolute path).
std::string user_dirs_videos(const std::string& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string dir = config && *config ? config : home + "/.config";
    std::ifstream in(dir + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.rfind("XDG_VIDEOS_DIR=", 0) != 0) {
            continue;
        }
        std::string value = line.substr(std::strlen("XDG_VIDEOS_DIR="));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.rfind("$HOME", 0) == 0) {
            value = home + value.substr(5);
        }
        return value.empty() || value[0] != '/' ? std::string() : value;
    }
    return {};
}

} // namespace

std::string desktop_video_folder() {
    const char* home_env = std::getenv("HOME");
    if (home_env == nullptr || *home_env == '\0') {
        return {};
    }
    const std::string home = home_env;
    std::string folder = user_dirs_videos(home);
    // A desktop without a video folder of its own names the home folder itself, whose
    // whole tree is no clip collection.
    if (!folder.empty() && real_path(folder) == real_path(home)) {
        return {};
    }
    if (folder.empty() || !is_folder(folder)) {
        folder = home + "/Videos";
    }
    return is_folder(folder) ? folder : std::string();
}

void mount_video_folders(const host::Options& options) {
    g_video_drives.clear();
    std::vector<Remembered> remembered = read_file();
    bool any = false;
    for (const Remembered& r : remembered) {
        any = any || is_folder(r.folder);
    }
    if (!any) {
        // No video folder set: the desktop's own, when it has one, is taken and kept.
        if (const std::string found = desktop_video_folder(); !found.empty()) {
            remembered.push_back({0, found});
        }
    }
    bool changed = !any && !remembered.empty();
    for (Remembered& r : remembered) {
        if (!is_folder(r.folder)) {
            continue; // kept in the file: a folder on a disk that is not there today
        }
        const std::string real = real_path(r.folder);
        if (const char l = letter_of(real); l != 0) {
            note(l);
            continue;
        }
        char letter = r.letter;
        if (letter == 0 || drive_type(letter) != DriveType::None || letter == 'C') {
            letter = free_letter();
            if (r.letter == 0) {
                r.letter = letter;
                changed = true;
            }
        }
        if (letter == 0 || !mount(letter, r.folder, DriveType::Fixed)) {
            warn("no drive letter left for the video folder " + r.folder);
            continue;
        }
        note(letter);
    }
    if (changed && !write_file(remembered)) {
        warn("cannot write " + file_path());
    }
    for (const std::string& folder : options.videos) {
        if (!add_video_folder(folder, false)) {
            warn("--videos: " + folder + " is no folder, or no drive letter is left for it");
        }
    }
}

const std::vector<char>& video_drives() {
    return g_video_drives;
}

std::optional<char> add_video_folder(const std::string& host_folder, bool remember) {
    if (!is_folder(host_folder)) {
        return std::nullopt;
    }
    const std::string real = real_path(host_folder);
    char letter = letter_of(real);
    if (letter == 0) {
        letter = free_letter();
        if (letter == 0 || !mount(letter, real, DriveType::Fixed)) {
            return std::nullopt;
        }
    }
    note(letter);
    if (remember) {
        std::vector<Remembered> remembered = read_file();
        bool known = false;
        for (const Remembered& r : remembered) {
            known = known || real_path(r.folder) == real;
        }
        if (!known) {
            remembered.push_back({letter, real});
            if (!write_file(remembered)) {
                warn("cannot write " + file_path());
            }
        }
    }
    return letter;
}

} // namespace kernel

// ---- The program's calls -------------------------------------------------------------

UINT GetVideoFolders(LPSTR lpszBuffer, UINT cchBuffer) {
    std::string list;
    for (char letter : kernel::video_drives()) {
        list += std::string(1, letter) + ":\\";
        list += '\0';
    }
    list += '\0';
    if (list.size() == 1) {
        list += '\0'; // an empty list is "" followed by the closing zero
    }
    if (lpszBuffer != nullptr && cchBuffer > 0) {
        if (list.size() <= cchBuffer) {
            std::memcpy(lpszBuffer, list.data(), list.size());
        } else {
            lpszBuffer[0] = '\0';
            if (cchBuffer > 1) {
                lpszBuffer[1] = '\0';
            }
        }
    }
    return static_cast<UINT>(list.size());
}

BOOL AddVideoFolder(LPCSTR lpszHostFolder, LPSTR lpszRoot) {
    if (lpszHostFolder == nullptr) {
        return FALSE;
    }
    const auto letter = kernel::add_video_folder(lpszHostFolder, true);
    if (!letter) {
        return FALSE;
    }
    if (lpszRoot != nullptr) {
        lpszRoot[0] = *letter;
        std::memcpy(lpszRoot + 1, ":\\", 3);
    }
    return TRUE;
}

UINT GetDosPathOfHostPath(LPCSTR lpszHostPath, LPSTR lpszDosPath, UINT cchBuffer) {
    if (lpszHostPath == nullptr || lpszDosPath == nullptr || cchBuffer == 0) {
        return 0;
    }
    lpszDosPath[0] = '\0';
    namespace fs = std::filesystem;
    std::error_code ec;
    // The folder holding the entry is made canonical, the entry itself kept as named: a
    // link that stays inside a drive is reached by its own name there.
    const fs::path given(lpszHostPath);
    const fs::path parent = fs::canonical(given.parent_path(), ec);
    if (ec || given.filename().empty()) {
        return 0;
    }
    const fs::path full = parent / given.filename();
    char best = 0;
    size_t best_len = 0;
    for (char l = 'A'; l <= 'Z'; ++l) {
        if (kernel::drive_type(l) == kernel::DriveType::None) {
            continue;
        }
        const std::string root = kernel::drive_real_folder(l);
        const std::string f = full.string();
        if (root.empty() || root.size() < best_len) {
            continue;
        }
        if (kernel::path_within(f, root)) {
            best = l;
            best_len = root.size();
        }
    }
    if (best == 0) {
        return 0;
    }
    std::string dos = std::string(1, best) + ":";
    std::string dir = kernel::drive_real_folder(best);
    const fs::path rel = fs::path(full.string().substr(best_len)).relative_path();
    for (const fs::path& part : rel) {
        const std::string host_name = part.string();
        std::string name;
        if (!host::utf8_to_cp1252(host_name, &name) || !kernel::valid_component(name)) {
            return 0;
        }
        // The short alias where the name has one, as the library's own listing gives it.
        const auto aliases = kernel::aliases_in_folder(dir);
        if (auto a = aliases.find(host_name); a != aliases.end()) {
            name = a->second;
        }
        dos += "\\" + name;
        dir = (fs::path(dir) / host_name).string();
    }
    if (rel.empty()) {
        dos += "\\";
    }
    if (dos.size() > 259 || dos.size() + 1 > cchBuffer) {
        return 0;
    }
    std::memcpy(lpszDosPath, dos.c_str(), dos.size() + 1);
    return static_cast<UINT>(dos.size());
}
