// The program's first-run installation steps: backdrops, their settings, the sample disc.
#include "app/Install.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
    if (folder.empty())
        return;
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

std::string SampleDiscFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (const char* env = std::getenv("VANTLE_SAMPLEDISC"); env != nullptr && env[0] != '\0') {
        const fs::path p = fs::absolute(env, ec);
        return !ec && fs::is_directory(p / kSampleClipFolder, ec) ? p.string() : std::string();
    }
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "";
    const fs::path disc = exe.parent_path().parent_path() / "sampledisc";
    return fs::is_directory(disc / kSampleClipFolder, ec) ? disc.string() : std::string();
}

void RegisterInstallSteps() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    kernel::add_install_step(InstallBackdrops);
    kernel::add_install_step(InstallSampleDisc);
}
