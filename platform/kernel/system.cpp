// System information, module and task queries, and the cp1252 string functions.
#include "kernel/internal.h"
#include "kernel/text.h"
#include "win/kernel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Answers the classic system calls from fixed values, the host clock or saved state, and builds
// the string calls on kernel/text.h. The path queries go through copy_cut, which cuts to fit,
// terminates and returns the full length: "C:\WINDOWS" with cb 5 stores "C:\W" and returns 10, so
// a result of cb or more means the text was cut. The copy and compare calls take a null source as
// an empty string. Formatted output goes through wvsprintf, which builds its text before touching
// the caller's buffer.
UINT copy_cut(const char* s, LPSTR buffer, UINT cb) {
    UINT len = static_cast<UINT>(std::strlen(s));
    if (buffer && cb > 0) {
        UINT n = len < cb ? len : static_cast<UINT>(cb - 1);
        std::memcpy(buffer, s, n);
        buffer[n] = 0;
    }
    return len;
}

UINT g_error_mode = 0;

// AnsiUpper and AnsiLower accept a character value in place of a pointer; values up to 0xFFFF are
// not dereferenced. Null counts as character 0 and so comes back as null.
bool is_char_value(const void* p) {
    return reinterpret_cast<uintptr_t>(p) <= 0xFFFF;
}

} // namespace

UINT GetWindowsDirectory(LPSTR lpszSysPath, UINT cb) {
    return copy_cut("C:\\WINDOWS", lpszSysPath, cb);
}
UINT GetSystemDirectory(LPSTR lpszSysPath, UINT cb) {
    return copy_cut("C:\\WINDOWS\\SYSTEM", lpszSysPath, cb);
}

DWORD GetTickCount() {
    return host::now_ms();
}
DWORD GetCurrentTime() {
    return host::now_ms();
}

DWORD GetWinFlags() {
    return WF_PMODE | WF_CPU386 | WF_80x87 | (kernel::standard_mode() ? WF_STANDARD : WF_ENHANCED);
}

DWORD GetVersion() {
    return 0x05000A03u;
}

INT GetModuleFileName(HINSTANCE, LPSTR lpszFileName, INT cb) {
    if (cb <= 0) {
        return 0;
    }
    copy_cut("C:\\WINDOWS\\VANTLE.SCR", lpszFileName, static_cast<UINT>(cb));
    // Unlike the directory queries, this returns what was stored, not the full length: cb 8 stores
    // "C:\WIND" and returns 7.
    return static_cast<INT>(std::strlen(lpszFileName));
}

HTASK GetCurrentTask() {
    return 1;
}
FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE) {
    // The procedure is handed back as its own instance, so nothing is allocated and
    // FreeProcInstance has nothing to release.
    return lpProc;
}
void FreeProcInstance(FARPROC) {}

UINT SetErrorMode(UINT fuErrorMode) {
    UINT old = g_error_mode;
    g_error_mode = fuErrorMode;
    return old;
}

void FatalAppExit(UINT, LPCSTR lpszMessageText) {
    std::fprintf(stderr, "vantle: %s\n",
                 host::cp1252_to_utf8(lpszMessageText ? lpszMessageText : "").c_str());
    host::exit_process(1);
}

void OutputDebugString(LPCSTR s) {
    static const bool enabled = std::getenv("VANTLE_DEBUG_OUTPUT") != nullptr;
    if (enabled && s) {
        std::fputs(host::cp1252_to_utf8(s).c_str(), stderr);
    }
}

// ---- Strings --------------------------------------------------------------------------

LPSTR lstrcpy(LPSTR d, LPCSTR s) {
    if (!d) {
        return nullptr;
    }
    // memmove lets d and s overlap, and the added 1 carries the terminator along. The buffer's
    // size is not known here, so d must have room for strlen(s) + 1 bytes.
    std::memmove(d, s ? s : "", std::strlen(s ? s : "") + 1);
    return d;
}

