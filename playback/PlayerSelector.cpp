/*
 * Looks up a clip's extension in the [mci extensions] section of WIN.INI and hands the clip to the
 * global player for the device named there. SelectPlayer leaves its choice in m_pPlayer, null when
 * no device is named. ClipCanPlay uses the same lookup but tries the device itself, without
 * involving the players.
 */
#include "playback/PlayerSelector.h"
#include "playback/MciPlayer.h"
#include "settings/Settings.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CPlayerSelector, CObject)

CPlayerSelector::CPlayerSelector() {
    m_bSmall = GetSettingUInt("Small", 0) != 0;
}

namespace {

// The MCI device that [mci extensions] names for the clip's type, "" for none.
void DeviceFor(LPCSTR lpszPath, char* szDevice, int cbDevice) {
    // The extension: after the last dot of the file name.
    const char* name = lpszPath ? lpszPath : "";
    // Only the text after the last separator is searched for a dot: C:\CLIPS.OLD\INTRO leaves
    // INTRO, which has no extension and so no device.
    for (const char* p = name; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') {
            name = p + 1;
        }
    }
    szDevice[0] = '\0';
    if (const char* dot = std::strrchr(name, '.')) {
        ::GetProfileString("mci extensions", dot + 1, "", szDevice, static_cast<INT>(cbDevice));
    }
}

} // namespace

BOOL CPlayerSelector::ClipCanPlay(LPCSTR lpszPath) {
    char szDevice[256];
    DeviceFor(lpszPath, szDevice, sizeof szDevice);
    if (szDevice[0] == '\0') {
        return FALSE;
    }
    MCI_OPEN_PARMS open{};
    open.lpstrDeviceType = szDevice;
    open.lpstrElementName = lpszPath;
    if (::mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_TYPE | MCI_OPEN_ELEMENT,
                         reinterpret_cast<DWORD_PTR>(&open)) != 0) {
        return FALSE;
    }
    player_mci::SendSimple(open.wDeviceID, MCI_CLOSE);
    return TRUE;
}

void CPlayerSelector::SelectPlayer(LPCSTR lpszPath) {
    char szDevice[256];
    DeviceFor(lpszPath, szDevice, sizeof szDevice);
    if (szDevice[0] == '\0') {
        m_pPlayer = nullptr;
        return;
    }
    CMoviePlayer* pChosen = g_pMciPlayer;
    if (::lstrcmpi(szDevice, "ReelMagic") == 0) {
        pChosen = g_pReelMagicPlayer;
    } else if (::lstrcmpi(szDevice, "avivideo") == 0) {
        pChosen = g_pAviPlayer;
    }
    // The outgoing player is told before the new one opens the clip; choosing the same player
    // again skips this but still calls Open.
    if (m_pPlayer && m_pPlayer != pChosen) {
        m_pPlayer->Deactivate();
    }
    m_pPlayer = pChosen;
    if (m_pPlayer) {
        m_pPlayer->Open(lpszPath, szDevice);
    }
}
