// File expansion: copying files that the classic compression tool may have compressed.
//
// A compressed file begins with the eight bytes "SZDD" 88 F0 27 33 and expands through
// libmspack; any other file copies unchanged.
#pragma once

#include "win/kernel.h"

#define LZERROR_BADINHANDLE (-1)
#define LZERROR_BADOUTHANDLE (-2)
#define LZERROR_READ (-3)
#define LZERROR_WRITE (-4)
#define LZERROR_GLOBALLOC (-5)
#define LZERROR_GLOBLOCK (-6)
#define LZERROR_BADVALUE (-7)
#define LZERROR_UNKNOWNALG (-8)

// OpenFile for copying: the same modes and OFSTRUCT. When a file to be read does not
// exist, the name with the last character of its extension replaced by '_' (the
// compression tool's naming) is tried, and *lpOf names the file that was opened. The
// handle is an ordinary HFILE; close it with LZClose.
HFILE LZOpenFile(LPSTR lpszFile, LPOFSTRUCT lpOf, UINT wStyle);
// Copies from the current position of hfSource to hfDest, expanding a compressed
// source. Returns the number of bytes written, or an LZERROR_ value (READ for a damaged
// compressed source, WRITE when the destination cannot take the data).
LONG LZCopy(HFILE hfSource, HFILE hfDest);
void LZClose(HFILE hf);

// A handle for LZRead: for a compressed file, the expanded data (held in memory, at
// most 64 MiB); for any other file, the file itself. Returns a handle for LZRead and
// LZClose, or an LZERROR_ value (UNKNOWNALG for a bad compressed file).
HFILE LZInit(HFILE hfSource);
// Reads expanded bytes; returns the count or an LZERROR_ value.
INT LZRead(HFILE hf, LPVOID lpBuffer, INT cbRead);
