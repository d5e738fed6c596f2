// Copying clips from a drive that is not a fixed disk (normally the CD-ROM) into the
// movie directory, as they are stored into a reel or catalogue file.
#pragma once

#include "win/types.h"

// Set once the copy notice has been shown in this run.
extern BOOL CopyNoticeShown;

// For a clip path on a drive other than a fixed disk: shows the copy notice (once per
// run, unless the user turned it off), copies the clip and its .bmp picture into the
// directory of the MoviePath setting (expanding compressed files) and returns the copy's
// path in lpszOut (260 bytes). Otherwise, or when the clip already lies in the movie
// directory, lpszOut receives the path unchanged. The clip's own path is not touched.
// A copy whose path would be longer than 259 characters is not made and the path stays.
void CopyToMovieDirectory(LPCSTR lpszPath, LPSTR lpszOut);

// The copies the program made. Each folder it copies into keeps a record of them, the
// profile file VANTCOPY.INI in that folder: section [Copies], one key per copied file (its
// name and extension) whose value is the path it was copied from. A file is recorded when
// a copy creates it; a file that was there before the copy (the user's own, or one the
// program made before it kept records) is never recorded, so it is never reclaimed.
constexpr LPCSTR kCopyRecordName = "VANTCOPY.INI";
constexpr LPCSTR kCopyRecordSection = "Copies";
// Whether the file at lpszPath is a copy the program made (its folder's record names it).
BOOL IsRecordedCopy(LPCSTR lpszPath);
// Deletes a recorded copy and takes it out of the record. FALSE, and nothing deleted, for
// a file the record does not name.
BOOL DeleteRecordedCopy(LPCSTR lpszPath);

// How the copy notice is shown: a procedure that runs it modally, returns the dialog's
// result and sets *pbDoNotShow from its check box. The default runs CCopyNoticeDialog
// owned by the application's main window. Returns the previous procedure.
using CopyNoticeProc = int (*)(BOOL* pbDoNotShow);
CopyNoticeProc SetCopyNoticeProc(CopyNoticeProc pfnNotice);
int RunCopyNoticeDialog(BOOL* pbDoNotShow);
