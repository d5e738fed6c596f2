/*
 * Plays a clip through MCI, one device at a time. Open only stores the path and device name; Play
 * then runs the device's whole life in one call: open, yield callback, a window if the device has
 * video, sound, playing, close. The player_mci helpers wrap the MCI commands and are shared with
 * CAviPlayer, so a change to them affects both players. Commands go out with MCI_WAIT, so Play
 * does not return until the clip has ended or been stopped.
 */
#include "playback/MciPlayer.h"

#include "playback/Random.h"
#include "playback/VideoWindow.h"
#include "settings/Settings.h"

#include "classlib/winapp.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CMciPlayer, CMoviePlayer)

namespace player_mci {

void SetWindow(UINT wDeviceID, HWND hWnd) {
    MCI_ANIM_WINDOW_PARMS p{};
    p.hWnd = hWnd;
    // KeepAspect 0 gives the classic stretch over the whole window, 2 fills it with the
    // picture cropped to the window's proportions.
    const UINT nAspect = GetSettingUInt("KeepAspect", 1);
    // Any value other than 0 and 2, not just the default 1, keeps the picture's proportions.
    const DWORD dwFit = nAspect == 0   ? MCI_ANIM_WINDOW_FILL
                        : nAspect == 2 ? MCI_ANIM_WINDOW_CROP
                                       : MCI_ANIM_WINDOW_KEEP_ASPECT;
    ::mciSendCommand(wDeviceID, MCI_WINDOW,
                     MCI_WAIT | MCI_ANIM_WINDOW_HWND | MCI_ANIM_WINDOW_ENABLE_STRETCH | dwFit,
                     reinterpret_cast<DWORD_PTR>(&p));
}

void PutDestination(UINT wDeviceID, INT width, INT height) {
    MCI_ANIM_RECT_PARMS p{};
    // Relative to the video window's client area, so the corner is 0,0 wherever the window stands.
    p.rc = RECT{0, 0, width, height};
    ::mciSendCommand(wDeviceID, MCI_PUT, MCI_WAIT | MCI_ANIM_RECT | MCI_ANIM_PUT_DESTINATION,
                     reinterpret_cast<DWORD_PTR>(&p));
}

void SetSound(UINT wDeviceID, BOOL bNoSound) {
    MCI_SET_PARMS p{};
    p.dwAudio = MCI_SET_AUDIO_ALL;
    ::mciSendCommand(wDeviceID, MCI_SET,
                     MCI_WAIT | MCI_SET_AUDIO | (bNoSound ? MCI_SET_OFF : MCI_SET_ON),
                     reinterpret_cast<DWORD_PTR>(&p));
}

// For the first frame MCI_TO is added with dwTo equal to dwFrom, so the device shows frame 0 and
// stops. Without the flag dwTo is ignored and the clip runs to its end.
void PlayFromStart(UINT wDeviceID, BOOL bFirstFrame) {
    MCI_PLAY_PARMS p{};
    p.dwFrom = 0;
    p.dwTo = 0;
    ::mciSendCommand(wDeviceID, MCI_PLAY, MCI_WAIT | MCI_FROM | (bFirstFrame ? MCI_TO : 0),
                     reinterpret_cast<DWORD_PTR>(&p));
}

namespace {
DWORD g_dwPartLimit = 0; // ms; 0: whole clips
} // namespace

void SetPartLimit(UINT nSeconds) {
    g_dwPartLimit = static_cast<DWORD>(nSeconds) * 1000;
}

PlayPart ChoosePart(UINT wDeviceID) {
    PlayPart part;
    const DWORD dwLimit = g_dwPartLimit;
    if (dwLimit == 0)
        return part;
    // The format must be set before the length is asked for: lengths and positions are in the
    // device's current format, and PlayPartOf later sends these milliseconds to the same device.
    MCI_SET_PARMS set{};
    set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
    if (::mciSendCommand(wDeviceID, MCI_SET, MCI_WAIT | MCI_SET_TIME_FORMAT,
                         reinterpret_cast<DWORD_PTR>(&set)) != 0)
        return part; // no timing to cut by: the whole clip
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_LENGTH;
    DWORD dwLength = 0;
    if (::mciSendCommand(wDeviceID, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM,
                         reinterpret_cast<DWORD_PTR>(&status)) == 0)
        dwLength = status.dwReturn;
    if (dwLength != 0 && dwLength <= dwLimit)
        return part; // short enough to play whole
    // Reached with a length over the limit, or with length 0 when it is unknown; the latter skips
    // the draw and keeps the default start.
    part.bWhole = FALSE;
    if (dwLength > dwLimit) {
        // A start in (0, length - limit]: past the start, and the whole part inside.
        const DWORD dwRoom = dwLength - dwLimit;
        const DWORD dwDraw = static_cast<DWORD>(NextRandom()) + 1; // 1 .. 32768
        // With a 90000 ms clip and a 30000 ms limit the room is 60000; a draw of 16384 starts at
        // 30000 and ends at 60000, a draw of 32768 ends exactly at 90000. The product is 64-bit
        // because it passes 32 bits once the room reaches 131072 ms.
        part.dwFrom = static_cast<DWORD>((static_cast<uint64_t>(dwRoom) * dwDraw) / 32768);
    }
    part.dwTo = part.dwFrom + dwLimit;
    return part;
}

void PlayPartOf(UINT wDeviceID, const PlayPart& part, BOOL bFirstFrame) {
    if (part.bWhole) {
        PlayFromStart(wDeviceID, bFirstFrame);
        return;
    }
    MCI_PLAY_PARMS p{};
    p.dwFrom = part.dwFrom;
    p.dwTo = bFirstFrame ? part.dwFrom : part.dwTo;
    ::mciSendCommand(wDeviceID, MCI_PLAY, MCI_WAIT | MCI_FROM | MCI_TO,
                     reinterpret_cast<DWORD_PTR>(&p));
}

void SendSimple(UINT wDeviceID, UINT uMessage) {
    ::mciSendCommand(wDeviceID, uMessage, MCI_WAIT, 0);
}

// The player pointer travels as the callback's data, so the player must outlive the device. The
// caller keeps the returned pointer and hands it to FreeYield after closing the device; null means
// no callback was installed.
YIELDPROC InstallYield(UINT wDeviceID, CMoviePlayer* pPlayer) {
    auto lpfn = reinterpret_cast<YIELDPROC>(
        ::MakeProcInstance(reinterpret_cast<FARPROC>(&PlayerYieldProc), AfxGetInstanceHandle()));
    if (lpfn) {
        ::mciSetYieldProc(wDeviceID, lpfn, reinterpret_cast<DWORD_PTR>(pPlayer));
    }
    return lpfn;
}

void FreeYield(YIELDPROC lpfn) {
    if (lpfn) {
        ::FreeProcInstance(reinterpret_cast<FARPROC>(lpfn));
    }
}

BOOL FileExists(LPCSTR lpszPath) {
    // OF_EXIST closes the file again, so no handle is left to release.
    OFSTRUCT of{};
    return ::OpenFile(lpszPath, &of, OF_EXIST) != HFILE_ERROR;
}

} // namespace player_mci

