// The path-building rule of the reel code: DOS paths split into drive, directory, name
// and extension, and joined again with a backslash after a directory that lacks one
// and a dot before an extension that lacks one; and the long form of an existing path.
#pragma once

#include <string>

#include "win/types.h"

// Paths live in 260-byte buffers: at most this many characters.
constexpr size_t kMaxPathChars = 259;

struct PathParts {
    std::string drive; // "C:" or ""
    std::string dir;   // "\\CLIPS\\" or ""
    std::string fname; // "SURF"
    std::string ext;   // ".AVI" (split at the last dot of the name) or ""
};

PathParts SplitPath(const std::string& path);
// Joins the parts; each may be empty. A drive given as one letter gets its colon.
std::string MakePath(const std::string& drive, const std::string& dir, const std::string& fname,
                     const std::string& ext);
// Copies a path into a 260-byte buffer; false (and the buffer untouched) when it is
// longer than kMaxPathChars.
bool StorePath(const std::string& path, LPSTR lpszOut);
// The long form of an existing path (each component's long name in place of its alias),
// read through a buffer of cchBuffer characters: "" when the path is null or does not
// exist, or when its long form does not fit the buffer.
std::string LongPath(LPCSTR lpszPath, size_t cchBuffer);
// The long form of a path where LongPath gives one, else the path as given ("" for null).
std::string LongPathOr(LPCSTR lpszPath, size_t cchBuffer);
