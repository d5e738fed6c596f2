// Basic types of the classic desktop API, with the widths the program was written for.
//
// Integers are 16-bit where the program's documents say so (INT, UINT, WORD, BOOL),
// LONG and DWORD are 32-bit, and handles are 16-bit values naming entries in the
// platform's own tables so that MAKELONG(hwnd, code) packs exactly. LPARAM and LRESULT
// are wide enough to carry a host pointer; LOWORD and HIWORD read their low 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>

// Calling-convention and pointer-size keywords of the classic API mean nothing here.
#define FAR
#define NEAR
#define far
#define near
#define PASCAL
#define CALLBACK
#define WINAPI
#define EXPORT
#define _export
#define _far
#define _near
#define _pascal
#define CONST const

using CHAR = char;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using INT = int16_t;
using UINT = uint16_t;
using BOOL = int16_t;
using LONG = int32_t;
using ULONG = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;

using WPARAM = uint16_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

using LPSTR = char*;
using LPCSTR = const char*;
using NPSTR = char*;
using PSTR = char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPWORD = WORD*;
using LPDWORD = DWORD*;
using LPINT = INT*;
using LPLONG = LONG*;
using LPBOOL = BOOL*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Every handle is a 16-bit table index; 0 is the null handle.
using HANDLE = uint16_t;
using HWND = HANDLE;
using HDC = HANDLE;
using HGDIOBJ = HANDLE;
using HPEN = HANDLE;
using HBRUSH = HANDLE;
using HFONT = HANDLE;
using HBITMAP = HANDLE;
using HPALETTE = HANDLE;
using HRGN = HANDLE;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using HINSTANCE = HANDLE;
using HMODULE = HANDLE;
using HTASK = HANDLE;
using HRSRC = HANDLE;
using HCURSOR = HANDLE;
using HICON = HANDLE;
using HMENU = HANDLE;
using HACCEL = HANDLE;
using HHOOK = HANDLE;
using HFILE = int16_t; // a file handle of the kernel's table; HFILE_ERROR is -1
using ATOM = uint16_t;
using COLORREF = DWORD;

#define HFILE_ERROR ((HFILE)-1)

using FARPROC = void (*)();

struct POINT {
    INT x;
    INT y;
};
using LPPOINT = POINT*;
using NPPOINT = POINT*;

struct RECT {
    INT left;
    INT top;
    INT right;
    INT bottom;
};
using LPRECT = RECT*;
using NPRECT = RECT*;
using LPCRECT = const RECT*;

struct SIZE {
    INT cx;
    INT cy;
};
using LPSIZE = SIZE*;

constexpr WORD LOWORD(LPARAM l) {
    return static_cast<WORD>(static_cast<uint64_t>(l) & 0xFFFF);
}
constexpr WORD HIWORD(LPARAM l) {
    return static_cast<WORD>((static_cast<uint64_t>(l) >> 16) & 0xFFFF);
}
constexpr BYTE LOBYTE(WORD w) {
    return static_cast<BYTE>(w & 0xFF);
}
constexpr BYTE HIBYTE(WORD w) {
    return static_cast<BYTE>((w >> 8) & 0xFF);
}
constexpr DWORD MAKELONG(WORD lo, WORD hi) {
    return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
}
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return static_cast<LPARAM>(MAKELONG(lo, hi));
}
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) {
    return static_cast<WORD>(lo | (hi << 8));
}

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) {
    return 0x02000000u | RGB(r, g, b);
}
constexpr COLORREF PALETTEINDEX(WORD i) {
    return 0x01000000u | i;
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// Resource names are either strings or small integers passed in the same pointer.
inline bool IS_INTRESOURCE(LPCSTR p) {
    return (reinterpret_cast<uintptr_t>(p) >> 16) == 0;
}
inline LPSTR MAKEINTRESOURCE(WORD id) {
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(id));
}

// The classic min/max macros clash with the C++ standard library; the program uses
// std::min and std::max instead.
