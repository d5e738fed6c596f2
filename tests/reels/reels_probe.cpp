// A small program for the reel tests that need the real window system: it boots the
// platform from host options (so an events script can answer dialogs and a trace can
// record them), runs one action named by the module command line, prints what came of
// it and exits.
//
//   reels_probe --headless --data DIR --events FILE --trace FILE -- reel-error
//       loads a damaged reel with messages asked for
//   reels_probe ... -- notice
//       runs the copy notice and prints "result checked"
#include <cstdio>
#include <string>

#include <windows.h>

#include "classlib/file.h"
#include "host/host.h"
#include "kernel/drives.h"
#include "reels/ClipCopy.h"
#include "reels/Library.h"
#include "reels/Movie.h"
#include "user/user.h"

int main(int argc, char** argv) {
    int status = 0;
    auto options = host::parse_command_line(argc, argv, &status);
    if (!options) {
        return status;
    }
    if (!host::start(*options)) {
        return 1;
    }
    kernel::boot(*options);
    user::boot();
    const std::string action = options->command_line;
    if (action == "reel-error") {
        // Half a reel: a format error.
        CFile file("C:\\WINDOWS\\MOVIE.LST", CFile::modeCreate | CFile::modeWrite);
        file.Write("\xFF\xFF\x00\x00\x0A\x00"
                   "CMovieList\x05",
                   17);
        file.Close();
        CMovieList* list = LoadClipList("ReelPath", TRUE);
        std::printf("clips %d\n", list->GetCount());
        delete list;
    } else if (action == "notice") {
        BOOL checked = -1;
        const int result = RunCopyNoticeDialog(&checked);
        std::printf("%d %d\n", result, checked);
    } else {
        std::printf("unknown action\n");
        status = 2;
    }
    std::fflush(stdout);
    host::exit_process(status);
}
