// The keyboard and pointer grabs a locker takes: while a client holds them, the X server
// sends every key and pointer event to it, so no other client (a window manager's
// desktop switch, another program) acts on input.
#pragma once

#include <cstdint>

typedef struct _XDisplay Display;

namespace host {

// Takes both grabs for `window` on `display` (the connection that reads the window's
// input), trying again for up to `wait_ms` while another client holds either. False
// when they could not both be had; then neither is kept.
bool x11_grab_input(::Display* display, unsigned long window, uint32_t wait_ms);

// Takes them again where they may have been let go (a toolkit lets its grabs go as its
// window loses the focus). Costs one round trip to the server.
void x11_regrab_input(::Display* display, unsigned long window);

} // namespace host