LPSTR lstrcpyn(LPSTR d, LPCSTR s, INT n) {
    if (!d || n <= 0) {
        return d;
    }
    size_t len = std::strlen(s ? s : "");
    // n counts the terminator: "HELLO" with n 4 gives k = 3 and stores "HEL"; n 1 stores an empty
    // string.
    size_t k = len < static_cast<size_t>(n - 1) ? len : static_cast<size_t>(n - 1);
    std::memmove(d, s ? s : "", k);
    d[k] = 0;
    return d;
}

LPSTR lstrcat(LPSTR d, LPCSTR s) {
    if (!d) {
        return nullptr;
    }
    // Both lengths are measured before any byte moves, so a string can be appended to itself: "AB"
    // gives dl 2, and the 3 bytes moved make "ABAB".
    size_t dl = std::strlen(d);
    std::memmove(d + dl, s ? s : "", std::strlen(s ? s : "") + 1);
    return d;
}

INT lstrlen(LPCSTR s) {
    return s ? static_cast<INT>(std::strlen(s)) : 0;
}

INT lstrcmp(LPCSTR a, LPCSTR b) {
    int c = std::strcmp(a ? a : "", b ? b : "");
    return static_cast<INT>(c < 0 ? -1 : c > 0 ? 1 : 0);
}

INT lstrcmpi(LPCSTR a, LPCSTR b) {
    int c = kernel::icompare(a ? a : "", b ? b : "");
    return static_cast<INT>(c < 0 ? -1 : c > 0 ? 1 : 0);
}

// Copies at most 1024 characters and a terminator to out, so a buffer of 1025 bytes holds any
// result. The returned length leaves out the terminator.
INT wvsprintf(LPSTR out, LPCSTR fmt, va_list args) {
    constexpr size_t kMaxOutput = 1024;
    std::string r;
    for (const char* p = fmt ? fmt : ""; *p; ++p) {
        if (*p != '%') {
            r += *p;
            continue;
        }
        ++p;
        bool left = false, zero = false, alt = false;
        // Flags may come in any order. The first other character ends them, so the 0 in "%10d"
        // belongs to the width while the one in "%05d" is a flag.
        for (;; ++p) {
            if (*p == '-') {
                left = true;
            } else if (*p == '0') {
                zero = true;
            } else if (*p == '#') {
                alt = true;
            } else {
                break;
            }
        }
        int width = 0;
        while (*p >= '0' && *p <= '9') {
            width = width * 10 + (*p++ - '0');
        }
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            while (*p >= '0' && *p <= '9') {
                precision = precision * 10 + (*p++ - '0');
            }
        }
        bool is_long = false;
        if (*p == 'l' || *p == 'L') {
            is_long = true;
            ++p;
        }
        std::string field;
        bool numeric = true;
        char conv = *p;
        switch (conv) {
        case 'd':
        case 'i': {
            // Without 'l' an integer has the classic 16 bits, so the upper half of the argument is
            // dropped: with %d, 70000 prints as 4464 and 65535 as -1. With 'l' the 32 bits are
            // read as an int, even where long is wider.
            long v = is_long ? static_cast<long>(static_cast<int32_t>(va_arg(args, int)))
                             : static_cast<long>(static_cast<int16_t>(va_arg(args, int)));
            field = std::to_string(v);
            break;
        }
        case 'u': {
            unsigned long v = is_long ? static_cast<uint32_t>(va_arg(args, int))
                                      : static_cast<uint16_t>(va_arg(args, int));
            field = std::to_string(v);
            break;
        }
        case 'x':
        case 'X': {
            unsigned long v = is_long ? static_cast<uint32_t>(va_arg(args, int))
                                      : static_cast<uint16_t>(va_arg(args, int));
            char buf[16];
            std::snprintf(buf, sizeof buf, conv == 'x' ? "%lx" : "%lX", v);
            field = (alt && v) ? std::string(conv == 'x' ? "0x" : "0X") + buf : buf;
            break;
        }
        case 'c':
            field = std::string(1, static_cast<char>(va_arg(args, int)));
            numeric = false;
            break;
        case 's': {
            const char* s = va_arg(args, const char*);
            field = s ? s : "";
            if (precision >= 0 && field.size() > static_cast<size_t>(precision)) {
                field.resize(static_cast<size_t>(precision));
            }
            numeric = false;
            break;
        }
        case '\0':
            --p; // a lone '%' at the end
            continue;
        default:
            // No argument is consumed here, so the next conversion reads the one after the last
            // used.
            r += conv; // "%%" and unknown conversions write the character
            continue;
        }
        if (numeric && precision >= 0) {
            // The sign is set aside so that the zeros go after it and it does not count as a
            // digit: -7 with "%.3d" becomes "-007".
            bool neg = !field.empty() && field[0] == '-';
            std::string digits = neg ? field.substr(1) : field;
            if (digits.size() < static_cast<size_t>(precision)) {
                digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
            }
            field = (neg ? "-" : "") + digits;
        }
        if (field.size() < static_cast<size_t>(width)) {
            size_t pad = static_cast<size_t>(width) - field.size();
            // '-' wins over '0', since zeros after a number would change its value. Zeros go
            // behind the sign: -42 with "%05d" becomes "-0042". Text is padded with spaces even
            // when '0' is given.
            if (left) {
                field.append(pad, ' ');
            } else if (zero && numeric) {
                size_t at = (!field.empty() && field[0] == '-') ? 1 : 0;
                field.insert(at, pad, '0');
            } else {
                field.insert(0, pad, ' ');
            }
        }
        r += field;
    }
    if (r.size() > kMaxOutput) {
        r.resize(kMaxOutput);
    }
    std::memcpy(out, r.c_str(), r.size() + 1);
    return static_cast<INT>(r.size());
}

