// Key names, scan codes and the US layout's characters.
#include "host/keys.h"

#include <array>
#include <cctype>
#include <string>

namespace host::vk {

namespace {

// Turns script key names into virtual-key codes, keys into scan codes, and keys with modifiers
// into characters and back, for a US keyboard. The functions work from constant tables and their
// arguments, so they share no changing state and need no order of calls; the caller passes in the
// modifier state. The shifted digits and the punctuation table serve both char_for_key and
// key_for_char, so an edit there changes both directions at once. A failed lookup gives nullopt,
// or 0 where the result is a plain number.
struct Named {
    std::string_view name;
    uint16_t vk;
};

// Names must be in capitals here, because from_name compares them with an upper-cased copy of its
// input.
constexpr Named kNames[] = {
    {"RETURN", RETURN}, {"ESCAPE", ESCAPE},   {"TAB", TAB},     {"SPACE", SPACE}, {"BACK", BACK},
    {"DELETE", DEL},    {"INSERT", INSERT},   {"HOME", HOME},   {"END", END},     {"PRIOR", PRIOR},
    {"NEXT", NEXT},     {"LEFT", LEFT},       {"RIGHT", RIGHT}, {"UP", UP},       {"DOWN", DOWN},
    {"SHIFT", SHIFT},   {"CONTROL", CONTROL}, {"MENU", MENU},
};

// Punctuation keys of the US layout: the key, its plain and its shifted character.
struct Punct {
    uint16_t vk;
    char plain;
    char shifted;
};
// Searched from the top in both directions, so a key or character entered twice would be answered
// by its first row.
constexpr Punct kPunct[] = {
    {OEM_1, ';', ':'},      {OEM_PLUS, '=', '+'}, {OEM_COMMA, ',', '<'}, {OEM_MINUS, '-', '_'},
    {OEM_PERIOD, '.', '>'}, {OEM_2, '/', '?'},    {OEM_3, '`', '~'},     {OEM_4, '[', '{'},
    {OEM_5, '\\', '|'},     {OEM_6, ']', '}'},    {OEM_7, '\'', '"'},
};
// Indexed by the digit's value, so the character of 0 comes first: shift with 4 reads index 4,
// '$'.
constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";

std::string upper(std::string_view s) {
    std::string out(s);
    // The cast matters: toupper is undefined for negative values, which a plain char above 127 can
    // be.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

std::optional<uint16_t> from_name(std::string_view name) {
    std::string n = upper(name);
    // Letters and digits have their ASCII capital as key code. Taking single characters first
    // makes "f" the letter key F, not an unfinished function key name.
    if (n.size() == 1 && (std::isupper(static_cast<unsigned char>(n[0])) ||
                          std::isdigit(static_cast<unsigned char>(n[0]))))
        return static_cast<uint16_t>(n[0]);
    for (const Named& k : kNames)
        if (k.name == n)
            return k.vk;
    if (n.size() >= 2 && n[0] == 'F') {
        int f = 0;
        for (size_t i = 1; i < n.size(); ++i) {
            // Stopping once f has passed 12 keeps a long run of digits from overflowing the int.
            if (!std::isdigit(static_cast<unsigned char>(n[i])) || f > 12)
                return std::nullopt;
            f = f * 10 + (n[i] - '0');
        }
        // The first digit may not be 0, so "F01" is refused. "F5" gives 0x70 + 5 - 1 = 0x74.
        if (n[1] != '0' && f >= 1 && f <= 12)
            return static_cast<uint16_t>(F1 + f - 1);
    }
    return std::nullopt;
}

// Keys with no entry, such as PAUSE, give 0. Some keys share a code, and extended() is what tells
// such pairs apart.
uint16_t scan_code(uint16_t v) {
    // Rows of the PC keyboard, as scan codes run along them.
    static constexpr std::string_view kRowQ = "QWERTYUIOP", kRowA = "ASDFGHJKL", kRowZ = "ZXCVBNM";
    if (v >= 'A' && v <= 'Z') {
        // The position in the row is the offset from the row's first code: E is at index 2, so
        // 0x10 + 2 = 0x12.
        if (auto p = kRowQ.find(static_cast<char>(v)); p != std::string_view::npos)
            return static_cast<uint16_t>(0x10 + p);
        if (auto p = kRowA.find(static_cast<char>(v)); p != std::string_view::npos)
            return static_cast<uint16_t>(0x1E + p);
        // This find cannot miss: the three rows together hold all 26 letters, and the other two
        // were tried first.
        return static_cast<uint16_t>(0x2C + kRowZ.find(static_cast<char>(v)));
    }
    if (v >= '1' && v <= '9')
        return static_cast<uint16_t>(0x02 + (v - '1'));
    if (v == '0')
        return 0x0B;
    // F1 to F10 run from 0x3B to 0x44. The next two codes belong to NUMLOCK and SCROLL, so F11 and
    // F12 are handled apart.
    if (v >= F1 && v < F1 + 10)
        return static_cast<uint16_t>(0x3B + (v - F1));
    if (v == F1 + 10)
        return 0x57;
    if (v == F1 + 11)
        return 0x58;
    switch (v) {
    case ESCAPE:
        return 0x01;
    case OEM_MINUS:
        return 0x0C;
    case OEM_PLUS:
        return 0x0D;
    case BACK:
        return 0x0E;
    case TAB:
        return 0x0F;
    case OEM_4:
        return 0x1A;
    case OEM_6:
        return 0x1B;
    case RETURN:
        return 0x1C;
    case CONTROL:
        return 0x1D;
    case OEM_1:
        return 0x27;
    case OEM_7:
        return 0x28;
    case OEM_3:
        return 0x29;
    case SHIFT:
        return 0x2A;
    case OEM_5:
        return 0x2B;
    case OEM_COMMA:
        return 0x33;
    case OEM_PERIOD:
        return 0x34;
    case OEM_2:
        return 0x35;
    case MULTIPLY:
        return 0x37;
    case MENU:
        return 0x38;
    case SPACE:
        return 0x39;
    case CAPITAL:
        return 0x3A;
    case NUMLOCK:
        return 0x45;
    case SCROLL:
        return 0x46;
    case HOME:
        return 0x47;
    case UP:
        return 0x48;
    case PRIOR:
        return 0x49;
    case SUBTRACT:
        return 0x4A;
    case LEFT:
        return 0x4B;
    case CLEAR:
        return 0x4C;
    case RIGHT:
        return 0x4D;
    case ADD:
        return 0x4E;
    case END:
        return 0x4F;
    case DOWN:
        return 0x50;
    case NEXT:
        return 0x51;
    case INSERT:
        return 0x52;
    case DEL:
        return 0x53;
    // Same code as OEM_2, the main slash key; extended() is true for this one alone.
    case DIVIDE:
        return 0x35;
    case DECIMAL:
        return 0x53;
    default:
        break;
    }
    // Indexed by the pad digit. The pad shares codes with the navigation keys: 7 gives 0x47, as
    // HOME does, but HOME is extended and the pad key is not.
    static constexpr uint8_t kPad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                         0x4C, 0x4D, 0x47, 0x48, 0x49};
    if (v >= NUMPAD0 && v < NUMPAD0 + 10)
        return kPad[v - NUMPAD0];
    return 0;
}

bool extended(uint16_t v) {
    switch (v) {
    case PRIOR:
    case NEXT:
    case END:
    case HOME:
    case LEFT:
    case UP:
    case RIGHT:
    case DOWN:
    case INSERT:
    case DEL:
    case DIVIDE:
        return true;
    default:
        return false;
    }
}

uint8_t char_for_key(uint16_t v, bool shift, bool control, bool caps_lock) {
    if (v >= 'A' && v <= 'Z') {
        // Control wins over shift and caps lock: control with C gives 3 either way.
        if (control)
            return static_cast<uint8_t>(v - 'A' + 1);
        // Shift and caps lock cancel each other, so a capital comes out when exactly one of them
        // is on.
        return static_cast<uint8_t>((shift != caps_lock) ? v : v - 'A' + 'a');
    }
    // These keys come before the general control test below, so RETURN, ESCAPE and BACK keep their
    // character while control is held.
    switch (v) {
    case RETURN:
        return 0x0D;
    case ESCAPE:
        return 0x1B;
    case TAB:
        return control ? 0 : 0x09;
    case BACK:
        return 0x08;
    default:
        break;
    }
    if (control)
        return 0;
    if (v == SPACE)
        return ' ';
    if (v >= '0' && v <= '9')
        return static_cast<uint8_t>(shift ? kShiftedDigits[v - '0'] : v);
    // Pad digits ignore shift, and num lock is not consulted here.
    if (v >= NUMPAD0 && v < NUMPAD0 + 10)
        return static_cast<uint8_t>('0' + (v - NUMPAD0));
    switch (v) {
    case MULTIPLY:
        return '*';
    case ADD:
        return '+';
    case SUBTRACT:
        return '-';
    case DECIMAL:
        return '.';
    case DIVIDE:
        return '/';
    default:
        break;
    }
    for (const Punct& p : kPunct)
        if (p.vk == v)
            return static_cast<uint8_t>(shift ? p.shifted : p.plain);
    return 0;
}

std::optional<Stroke> key_for_char(uint8_t ch) {
    if (ch >= 'a' && ch <= 'z')
        return Stroke{static_cast<uint16_t>(ch - 'a' + 'A'), false};
    if (ch >= 'A' && ch <= 'Z')
        return Stroke{ch, true};
    if (ch >= '0' && ch <= '9')
        return Stroke{ch, false};
    switch (ch) {
    case ' ':
        return Stroke{SPACE, false};
    // Both line-end characters map to RETURN, so a CR LF pair looked up one character at a time
    // gives two strokes.
    case 0x0D:
    case 0x0A:
        return Stroke{RETURN, false};
    case 0x09:
        return Stroke{TAB, false};
    case 0x08:
        return Stroke{BACK, false};
    case 0x1B:
        return Stroke{ESCAPE, false};
    default:
        break;
    }
    // Characters that the pad can also make resolve to the main keys: '*' is found at index 8 and
    // gives shift with 8, not MULTIPLY.
    if (auto p = kShiftedDigits.find(static_cast<char>(ch)); p != std::string_view::npos)
        return Stroke{static_cast<uint16_t>('0' + p), true};
    for (const Punct& p : kPunct) {
        if (static_cast<uint8_t>(p.plain) == ch)
            return Stroke{p.vk, false};
        if (static_cast<uint8_t>(p.shifted) == ch)
            return Stroke{p.vk, true};
    }
    return std::nullopt;
}

} // namespace host::vk
