// Files dropped on a window from a file manager. A window that calls DragAcceptFiles
// (or has WS_EX_ACCEPTFILES) receives WM_DROPFILES with an HDROP in wParam for each item
// dropped on it or on one of its children; the receiver reads it and frees it with
// DragFinish.
#pragma once

#include "windows.h"

using HDROP = HGLOBAL;

// Sets or clears WS_EX_ACCEPTFILES.
void DragAcceptFiles(HWND hWnd, BOOL fAccept);
// iFile 0xFFFF: the number of items. Otherwise copies item iFile's DOS path into
// lpszFile (cut to cch, with the zero) and returns its length without the zero; with a
// null lpszFile, the length. An item on no mapped drive has no DOS path: 0.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
// The same with the item's host path (UTF-8), as the file manager named it (a host
// extension, for items that lie on no drive yet).
UINT DragQueryHostFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
// Where the items were dropped, in the client coordinates of the window that received
// them; TRUE when that is inside its client area.
BOOL DragQueryPoint(HDROP hDrop, POINT* lppt);
void DragFinish(HDROP hDrop);
