/*
 * Maps a clip's extension to a device name through the profile, picks the matching player and
 * opens the clip with it.
 */
#include "playback/PlayerSelector.h"
#include "settings/Settings.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CPlayerSelector, CObject)

CPlayerSelector::CPlayerSelector() {
    m_bSmall = GetSettingUInt("Small", 0) != 0;
}

void CPlayerSelector::SelectPlayer(LPCSTR lpszPath) {
    // The extension: after the last dot of the file name.
    const char* name = lpszPath ? lpszPath : "";
    // Restarting after each separator keeps a folder's dot out of the search: C:\CLIPS.OLD\INTRO
    // yields INTRO, with no extension and so no player.
    for (const char* p = name; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') {
            name = p + 1;
        }
    }
    const char* dot = std::strrchr(name, '.');
    char szDevice[256] = "";
    if (dot) {
        ::GetProfileString("mci extensions", dot + 1, "", szDevice, sizeof szDevice);
    }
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
    if (m_pPlayer && m_pPlayer != pChosen) {
        m_pPlayer->Deactivate();
    }
    m_pPlayer = pChosen;
    if (m_pPlayer) {
        // szDevice is local, so Open must copy what it keeps.
        m_pPlayer->Open(lpszPath, szDevice);
    }
}
