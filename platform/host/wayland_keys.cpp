/*
 * Turns a Linux key code and its xkb keysym into a virtual key, a scan code and an extended flag.
 * Lookup runs from what the layout says to where the key sits: named keysyms first, then letters,
 * digits and function keys, then a table by key code. The first match wins, so the order of the
 * steps decides the result. The tables are constant and no state is kept between calls; the caller
 * supplies the Num Lock state.
 */
#include "host/wayland_keys.h"
#include "host/keys.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace host {

namespace {

// `nav` is what a keypad key means with Num Lock off; `ext` 1: always extended, -1:
// never, 0: as the virtual key says.
struct Row {
    uint16_t code;
    uint16_t vk;
    // Zero for keys that Num Lock doesn't affect. When set, it also supplies the scan code,
    // whatever the Num Lock state.
    uint16_t nav;
    int ext;
};

// clang-format off
constexpr Row kRows[] = {
    {KEY_ESC, vk::ESCAPE, 0, 0},        {KEY_MINUS, vk::OEM_MINUS, 0, 0},
    {KEY_EQUAL, vk::OEM_PLUS, 0, 0},    {KEY_BACKSPACE, vk::BACK, 0, 0},
    {KEY_TAB, vk::TAB, 0, 0},           {KEY_LEFTBRACE, vk::OEM_4, 0, 0},
    {KEY_RIGHTBRACE, vk::OEM_6, 0, 0},  {KEY_ENTER, vk::RETURN, 0, 0},
    {KEY_LEFTCTRL, vk::CONTROL, 0, 0},  {KEY_SEMICOLON, vk::OEM_1, 0, 0},
    {KEY_APOSTROPHE, vk::OEM_7, 0, 0},  {KEY_GRAVE, vk::OEM_3, 0, 0},
    {KEY_LEFTSHIFT, vk::SHIFT, 0, 0},   {KEY_BACKSLASH, vk::OEM_5, 0, 0},
    {KEY_COMMA, vk::OEM_COMMA, 0, 0},   {KEY_DOT, vk::OEM_PERIOD, 0, 0},
    {KEY_SLASH, vk::OEM_2, 0, 0},       {KEY_RIGHTSHIFT, vk::SHIFT, 0, 0},
    {KEY_KPASTERISK, vk::MULTIPLY, 0, 0}, {KEY_LEFTALT, vk::MENU, 0, 0},
    {KEY_SPACE, vk::SPACE, 0, 0},       {KEY_CAPSLOCK, vk::CAPITAL, 0, 0},
    {KEY_NUMLOCK, vk::NUMLOCK, 0, 0},   {KEY_SCROLLLOCK, vk::SCROLL, 0, 0},
    {KEY_KP7, vk::NUMPAD0 + 7, vk::HOME, -1}, {KEY_KP8, vk::NUMPAD0 + 8, vk::UP, -1},
    {KEY_KP9, vk::NUMPAD0 + 9, vk::PRIOR, -1}, {KEY_KPMINUS, vk::SUBTRACT, 0, 0},
    {KEY_KP4, vk::NUMPAD0 + 4, vk::LEFT, -1}, {KEY_KP5, vk::NUMPAD0 + 5, vk::CLEAR, -1},
    {KEY_KP6, vk::NUMPAD0 + 6, vk::RIGHT, -1}, {KEY_KPPLUS, vk::ADD, 0, 0},
    {KEY_KP1, vk::NUMPAD0 + 1, vk::END, -1}, {KEY_KP2, vk::NUMPAD0 + 2, vk::DOWN, -1},
    {KEY_KP3, vk::NUMPAD0 + 3, vk::NEXT, -1}, {KEY_KP0, vk::NUMPAD0, vk::INSERT, -1},
    {KEY_KPDOT, vk::DECIMAL, vk::DEL, -1}, {KEY_102ND, 0xE2, 0, 0},
    {KEY_KPENTER, vk::RETURN, 0, 1},    {KEY_RIGHTCTRL, vk::CONTROL, 0, 1},
    {KEY_KPSLASH, vk::DIVIDE, 0, 1},    {KEY_SYSRQ, vk::SNAPSHOT, 0, 1},
    {KEY_RIGHTALT, vk::MENU, 0, 1},     {KEY_HOME, vk::HOME, 0, 0},
    {KEY_UP, vk::UP, 0, 0},             {KEY_PAGEUP, vk::PRIOR, 0, 0},
    {KEY_LEFT, vk::LEFT, 0, 0},         {KEY_RIGHT, vk::RIGHT, 0, 0},
    {KEY_END, vk::END, 0, 0},           {KEY_DOWN, vk::DOWN, 0, 0},
    {KEY_PAGEDOWN, vk::NEXT, 0, 0},     {KEY_INSERT, vk::INSERT, 0, 0},
    {KEY_DELETE, vk::DEL, 0, 0},        {KEY_PAUSE, vk::PAUSE, 0, 0},
};
// clang-format on

// The letter keys in their US positions, for layouts whose keysym is no Latin letter.
constexpr char kLetters[][2] = {
    {KEY_Q, 'Q'}, {KEY_W, 'W'}, {KEY_E, 'E'}, {KEY_R, 'R'}, {KEY_T, 'T'}, {KEY_Y, 'Y'},
    {KEY_U, 'U'}, {KEY_I, 'I'}, {KEY_O, 'O'}, {KEY_P, 'P'}, {KEY_A, 'A'}, {KEY_S, 'S'},
    {KEY_D, 'D'}, {KEY_F, 'F'}, {KEY_G, 'G'}, {KEY_H, 'H'}, {KEY_J, 'J'}, {KEY_K, 'K'},
    {KEY_L, 'L'}, {KEY_Z, 'Z'}, {KEY_X, 'X'}, {KEY_C, 'C'}, {KEY_V, 'V'}, {KEY_B, 'B'},
    {KEY_N, 'N'}, {KEY_M, 'M'},
};

// Keys known by what the layout says they are, wherever they sit: a virtual keyboard
// (an input method, a test's typing tool) places them on keycodes of its own choosing.
struct Sym {
    uint32_t keysym;
    uint16_t vk;
    // Stored per keysym because the virtual key alone can't decide it: Control_L and Control_R
    // both give CONTROL, but just the right one is extended.
    bool extended;
};
// clang-format off
constexpr Sym kSyms[] = {
    {XKB_KEY_Return, vk::RETURN, false},    {XKB_KEY_Escape, vk::ESCAPE, false},
    {XKB_KEY_BackSpace, vk::BACK, false},   {XKB_KEY_Tab, vk::TAB, false},
    {XKB_KEY_ISO_Left_Tab, vk::TAB, false}, {XKB_KEY_space, vk::SPACE, false},
    {XKB_KEY_Delete, vk::DEL, true},        {XKB_KEY_Insert, vk::INSERT, true},
    {XKB_KEY_Home, vk::HOME, true},         {XKB_KEY_End, vk::END, true},
    {XKB_KEY_Prior, vk::PRIOR, true},       {XKB_KEY_Next, vk::NEXT, true},
    {XKB_KEY_Left, vk::LEFT, true},         {XKB_KEY_Right, vk::RIGHT, true},
    {XKB_KEY_Up, vk::UP, true},             {XKB_KEY_Down, vk::DOWN, true},
    {XKB_KEY_Shift_L, vk::SHIFT, false},    {XKB_KEY_Shift_R, vk::SHIFT, false},
    {XKB_KEY_Control_L, vk::CONTROL, false}, {XKB_KEY_Control_R, vk::CONTROL, true},
    {XKB_KEY_Alt_L, vk::MENU, false},       {XKB_KEY_Alt_R, vk::MENU, true},
    {XKB_KEY_Caps_Lock, vk::CAPITAL, false}, {XKB_KEY_Num_Lock, vk::NUMLOCK, false},
    {XKB_KEY_Scroll_Lock, vk::SCROLL, false}, {XKB_KEY_Pause, vk::PAUSE, false},
    {XKB_KEY_Print, vk::SNAPSHOT, true},
};
// clang-format on

bool keypad(uint32_t code) {
    // The range from KP7 to KPDOT also takes in keypad minus and plus; Enter, slash and asterisk
    // have codes outside it.
    return (code >= KEY_KP7 && code <= KEY_KPDOT) || code == KEY_KPENTER || code == KEY_KPSLASH ||
           code == KEY_KPASTERISK;
}

} // namespace

