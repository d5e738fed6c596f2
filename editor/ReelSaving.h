// The editor's file operations on reels and the library: the reel file written at OK
// and before a reel switch, the library catalogue (Ctrl+Alt+F1), and the switches of
// the library's movie directory and of the reel file, which other windows ask for with
// two messages to the editor. The operations are CFilmStrip, CLibraryStrip and
// CReelStrip members (SaveReel, WriteCatalogue, StoreList, SetPath), defined in
// ReelSaving.cpp; this header gives the messages and the path rules.
#pragma once

#include <string>

#include <windows.h>

// wParam 0, lParam a zero-terminated path (LPCSTR); result 0.
constexpr UINT WM_SETMOVIEPATH = WM_USER + 200; // the library's movie directory
constexpr UINT WM_SETREELPATH = WM_USER + 201;  // the reel file

// The reel file: ReelPath, or MOVIE.LST in the Windows directory when it is empty.
std::string ReelFilePath();
// The catalogue's file name: "movie", then "a" when [mci extensions] of WIN.INI maps
// "avi", "m" when it maps "mpg", extension "vcl", in the directory MoviePath names.
std::string CatalogueFileName();
std::string CatalogueFilePath();
