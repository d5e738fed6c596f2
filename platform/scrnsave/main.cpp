// The program entry of a screen-saver module: the host, the platform, then the module's
// mode from its command line; at the end the module's application object goes, as a
// classic program's static objects went at its end, and then the host ends the process.
#include "classlib/winapp.h"
#include "help/install.h"
#include "host/host.h"
#include "internal.h"
#include "kernel/drives.h"
#include "user/dialog/dialog.h"
#include "user/user.h"

#include <cstdio>

#include <scrnsave.h>

int main(int argc, char** argv) {
    host::catch_signals(); // before anything else: a daemon may signal a hack at once
    int status = 0;
    std::optional<host::Options> options = host::parse_command_line(argc, argv, &status);
    if (!options)
        return status;
    if (options->hack &&
        scrnsave::parse_mode(options->command_line.c_str()) != scrnsave::Mode::Saver) {
        std::fprintf(stderr,
                     "vantle: a window given by -root or -window-id shows the saver only, not "
                     "'%s'\n",
                     options->command_line.c_str());
        return 2;
    }
    // Configuration mode is a window on the desktop; the saver covers the display.
    options->desktop_window =
        scrnsave::parse_mode(options->command_line.c_str()) != scrnsave::Mode::Saver;
    if (!host::start(*options))
        return 1;
    help::add_install_steps();
    kernel::boot(*options);
    user::boot();
    dialog::register_classes();
    scrnsave::catch_signals();
    status = scrnsave::run_module(options->command_line.c_str());
    // The end of the program: its application object is destroyed here, once (the
    // process then ends without running static destructors).
    if (CWinApp* app = AfxGetApp())
        app->~CWinApp();
    host::exit_process(status);
}
