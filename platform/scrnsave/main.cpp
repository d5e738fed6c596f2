// The program entry of a screen-saver module: the host, the platform, then the module's
// mode from its command line. The process ends through host::exit_process.
#include "help/install.h"
#include "host/host.h"
#include "kernel/drives.h"
#include "user/dialog/dialog.h"
#include "user/user.h"

#include <scrnsave.h>

int main(int argc, char** argv) {
    int status = 0;
    std::optional<host::Options> options = host::parse_command_line(argc, argv, &status);
    if (!options)
        return status;
    // Configuration mode is a window on the desktop; the saver covers the display.
    options->desktop_window =
        scrnsave::parse_mode(options->command_line.c_str()) != scrnsave::Mode::Saver;
    if (!host::start(*options))
        return 1;
    help::add_install_steps();
    kernel::boot(*options);
    user::boot();
    dialog::register_classes();
    host::exit_process(scrnsave::run_module(options->command_line.c_str()));
}
