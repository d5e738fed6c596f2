// CSaverWnd: the saver-mode window object. It paints the screen black or with the
// backdrop, counts seconds with a one-second timer, and runs the play loop: clip after
// clip of the reel (or of the library when the reel is empty), until the saver ends. The
// loop starts at once where no password dialog can come up, else at the first tick at
// which none is or was open.
#pragma once

#include <vector>

#include "playback/PlayerSelector.h"

#include "framework/ScreenSaverWnd.h"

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
    void OnParentNotify(UINT message, LPARAM lParam);
    LRESULT OnStartPlay(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    // Clears the screen for the play loop: black or the backdrop, as m_bPaintBackdrop says.
    void RepaintScreen();
    // Hides the clip windows still up, keeping their last frames on the screen, so that
    // the next clip plays on top whatever window it plays in.
    void RetireClipWindows();
    // Leaves out of a paint the areas that only show a finished clip's last frame.
    void ExcludeKeptFrames(CDC* pDC) const;

    // The clips' windows created since the play loop last cleared the screen. When one of
    // them goes, the last frame it leaves belongs to the picture the loop is building up,
    // so the area it uncovers is not painted over.
    std::vector<HWND> m_freshClips;
    // Areas (client coordinates) uncovered by such windows and not yet through a paint.
    std::vector<RECT> m_keptFrames;
};

// The saver window object while it exists.
extern CSaverWnd* g_pSaverWnd;
