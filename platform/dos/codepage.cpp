// AnsiToOem / OemToAnsi: byte-for-byte tables between cp1252 and cp437, built once
// through iconv with transliteration for characters the other set lacks.
#include <iconv.h>

#include <array>
#include <cstring>

#include "dosfind.h"

namespace {

using Table = std::array<unsigned char, 256>;

// Starts with ASCII mapped to itself and '?' for the upper half, then replaces the upper entries
// that convert to a single byte.
Table build_table(const char* to, const char* from) {
    Table table{};
    for (int i = 0; i < 256; ++i) {
        table[static_cast<size_t>(i)] = i < 0x80 ? static_cast<unsigned char>(i) : '?';
    }
    iconv_t cd = iconv_open(to, from);
    // Without a converter the ASCII half still works and the rest stays '?'.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return table;
    }
    for (int i = 0x80; i < 256; ++i) {
        char in[1] = {static_cast<char>(i)};
        // Larger than one byte so that a longer transliteration fits and can be told apart. From
        // cp1252, 0xE9 gives the one byte 0x82 and is kept; a three-byte result leaves '?'.
        char out[8] = {};
        char* pin = in;
        char* pout = out;
        size_t inleft = 1;
        size_t outleft = sizeof out;
        // Clears any state left by the previous byte.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t r = iconv(cd, &pin, &inleft, &pout, &outleft);
        // Only a conversion into exactly one character can keep the buffer lengths.
        if (r != static_cast<size_t>(-1) && inleft == 0 && sizeof out - outleft == 1) {
            table[static_cast<size_t>(i)] = static_cast<unsigned char>(out[0]);
        }
    }
    iconv_close(cd);
    return table;
}

const Table& ansi_to_oem() {
    static const Table table = build_table("CP437//TRANSLIT", "CP1252");
    return table;
}

const Table& oem_to_ansi() {
    static const Table table = build_table("CP1252//TRANSLIT", "CP437");
    return table;
}

// Source and destination may be the same buffer, since each byte is read before its place is
// written.
void convert(const Table& table, LPCSTR src, LPSTR dst, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // Without the unsigned cast, bytes from 0x80 up could index below the table.
        dst[i] = static_cast<char>(table[static_cast<unsigned char>(src[i])]);
    }
}

} // namespace

void AnsiToOem(LPCSTR lpszWindowsStr, LPSTR lpszOemStr) {
    const size_t n = std::strlen(lpszWindowsStr);
    // The extra byte is the terminator, which maps to itself.
    convert(ansi_to_oem(), lpszWindowsStr, lpszOemStr, n + 1);
}

void OemToAnsi(LPCSTR lpszOemStr, LPSTR lpszWindowsStr) {
    const size_t n = std::strlen(lpszOemStr);
    convert(oem_to_ansi(), lpszOemStr, lpszWindowsStr, n + 1);
}

// Converts exactly the given count; zeros do not stop it and no terminator is added.
void AnsiToOemBuff(LPCSTR lpszWindowsStr, LPSTR lpszOemStr, UINT cbWindowsStr) {
    convert(ansi_to_oem(), lpszWindowsStr, lpszOemStr, cbWindowsStr);
}

void OemToAnsiBuff(LPCSTR lpszOemStr, LPSTR lpszWindowsStr, UINT cbOemStr) {
    convert(oem_to_ansi(), lpszOemStr, lpszWindowsStr, cbOemStr);
}
