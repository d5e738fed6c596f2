// The program's first-run installation steps: backdrops, their settings, the sample disc.
#include "app/Install.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "kernel/drives.h"
#include "kernel/install.h"
#include "kernel/resources.h"

namespace {

constexpr const char* kSection = "Screen Saver.Vantle";
constexpr const char* kSettingsFile = "control.ini";
// Resource type of the supplied backdrop pictures (resources/backdrops.rc).
constexpr const char* kBackdropType = "BACKDROP";

struct SuppliedBackdrop {
    const char* resource; // name in the resource table
    const char* dos_path; // where the installation puts it
    const char* key;      // the setting naming it, with its frame position
    int x, y;             // where the black place for the clip lies in the picture
};

constexpr SuppliedBackdrop kBackdrops[] = {
    {"THEATER", "C:\\VANTLE\\THEATER.BMP", "Bitmap0", 160, 92},
    {"TV", "C:\\VANTLE\\TV.BMP", "Bitmap1", 150, 104},
    {"NEWS", "C:\\VANTLE\\NEWS.BMP", "Bitmap2", 288, 150},
};

// The folder on the sample disc that holds the clips.
constexpr const char* kSampleClipFolder = "CLIPS";

void InstallBackdrops() {
    for (const SuppliedBackdrop& b : kBackdrops) {
        const HINSTANCE hInstance = kernel::module_instance();
        HRSRC hrsrc = FindResource(hInstance, b.resource, kBackdropType);
        if (hrsrc != 0) {
            HGLOBAL hData = LoadResource(hInstance, hrsrc);
            const void* data = hData ? LockResource(hData) : nullptr;
            if (data != nullptr)
                kernel::install_file(b.dos_path,
                                     std::string_view(static_cast<const char*>(data),
                                                      SizeofResource(hInstance, hrsrc)));
        }
        std::ostringstream value;
        value << b.dos_path << ',' << b.x << ',' << b.y;
        kernel::install_profile(kSettingsFile, kSection, b.key, value.str());
    }
    // The theatre, always shown, with the clip in its frame.
    kernel::install_profile(kSettingsFile, kSection, "PlayType", "2");
    kernel::install_profile(kSettingsFile, kSection, "Background", "0");
    kernel::install_profile(kSettingsFile, kSection, "BackgroundX",
                            std::to_string(kBackdrops[0].x));
    kernel::install_profile(kSettingsFile, kSection, "BackgroundY",
                            std::to_string(kBackdrops[0].y));
    kernel::install_profile(kSettingsFile, kSection, "MoviePath", "C:\\VANTLE\\MOVIES");
}

// Adds "X=folder,cdrom" to DATA/drives.ini unless the letter is listed there already.
void RememberDrive(char letter, const std::string& folder) {
    const std::string path = kernel::data_dir() + "/drives.ini";
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start != std::string::npos && (line[start] & ~0x20) == letter &&
            line.find('=', start) == line.find_first_not_of(" \t", start + 1))
            return;
    }
    std::string addition;
    if (!text.empty() && text.back() != '\n')
        addition += '\n';
    if (text.find("[drives]") == std::string::npos)
        addition += "[drives]\n";
    addition += std::string(1, letter) + '=' + folder + ",cdrom\n";
    std::ofstream(path, std::ios::binary | std::ios::app) << addition;
}

void InstallSampleDisc() {
    const std::string folder = SampleDiscFolder();
    if (folder.empty()) {
        // A chosen folder that holds no disc is the chooser's business; a program that
        // finds none of its own was installed without its data.
        if (const char* env = std::getenv("VANTLE_SAMPLEDISC"); env == nullptr || env[0] == '\0')
            std::fprintf(stderr, "vantle: no sample disc found beside the program or in "
                                 "$XDG_DATA_DIRS/vantle/sampledisc; the library starts empty\n");
        return;
    }
    // The first letter after C: that no one has taken, D: normally.
    char letter = 0;
    for (char c = 'D'; c <= 'Z' && letter == 0; ++c)
        if (kernel::drive_type(c) == kernel::DriveType::None)
            letter = c;
    if (letter == 0)
        return;
    if (!kernel::mount(letter, folder, kernel::DriveType::Cdrom))
        return;
    RememberDrive(letter, folder);
    const std::string clips = std::string(1, letter) + ":\\" + kSampleClipFolder;
    kernel::install_profile(kSettingsFile, kSection, "CDROMPath", clips);
}

} // namespace

void FollowSampleDisc() {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (char letter = 'D'; letter <= 'Z'; ++letter) {
        if (kernel::drive_type(letter) != kernel::DriveType::Cdrom)
            continue;
        const fs::path was = fs::path(kernel::drive_folder(letter)).lexically_normal();
        if (was.filename() != "sampledisc" || fs::exists(was, ec) || ec)
            continue;
        const std::string now = SampleDiscFolder();
        if (now.empty() || fs::path(now) == was)
            return;
        const kernel::InstallLock lock(kernel::data_dir());
        if (kernel::mount(letter, now, kernel::DriveType::Cdrom))
            kernel::replace_remembered_drive(letter, was.string(), now);
        return;
    }
}

std::string SampleDiscFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto holds_clips = [&](const fs::path& disc) {
        return fs::is_directory(disc / kSampleClipFolder, ec);
    };
    if (const char* env = std::getenv("VANTLE_SAMPLEDISC"); env != nullptr && env[0] != '\0') {
        const fs::path p = fs::absolute(env, ec);
        return !ec && holds_clips(p) ? p.lexically_normal().string() : std::string();
    }
    std::vector<fs::path> candidates;
    // /proc/self/exe names the program itself, also when the hack folder's launcher
    // started it (the launcher execs the installed program).
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        candidates.push_back(exe.parent_path() / VANTLE_DATA_FROM_BIN / "sampledisc");
        candidates.push_back(exe.parent_path().parent_path() / "sampledisc");
    }
    // A program copied away from its installation finds an installed disc where
    // installed data lives.
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::istringstream list(dirs != nullptr && dirs[0] != '\0' ? dirs
                                                               : "/usr/local/share:/usr/share");
    for (std::string dir; std::getline(list, dir, ':');)
        if (!dir.empty() && dir[0] == '/')
            candidates.push_back(fs::path(dir) / "vantle" / "sampledisc");
    for (const fs::path& disc : candidates)
        if (holds_clips(disc))
            return disc.lexically_normal().string();
    return "";
}

void RegisterInstallSteps() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    kernel::add_install_step(InstallBackdrops);
    kernel::add_install_step(InstallSampleDisc);
}
