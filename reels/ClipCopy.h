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
//
// A copy never replaces a file: clip and picture take the source's long name ("NAME.EXT"
// and "NAME.bmp", or "NAME (2)..." and so on when something answers to either, by name,
// case or alias), and lpszOut names the clip by its alias where it has one. A recorded
// copy of the same source serves again: left as it is while the source is unchanged,
// swapped for a fresh copy when the source changed. Each copy is written unnamed, synced
// and recorded before it takes its name, so a kill leaves no part of it under any name.
// When the source cannot be read, lpszOut names the recorded copy, or else the plain
// destination as long as nothing answers to that name; when the copy fails, the path stays.
void CopyToMovieDirectory(LPCSTR lpszPath, LPSTR lpszOut);

// The copies the program made. Each folder it copies into keeps a record of them, the
// profile file VANTCOPY.INI in that folder: section [Copies], one key per copy (its long
// name) whose value is "2|SIZE|TIME|SOURCESIZE|SOURCETIME|NAME|SOURCE": the copy's size,
// modification time (ns) and exact name as written, the source's size and time then, and
// the source's long path. A file counts as the program's copy only while its name, size
// and time are those recorded: a file that took the name later (another's alias, another
// case, the user's own) is not it. An entry of the older form (the source path alone)
// cannot tell, and counts for nothing.
constexpr LPCSTR kCopyRecordName = "VANTCOPY.INI";
constexpr LPCSTR kCopyRecordSection = "Copies";
// Whether the file at lpszPath is a copy the program made, as it made it.
BOOL IsRecordedCopy(LPCSTR lpszPath);
// Deletes a recorded copy and takes it out of the record. FALSE, and nothing deleted, for
// any other file; the record's entries that no longer name their file are dropped then.
BOOL DeleteRecordedCopy(LPCSTR lpszPath);

// How the copy notice is shown: a procedure that runs it modally, returns the dialog's
// result and sets *pbDoNotShow from its check box. The default runs CCopyNoticeDialog
// owned by the application's main window. Returns the previous procedure.
using CopyNoticeProc = int (*)(BOOL* pbDoNotShow);
CopyNoticeProc SetCopyNoticeProc(CopyNoticeProc pfnNotice);
int RunCopyNoticeDialog(BOOL* pbDoNotShow);
