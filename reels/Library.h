// Where every clip list comes from: the reel file named by a setting, or the clip
// library built from the movie directory and the CD-ROM directory (their catalogue
// files, or their listings).
#pragma once

#include "win/types.h"

class CMovieList;

// With a key: the reel file named by that setting (empty: MOVIE.LST in the Windows
// directory); a missing file is an empty reel, a damaged one too, reported with string
// 500 (damaged archive) or 501 (file error) when bReportErrors is nonzero. With a null
// key: the clip library (the movie directory's clips, the CD-ROM's, then the video
// folders'). Never null; the caller owns the list.
CMovieList* LoadClipList(LPCSTR lpszKey, BOOL bReportErrors);

// The catalogue of a directory (MOVIE[A][M].VCL, in the directory that the setting
// named by lpszDir gives, else lpszDir itself), with every clip re-rooted into lpszDir;
// null when there is none or it cannot be read. Clips whose re-rooted path would be
// longer than 259 characters are left out.
CMovieList* ReadCatalogue(LPCSTR lpszDir);

// Appends the clips of a directory: normal files whose extension has a device in
// [mci extensions], without the ones that have a sibling with the PreferredExt
// extension, in the order the directory lists them.
void ScanMovieDirectory(LPCSTR lpszDir, CMovieList* pList);

// Whether a file name (or path) has an extension that a device in [mci extensions]
// plays.
BOOL IsClipName(LPCSTR lpszName);
// Whether a clip path lies on a drive that holds a video folder: such clips are played
// where they are, never copied or deleted.
BOOL IsOnVideoFolder(LPCSTR lpszPath);

// The DOS directory search with Windows-character-set names: the pattern goes to OEM
// first, the found name (copied to lpszOut when it is not null) comes back from OEM.
// lpDta is the 43-byte disk transfer area. 0 when a file was found, else the DOS error.
WORD DosFindFirst(LPSTR lpszOut, LPCSTR lpszPattern, WORD wAttributes, LPVOID lpDta);
WORD DosFindNext(LPSTR lpszOut, LPVOID lpDta);

// How a damaged reel is reported: a procedure given the string id (500 or 501). The
// default shows the message box (application name as caption, MB_ICONEXCLAMATION, the
// active window as owner). Returns the previous procedure.
using ReelErrorProc = void (*)(UINT nStringId);
ReelErrorProc SetReelErrorProc(ReelErrorProc pfnReport);
void ShowReelError(UINT nStringId);
