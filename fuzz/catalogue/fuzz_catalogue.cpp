// libFuzzer target: a catalogue file read by ReadCatalogue and re-rooted into a library
// directory. The input's first byte picks the directory (C:\CAT itself, or a path of
// up to 258 characters whose setting names C:\CAT); the rest is the catalogue. Each clip
// read must name a file in that directory: the directory, a backslash, then one name
// that is neither empty nor a dot or two, within 259 characters.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <windows.h>

#include "host/host.h"
#include "kernel/drives.h"
#include "reels/Library.h"
#include "reels/Movie.h"
#include "support/check.h"
#include "support/memdir.h"

using fuzz::check;

namespace {

// Byte 0 is C:\CAT; byte n a path of 2 + n characters on an unmapped drive.
std::string directory_for(uint8_t pick) {
    if (pick == 0) {
        return "C:\\CAT";
    }
    std::string dir = "Q:";
    while (dir.size() < 2u + pick) {
        dir += "\\CLIPS";
    }
    dir.resize(2u + pick);
    if (dir.back() == '\\') {
        dir.back() = 'X';
    }
    return dir;
}

bool is_name(const std::string& s) {
    return !s.empty() && s != "." && s != ".." && s.find_first_of("\\/") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string host_file = [] {
        host::Options o;
        o.headless = true;
        o.data_dir = fuzz::memory_data_dir("catalogue-fuzz");
        host::start(o);
        kernel::boot(o); // the first run maps avi and mpg, so the file is MOVIEAM.VCL
        std::filesystem::create_directories(o.data_dir + "/c/CAT");
        return o.data_dir + "/c/CAT/MOVIEAM.VCL";
    }();
    static std::set<std::string> set_up;
    if (size == 0) {
        return 0;
    }
    const std::string dir = directory_for(data[0]);
    if (data[0] != 0 && set_up.insert(dir).second) {
        // The setting named after the directory says where its catalogue lies.
        check(WritePrivateProfileString("Screen Saver.Vantle", dir.c_str(), "C:\\CAT",
                                        "control.ini"));
    }
    std::ofstream(host_file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));

    CMovieList* list = ReadCatalogue(dir.c_str());
    if (list == nullptr) {
        return 0;
    }
    for (POSITION pos = list->GetHeadPosition(); pos != nullptr;) {
        const CMovie* m = static_cast<const CMovie*>(list->GetNext(pos));
        check(m != nullptr && m->m_lpszPath != nullptr);
        const std::string path = m->m_lpszPath;
        check(path.size() <= 259);
        check(path.size() > dir.size() + 1 && path.compare(0, dir.size(), dir) == 0 &&
              path[dir.size()] == '\\');
        check(is_name(path.substr(dir.size() + 1)));
    }
    delete list;
    return 0;
}
