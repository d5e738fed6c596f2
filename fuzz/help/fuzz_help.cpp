// libFuzzer target: arbitrary bytes as a help file. The parser must accept exactly the
// files whose first line is the signature and never put a line break into a block; a
// file that WinHelp takes is then laid out and drawn in the help window, scrolled to
// its end and back, and closed, leaving no window behind.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include <help.h>

#include "help/helpfile.h"
#include "host/host.h"
#include "kernel/drives.h"
#include "support/check.h"
#include "support/memdir.h"
#include "user/user.h"

using fuzz::check;

namespace {

void pump() {
    MSG m;
    for (int guard = 0; guard < 1000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++guard) {
        if (m.message == WM_QUIT) {
            continue;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// The first line without its blanks, as the reader judges it.
bool has_signature(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return line == "#HELP";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string host_file = [] {
        host::Options o;
        o.headless = true;
        o.data_dir = fuzz::memory_data_dir("help-fuzz");
        host::start(o);
        kernel::boot(o);
        user::boot();
        return o.data_dir + "/c/WINDOWS/FUZZ.HLP";
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::optional<help::Document> doc = help::parse_help(text);
    check(doc.has_value() == has_signature(text));
    if (doc) {
        for (const help::Block& b : doc->blocks) {
            check(b.text.find('\n') == std::string::npos);
        }
    }

    std::ofstream(host_file, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    const BOOL shown = WinHelp(0, "FUZZ.HLP", HELP_CONTENTS, 0);
    check((shown != FALSE) == doc.has_value());
    if (shown) {
        const HWND hWnd = help::help_window();
        check(IsWindow(hWnd));
        pump(); // paints: lays the document out and draws it
        for (WPARAM vk : {VK_END, VK_UP, VK_HOME}) {
            SendMessage(hWnd, WM_KEYDOWN, vk, 0);
            pump();
        }
        WinHelp(0, "FUZZ.HLP", HELP_QUIT, 0);
        pump();
        check(help::help_window() == 0 && !IsWindow(hWnd));
    }
    return 0;
}
