// Splitting and joining DOS paths, and their long forms.
#include "reels/Paths.h"

#include <cstring>

#include <windows.h>

// Splitting peels the drive, the directory and the extension off one working string in that order,
// so what remains is the name, and MakePath joins such parts again. StorePath guards the
// fixed-size buffers by length. LongPath reports every failure as an empty string, which
// LongPathOr turns back into the path it was given.
PathParts SplitPath(const std::string& path) {
    PathParts parts;
    std::string rest = path;
    if (rest.size() >= 2 && rest[1] == ':') {
        parts.drive = rest.substr(0, 2);
        rest.erase(0, 2);
    }
    const size_t slash = rest.find_last_of("\\/");
    if (slash != std::string::npos) {
        parts.dir = rest.substr(0, slash + 1);
        rest.erase(0, slash + 1);
    }
    // The directory is already cut off, so a dot in a folder name cannot match: "C:\A.B\SURF"
    // gives no extension.
    const size_t dot = rest.find_last_of('.');
    if (dot != std::string::npos) {
        parts.ext = rest.substr(dot);
        rest.erase(dot);
    }
    parts.fname = rest;
    return parts;
}

std::string MakePath(const std::string& drive, const std::string& dir, const std::string& fname,
                     const std::string& ext) {
    std::string out;
    if (!drive.empty()) {
        // Only the first character counts, so "C" and "C:" both give "C:".
        out += drive.substr(0, 1);
        out += ':';
    }
    if (!dir.empty()) {
        out += dir;
        if (dir.back() != '\\' && dir.back() != '/') {
            out += '\\';
        }
    }
    out += fname;
    if (!ext.empty()) {
        if (ext.front() != '.') {
            out += '.';
        }
        out += ext;
    }
    return out;
}

bool StorePath(const std::string& path, LPSTR lpszOut) {
    if (path.size() > kMaxPathChars) {
        return false;
    }
    // The extra byte is the terminator; 259 characters fill the 260 bytes exactly.
    std::memcpy(lpszOut, path.c_str(), path.size() + 1);
    return true;
}

std::string LongPath(LPCSTR lpszPath, size_t cchBuffer) {
    if (lpszPath == nullptr) {
        return std::string();
    }
    std::string buffer(cchBuffer, '\0');
    const DWORD n = GetLongPathName(lpszPath, buffer.data(), static_cast<DWORD>(cchBuffer));
    // On success n leaves out the terminator; for a short buffer it is the size needed.
    if (n == 0 || n >= cchBuffer) {
        return std::string(); // missing, or its long form needs a larger buffer
    }
    buffer.resize(n);
    return buffer;
}

std::string LongPathOr(LPCSTR lpszPath, size_t cchBuffer) {
    std::string longPath = LongPath(lpszPath, cchBuffer);
    if (longPath.empty()) {
        return lpszPath ? lpszPath : "";
    }
    return longPath;
}
