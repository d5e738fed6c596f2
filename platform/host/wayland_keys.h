// The keys a Wayland compositor reports (Linux input codes, the layout's keysym) as the
// program's virtual keys: letters follow the layout, everything else its position.
#pragma once

#include <cstdint>

namespace host {

struct WaylandKey {
    uint16_t vk = 0; // 0: a key the program has no virtual key for
    uint16_t scan = 0;
    bool extended = false;
};

// `code` is the input code of the key (the compositor's keycode less 8), `keysym` what
// the layout makes of it without modifiers, `num_lock` whether Num Lock is on.
WaylandKey wayland_key(uint32_t code, uint32_t keysym, bool num_lock);

} // namespace host