INT wsprintf(LPSTR out, LPCSTR fmt, ...) {
    va_list args;
    va_start(args, fmt);
    INT n = wvsprintf(out, fmt, args);
    va_end(args);
    return n;
}

LPSTR AnsiUpper(LPSTR s) {
    if (is_char_value(s)) {
        // Only the low byte is converted, and the result travels back in the pointer: 0xE9 gives
        // 0xC9.
        uintptr_t c = reinterpret_cast<uintptr_t>(s);
        return reinterpret_cast<LPSTR>(
            static_cast<uintptr_t>(kernel::to_upper(static_cast<uint8_t>(c))));
    }
    for (char* p = s; *p; ++p) {
        *p = static_cast<char>(kernel::to_upper(static_cast<uint8_t>(*p)));
    }
    return s;
}

LPSTR AnsiLower(LPSTR s) {
    if (is_char_value(s)) {
        uintptr_t c = reinterpret_cast<uintptr_t>(s);
        return reinterpret_cast<LPSTR>(
            static_cast<uintptr_t>(kernel::to_lower(static_cast<uint8_t>(c))));
    }
    for (char* p = s; *p; ++p) {
        *p = static_cast<char>(kernel::to_lower(static_cast<uint8_t>(*p)));
    }
    return s;
}

UINT AnsiUpperBuff(LPSTR s, UINT cb) {
    // The bytes are counted, so a zero byte does not end the run.
    for (UINT i = 0; s && i < cb; ++i) {
        s[i] = static_cast<char>(kernel::to_upper(static_cast<uint8_t>(s[i])));
    }
    return cb;
}

UINT AnsiLowerBuff(LPSTR s, UINT cb) {
    for (UINT i = 0; s && i < cb; ++i) {
        s[i] = static_cast<char>(kernel::to_lower(static_cast<uint8_t>(s[i])));
    }
    return cb;
}

LPSTR AnsiNext(LPCSTR s) {
    // At the terminator the pointer stays put, so a loop stepping with AnsiNext does not run past
    // the end.
    return const_cast<LPSTR>(s && *s ? s + 1 : s);
}
LPSTR AnsiPrev(LPCSTR start, LPCSTR cur) {
    return const_cast<LPSTR>(cur > start ? cur - 1 : start);
}
BOOL IsCharAlpha(char ch) {
    return kernel::is_alpha(static_cast<uint8_t>(ch));
}
BOOL IsCharAlphaNumeric(char ch) {
    return IsCharAlpha(ch) || (ch >= '0' && ch <= '9');
}
BOOL IsCharUpper(char ch) {
    return kernel::is_upper(static_cast<uint8_t>(ch));
}
BOOL IsCharLower(char ch) {
    return kernel::is_lower(static_cast<uint8_t>(ch));
}
