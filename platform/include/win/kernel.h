// KERNEL of the classic desktop API: files on the virtual DOS drives, initialisation
// (profile) files, global and local memory, resources, strings and system information.
//
// Paths are DOS paths in the Windows character set (cp1252), at most 259 characters,
// such as "C:\\VANTLE\\MOVIES\\SURF.AVI". Each drive letter is a host folder (see
// kernel/drives.h); names match without regard to case, "." and ".." never leave the
// drive, and a path on an unmapped drive, a device name (CON, NUL, COM1...) or an
// over-long path fails like a missing file.
#pragma once

#include "win/types.h"

#include <cstdarg>

// ---- Files ----------------------------------------------------------------------------

#define OFS_MAXPATHNAME 128

// What OpenFile reports about the file it opened: cBytes = sizeof(OFSTRUCT), fFixedDisk
// nonzero when the file is on a fixed disk, nErrCode the DOS error code of a failure
// (2 file not found, 3 path not found, 4 too many open files, 5 access denied) and
// szPathName the full DOS path ("C:\\DIR\\NAME.EXT", cut to 127 characters).
struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    BYTE reserved[4];
    char szPathName[OFS_MAXPATHNAME];
};
using LPOFSTRUCT = OFSTRUCT*;
using POFSTRUCT = OFSTRUCT*;
using NPOFSTRUCT = OFSTRUCT*;

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

// _lopen modes (the share flags above may be or-ed in; sharing is not enforced).
#define READ 0
#define WRITE 1
#define READ_WRITE 2

// OF_EXIST: opens and closes the file, returns a positive value when it exists.
// OF_DELETE: deletes the file, returns 1 (traced as {"ev":"delete","path":...}).
// OF_PARSE: fills *lpOpenBuff with the full path and returns 0 without touching the disk.
// OF_CREATE: creates or truncates the file and opens it for reading and writing; fails
// (error 32, sharing violation) when the program has that host file open already, by
// any of its names, so a file is never copied onto itself.
// OF_REOPEN: opens lpOpenBuff->szPathName instead of lpszFileName.
// Otherwise opens the file in the access mode of the low bits. Failure: HFILE_ERROR.
HFILE OpenFile(LPCSTR lpszFileName, OFSTRUCT* lpOpenBuff, UINT fuMode);
HFILE _lopen(LPCSTR lpszFileName, INT fuOpenMode);
// The path of an existing file or directory with each component's long name in place of
// its short alias (an 8.3 name stays as it is). Returns the length written without the
// zero, or the size needed with the zero when cchBuffer is too small; 0 when the path
// does not exist.
DWORD GetLongPathName(LPCSTR lpszShortPath, LPSTR lpszLongPath, DWORD cchBuffer);
// The user's video folders (a host extension): the root of each drive that holds one,
// "V:\\" and so on, in the order the library lists them, each followed by a zero and the
// list by a second zero. Returns the number of characters the full list needs, the final
// zero included; the buffer receives it only when it is large enough (else "").
UINT GetVideoFolders(LPSTR lpszBuffer, UINT cchBuffer);
// Makes a folder of the host (a UTF-8 path, as a file manager names it) one of the video
// folders, remembered for later runs; copies the root of its drive ("V:\\") into
// lpszRoot (4 characters at least). FALSE when it is no folder or no letter is free.
BOOL AddVideoFolder(LPCSTR lpszHostFolder, LPSTR lpszRoot);
// The DOS path of a host file or folder (a UTF-8 path) that lies on a mapped drive,
// copied into lpszDosPath; 0 when none holds it or the path does not fit. Returns the
// length written.
UINT GetDosPathOfHostPath(LPCSTR lpszHostPath, LPSTR lpszDosPath, UINT cchBuffer);
// Creates a directory whose parent exists; FALSE when it exists already or cannot be
// made. lpSecurity is ignored.
BOOL CreateDirectory(LPCSTR lpszPathName, LPVOID lpSecurity);
HFILE _lcreat(LPCSTR lpszFileName, INT fuAttribute); // creates or truncates, read-write
HFILE _lclose(HFILE hf);                             // 0, or HFILE_ERROR
// Return the byte count, or HFILE_ERROR (as UINT: 0xFFFF) on failure. _lwrite of 0 bytes
// truncates the file at the current position.
UINT _lread(HFILE hf, LPVOID lpBuffer, UINT cbRead);
UINT _lwrite(HFILE hf, LPCVOID lpBuffer, UINT cbWrite);
// The huge forms take and return 32-bit counts; -1 on failure.
LONG _hread(HFILE hf, LPVOID lpBuffer, LONG cbRead);
LONG _hwrite(HFILE hf, LPCVOID lpBuffer, LONG cbWrite);
// Origin 0 start, 1 current, 2 end; returns the new position or HFILE_ERROR (-1).
LONG _llseek(HFILE hf, LONG lOffset, INT nOrigin);

#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4

// nDrive 0 is A:. A CD-ROM reports DRIVE_REMOTE, as on the classic platform; 0 when
// the letter is not mapped.
UINT GetDriveType(INT nDrive);

