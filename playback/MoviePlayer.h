// The player interface, the three process-wide players, the message pumping while a clip
// plays, and the size and place rule shared by the AVI and generic players.
#pragma once

#include <windows.h>

#include <mmsystem.h>

#include "classlib/object.h"
#include "classlib/wnd.h"

// One kind of MCI device: opens a clip, plays it into a window and closes it again.
class CMoviePlayer : public CObject {
    DECLARE_DYNAMIC(CMoviePlayer)
public:
    CMoviePlayer() = default;
    ~CMoviePlayer() override = default;

    // Asks the device to stop the clip that is playing (from a message handler that runs
    // while Play does).
    virtual void Stop();
    // Plays the opened clip to its end, or until Stop or a waiting WM_QUIT; services the
    // message queue meanwhile. (x, y): the window's corner in pParentWnd's client area.
    virtual void Play(BOOL bFixedSize, BOOL bNoSound, BOOL bFullScreen, CWnd* pParentWnd, INT x,
                      INT y);
    // Prepares the clip lpszPath for the MCI device type lpszDevice.
    virtual void Open(LPCSTR lpszPath, LPCSTR lpszDevice);
    // Told when the selector switches to another player.
    virtual void Deactivate();

    // Nonzero while playback is held: a play waits before it starts and the yield
    // procedure keeps servicing messages without returning.
    BOOL m_bHold = FALSE;
    // Set when the clip last given to Open could not be opened by its device (a missing
    // file, or one the device cannot read), found at Open or at Play. Playing skips such a
    // clip without a word; the editor's Previewer tells the user.
    BOOL m_bUnplayable = FALSE;

protected:
    // Services messages while m_bHold is set. TRUE when a WM_QUIT is waiting.
    BOOL WaitWhileHeld();
};

// The three players, between CreatePlayers() and DeletePlayers() (null on failure).
extern CMoviePlayer* g_pMciPlayer;
extern CMoviePlayer* g_pAviPlayer;
extern CMoviePlayer* g_pReelMagicPlayer;

void CreatePlayers();
void DeletePlayers();

// Services the message queue once: 1 when a WM_QUIT is waiting (it stays queued), else 0
// once the queue is empty.
BOOL PumpMessages();

// The yield procedure the players install for their clip device, with the player as data.
UINT CALLBACK PlayerYieldProc(UINT wDeviceID, DWORD_PTR dwData);

// The size and place of the video window in the parent's client coordinates, by the rule
// of the AVI and generic players. *pnCycle is the player's CycleSize counter.
RECT VideoWindowRect(UINT wDeviceID, BOOL bFixedSize, BOOL bFullScreen, INT x, INT y, INT* pnCycle);
