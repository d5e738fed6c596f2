// The data folder of a fuzz target: on a memory file system, so that the kernel's
// atomic replacement of a file (write, sync, rename) costs no disk flush per input.
// VANTLE_FUZZ_DIR names the folder to make it in (scripts/fuzz.sh gives one under
// /dev/shm and removes it afterwards); else /dev/shm, else /tmp.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

inline std::string memory_data_dir(const char* name) {
    std::string base;
    if (const char* env = std::getenv("VANTLE_FUZZ_DIR"); env && *env) {
        base = env;
    } else if (::access("/dev/shm", W_OK) == 0) {
        base = "/dev/shm";
    } else {
        base = "/tmp";
    }
    std::string tmpl = base + "/vantle-" + name + "-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) {
        std::abort();
    }
    static std::string made;
    made = tmpl;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    });
    return tmpl;
}

} // namespace fuzz
