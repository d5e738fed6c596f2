// A small program on the host layer for the tests to run as a subprocess: it starts the
// backend from its command line and behaves as the module command line asks, printing
// what it sees on stdout, one line an event.
//   echo          wait for events without a deadline and print them
//   timer MS      wait with a deadline MS ahead, printing "tick T" each time it passes
//   audio RATE N [AT FOR]
//                 queue N silent frames (pausing at AT for FOR ms), wait for the queue
//                 to drain, print "drained T"
//   paint         fill the screen with a known pattern, then echo
//   clip L T R B  confine the cursor, then echo
//   busy MS       poll for events without waiting until MS have passed, letting time
//                 pass 1 ms a turn, then print "done T" and exit 0
//   inject        inject a right click at (7, 8) and a held A, then echo
//   exit N        exit at once with status N
#include "host/host.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* kind_name(host::InputKind k) {
    switch (k) {
    case host::InputKind::MouseMove:
        return "move";
    case host::InputKind::ButtonDown:
        return "down";
    case host::InputKind::ButtonUp:
        return "up";
    case host::InputKind::KeyDown:
        return "keydown";
    case host::InputKind::KeyUp:
        return "keyup";
    case host::InputKind::Wheel:
        return "wheel";
    case host::InputKind::Drop:
        return "drop";
    case host::InputKind::Quit:
        return "quit";
    }
    return "?";
}

void print(const host::InputEvent& e) {
    if (e.kind == host::InputKind::KeyDown || e.kind == host::InputKind::KeyUp)
        std::printf("%u %s %d %d vk=%u ch=%u rep=%d ext=%d scan=%u\n", e.time, kind_name(e.kind),
                    e.x, e.y, e.vk, e.ch, e.repeat ? 1 : 0, e.extended ? 1 : 0, e.scan);
    else if (e.kind == host::InputKind::Drop)
        std::printf("%u drop %d %d %s\n", e.time, e.x, e.y, e.path.c_str());
    else
        std::printf("%u %s %d %d lbutton=%d\n", e.time, kind_name(e.kind), e.x, e.y,
                    host::key_down(1) ? 1 : 0);
    std::fflush(stdout);
}

[[noreturn]] void echo() {
    host::InputEvent e;
    for (;;)
        if (host::wait_event(UINT32_MAX, &e))
            print(e);
}

} // namespace

int main(int argc, char** argv) {
    int status = 0;
    auto options = host::parse_command_line(argc, argv, &status);
    if (!options)
        return status;
    if (!host::start(*options))
        return 1;
    std::istringstream words(options->command_line);
    std::string mode;
    words >> mode;
    if (mode == "echo") {
        echo();
    } else if (mode == "timer") {
        uint32_t step = 0;
        words >> step;
        host::InputEvent e;
        for (;;) {
            if (host::wait_event(host::now_ms() + step, &e))
                print(e);
            else
                std::printf("tick %u\n", host::now_ms());
            std::fflush(stdout);
        }
    } else if (mode == "audio") {
        int rate = 0;
        size_t frames = 0;
        words >> rate >> frames;
        int stream = host::audio_open(rate);
        std::vector<int16_t> silence(frames * 2);
        host::audio_queue(stream, silence.data(), frames);
        std::printf("queued %zu\n", host::audio_queued_frames(stream));
        host::InputEvent e;
        uint32_t pause_at = 0, pause_for = 0;
        if (words >> pause_at >> pause_for) {
            host::wait_event(pause_at, &e);
            host::audio_pause(stream, true);
            host::wait_event(pause_at + pause_for, &e);
            std::printf("paused %zu\n", host::audio_queued_frames(stream));
            host::audio_pause(stream, false);
        }
        while (host::audio_queued_frames(stream) > 0)
            host::wait_event(host::now_ms() + 10, &e);
        std::printf("drained %u\n", host::now_ms());
        host::audio_close(stream);
        host::exit_process(0);
    } else if (mode == "paint") {
        host::Screen& s = host::screen();
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                s.pixels[y * s.width + x] =
                    static_cast<uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x5A);
        host::mark_dirty(0, 0, s.width, s.height);
        echo();
    } else if (mode == "clip") {
        int l = 0, t = 0, r = 0, b = 0;
        words >> l >> t >> r >> b;
        host::clip_cursor(true, l, t, r, b);
        int x = 0, y = 0;
        host::cursor_pos(&x, &y);
        std::printf("cursor %d %d\n", x, y);
        std::fflush(stdout);
        echo();
    } else if (mode == "busy") {
        uint32_t ms = 0;
        words >> ms;
        uint32_t start = host::now_ms();
        host::InputEvent e;
        while (host::now_ms() - start < ms) {
            if (host::poll_event(&e))
                print(e);
            else
                host::let_time_pass(1);
        }
        std::printf("done %u\n", host::now_ms());
        host::exit_process(0);
    } else if (mode == "inject") {
        host::InputEvent e;
        e.kind = host::InputKind::ButtonDown;
        e.button = host::MouseButton::Right;
        e.x = 7;
        e.y = 8;
        host::inject_input(e);
        e.kind = host::InputKind::ButtonUp;
        host::inject_input(e);
        e.kind = host::InputKind::KeyDown;
        e.vk = 'A';
        e.ch = 'a';
        host::inject_input(e);
        std::printf("right=%d a=%d\n", host::key_down(2) ? 1 : 0, host::key_down('A') ? 1 : 0);
        echo();
    } else if (mode == "exit") {
        int n = 0;
        words >> n;
        host::exit_process(n);
    }
    std::fprintf(stderr, "host_probe: unknown mode '%s'\n", mode.c_str());
    host::exit_process(64);
}
