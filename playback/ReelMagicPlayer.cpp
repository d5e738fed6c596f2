/*
 * Drives the "ReelMagic" MCI device through one device id, m_wDeviceID, where 0 means nothing is
 * open. Open gets a clip into the device, by loading it into the one already open or by a fresh
 * open; Play shows it and then closes the device. Each Play that runs therefore needs an Open
 * before it.
 */
#include "playback/ReelMagicPlayer.h"

#include "playback/MciPlayer.h"
#include "playback/VideoWindow.h"
#include "settings/Settings.h"

#include <cstdlib>

IMPLEMENT_DYNAMIC(CReelMagicPlayer, CMoviePlayer)

namespace {

constexpr double kLoadingDriver = 1.04; // the first driver version that loads files

} // namespace

// Text that does not start with a number gives 0, which counts as an older driver; "1.04" just
// reaches kLoadingDriver.
double ParseDriverVersion(LPCSTR lpszText) {
    return lpszText ? std::strtod(lpszText, nullptr) : 0.0;
}

CReelMagicPlayer::~CReelMagicPlayer() {
    if (m_wDeviceID) {
        player_mci::SendSimple(m_wDeviceID, MCI_CLOSE);
    }
}

void CReelMagicPlayer::Stop() {
    if (m_wDeviceID) {
        player_mci::SendSimple(m_wDeviceID, MCI_STOP);
    }
}

void CReelMagicPlayer::Open(LPCSTR lpszPath, LPCSTR lpszDevice) {
    char szVersion[256] = "";
    if (::mciSendString("info reelmagic version", szVersion, sizeof szVersion, 0) == 0) {
        m_bNewDriver = ParseDriverVersion(szVersion) >= kLoadingDriver;
    } else {
        m_bNewDriver = FALSE;
    }
    // With NoOptimize set the flag is raised again on every call, so the load path below is never
    // taken; otherwise the first successful open clears it.
    if (GetSettingUInt("NoOptimize", 0)) {
        m_bMustOpen = TRUE;
    }
    m_bUnplayable = FALSE;
    if (!lpszPath || !player_mci::FileExists(lpszPath)) {
        m_wDeviceID = 0;
        m_bUnplayable = TRUE;
        return;
    }
    // Reached with a device still open only when no completed Play has closed it since the last
    // Open. A failed load marks the clip unplayable but keeps the device.
    if (!m_bMustOpen && m_bNewDriver && m_wDeviceID) {
        MCI_LOAD_PARMS load{};
        load.lpfilename = lpszPath;
        m_bUnplayable = ::mciSendCommand(m_wDeviceID, MCI_LOAD, MCI_WAIT | MCI_LOAD_FILE,
                                         reinterpret_cast<DWORD_PTR>(&load)) != 0;
        return;
    }
    if (m_wDeviceID) {
        player_mci::SendSimple(m_wDeviceID, MCI_CLOSE);
        m_wDeviceID = 0;
    }
    MCI_OPEN_PARMS open{};
    open.lpstrDeviceType = lpszDevice;
    open.lpstrElementName = lpszPath;
    if (::mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_TYPE | MCI_OPEN_ELEMENT,
                         reinterpret_cast<DWORD_PTR>(&open)) == 0) {
        m_wDeviceID = open.wDeviceID;
        m_bMustOpen = FALSE;
    } else {
        m_bUnplayable = TRUE;
    }
}

void CReelMagicPlayer::Play(BOOL, BOOL bNoSound, BOOL bFullScreen, CWnd* pParentWnd, INT x, INT y) {
    CReelMagicWindow wnd;
    // The id is tested after the wait, because message handlers run during it.
    if (WaitWhileHeld() || !m_wDeviceID) {
        return;
    }
    YIELDPROC lpfnYield = player_mci::InstallYield(m_wDeviceID, this);
    if (bFullScreen) {
        player_mci::SetWindow(m_wDeviceID, CWnd::SafeHwnd(pParentWnd));
        MCI_ANIM_RECT_PARMS put{};
        put.rc = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        ::mciSendCommand(m_wDeviceID, MCI_PUT, MCI_WAIT | MCI_ANIM_RECT | MCI_ANIM_PUT_DESTINATION,
                         reinterpret_cast<DWORD_PTR>(&put));
    } else {
        // At the frame size where asked, not moved or limited to the screen.
        const BOOL bSmall = GetSettingUInt("Small", 0) != 0;
        // With Small set, a clip at (10, 20) gets the rectangle (10, 20, 170, 140).
        RECT rc{x, y, static_cast<INT>(x + (bSmall ? 160 : 320)),
                static_cast<INT>(y + (bSmall ? 120 : 240))};
        wnd.Create(nullptr, "", WS_CHILD | WS_VISIBLE, rc, pParentWnd, 0);
        player_mci::SetWindow(m_wDeviceID, wnd.GetSafeHwnd());
    }
    player_mci::SetSound(m_wDeviceID, bNoSound);
    player_mci::PlayPartOf(m_wDeviceID, player_mci::ChoosePart(m_wDeviceID), FALSE);
    // Handlers also run while the clip plays, so the id is checked again. The yield procedure is
    // freed only after the close, when the device can no longer call it.
    if (m_wDeviceID) {
        player_mci::SendSimple(m_wDeviceID, MCI_CLOSE);
        m_wDeviceID = 0;
    }
    player_mci::FreeYield(lpfnYield);
}
