// MS-DOS services the program used through interrupt 21h, and the keyboard driver's
// character-set conversions.
//
// The directory search is functions 4Eh (find first) and 4Fh (find next) with the disk
// transfer area at lpDta: 43 bytes laid out as DOSFINDDTA, the found name at offset 30.
// Patterns and names are in the OEM character set (code page 437), as DOS sees them.
#pragma once

#include "win/types.h"

// DOS file attributes.
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_VOLID 0x08
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

#pragma pack(push, 1)
struct DOSFINDDTA {
    BYTE reserved[21]; // the search's own state; do not touch between calls
    BYTE attrib;       // attributes of the found entry
    WORD wr_time;      // hour << 11 | minute << 5 | seconds / 2
    WORD wr_date;      // (year - 1980) << 9 | month << 5 | day
    DWORD size;        // bytes
    char name[13];     // "NAME.EXT", zero-terminated
};
#pragma pack(pop)
static_assert(sizeof(DOSFINDDTA) == 43, "the DOS disk transfer area is 43 bytes");

// DOS error codes the search returns.
#define DOSERR_FILE_NOT_FOUND 2
#define DOSERR_PATH_NOT_FOUND 3
#define DOSERR_NO_MORE_FILES 18

// Function 4Eh. lpszPattern is a DOS path whose last component may hold the wildcards
// * and ? (matched field by field against the 8.3 name, as DOS does: '*' fills the rest
// of the name or extension with '?', '?' also matches nothing at the end of a field;
// case is ignored). wAttributes 0 finds normal files (read-only and archive included);
// adding _A_HIDDEN, _A_SYSTEM or _A_SUBDIR also finds entries with those attributes;
// _A_VOLID alone finds the volume label (drives here have none). Only entries whose
// names have an 8.3 form are seen, in the order the directory lists them. Returns 0
// with the first match in *lpDta, else a DOS error code: 3 for a missing directory or
// an invalid pattern, 2 for no match of a name without wildcards, 18 for no match.
WORD Int21FindFirst(LPCSTR lpszPattern, WORD wAttributes, LPVOID lpDta);
// Function 4Fh on a DTA filled by Int21FindFirst: 0 with the next match, or 18.
WORD Int21FindNext(LPVOID lpDta);

// Windows (cp1252) <-> OEM (cp437) conversions through iconv. A character with no form
// in the other set becomes the closest one DOS shows, or '?'. The string forms stop
// at the terminating zero and write it; source and destination may be the same buffer.
void AnsiToOem(LPCSTR lpszWindowsStr, LPSTR lpszOemStr);
void OemToAnsi(LPCSTR lpszOemStr, LPSTR lpszWindowsStr);
void AnsiToOemBuff(LPCSTR lpszWindowsStr, LPSTR lpszOemStr, UINT cbWindowsStr);
void OemToAnsiBuff(LPCSTR lpszOemStr, LPSTR lpszWindowsStr, UINT cbOemStr);
