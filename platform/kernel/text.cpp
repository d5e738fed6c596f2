// cp1252 case rules: a-z, the accented letters 0xE0-0xFE (but not 0xF7, the division
// sign), and the pairs s/z/oe with caron or ligature (0x9A/0x8A, 0x9E/0x8E, 0x9C/0x8C)
// and y diaeresis (0xFF/0x9F).
#include "kernel/text.h"

namespace kernel {

// Maps single cp1252 bytes between cases and builds the string operations on that mapping.
// to_upper and to_lower hold the pairs; is_upper and is_lower ask whether the opposite mapping
// changes the byte, and upper and icompare apply to_upper byte by byte. A byte without a partner
// comes back unchanged, and no state is kept.
uint8_t to_upper(uint8_t c) {
    if (c >= 'a' && c <= 'z') {
        return static_cast<uint8_t>(c - 0x20);
    }
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return static_cast<uint8_t>(c - 0x20);
    }
    switch (c) {
    case 0x9A:
        return 0x8A;
    case 0x9C:
        return 0x8C;
    case 0x9E:
        return 0x8E;
    // Subtracting 0x20 would give 0xDF, a different letter, so this pair is listed by itself.
    case 0xFF:
        return 0x9F;
    default:
        return c;
    }
}

uint8_t to_lower(uint8_t c) {
    if (c >= 'A' && c <= 'Z') {
        return static_cast<uint8_t>(c + 0x20);
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return static_cast<uint8_t>(c + 0x20);
    }
    switch (c) {
    case 0x8A:
        return 0x9A;
    case 0x8C:
        return 0x9C;
    case 0x8E:
        return 0x9E;
    case 0x9F:
        return 0xFF;
    default:
        return c;
    }
}

bool is_upper(uint8_t c) {
    return to_lower(c) != c;
}
bool is_lower(uint8_t c) {
    // 0xDF, the sharp s, is lower case but has no capital in cp1252, so the mapping test alone
    // would miss it.
    return to_upper(c) != c || c == 0xDF;
}
bool is_alpha(uint8_t c) {
    return is_upper(c) || is_lower(c) || c == 0xAA || c == 0xBA;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(to_upper(static_cast<uint8_t>(c)));
    }
    return out;
}

int icompare(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        int ca = to_upper(static_cast<uint8_t>(a[i]));
        int cb = to_upper(static_cast<uint8_t>(b[i]));
        if (ca != cb) {
            return ca - cb;
        }
    }
    // The common part is equal, so the shorter string sorts first: "AB" before "abc".
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && icompare(a, b) == 0;
}

} // namespace kernel
