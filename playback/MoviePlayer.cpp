#include "playback/MoviePlayer.h"

#include "playback/AviPlayer.h"
#include "playback/MciPlayer.h"
#include "playback/Random.h"
#include "playback/ReelMagicPlayer.h"
#include "settings/Settings.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CMoviePlayer, CObject)

CMoviePlayer* g_pMciPlayer = nullptr;
CMoviePlayer* g_pAviPlayer = nullptr;
CMoviePlayer* g_pReelMagicPlayer = nullptr;

void CMoviePlayer::Stop() {}

void CMoviePlayer::Play(BOOL, BOOL, BOOL, CWnd*, INT, INT) {}

void CMoviePlayer::Open(LPCSTR, LPCSTR) {}

void CMoviePlayer::Deactivate() {}

BOOL CMoviePlayer::WaitWhileHeld() {
    BOOL bQuit = PumpMessages();
    while (m_bHold && !bQuit) {
        // The hold lasts until a message handler clears it: wait for the next message
        // rather than spin (the clock only moves while the program waits).
        ::WaitMessage();
        bQuit = PumpMessages();
    }
    return bQuit;
}

void CreatePlayers() {
    g_pMciPlayer = new CMciPlayer;
    g_pAviPlayer = new CAviPlayer;
    g_pReelMagicPlayer = new CReelMagicPlayer;
}

void DeletePlayers() {
    delete g_pMciPlayer;
    g_pMciPlayer = nullptr;
    delete g_pAviPlayer;
    g_pAviPlayer = nullptr;
    delete g_pReelMagicPlayer;
    g_pReelMagicPlayer = nullptr;
}

BOOL PumpMessages() {
    ::Yield();
    MSG msg;
    while (::PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
        if (msg.message == WM_QUIT) {
            return TRUE; // left in the queue for the outermost loop
        }
        if (!::PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    return FALSE;
}

UINT CALLBACK PlayerYieldProc(UINT, DWORD_PTR dwData) {
    auto* pPlayer = reinterpret_cast<CMoviePlayer*>(dwData);
    BOOL bQuit = PumpMessages();
    while (pPlayer && pPlayer->m_bHold && !bQuit) {
        ::WaitMessage();
        bQuit = PumpMessages();
    }
    return bQuit ? 1 : 0;
}

RECT VideoWindowRect(UINT wDeviceID, BOOL bFixedSize, BOOL bFullScreen, INT x, INT y,
                     INT* pnCycle) {
    const INT cx = ::GetSystemMetrics(SM_CXFULLSCREEN);
    const INT cy = ::GetSystemMetrics(SM_CYFULLSCREEN);
    // The standard frame: also the answer when the device gives no usable size.
    const BOOL bSmall = GetSettingUInt("Small", 0) != 0;
    INT width = bSmall ? 160 : 320;
    INT height = bSmall ? 120 : 240;
    if (bFullScreen) {
        width = cx;
        height = cy;
    } else if (!bFixedSize) {
        MCI_ANIM_RECT_PARMS where{};
        if (::mciSendCommand(wDeviceID, MCI_WHERE, MCI_WAIT | MCI_ANIM_WHERE_DESTINATION,
                             reinterpret_cast<DWORD_PTR>(&where)) == 0) {
            const INT w = static_cast<INT>(where.rc.right - where.rc.left);
            const INT h = static_cast<INT>(where.rc.bottom - where.rc.top);
            if (w > 0 && h > 0) {
                width = w;
                height = h;
            }
        }
        if (GetSettingUInt("RandomSize", 0)) {
            // In 16 bits, as the setting was designed: k from 1 to ten times the number of
            // whole clip widths that fit across, plus ten.
            const INT r = NextRandom();
            const INT range = static_cast<INT>((cx / width + 1) * 10);
            const INT k = static_cast<INT>(r % range + 1);
            width = static_cast<INT>(k * width / 10);
            height = static_cast<INT>(k * height / 10);
        }
        if (GetSettingUInt("CycleSize", 0)) {
            const INT c = *pnCycle;
            width = static_cast<INT>(width + static_cast<INT>((cx - width) / 5) * c);
            height = static_cast<INT>(height + static_cast<INT>((cy - height) / 5) * c);
            *pnCycle = static_cast<INT>(c + 1 > 5 ? 0 : c + 1);
        }
        width = std::min(width, cx);
        height = std::min(height, cy);
        // A window needs some size, whatever the arithmetic gave.
        width = std::max<INT>(width, 1);
        height = std::max<INT>(height, 1);
    }
    INT left = x;
    INT top = y;
    if (top + height > cy) {
        top = static_cast<INT>(cy - height);
    }
    if (left + width > cx) {
        left = static_cast<INT>(cx - width);
    }
    return RECT{left, top, static_cast<INT>(left + width), static_cast<INT>(top + height)};
}
