// CFilmStrip: the child-window control that shows the clips of one clip list as 112 x 75
// pictures in 120 x 83 cells, marks the selected clip with a coloured frame, and lets the
// user pick clips with the mouse and the Left and Right keys and drag them onto other
// windows. The library strip and the reel strip derive from it.
//
// Drag and drop. A strip that is dragging asks the window under the pointer whether it
// takes clips (WM_STRIP_CANDROP, nonzero: yes) and shows the "REEL" or the "STOP" cursor;
// at the button-up it allocates a STRIPDROP with new and sends WM_STRIP_DROP. From that
// moment the receiver owns the record and deletes it. A click that does not move drops the
// clicked clip on the strip itself.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "classlib/classlib.h"

class CMovie;
class CMovieList;
class CPreviewWnd;

// The drag protocol (sent with SendMessage).
// WM_STRIP_DROP: wParam the control id of the sending strip, lParam a STRIPDROP*; result 0.
constexpr UINT WM_STRIP_DROP = 0x69A;
// WM_STRIP_CANDROP: wParam 0, lParam 0; nonzero when the window accepts dropped clips.
constexpr UINT WM_STRIP_CANDROP = 0x69B;

// Notifications to the parent: WM_COMMAND, wParam the strip's control id, lParam
// MAKELONG(strip window, code).
constexpr UINT SN_CHANGED = 0x69A;   // the list or the scroll position changed
constexpr UINT SN_SETFOCUS = 0x69C;  // the strip received the focus
constexpr UINT SN_KILLFOCUS = 0x69D; // the strip lost the focus
constexpr UINT SN_SELCHANGE = 0x69E; // the selection or the page shown may have changed

// The value of STRIPDROP::cbSize; a receiver ignores a record with any other value.
constexpr WORD kStripDropSize = 8;

// The drop record. Both strips live in one process, so the clip travels as a pointer into
// the sender's list; the receiver copies the clip and keeps no reference to it.
struct STRIPDROP {
    WORD cbSize;    // kStripDropSize
    POINT pt;       // the drop point in the receiver's client coordinates
    CMovie* pMovie; // the dragged clip, owned by the sender's list
};
using LPSTRIPDROP = STRIPDROP*;

// The selection colour of a frame in the active strip.
constexpr COLORREF kSelectionColour = RGB(127, 0, 255);

// The name band across the bottom of a cell's picture, in pixels.
constexpr int kCaptionHeight = 13;

// Cell geometry: a picture with a 4-pixel border; cells repeat every 116 pixels across.
constexpr int kCellBorder = 4;
constexpr int kCellPitchX = 116;
constexpr int kCellPitchY = 79;

// A cell's position on the strip. A reel of 32,000 clips is a film of 3.7 million pixels
// and the library's far pages lie as far above or below, beyond what a 16-bit coordinate
// holds, so positions are wide; a cell is drawn only when it lies on the strip, where its
// position fits the drawing calls.
struct CELLPOS {
    LONG x = 0;
    LONG y = 0;
};

class CFilmStrip : public CWnd {
    DECLARE_DYNAMIC(CFilmStrip)

public:
    CFilmStrip(int nRows, int nCols);
    ~CFilmStrip() override; // deletes the list

    // ---- Virtual operations of the strips ----
    // Index of the clip whose cell holds the client point, or -1.
    virtual int HitTest(CPoint point);
    // Client position of the top-left pixel of a clip's picture; (0, 0) for a negative index.
    virtual void GetItemPos(int nIndex, CELLPOS& pos);
    // Brings the selected clip into view and redraws.
    virtual void EnsureVisible();
    // Paints the cells into a device context.
    virtual void Draw(CDC* pDC);
    // Switches the strip to another source (a movie directory, a reel file).
    virtual void SetPath(LPCSTR lpszPath);
    // Previews what the strip offers.
    virtual void View();

