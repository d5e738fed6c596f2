// CLibraryStrip: the clip library as pages of 2 rows by 4 columns of clip pictures on a
// white page. Page Up and Page Down and the arrow keys move through it (Left and Right
// wrap round the whole library); it is a drag source only and accepts no drops.
#pragma once

#include "editor/FilmStrip.h"

class CLibraryStrip : public CFilmStrip {
    DECLARE_DYNAMIC(CLibraryStrip)

public:
    // Loads the clip library (with error reports).
    CLibraryStrip();

    int HitTest(CPoint point) override;
    void GetItemPos(int nIndex, CELLPOS& pos) override;
    void EnsureVisible() override;
    void Draw(CDC* pDC) override;
    void SetPath(LPCSTR lpszPath) override; // a movie directory
    // Lists the library again (a video folder was added), keeping the selected clip's
    // place where it can.
    void Reload();
    void View() override; // previews the selected clip

    void NextPage();
    void PrevPage();

    // Clips per page.
    int GetPageSize() const { return m_nRows * m_nCols; }

    INT m_nTop = 0;    // index of the first clip of the page shown
    INT m_nColGap = 0; // extra space between columns, from the client width

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags); // Up and Down; others to StepSelection

    DECLARE_MESSAGE_MAP()
};
