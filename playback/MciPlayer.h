// The generic player: every device type of [mci extensions] other than "avivideo" and
// "ReelMagic". Opens the device for each play, shows a window only for a device with
// video, and removes it when the clip ends.
#pragma once

#include "playback/MoviePlayer.h"

class CMciPlayer : public CMoviePlayer {
    DECLARE_DYNAMIC(CMciPlayer)
public:
    CMciPlayer();
    ~CMciPlayer() override;

    void Stop() override;
    void Play(BOOL bFixedSize, BOOL bNoSound, BOOL bFullScreen, CWnd* pParentWnd, INT x,
              INT y) override;
    void Open(LPCSTR lpszPath, LPCSTR lpszDevice) override;

    INT m_nCycle = 0;
    UINT m_wDeviceID = 0;
    char m_szPath[260] = "";
    char m_szDevice[260] = "";
};

// Helpers the players share: each sends one command with MCI_WAIT and ignores failures
// as the players do.
namespace player_mci {
// MCI_WINDOW with the window (0: none), stretching enabled.
void SetWindow(UINT wDeviceID, HWND hWnd);
// MCI_PUT of the destination (0, 0, width, height).
void PutDestination(UINT wDeviceID, INT width, INT height);
// MCI_SET of the sound, off or on, on every channel.
void SetSound(UINT wDeviceID, BOOL bNoSound);
// MCI_PLAY from 0, to the end or (bFirstFrame) to 0.
void PlayFromStart(UINT wDeviceID, BOOL bFirstFrame);
// The longest time one play of a clip lasts, in seconds (0: the whole clip, the default).
// The saver's play loop sets it from `MaxClipTime`; the editor's previewer plays whole.
void SetPartLimit(UINT nSeconds);
// The part of a clip one play shows. With no limit the whole clip; with one, a clip longer
// than it from a random point past its start for that long, a clip of unknown length from
// its start for that long, and a shorter clip whole. Setting the device's time format to
// milliseconds and asking its length happen only with a limit.
struct PlayPart {
    BOOL bWhole = TRUE;
    DWORD dwFrom = 0; // milliseconds
    DWORD dwTo = 0;
};
PlayPart ChoosePart(UINT wDeviceID);
// MCI_PLAY of the part, to its end or (bFirstFrame) to its first frame.
void PlayPartOf(UINT wDeviceID, const PlayPart& part, BOOL bFirstFrame);
void SendSimple(UINT wDeviceID, UINT uMessage); // MCI_STOP, MCI_CLOSE: MCI_WAIT, no block
// Makes the yield procedure's instance and installs it; returns it (null: none).
YIELDPROC InstallYield(UINT wDeviceID, CMoviePlayer* pPlayer);
void FreeYield(YIELDPROC lpfn);
// OpenFile with OF_EXIST.
BOOL FileExists(LPCSTR lpszPath);
} // namespace player_mci
