// CReelStrip: the current reel as one row of clip pictures on a black film that scrolls
// sideways in steps of 10 pixels. Clips come in from the library (Insert, or a drop),
// move within the reel by dragging and leave it with Delete; deleting the last entry that
// names a clip file deletes that file and its picture.
#pragma once

#include "editor/FilmStrip.h"

// The film moves by this many pixels per scroll step.
constexpr int kReelScrollStep = 10;

class CReelStrip : public CFilmStrip {
    DECLARE_DYNAMIC(CReelStrip)

public:
    // Loads the reel named by ReelPath (with error reports; a missing file is empty).
    CReelStrip();

    int HitTest(CPoint point) override;
    void GetItemPos(int nIndex, CELLPOS& pos) override;
    void EnsureVisible() override;
    void Draw(CDC* pDC) override;
    void SetPath(LPCSTR lpszPath) override; // a reel file
    void View() override;                   // plays the reel (the library when it is empty)

    // Whether the film can move toward its start (bToStart 1) or its end (0), and the move.
    BOOL CanScroll(BOOL bToStart);
    void Scroll(BOOL bToStart);
    void SelectFirst();
    void SelectLast();
    // m_bShiftUp from the Shift key's state now.
    void UpdateShiftState();
    // Inserts a copy of a library clip after the selection (before it while Shift is held).
    void InsertFromLibrary(CMovie* pClip);
    // Inserts a copy of a clip dropped from outside at a screen point: over the reel,
    // before the cell there (after it while Shift is held), elsewhere as Insert would.
    void InsertAtScreenPoint(const CMovie& clip, CPoint ptScreen);
    // TRUE unless the clip's file is there, has no picture and no device opens it; that
    // is reported (CPreviewWnd::ReportUnplayable) and refused by Insert and library drops.
    BOOL ClipPlays(CMovie* pClip);

    // Film position in pixels: 0 at the start, negative when moved left; wide, since a long
    // reel's film runs for millions of pixels.
    LONG m_nScroll = 0;
    BOOL m_bShiftUp = TRUE; // 0 while Shift is held

protected:
    // Draws one cell as a full redraw would, without touching the others.
    void RepaintCell(int nIndex);

    LRESULT OnStripCanDrop(WPARAM wParam, LPARAM lParam); // 1
    LRESULT OnStripDrop(WPARAM wParam, LPARAM lParam);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags); // no wrap at the ends

    DECLARE_MESSAGE_MAP()

private:
    // Where a clip dropped at a client point goes in: the cell hit (after it while Shift is
    // held, -1 for the end past the last one), -1 off every cell.
    int DropIndex(CPoint pt);
};
