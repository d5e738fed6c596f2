// CAboutBox: the product picture in a small dialog. As the start-up picture it has no
// caption and no button and ends itself after five seconds; from the editor's About
// command it is an ordinary modal box with an OK button under the picture.
#pragma once

#include <classlib/classlib.h>

#include "controls/DibButton.h"
#include "pictures/Dib.h"

// The start-up picture's timer.
constexpr UINT ID_SPLASH_TIMER = 101;
// How long the start-up picture stays, in milliseconds.
constexpr UINT kSplashMilliseconds = 5000;
// The product picture's size, in pixels.
constexpr int kAboutPictureWidth = 354;
constexpr int kAboutPictureHeight = 404;
// Where the version line goes on the picture: its centre and its baseline.
constexpr int kVersionX = 205;
constexpr int kVersionBaseline = 318;

class CAboutBox : public CDialog {
    DECLARE_DYNAMIC(CAboutBox)

public:
    // Template "AboutRillow"; bSplash TRUE: the start-up form.
    CAboutBox(CWnd* pParentWnd, BOOL bSplash);
    ~CAboutBox() override;

    BOOL OnInitDialog() override;

    CDibButton m_btnOK;
    CDib m_dibPicture;
    BOOL m_bSplash;
    UINT m_nTimer = 0;

protected:
    void OnPaint();
    void OnTimer(UINT nIDEvent);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void EndSplash();
    void DrawVersion(CDC& dc);

    DECLARE_MESSAGE_MAP()
};
