// Clips and clip lists, and the reel file they are stored in.
//
// A CMovie is one clip file (its full DOS path) with its 112 x 75 picture, the .bmp of
// the same name beside it. A CMovieList is an ordered list of clips that owns them. Both
// serialise through CArchive; a reel file (*.lst) and a library catalogue (*.vcl) hold
// exactly one CMovieList.
#pragma once

#include <windows.h>

#include <string>

#include "classlib/archive.h"
#include "classlib/coblist.h"
#include "classlib/dc.h"
#include "classlib/file.h"
#include "classlib/object.h"

class CDib;

// Size of a clip's picture, and of the placeholder drawn when it has none.
constexpr int kPictureWidth = 112;
constexpr int kPictureHeight = 75;

class CMovie : public CObject {
    DECLARE_SERIAL(CMovie)
public:
    CMovie();
    // A clip with its own copy of the path (null or "" give no path).
    explicit CMovie(LPCSTR lpszPath);
    // Own copy of the path (none when the source's is empty) and of the picture; a source
    // without a picture object gives an empty picture, loaded at the first drawing.
    CMovie(const CMovie& src);
    CMovie& operator=(const CMovie&) = delete;
    ~CMovie() override;

    // Draws the picture with its top-left corner at (x, y); loads it from the .bmp beside
    // the clip when it is not loaded yet, and draws a white box with the clip's file name
    // when there is none.
    void DrawPicture(HDC hdc, int x, int y);
    void DrawPicture(CDC* pDC, int x, int y) {
        DrawPicture(pDC ? pDC->GetSafeHdc() : HDC(0), x, y);
    }

    // Storing copies a clip that lies on a drive other than a fixed disk into the movie
    // directory first, and writes the copy's path (m_lpszPath itself stays). Loading
    // reads the path; a path of more than 259 characters is passed over and leaves
    // m_lpszPath null (the list then leaves the clip out), one of more than 32,767 makes
    // the data damaged.
    void Serialize(CArchive& ar) override;

    // The clip's file name as the user gave it (its long name, not the short alias the
    // path may hold); looked up once.
    const std::string& GetDisplayName();

    LPSTR m_lpszPath = nullptr; // owned, exactly its length plus the terminator
    CDib* m_pPicture = nullptr; // owned

private:
    std::string m_strDisplayName; // "" until GetDisplayName
};

class CMovieList : public CObList {
    DECLARE_SERIAL(CMovieList)
public:
    CMovieList() = default;
    ~CMovieList() override; // deletes every clip, then the list

    CMovie* GetMovieAt(POSITION pos) const { return static_cast<CMovie*>(GetAt(pos)); }

    // WORD count, then each clip as an object of class CMovie. When loading, a reference
    // to a clip read earlier gives a new clip with the same path (the list owns each of
    // its clips once), a clip whose path was too long to take in is left out (alone: the
    // other entries are read as usual), and an empty entry makes the data damaged
    // (badIndex).
    void Serialize(CArchive& ar) override;
};

// Writes the list to a file opened for writing, as the one object of the file. Throws
// CArchiveException (badIndex for more than 32,762 clips) or CFileException.
void WriteClipList(CFile* pFile, CMovieList* pList);
// Reads the one object of a reel-format file: a new list the caller owns. Throws
// CArchiveException (endOfFile, badIndex, badClass, badSchema, generic for a path length
// over 32,767) or CFileException; nothing read survives a failure.
CMovieList* ReadClipList(CFile* pFile);

// Writes the list as the file at lpszPath, replacing an old file atomically: the data
// goes to a temporary file that is synced and renamed over the old one only when all of
// it is written, so a crash or a full disk leaves the old file whole. Throws like
// WriteClipList, and CFileException when the file cannot be created.
void SaveClipList(LPCSTR lpszPath, CMovieList* pList);
