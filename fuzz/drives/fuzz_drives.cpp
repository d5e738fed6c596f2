// libFuzzer target: arbitrary bytes as the data folder's drives.ini, read by a boot of
// the kernel. Whatever the file holds, C: stays the data folder's own fixed drive, every
// other letter is either unmapped or a drive of a known type on an absolute host
// folder, and the root of each drive resolves (or fails) without harm.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "host/host.h"
#include "kernel/drives.h"
#include "support/check.h"
#include "support/memdir.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const host::Options options = [] {
        host::Options o;
        o.headless = true;
        o.data_dir = fuzz::memory_data_dir("drives-fuzz");
        kernel::boot(o); // the first-run installation, once
        return o;
    }();
    std::ofstream(options.data_dir + "/drives.ini", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    kernel::boot(options);

    check(kernel::drive_type('C') == kernel::DriveType::Fixed);
    check(kernel::drive_folder('c') == options.data_dir + "/c");
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string folder = kernel::drive_folder(letter);
        if (kernel::drive_type(letter) == kernel::DriveType::None) {
            check(folder.empty());
            continue;
        }
        check(!folder.empty() && folder.front() == '/');
        const std::string root = std::string(1, letter) + ":\\";
        if (auto r = kernel::resolve(root)) {
            check(r->drive == letter && r->is_dir);
        }
    }
    return 0;
}
