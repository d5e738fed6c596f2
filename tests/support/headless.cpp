/*
 * Brings up the host, the kernel and the window system inside the test's own process, then feeds
 * them input and runs the queue without waiting. Input events are stamped with the host's current
 * time and go in through host::inject_input; pump then hands the queued messages to the window
 * procedures. A test therefore starts the system first, injects next, pumps, and reads messages or
 * pixels last.
 */
#include "headless.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "kernel/drives.h"
#include "user/user.h"

namespace vtest {

std::string start_headless(const HeadlessSetup& setup) {
    // mkdtemp replaces the six X's in place, so from here on tmpl holds the real folder name.
    std::string tmpl = "/tmp/vantle-" + setup.name + "-XXXXXX";
    if (!::mkdtemp(tmpl.data()))
        return "";
    for (const std::string& dir : setup.dirs)
        ::mkdir((tmpl + "/" + dir).c_str(), 0755);
    const std::string script = tmpl + "/events.txt";
    {
        // The inner scope closes the stream, so the script is flushed to disk before host::start
        // gets its path.
        std::ofstream out(script);
        out << setup.script_head << "wait 100000000\n";
    }
    host::Options options;
    options.headless = true;
    // The width alone decides: a height given with width 0 is ignored.
    if (setup.width > 0) {
        options.screen_width = setup.width;
        options.screen_height = setup.height;
        options.screen_set = true;
    }
    options.data_dir = tmpl;
    options.events_file = script;
    if (!setup.trace_file.empty()) {
        std::remove(setup.trace_file.c_str());
        options.trace_file = setup.trace_file;
    }
    if (!host::start(options))
        return "";
    kernel::boot(options);
    user::boot();
    return tmpl;
}

host::InputEvent key_event(uint16_t vk, uint8_t ch, bool down) {
    host::InputEvent ev;
    ev.kind = down ? host::InputKind::KeyDown : host::InputKind::KeyUp;
    ev.time = host::now_ms();
    ev.vk = vk;
    ev.ch = down ? ch : 0;
    return ev;
}

host::InputEvent mouse_event(host::InputKind kind, int x, int y) {
    host::InputEvent ev;
    ev.kind = kind;
    ev.x = x;
    ev.y = y;
    ev.time = host::now_ms();
    ev.button = host::MouseButton::Left;
    return ev;
}

void click_client(HWND hWnd, int x, int y) {
    POINT pt{static_cast<INT>(x), static_cast<INT>(y)};
    ClientToScreen(hWnd, &pt);
    for (host::InputKind kind :
         {host::InputKind::MouseMove, host::InputKind::ButtonDown, host::InputKind::ButtonUp})
        host::inject_input(mouse_event(kind, pt.x, pt.y));
}

void pump(HWND dlg) {
    MSG m;
    // The bound ends the loop after 10000 messages even if handling them keeps producing new ones.
    for (int guard = 0; guard < 10000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++guard) {
        if (m.message == WM_QUIT) {
            // Returns at once, since another turn of the loop would take the reposted WM_QUIT out
            // again.
            user::repost_quit(m);
            return;
        }
        // IsDialogMessage has already processed a message it accepts, so dispatching that message
        // here would handle it twice.
        if (dlg == 0 || !IsDialogMessage(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
}

uint32_t client_px(HWND hWnd, int x, int y) {
    POINT pt{static_cast<INT>(x), static_cast<INT>(y)};
    ClientToScreen(hWnd, &pt);
    return screen_px(pt.x, pt.y);
}

} // namespace vtest