    // ---- Operations ----
    // Moves the selection frame to another cell, repainting only the two frames.
    void SelectItem(int nIndex);
    // Redraws the selection frame in the active (1) or inactive (0) colour.
    void DrawSelection(BOOL bActive);
    // The Left and Right keys; any other key, or an empty list, beeps.
    void StepSelection(UINT nKey);
    // The clip at m_nSel, or null.
    CMovie* GetSelectedClip();
    // Realises the palette of the first loaded picture; the number of entries that changed.
    UINT RealizeStripPalette();

    // The reel's list operations (see CReelStrip). RemoveSelected with bDeleteFiles marks
    // the clip's files for the next SaveReel; nothing is deleted before.
    void InsertClip(CMovie* pClip, int nIndex);
    void RemoveSelected(BOOL bRedraw, BOOL bDeleteFiles);

    // Writes the list as the reel file (ReelPath) and as the library catalogue, reporting
    // failures in message boxes (strings 503 to 505). Saving the reel also reclaims the
    // copies its removals left unnamed (ReclaimRemovedCopies).
    void SaveReel();
    void WriteCatalogue();

    // The clip at an index of the list, or null.
    CMovie* GetClipAt(int nIndex);
    int GetCount() const;
    // Whether a cell's frame, (x - 4, y - 4) to (x + 116, y + 79) around GetItemPos, lies
    // in the client area: both corners by PtInRect (wholly), or any part of it (partly).
    BOOL FrameInClient(int nIndex);
    BOOL FrameTouchesClient(int nIndex);

    CPreviewWnd* m_pPreview = nullptr; // the Previewer while View runs
    CBrush m_brBack;                   // a stock brush, set by the derived constructor
    BOOL m_bActive = FALSE;            // the editor's active strip
    INT m_nRows;
    INT m_nCols;
    INT m_nSel = -1;
    BOOL m_bDragging = FALSE;
    CPoint m_ptDragStart;
    CMovieList* m_pList = nullptr; // owned

protected:
    // The window under a screen point for a drop: a child of the parent, the parent
    // itself, or null outside the parent.
    CWnd* FindDropTarget(CPoint ptScreen);
    // Fills a cell's frame, the picture excluded, with a brush, then excludes the frame
    // when bExcludeFrame is set. A frame off the strip is left alone.
    void FillFrame(CDC* pDC, int nIndex, CBrush* pBrush, BOOL bExcludeFrame);
    // The selection brush of a full redraw: the purple brush when active, light gray
    // otherwise (pSolid receives the purple brush when it is needed).
    CBrush* GetSelectionBrush(CBrush& brSolid);
    // Selects a cell: with SelectItem when its whole frame lies in the client area, else
    // through EnsureVisible.
    void SelectOrScrollTo(int nIndex);
    // Draws the clip's name in a band across the bottom of its picture at pt (white on
    // black, shortened with an ellipsis to fit); nothing over a placeholder, which shows
    // the name itself.
    static void DrawCaption(CDC* pDC, CMovie* pClip, CPoint pt);
    // Sends a notification code to the parent.
    void Notify(UINT nCode);
    // The clip path exists (OpenFile with OF_EXIST).
    static BOOL ClipFileExists(LPCSTR lpszPath);
    // Writes the list to lpszPath with the messages of SaveReel; TRUE when it was written.
    BOOL StoreList(LPCSTR lpszPath);
    // After the reel was saved to lpszReelPath: deletes each clip that Delete removed, and
    // its picture, when it is a copy the program made (reels/copy.h) and the saved reel
    // names it nowhere; then forgets the removals.
    void ReclaimRemovedCopies(LPCSTR lpszReelPath);

    // The clip paths that Delete removed since the reel was last saved.
    std::vector<std::string> m_removedClips;

    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnPaint();
    UINT OnGetDlgCode();
    BOOL OnEraseBkgnd(CDC* pDC);
    BOOL OnQueryNewPalette();

    DECLARE_MESSAGE_MAP()
};
