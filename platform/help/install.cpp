// Installation of the shipped help files.
#include "help/install.h"

#include <string>

#include "kernel/install.h"

namespace help {

void add_install_steps() {
    kernel::add_install_step([] {
        int count = 0;
        const BuiltinFile* files = builtin_files(&count);
        for (int i = 0; i < count; ++i)
            kernel::install_file(std::string("C:\\WINDOWS\\") + files[i].name, files[i].text);
    });
}

} // namespace help
