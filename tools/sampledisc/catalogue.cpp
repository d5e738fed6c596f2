// samplecatalogue DISCDIR: writes the library catalogues of the sample disc's CLIPS
// folder in the reel format, one for each way [mci extensions] may map the disc's types:
// MOVIEAM.VCL (avi and mpg both played: every clip), MOVIEA.VCL (AVI clips only) and
// MOVIEM.VCL (MPEG clips only). The clips are listed in name order with their paths as
// the installed disc shows them (D:\CLIPS\NAME.EXT); a reader keeps only the names.
#include "host/host.h"
#include "kernel/drives.h"
#include "reels/Movie.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string upper_ext(const fs::path& p) {
    std::string e = p.extension().string();
    std::transform(e.begin(), e.end(), e.begin(), ::toupper);
    return e;
}

bool write_catalogue(const std::vector<std::string>& names, const char* file) {
    CMovieList list;
    for (const std::string& n : names) {
        list.AddTail(new CMovie(("D:\\CLIPS\\" + n).c_str()));
    }
    try {
        SaveClipList((std::string("D:\\CLIPS\\") + file).c_str(), &list);
    } catch (...) {
        std::fprintf(stderr, "samplecatalogue: cannot write %s\n", file);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: samplecatalogue DISCDIR\n");
        return 2;
    }
    fs::path disc = fs::absolute(argv[1]);
    std::vector<std::string> avi, mpg, all;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(disc / "CLIPS", ec)) {
        std::string ext = upper_ext(e.path());
        std::string name = e.path().filename().string();
        if (ext == ".AVI") {
            avi.push_back(name);
        } else if (ext == ".MPG") {
            mpg.push_back(name);
        }
    }
    if (ec || (avi.empty() && mpg.empty())) {
        std::fprintf(stderr, "samplecatalogue: no clips in %s/CLIPS\n", disc.c_str());
        return 1;
    }
    std::sort(avi.begin(), avi.end());
    std::sort(mpg.begin(), mpg.end());
    all = avi;
    all.insert(all.end(), mpg.begin(), mpg.end());
    std::sort(all.begin(), all.end());

    // A private platform: a scratch drive C:, and the disc as D:. D: is mounted as a
    // fixed disk here so that storing the clips records their paths as they are instead
    // of copying them to a movie directory, as a reel on a removable drive would.
    char tmpl[] = "/tmp/vantle-catalogue-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        return 1;
    }
    host::Options options;
    options.headless = true;
    options.data_dir = tmpl;
    if (!host::start(options)) {
        return 1;
    }
    kernel::boot(options);
    kernel::mount('D', disc.string(), kernel::DriveType::Fixed);
    bool ok = write_catalogue(all, "MOVIEAM.VCL") && write_catalogue(avi, "MOVIEA.VCL") &&
              write_catalogue(mpg, "MOVIEM.VCL");
    fs::remove_all(tmpl, ec);
    std::fflush(stderr);
    _exit(ok ? 0 : 1); // skip the platform's exit-time work
}
