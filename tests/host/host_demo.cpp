// Opens the host backend from its command line, fills the screen with colour bands and
// reports each input event on stdout until a button or Escape is pressed (or the display
// asks to close). P paints a small rectangle.; then it exits 0. Run it by hand to see the display
// at work, or from the display tests.
#include "host/host.h"

#include <cstdio>

int main(int argc, char** argv) {
    int status = 0;
    auto options = host::parse_command_line(argc, argv, &status);
    if (!options)
        return status;
    if (!host::start(*options))
        return 1;
    host::Screen& s = host::screen();
    static constexpr uint32_t kBands[] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00,
                                          0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            s.pixels[y * s.width + x] = kBands[x * 8 / s.width];
    host::mark_dirty(0, 0, s.width, s.height);
    host::present();
    // A 16 x 16 cursor: a black triangle with a white edge, hot spot at its tip.
    uint32_t cursor[16 * 16] = {};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x <= y; ++x)
            cursor[y * 16 + x] = (x == 0 || x == y || y == 15) ? 0xFFFFFFFF : 0xFF000000;
    host::set_cursor(host::make_cursor(cursor, 16, 16, 0, 0));
    int x = 0, y = 0;
    host::cursor_pos(&x, &y);
    std::printf("ready %d %d\ncursor %d %d\n", s.width, s.height, x, y);
    std::fflush(stdout);
    host::InputEvent e;
    for (;;) {
        if (!host::wait_event(UINT32_MAX, &e))
            continue;
        switch (e.kind) {
        case host::InputKind::MouseMove:
            std::printf("move %d %d\n", e.x, e.y);
            break;
        case host::InputKind::ButtonUp:
        case host::InputKind::KeyUp:
            break;
        case host::InputKind::KeyDown:
            if (e.vk == 'P') {
                // A small change, presented from its dirty rectangle alone.
                for (int y = 10; y < 20; ++y)
                    for (int x = 10; x < 30; ++x)
                        s.pixels[y * s.width + x] = 0x123456;
                host::mark_dirty(10, 10, 30, 20);
                std::printf("painted\n");
                break;
            }
            if (e.vk != 0x1B) {
                std::printf("key vk=%u ch=%u ext=%d scan=%u\n", e.vk, e.ch, e.extended ? 1 : 0,
                            e.scan);
                break;
            }
            [[fallthrough]];
        default:
            std::printf("end %d %d\n", e.x, e.y);
            std::fflush(stdout);
            host::exit_process(0);
        }
        std::fflush(stdout);
    }
}
