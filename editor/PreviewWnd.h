// CPreviewWnd: the Previewer, a child window of the editor in which one clip or every clip
// of a list plays: a drawn title band "Previewer", the video area, a Done button and a
// panel naming what plays. RunPreview returns when the clips have played or Done (or the
// editor's deactivation, through Stop) ended the preview; the pointer stays inside the
// window meanwhile.
#pragma once

#include <windows.h>

#include "classlib/classlib.h"
#include "controls/DibButton.h"
#include "playback/PlayerSelector.h"

class CMovieList;

// Control ids inside the Previewer, and the Previewer's own id in its parent.
constexpr UINT IDC_PREVIEW_DONE = 2;
constexpr UINT IDC_PREVIEW = 101;
// Height of the row with the Done button and the information panel.
constexpr int kPreviewButtonRow = 70;

// The window the clips play in: it paints only its dark-gray background.
class CPreviewVideoWnd : public CWnd {
    DECLARE_DYNAMIC(CPreviewVideoWnd)

protected:
    BOOL OnEraseBkgnd(CDC* pDC);

    DECLARE_MESSAGE_MAP()
};

// The Done button: Escape and Enter press it as well, as they end a dialog.
class CPreviewDoneButton : public CDibButton {
    DECLARE_DYNAMIC(CPreviewDoneButton)

public:
    CPreviewDoneButton() : CDibButton("Ok", 0, FALSE) {}

protected:
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

    DECLARE_MESSAGE_MAP()
};

class CPreviewWnd : public CWnd {
    DECLARE_DYNAMIC(CPreviewWnd)

public:
    explicit CPreviewWnd(LPCSTR lpszPath);   // one clip (the path is not owned)
    explicit CPreviewWnd(CMovieList* pList); // a list (not owned); empty: the library
    ~CPreviewWnd() override;

    // Creates, shows and plays; returns after the window is destroyed. One clip that no
    // device can open is reported in a box owned by pParent once the window is gone.
    void RunPreview(CWnd* pParent);
    // Tells the user that the clip cannot be played: its name (the long one where it has
    // one) and string IDS_CANNOT_PLAY, in a box owned by pOwner.
    static void ReportUnplayable(CWnd* pOwner, LPCSTR lpszPath);
    // Asks the current player to stop and ends the walk through the list.
    void Stop();

    // The video size from the Small setting: 160 x 120 or 320 x 240.
    CSize GetVideoSize() const;

    CPlayerSelector m_selector;
    CPreviewDoneButton m_btnDone;
    BOOL m_bOneClip;
    INT m_nCaption = 0;
    LPCSTR m_lpszPath = nullptr;
    CMovieList* m_pList = nullptr;
    INT m_nWidth = 0;
    INT m_nVideoX = 0;
    BOOL m_bStop = FALSE;
    CPreviewVideoWnd m_wndVideo;

    // The panel text after shortening: "%c:\...\%s" (drive and file title) when the text
    // is wider than nMaxWidth in the DC's font; unchanged otherwise.
    static CString ShortenPanelText(CDC* pDC, LPCSTR lpszText, int nMaxWidth);

protected:
    // Plays one clip path into the video window, if a player suits its type. FALSE when
    // no device could open it.
    BOOL PlayClip(LPCSTR lpszPath);

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnDestroy();
    void OnDone();

    DECLARE_MESSAGE_MAP()
};
