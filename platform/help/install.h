// The help files shipped with the program (resources/help/*.hlp) are compiled in and
// installed into the Windows directory by the first-run installation.
#pragma once

#include <string_view>

namespace help {

struct BuiltinFile {
    const char* name;      // "CONTROL.HLP"
    std::string_view text; // the file's bytes
};

// The compiled-in help files.
const BuiltinFile* builtin_files(int* count);

// Registers the installation step that copies them to C:\WINDOWS (never overwriting).
// Call before kernel::boot.
void add_install_steps();

} // namespace help
