// CSaverWnd: the saver-mode window object. It paints the screen black or with the
// backdrop, counts seconds with a one-second timer, and at the first tick at which no
// password dialog is or was open runs the play loop: clip after clip of the reel (or of
// the library when the reel is empty), until the saver ends.
#pragma once

#include <playback/PlayerSelector.h>

#include "app/screensaverwnd.h"

class CBackdrop;

// Posted by the saver window to itself to start the play loop.
constexpr UINT WM_STARTPLAY = WM_USER + 100;

class CSaverWnd : public CScreenSaverWnd {
    DECLARE_DYNAMIC(CSaverWnd)

public:
    CSaverWnd();
    ~CSaverWnd() override;

    // The Enter Password dialog holds the clip while it is open.
    void HoldPlay();
    void ResumePlay();

    CPlayerSelector m_selector;
    CBackdrop* m_pBackdrop = nullptr; // owned; null when PlayType is 0
    UINT m_nPlayType = 0;             // 0 no backdrop, 1 alternating, 2 always
    BOOL m_bPaintBackdrop = FALSE;
    INT m_nSeconds = 0;
    UINT m_nBackground = 0;
    BOOL m_bStop = FALSE;
    BOOL m_bPasswordUp = FALSE;
    BOOL m_bStartPending = FALSE;
    BOOL m_bPasswordWasUp = FALSE;
    BOOL m_bDestroyed = FALSE;

protected:
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnDestroy();
    void OnTimer(UINT nIDEvent);
    void OnPaint();
    LRESULT OnStartPlay(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

// The saver window object while it exists (the password dialog windows reach it here).
extern CSaverWnd* g_pSaverWnd;