// "C:\\WINDOWS" and "C:\\WINDOWS\\SYSTEM": copied cut to cbSysPath (which counts the
// terminating zero); the return value is the length of the full string.
UINT GetWindowsDirectory(LPSTR lpszSysPath, UINT cbSysPath);
UINT GetSystemDirectory(LPSTR lpszSysPath, UINT cbSysPath);

// ---- Initialisation files -------------------------------------------------------------
//
// A file name without a drive or directory lives in the Windows directory. Sections and
// keys match without regard to case; a value loses its leading and trailing blanks and
// one pair of surrounding quotes. Buffer sizes count the terminating zero; longer text
// is cut and the return value is the number of characters copied (not counting the
// zero). With a null key the buffer receives the keys of the section, with a null
// section the names of the sections, each zero-terminated and the list ended by a second
// zero. Files stay in memory between calls and are read again when they change on disk.
// A write replaces the file atomically (temporary file beside it, flush, rename); a null
// value deletes the key, a null key deletes the section. Each write is traced as
// {"ev":"profile","file":..,"section":..,"key":..,"value":..} with the file as given.

INT GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault,
                            LPSTR lpszReturnBuffer, INT cbReturnBuffer, LPCSTR lpszFilename);
// The integer reader: a missing key gives nDefault; otherwise the leading decimal digits
// of the value (after blanks) taken in 16 bits, 0 when there are none or the value is
// negative. The result is a 16-bit pattern: (INT)GetPrivateProfileInt(...) of "65516"
// is -20.
UINT GetPrivateProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, INT nDefault, LPCSTR lpszFilename);
BOOL WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString,
                               LPCSTR lpszFilename);
// The same on WIN.INI.
INT GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault,
                     LPSTR lpszReturnBuffer, INT cbReturnBuffer);
UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, INT nDefault);
BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString);

// ---- Global and local memory ----------------------------------------------------------
//
// Handles are 16-bit entries of one table. A block's address is stable while it is
// locked; GlobalReAlloc may move a block (even a locked one, which classic protected
// mode hid behind the selector), so after a reallocation lock the handle again and use
// the new address. GMEM_FIXED blocks are born locked-in-place: GlobalLock returns the
// same address every time. Requests over 64 MiB fail with 0.

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF

HGLOBAL GlobalAlloc(UINT fuAlloc, DWORD cbAlloc);
// Resizes (cbNewSize) keeping the contents, zeroing new bytes with GMEM_ZEROINIT; with
// GMEM_MODIFY only changes the flags. Returns the handle (unchanged) or 0 on failure, in
// which case the old block stays as it was.
HGLOBAL GlobalReAlloc(HGLOBAL hglb, DWORD cbNewSize, UINT fuAlloc);
HGLOBAL GlobalFree(HGLOBAL hglb); // 0 on success, the handle when it is not valid
LPVOID GlobalLock(HGLOBAL hglb);  // null for an invalid handle
BOOL GlobalUnlock(HGLOBAL hglb);  // nonzero while the block stays locked
DWORD GlobalSize(HGLOBAL hglb);   // the requested size, 0 for an invalid handle
UINT GlobalFlags(HGLOBAL hglb);   // lock count in the low byte, GMEM_DISCARDABLE
// The handle of a block from its address (any address inside the block), or 0.
HGLOBAL GlobalHandle(LPCVOID lpvMem);
DWORD GlobalCompact(DWORD dwMinFree);
// Copies byte blocks of any size (the huge transfer of the classic platform).
void hmemcpy(void* lpvDest, const void* lpvSource, LONG cbCopy);

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LMEM_DISCARDABLE 0x0F00
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// The local heap shares the global table (its blocks are limited to 64 KB).
HLOCAL LocalAlloc(UINT fuAlloc, UINT fuBytes);
HLOCAL LocalReAlloc(HLOCAL hloc, UINT fuNewSize, UINT fuFlags);
HLOCAL LocalFree(HLOCAL hloc);
void* LocalLock(HLOCAL hloc);
BOOL LocalUnlock(HLOCAL hloc);
UINT LocalSize(HLOCAL hloc);
HLOCAL LocalHandle(const void* pvMem);

// ---- Resources ------------------------------------------------------------------------

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// The module's resources come from the resource scripts compiled into the program (see
// resources/README.md for every binary layout). hInstance 0 stands for the program's
// module (kernel::module_instance()). Names are strings, compared without regard to
// case, or MAKEINTRESOURCE ids; "#123" names id 123. Types are RT_* or a type name such
// as "DIB".
//
// RT_DIALOG: the classic 16-bit dialog template. RT_STRING: one string per id (cp1252,
// no terminator; read them with LoadString). RT_CURSOR, RT_ICON, user types ("DIB"):
// the bytes of the file named in the script (a whole .cur, .ico or .bmp file). RT_BITMAP:
// a .bmp file without its 14-byte file header. RT_ACCELERATOR: see LoadAccelerators.
HRSRC FindResource(HINSTANCE hInstance, LPCSTR lpszName, LPCSTR lpszType);
// A global-memory block holding a copy of the data; loading the same resource again
// returns the same handle with a use count, FreeResource drops one use.
HGLOBAL LoadResource(HINSTANCE hInstance, HRSRC hrsrc);
void* LockResource(HGLOBAL hglb); // also accepts the handle from LoadAccelerators
BOOL UnlockResource(HGLOBAL hglb);
BOOL FreeResource(HGLOBAL hglb); // 0 on success
DWORD SizeofResource(HINSTANCE hInstance, HRSRC hrsrc);

