// CBackdropPreview: the whole screen in miniature inside the Choose Backdrop dialog, the
// chosen picture scaled by the ratio of the preview to the screen, centred or tiled;
// CMovieFrame: the small child control inside it that stands for the window in which
// clips play, dragged with the mouse or moved with the arrow keys.
//
// A frame position (x, y) is in screen pixels from the top-left corner of a 640 x 480
// area centred on the screen, as the saver's backdrop places clips.
#pragma once

#include <classlib/classlib.h>

#include "pictures/Dib.h"

class CBackdropPreview;

class CMovieFrame : public CStatic {
    DECLARE_DYNAMIC(CMovieFrame)

public:
    // Computes the scales, the origin and the size from the preview's client area, then
    // creates the window (control id 103) at the preview's corner. m_hWnd stays 0 when
    // the creation fails.
    CMovieFrame(int cxScreen, int cyScreen, CBackdropPreview* pPreview);

    // Moves the frame (size and z-order kept) to the screen position (x, y).
    void SetPosition(int x, int y);
    // The frame's screen position; truncations lose up to one preview pixel's worth,
    // for which 3 is added.
    CPoint GetPosition() const;

    // The frame's size for a preview scale: 160 x 120 or 320 x 240 scaled, truncated.
    static CSize ComputeSize(double scaleX, double scaleY, BOOL bSmall);

    double m_scaleX = 0;
    double m_scaleY = 0;
    CPoint m_ptOrigin;
    CPoint m_ptTrack;
    CPoint m_ptGrab;
    BOOL m_bMoving = FALSE;
    CSize m_size;
    CBackdropPreview* m_pPreview;

protected:
    CPoint TopLeft() const; // the frame's corner in preview coordinates
    CPoint ToPreview(CPoint ptFrame) const;
    BOOL FitsAt(CPoint pt) const;
    void DrawOutline(CPoint pt);     // inverting: a second call removes it
    CPoint Clamped(CPoint pt) const; // a top-left that keeps the frame inside the preview
    void CancelMove();               // ends a move where the frame is: outline, clip, capture

    void OnPaint();
    UINT OnGetDlgCode();
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    UINT OnNcHitTest(CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()
};

class CBackdropPreview : public CStatic {
    DECLARE_DYNAMIC(CBackdropPreview)

public:
    CBackdropPreview(); // takes the screen size
    ~CBackdropPreview() override;

    // Constructs the movie frame; m_pFrame stays null when that fails.
    void CreateFrame();
    // Shows the picture at path (an unreadable one leaves the preview black) and places
    // the frame at (x, y); bUseSaved: stored BackgroundX / BackgroundY other than -1
    // take the place of x and y. An existing file that is no picture is reported in a
    // message box, once until another path loads (not while bUseSaved: the dialog is
    // still being set up).
    void LoadPicture(LPCSTR lpszPath, BOOL bTiled, int x, int y, BOOL bUseSaved);
    void SetTiled(BOOL bTiled);
    // (0, 0) without a frame.
    CPoint GetFramePosition() const;

    // The size of the scaled picture in a preview client of cx x cy (at least 1 x 1).
    static CSize ScaledSize(int cxClient, int cyClient, int cxScreen, int cyScreen, int cxPicture,
                            int cyPicture);

    INT m_cxScreen;
    INT m_cyScreen;
    CDib m_dib;
    BOOL m_bTiled = FALSE;
    CMovieFrame* m_pFrame = nullptr;

protected:
    void ReportNotPicture(LPCSTR lpszPath);

    char m_szNotPicture[260] = ""; // the path last reported as no picture

    void OnPaint();
    void OnSetFocus(CWnd* pOldWnd);
    UINT OnGetDlgCode();

    DECLARE_MESSAGE_MAP()
};
