// The windows clips play in: CVideoWindow for the AVI and generic players (the device
// paints all of it, the pointer is hidden over it) and CReelMagicWindow for the MPEG
// board (transparent to the mouse, so input reaches the window beneath).
#pragma once

#include "classlib/wnd.h"

class CVideoWindow : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    CVideoWindow() = default;

    // The class of the AVI player's windows: no class styles, cursor, brush or icon.
    static LPCSTR RegisterAviClass();

protected:
    BOOL OnEraseBkgnd(CDC* pDC);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnShowWindow(BOOL bShow, UINT nStatus);
};

class CReelMagicWindow : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    CReelMagicWindow() = default;

protected:
    UINT OnNcHitTest(CPoint point);
};