// Copies string uID cut to cchBuffer (which counts the terminating zero) and returns the
// number of characters copied; 0 (and an empty buffer) when the string does not exist.
INT LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpszBuffer, INT cchBuffer);

// Accelerator flags. A loaded accelerator table (LockResource of the HACCEL) is an array
// of 5-byte entries, little-endian, with no padding:
//     BYTE fFlags;  // FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT; 0x80 marks the last
//     WORD wEvent;  // virtual-key code (FVIRTKEY) or character code (cp1252)
//     WORD wId;     // command id sent in WM_COMMAND
// A table with no entries is a zero-length resource.
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10
#define FLASTACCEL 0x80

// The table as a global-memory handle (the same handle LoadResource gives), or 0.
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR lpszTableName);

// ---- Modules, tasks and the system ----------------------------------------------------

HMODULE GetModuleHandle(LPCSTR lpszModuleName); // the program's module for any name
// "C:\\WINDOWS\\VANTLE.SCR", cut to cbFileName; returns the length copied.
INT GetModuleFileName(HINSTANCE hInstance, LPSTR lpszFileName, INT cbFileName);
HTASK GetCurrentTask();
FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE hInstance); // returns lpProc
void FreeProcInstance(FARPROC lpProc);
UINT SetErrorMode(UINT fuErrorMode); // remembered and returned, nothing else
// Writes the message to stderr and ends the program with status 1.
[[noreturn]] void FatalAppExit(UINT fuAction, LPCSTR lpszMessageText);
// Writes to stderr when the environment variable VANTLE_DEBUG_OUTPUT is set.
void OutputDebugString(LPCSTR lpszOutputString);

DWORD GetTickCount(); // the platform clock (host::now_ms)
DWORD GetCurrentTime();

#define WF_PMODE 0x0001
#define WF_CPU286 0x0002
#define WF_CPU386 0x0004
#define WF_CPU486 0x0008
#define WF_STANDARD 0x0010
#define WF_WIN286 0x0010
#define WF_ENHANCED 0x0020
#define WF_WIN386 0x0020
#define WF_80x87 0x0400

// WF_PMODE | WF_CPU386 | WF_ENHANCED, or WF_STANDARD in place of WF_ENHANCED when the
// host was started with --standard-mode.
DWORD GetWinFlags();
// Version 3.10 on DOS 5.0: 0x05000A03 (low byte major, next byte minor, high word DOS).
DWORD GetVersion();

// ---- Strings (cp1252) -----------------------------------------------------------------

LPSTR lstrcpy(LPSTR lpszString1, LPCSTR lpszString2);
LPSTR lstrcpyn(LPSTR lpszString1, LPCSTR lpszString2, INT cChars); // cChars counts the zero
LPSTR lstrcat(LPSTR lpszString1, LPCSTR lpszString2);
INT lstrlen(LPCSTR lpszString);           // 0 for null
INT lstrcmp(LPCSTR lpsz1, LPCSTR lpsz2);  // -1, 0 or 1
INT lstrcmpi(LPCSTR lpsz1, LPCSTR lpsz2); // the same, ignoring case (cp1252 letters)

// The classic formatter: %[-][0][width][.precision][l]{d,i,u,x,X,s,c} and %%. Without l,
// %d/%i read a 16-bit signed value, %u/%x a 16-bit unsigned value (the int the caller's
// INT or UINT was promoted to); with l, 32 bits. The output is cut at 1024 characters.
// Returns the length written.
INT wsprintf(LPSTR lpszOutput, LPCSTR lpszFormat, ...);
INT wvsprintf(LPSTR lpszOutput, LPCSTR lpszFormat, va_list args);

// AnsiUpper/AnsiLower convert a string in place and return it; a "pointer" whose value
// is below 0x10000 is one character, converted and returned the same way.
LPSTR AnsiUpper(LPSTR lpsz);
LPSTR AnsiLower(LPSTR lpsz);
UINT AnsiUpperBuff(LPSTR lpsz, UINT cb);
UINT AnsiLowerBuff(LPSTR lpsz, UINT cb);
LPSTR AnsiNext(LPCSTR lpsz);
LPSTR AnsiPrev(LPCSTR lpszStart, LPCSTR lpszCurrent);
BOOL IsCharAlpha(char ch);
BOOL IsCharAlphaNumeric(char ch);
BOOL IsCharUpper(char ch);
BOOL IsCharLower(char ch);
