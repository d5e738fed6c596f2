// The MPEG board player: clips of the "ReelMagic" device. The board overlays its video,
// so the player asks for no size: full screen into the parent window, or at the frame
// size in a small child window that lets the mouse through. Drivers from 1.04 on load a
// new file into the open device instead of closing and opening it.
#pragma once

#include "playback/MoviePlayer.h"

class CReelMagicPlayer : public CMoviePlayer {
    DECLARE_DYNAMIC(CReelMagicPlayer)
public:
    CReelMagicPlayer() = default;
    ~CReelMagicPlayer() override;

    void Stop() override;
    void Play(BOOL bFixedSize, BOOL bNoSound, BOOL bFullScreen, CWnd* pParentWnd, INT x,
              INT y) override;
    void Open(LPCSTR lpszPath, LPCSTR lpszDevice) override;

    UINT m_wDeviceID = 0;
    BOOL m_bNewDriver = FALSE;
    BOOL m_bMustOpen = TRUE;
};

// The driver version text as a number: leading blanks skipped, then a sign, digits, a
// point and an exponent read as far as they go; 0 when there is no number.
double ParseDriverVersion(LPCSTR lpszText);