WaylandKey wayland_key(uint32_t code, uint32_t keysym, bool num_lock) {
    // The checks of k.vk further down take 0 as "not found yet", so a new WaylandKey has to start
    // with that value.
    WaylandKey k;
    // Keypad keys skip this table so that kRows sets their flag: keypad Enter sending Return would
    // otherwise lose its extended flag. For other keys the keysym beats the position, so a Caps
    // Lock key mapped to Escape gives ESCAPE.
    if (!keypad(code)) {
        for (const Sym& sym : kSyms) {
            if (sym.keysym != keysym)
                continue;
            k.vk = sym.vk;
            k.extended = sym.extended;
            k.scan = vk::scan_code(k.vk);
            return k;
        }
    }
    // Both cases give the capital, so Shift doesn't change the virtual key. Keysyms come before
    // positions: on a French layout KEY_Q sends "a" and gives 'A'. The position decides when the
    // keysym is outside these ranges: KEY_1 sending "!" still gives '1'. KEY_0 is handled apart
    // because its code follows KEY_9, and F11 and F12 because their codes don't follow F10.
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z)
        k.vk = static_cast<uint16_t>('A' + (keysym - XKB_KEY_a));
    else if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z)
        k.vk = static_cast<uint16_t>(keysym);
    else if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9 && !keypad(code))
        k.vk = static_cast<uint16_t>(keysym);
    else if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12)
        k.vk = static_cast<uint16_t>(vk::F1 + (keysym - XKB_KEY_F1));
    else if (code >= KEY_1 && code <= KEY_0)
        k.vk = static_cast<uint16_t>(code == KEY_0 ? '0' : '1' + (code - KEY_1));
    else if (code >= KEY_F1 && code <= KEY_F10)
        k.vk = static_cast<uint16_t>(vk::F1 + (code - KEY_F1));
    else if (code == KEY_F11 || code == KEY_F12)
        k.vk = static_cast<uint16_t>(vk::F1 + 10 + (code - KEY_F11));
    // Fills in only when nothing has matched so far, as when KEY_Q sends a Cyrillic letter and
    // becomes 'Q'.
    for (const auto& letter : kLetters)
        if (!k.vk && static_cast<uint32_t>(letter[0]) == code)
            k.vk = static_cast<uint16_t>(letter[1]);
    // Must precede kRows, or a letter on a punctuation key would be lost: a French "m" on
    // KEY_SEMICOLON has to stay 'M', not become OEM_1.
    if (k.vk) {
        k.scan = vk::scan_code(k.vk);
        return k;
    }
    for (const Row& row : kRows) {
        if (row.code != code)
            continue;
        // With Num Lock off KEY_KP7 becomes HOME, with it on NUMPAD0 + 7.
        bool nav = row.nav && !num_lock;
        k.vk = nav ? row.nav : row.vk;
        // The -1 rows keep keypad HOME distinct from the separate Home key, which kSyms marks as
        // extended.
        k.extended = row.ext == 1 || (row.ext == 0 && vk::extended(k.vk));
        // Taken from nav even with Num Lock on, so a keypad key reports the same scan code in both
        // states.
        k.scan = vk::scan_code(row.nav ? row.nav : row.vk);
        return k;
    }
    // A key that no step knows comes back with vk still unset.
    return k;
}

} // namespace host
