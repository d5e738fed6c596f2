// The keys of a Wayland seat as virtual keys: what the layout says a key is wins over
// where it sits (a virtual keyboard puts any key on any keycode), except on the keypad,
// whose keys mean navigation or digits by Num Lock.
#include "host/keys.h"
#include "host/wayland_keys.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

using namespace host;

TEST(WaylandKeys, TheLayoutsKeysymFirstThenThePosition) {
    struct Case {
        const char* what;
        uint32_t code, keysym;
        bool num_lock;
        uint16_t vk;
        bool extended;
    } cases[] = {
        {"US letter", KEY_A, XKB_KEY_a, false, 'A', false},
        {"AZERTY: the key at Q's place is A", KEY_Q, XKB_KEY_a, false, 'A', false},
        {"a Cyrillic letter: by position", KEY_Q, XKB_KEY_Cyrillic_shorti, false, 'Q', false},
        {"a virtual keyboard's Return on keycode 1", 1, XKB_KEY_Return, false, vk::RETURN, false},
        {"a virtual keyboard's letter on keycode 1", 1, XKB_KEY_s, false, 'S', false},
        {"Escape where it is", KEY_ESC, XKB_KEY_Escape, false, vk::ESCAPE, false},
        {"a digit", KEY_1, XKB_KEY_1, false, '1', false},
        {"AZERTY's digit key: by position", KEY_1, XKB_KEY_ampersand, false, '1', false},
        {"F5", KEY_F5, XKB_KEY_F5, false, vk::F1 + 4, false},
        {"keypad 7, Num Lock on", KEY_KP7, XKB_KEY_KP_Home, true, vk::NUMPAD0 + 7, false},
        {"keypad 7, Num Lock off", KEY_KP7, XKB_KEY_KP_Home, false, vk::HOME, false},
        {"keypad Enter is extended", KEY_KPENTER, XKB_KEY_KP_Enter, false, vk::RETURN, true},
        {"grey Home is extended", KEY_HOME, XKB_KEY_Home, false, vk::HOME, true},
        {"right Control is extended", KEY_RIGHTCTRL, XKB_KEY_Control_R, false, vk::CONTROL, true},
        {"a key the program has none for", KEY_MUTE, XKB_KEY_XF86AudioMute, false, 0, false},
    };
    for (const Case& c : cases) {
        WaylandKey k = wayland_key(c.code, c.keysym, c.num_lock);
        EXPECT_EQ(k.vk, c.vk) << c.what;
        EXPECT_EQ(k.extended, c.extended) << c.what;
        if (c.vk) {
            EXPECT_NE(k.scan, 0) << c.what;
        }
    }
}

} // namespace
