#include "playback/AviPlayer.h"

#include <scrnsave.h>

#include "playback/MciPlayer.h"
#include "playback/Random.h"
#include "playback/VideoWindow.h"

IMPLEMENT_DYNAMIC(CAviPlayer, CMoviePlayer)

namespace {

const char kMciAvi[] = "MCIAVI";
const char kDefaultVideo[] = "DefaultVideo";
const char kWindow[] = "Window";

} // namespace

// The video output is set to a window for as long as the player exists, and put back for
// the other programs after. A hack leaves the setting alone: it has no other program to
// protect, and its daemon's signal ends it at once, with no shut-down to put it back.
CAviPlayer::CAviPlayer() : m_bOwnsVideoSetting(!scrnsave::hack_mode()) {
    ::GetProfileString(kMciAvi, kDefaultVideo, kWindow, m_szSavedVideo, sizeof m_szSavedVideo);
    if (m_bOwnsVideoSetting)
        ::WriteProfileString(kMciAvi, kDefaultVideo, kWindow);
    SeedRandom(::GetTickCount());
    MCI_OPEN_PARMS open{};
    open.lpstrDeviceType = "avivideo";
    if (::mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_TYPE,
                         reinterpret_cast<DWORD_PTR>(&open)) == 0) {
        m_wAviID = open.wDeviceID;
    }
}

CAviPlayer::~CAviPlayer() {
    if (m_wAviID) {
        player_mci::SendSimple(m_wAviID, MCI_CLOSE);
    }
    if (m_bOwnsVideoSetting)
        ::WriteProfileString(kMciAvi, kDefaultVideo, m_szSavedVideo);
    delete m_pWnd;
    delete m_pPrevWnd;
}

void CAviPlayer::Stop() {
    if (m_wClipID) {
        player_mci::SendSimple(m_wClipID, MCI_STOP);
    }
}

void CAviPlayer::Open(LPCSTR lpszPath, LPCSTR) {
    if (!lpszPath || !player_mci::FileExists(lpszPath)) {
        m_wClipID = 0;
        m_bUnplayable = TRUE;
        return;
    }
    // By the file alone: the platform picks the device from the extension.
    MCI_OPEN_PARMS open{};
    open.lpstrElementName = lpszPath;
    m_wClipID = ::mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT,
                                 reinterpret_cast<DWORD_PTR>(&open)) == 0
                    ? open.wDeviceID
                    : 0;
    m_bUnplayable = m_wClipID == 0;
}

void CAviPlayer::Play(BOOL bFixedSize, BOOL bNoSound, BOOL bFullScreen, CWnd* pParentWnd, INT x,
                      INT y) {
    if (!m_wClipID) {
        return;
    }
    if (WaitWhileHeld()) {
        return;
    }
    RECT rc = VideoWindowRect(m_wClipID, bFixedSize, bFullScreen, x, y, &m_nCycle);
    const INT width = static_cast<INT>(rc.right - rc.left);
    const INT height = static_cast<INT>(rc.bottom - rc.top);

    // Hand-over: the new window starts hidden, below the previous clip's window.
    m_pPrevWnd = m_pWnd;
    m_pWnd = new CVideoWindow;
    LPCSTR lpszClass = CVideoWindow::RegisterAviClass();
    if (lpszClass) {
        m_pWnd->CreateEx(0, lpszClass, "", WS_CHILD, rc.left, rc.top, width, height,
                         CWnd::SafeHwnd(pParentWnd), 0);
    }
    if (m_pPrevWnd) {
        m_pPrevWnd->BringWindowToTop();
    }
    player_mci::SetWindow(m_wClipID, m_pWnd->GetSafeHwnd());
    player_mci::PutDestination(m_wClipID, width, height);
    player_mci::SetSound(m_wClipID, bNoSound);
    m_lpfnYield = player_mci::InstallYield(m_wClipID, this);
    if (m_pWnd->GetSafeHwnd()) {
        m_pWnd->ShowWindow(SW_SHOWNORMAL);
    }
    const player_mci::PlayPart part = player_mci::ChoosePart(m_wClipID);
    player_mci::PlayPartOf(m_wClipID, part, TRUE); // the first frame, under the old window
    if (m_pPrevWnd) {
        delete m_pPrevWnd;
        m_pPrevWnd = nullptr;
    }
    if (m_pWnd->GetSafeHwnd()) {
        m_pWnd->BringWindowToTop();
    }
    player_mci::PlayPartOf(m_wClipID, part, FALSE);
    player_mci::SendSimple(m_wClipID, MCI_CLOSE);
    m_wClipID = 0;
    player_mci::FreeYield(m_lpfnYield);
    m_lpfnYield = nullptr;
    // m_pWnd stays, showing the clip's last frame, until the next play or the end.
}
