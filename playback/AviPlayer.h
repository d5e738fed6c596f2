// The AVI player: clips of the "avivideo" device. Keeps the driver open for the whole
// run with its video forced into a window, and hands the screen from one clip to the
// next without a gap: each clip's window stays until the next clip's first frame is
// painted beneath it.
#pragma once

#include "playback/MoviePlayer.h"

class CVideoWindow;

class CAviPlayer : public CMoviePlayer {
    DECLARE_DYNAMIC(CAviPlayer)
public:
    CAviPlayer();
    ~CAviPlayer() override;

    void Stop() override;
    void Play(BOOL bFixedSize, BOOL bNoSound, BOOL bFullScreen, CWnd* pParentWnd, INT x,
              INT y) override;
    void Open(LPCSTR lpszPath, LPCSTR lpszDevice) override;

    char m_szSavedVideo[30] = "";
    BOOL m_bOwnsVideoSetting = TRUE; // writes DefaultVideo and puts it back (not in a hack)
    INT m_nCycle = 0;
    UINT m_wClipID = 0;
    UINT m_wAviID = 0;
    YIELDPROC m_lpfnYield = nullptr;
    CVideoWindow* m_pWnd = nullptr;     // the current or last clip's window, owned
    CVideoWindow* m_pPrevWnd = nullptr; // the clip before, during the hand-over, owned
};