CMciPlayer::CMciPlayer() {
    SeedRandom(::GetTickCount());
}

CMciPlayer::~CMciPlayer() {
    if (m_wDeviceID) {
        player_mci::SendSimple(m_wDeviceID, MCI_CLOSE);
    }
}

void CMciPlayer::Stop() {
    // The id is nonzero only while Play has the device open; at other times this does nothing.
    if (m_wDeviceID) {
        player_mci::SendSimple(m_wDeviceID, MCI_STOP);
    }
}

void CMciPlayer::Open(LPCSTR lpszPath, LPCSTR lpszDevice) {
    m_bUnplayable = FALSE;
    if (!lpszPath || !player_mci::FileExists(lpszPath)) {
        // An empty path makes a later Play return at once instead of repeating the previous clip.
        m_szPath[0] = '\0';
        m_bUnplayable = TRUE;
        return;
    }
    ::lstrcpyn(m_szPath, lpszPath, sizeof m_szPath);
    ::lstrcpyn(m_szDevice, lpszDevice ? lpszDevice : "", sizeof m_szDevice);
}

void CMciPlayer::Play(BOOL bFixedSize, BOOL bNoSound, BOOL bFullScreen, CWnd* pParentWnd, INT x,
                      INT y) {
    // Declared before the device is opened, so it is destroyed only after MCI_CLOSE and the driver
    // never draws into a dead window.
    CVideoWindow wnd; // its window, if made, goes with it at the end
    if (WaitWhileHeld() || m_szPath[0] == '\0') {
        return;
    }
    MCI_OPEN_PARMS open{};
    open.lpstrDeviceType = m_szDevice;
    open.lpstrElementName = m_szPath;
    if (::mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_TYPE | MCI_OPEN_ELEMENT,
                         reinterpret_cast<DWORD_PTR>(&open)) != 0) {
        m_bUnplayable = TRUE;
        return;
    }
    m_wDeviceID = open.wDeviceID;
    YIELDPROC lpfnYield = player_mci::InstallYield(m_wDeviceID, this);

    MCI_GETDEVCAPS_PARMS caps{};
    caps.dwItem = MCI_GETDEVCAPS_HAS_VIDEO;
    if (::mciSendCommand(m_wDeviceID, MCI_GETDEVCAPS, MCI_WAIT | MCI_GETDEVCAPS_ITEM,
                         reinterpret_cast<DWORD_PTR>(&caps)) == 0 &&
        caps.dwReturn) {
        // Devices without video, such as sound-only ones, skip this block and play with no window.
        RECT rc = VideoWindowRect(m_wDeviceID, bFixedSize, bFullScreen, x, y, &m_nCycle);
        wnd.Create(nullptr, "", WS_CHILD | WS_VISIBLE, rc, pParentWnd, 0);
        player_mci::SetWindow(m_wDeviceID, wnd.GetSafeHwnd());
        player_mci::PutDestination(m_wDeviceID, static_cast<INT>(rc.right - rc.left),
                                   static_cast<INT>(rc.bottom - rc.top));
    }
    player_mci::SetSound(m_wDeviceID, bNoSound);
    player_mci::PlayPartOf(m_wDeviceID, player_mci::ChoosePart(m_wDeviceID), FALSE);
    player_mci::SendSimple(m_wDeviceID, MCI_CLOSE);
    // Cleared so that Stop and the destructor send nothing to a closed device.
    m_wDeviceID = 0;
    player_mci::FreeYield(lpfnYield);
}
