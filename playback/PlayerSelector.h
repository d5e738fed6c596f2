// The player selector of a window that plays clips (the saver window, the Previewer): it
// picks the player that suits a clip's file type, opens the clip with it, and holds the
// parameters of the next play request.
#pragma once

#include "playback/MoviePlayer.h"

class CPlayerSelector : public CObject {
    DECLARE_DYNAMIC(CPlayerSelector)
public:
    CPlayerSelector(); // reads the Small setting
    ~CPlayerSelector() override = default;

    // Chooses the player by the clip's extension through [mci extensions] and opens the
    // clip with it; m_pPlayer is null when the type has no device.
    void SelectPlayer(LPCSTR lpszPath);

    // Whether the device that the clip's type names opens the clip (it is opened and
    // closed again): FALSE for a type without a device, a missing file and a file the
    // device cannot read. For the editor, which tells the user; the saver skips such clips.
    static BOOL ClipCanPlay(LPCSTR lpszPath);

    BOOL m_bSmall = FALSE;
    BOOL m_bFixedSize = FALSE;
    CWnd* m_pParentWnd = nullptr;
    BOOL m_bNoSound = FALSE;
    BOOL m_bFullScreen = FALSE;
    POINT m_ptPlay{0, 0};
    CMoviePlayer* m_pPlayer = nullptr; // not owned
};
