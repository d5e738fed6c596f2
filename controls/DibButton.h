// The bitmap push buttons: owner-drawn buttons painted from "DIB" pictures named by a
// base name plus a state suffix ("U" normal, "D" pressed, "G" grey; "okU", "CancelD"...).
//
//   CDibStateButton    one of three state pictures at (0, 0); the base of all of them
//   CDibCaptionButton  adds the caption's layout and the dialog's default-button role
//   CDibButton         the captioned push button with its 3-D key
//   CArrowButton       a caption-less button that repeats BN_CLICKED while held
//   CAnimatedPicture   a numbered series of frames ("RollerL1", "RollerL2"...) stepped on
//                      demand
//
// Every one is bound to a BS_OWNERDRAW button: AttachDlgItem (or SubclassDlgItem) for a
// dialog item, or Create. Missing pictures are never drawn; the normal picture stands in.
#pragma once

#include <windows.h>

#include "classlib/classlib.h"
#include "pictures/Dib.h"

// Sent from one bitmap control to another: drop the default look (push buttons) or
// uncheck (radio buttons); check boxes ignore it.
constexpr UINT WM_CLEARSTATE = WM_USER + 100;

// The picture size that the captioned push buttons are laid out for.
constexpr int kButtonPictureWidth = 31;
constexpr int kButtonPictureHeight = 26;

class CDibStateButton : public CButton {
    DECLARE_DYNAMIC(CDibStateButton)

public:
    // Loads base name + "U", "D", "G" from the program's "DIB" resources (a null base
    // name loads nothing, or the window's text when the object is already bound).
    CDibStateButton(LPCSTR lpszBaseName, BOOL bDefault);
    ~CDibStateButton() override;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    CDib m_dibUp;
    CDib m_dibDown;
    CDib m_dibGrey;
    BOOL m_bDefault;

protected:
    // Loads base name + suffix into the picture (released first); a failed load leaves
    // it absent. lpszBaseName null: the window text when bound, else nothing.
    void LoadPicture(CDib& dib, LPCSTR lpszBaseName, LPCSTR lpszSuffix);
    // Clips the item's DC to the client area and picks the picture for the drawing
    // state: "D" when pressed, "G" (with the caption in dark grey) when disabled, each
    // only when present. Returns null when neither applies, so a caller may pick its own.
    CDib* BeginStateDrawing(HDC hdc, UINT state);

    BOOL OnEraseBkgnd(CDC* pDC);
    LRESULT OnClearState(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

class CDibCaptionButton : public CDibStateButton {
    DECLARE_DYNAMIC(CDibCaptionButton)

public:
    // Also creates the shared button font when it does not exist yet.
    CDibCaptionButton(LPCSTR lpszBaseName, BOOL bDefault);

    // Subclasses the dialog item, then lays the control out.
    BOOL AttachDlgItem(UINT nID, CWnd* pParent);
    // Places the picture and the caption (m_ptPicture, m_rcCaption). Does nothing here.
    virtual void Layout();
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override; // draws nothing

    // The font of every caption: [Buttons] of control.ini, "Font" face, -11 high. Null
    // while it could not be created (captions then use the DC's font).
    static CFont* GetButtonFont();
    // Deletes the shared fonts of the toolkit (the program's end; tests).
    static void DeleteSharedFonts();

    CPoint m_ptPicture;
    CRect m_rcCaption;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    // Takes the dialog's default role: the other default button gets WM_CLEARSTATE.
    void OnSetFocus(CWnd* pOldWnd);

    DECLARE_MESSAGE_MAP()
};

class CDibButton : public CDibCaptionButton {
    DECLARE_DYNAMIC(CDibButton)

public:
    // nLayout 1: picture left of the caption; any other value: picture above it.
    CDibButton(LPCSTR lpszBaseName, int nLayout, BOOL bDefault);

    void Layout() override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // The layout arithmetic for a W x H client and a caption measured as (tw, th):
    // the picture's corner and the caption's rectangle (divisions truncate toward zero).
    static void ComputeLayout(int nLayout, int W, int H, CSize sizeCaption, CPoint& ptPicture,
                              CRect& rcCaption);

    int m_nLayout;
};

class CArrowButton : public CDibStateButton {
    DECLARE_DYNAMIC(CArrowButton)

public:
    explicit CArrowButton(LPCSTR lpszBaseName);

    CWnd* m_pFocusWnd = nullptr; // gets the focus when the button is released
    BOOL m_bTracking = FALSE;    // the repeat loop runs
    BOOL m_bStopRepeat = FALSE;  // the repeat loop is asked to end

protected:
    // The repeat loop: BN_CLICKED to the parent while the cursor is strictly inside and
    // no release is queued; the parent's handler paces it.
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnEnable(BOOL bEnable);

    DECLARE_MESSAGE_MAP()
};

class CAnimatedPicture : public CButton {
    DECLARE_DYNAMIC(CAnimatedPicture)

public:
    // Loads base name + "1", "2", ... until one is missing.
    explicit CAnimatedPicture(LPCSTR lpszBaseName);
    ~CAnimatedPicture() override;

    // Move to the next (previous) frame, wrapping round, and draw it at (0, 0); pDC null:
    // a DC of the control is taken and released.
    void StepForward(CDC* pDC = nullptr);
    void StepBack(CDC* pDC = nullptr);
    // Called after frame nFrame (from 1) was drawn while the picture is pressed.
    virtual void OnFrameDrawn(int nFrame);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    CObList m_frames;                // CDib*, in frame order; owned
    POSITION m_posCurrent = nullptr; // the current frame

protected:
    void DrawCurrent(CDC* pDC);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSetFocus(CWnd* pOldWnd);

    DECLARE_MESSAGE_MAP()
};
