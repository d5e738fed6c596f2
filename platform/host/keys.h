// Virtual-key codes and the tables that turn keys into characters and back. The codes
// are the classic API's numeric values, kept private to the host so that host/ needs no
// classic header; the window system sees the same numbers through its own VK_* names.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host::vk {

constexpr uint16_t LBUTTON = 0x01;
constexpr uint16_t RBUTTON = 0x02;
constexpr uint16_t MBUTTON = 0x04;
constexpr uint16_t BACK = 0x08;
constexpr uint16_t TAB = 0x09;
constexpr uint16_t CLEAR = 0x0C;
constexpr uint16_t RETURN = 0x0D;
constexpr uint16_t SHIFT = 0x10;
constexpr uint16_t CONTROL = 0x11;
constexpr uint16_t MENU = 0x12;
constexpr uint16_t PAUSE = 0x13;
constexpr uint16_t CAPITAL = 0x14;
constexpr uint16_t ESCAPE = 0x1B;
constexpr uint16_t SPACE = 0x20;
constexpr uint16_t PRIOR = 0x21;
constexpr uint16_t NEXT = 0x22;
constexpr uint16_t END = 0x23;
constexpr uint16_t HOME = 0x24;
constexpr uint16_t LEFT = 0x25;
constexpr uint16_t UP = 0x26;
constexpr uint16_t RIGHT = 0x27;
constexpr uint16_t DOWN = 0x28;
constexpr uint16_t SNAPSHOT = 0x2C;
constexpr uint16_t INSERT = 0x2D;
constexpr uint16_t DEL = 0x2E;
constexpr uint16_t NUMPAD0 = 0x60;
constexpr uint16_t MULTIPLY = 0x6A;
constexpr uint16_t ADD = 0x6B;
constexpr uint16_t SUBTRACT = 0x6D;
constexpr uint16_t DECIMAL = 0x6E;
constexpr uint16_t DIVIDE = 0x6F;
constexpr uint16_t F1 = 0x70;
constexpr uint16_t NUMLOCK = 0x90;
constexpr uint16_t SCROLL = 0x91;
constexpr uint16_t OEM_1 = 0xBA;      // ; :
constexpr uint16_t OEM_PLUS = 0xBB;   // = +
constexpr uint16_t OEM_COMMA = 0xBC;  // , <
constexpr uint16_t OEM_MINUS = 0xBD;  // - _
constexpr uint16_t OEM_PERIOD = 0xBE; // . >
constexpr uint16_t OEM_2 = 0xBF;      // / ?
constexpr uint16_t OEM_3 = 0xC0;      // ` ~
constexpr uint16_t OEM_4 = 0xDB;      // [ {
constexpr uint16_t OEM_5 = 0xDC;      // \ |
constexpr uint16_t OEM_6 = 0xDD;      // ] }
constexpr uint16_t OEM_7 = 0xDE;      // ' "

// A key name of the events script (a letter or digit, RETURN, ESCAPE, ..., F1..F12),
// in any case.
std::optional<uint16_t> from_name(std::string_view name);

// The scan code (classic PC set) of a key, and whether it is one of the extended keys
// (the grey arrows, Insert, Delete, Home, End, Page Up and Page Down).
uint16_t scan_code(uint16_t vk);
bool extended(uint16_t vk);

// The cp1252 character a key makes on a US keyboard with the given modifiers, or 0.
// Control with a letter makes 1..26; control with anything else makes nothing.
uint8_t char_for_key(uint16_t vk, bool shift, bool control, bool caps_lock = false);

// The key (and whether shift is needed) that types `ch` on a US keyboard; nullopt when
// no key makes it.
struct Stroke {
    uint16_t vk;
    bool shift;
};
std::optional<Stroke> key_for_char(uint8_t ch);

} // namespace host::vk
