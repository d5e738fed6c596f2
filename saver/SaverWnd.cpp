// CSaverWnd: the saver window object and its play loop.
#include "saver/SaverWnd.h"

#include <algorithm>
#include <new>

#include "backdrops/Backdrop.h"
#include "playback/MciPlayer.h"
#include "playback/MoviePlayer.h"
#include "playback/Random.h"
#include "reels/Library.h"
#include "reels/Movie.h"
#include "settings/Settings.h"

#include "passwords/PasswordWnd.h"

IMPLEMENT_DYNAMIC(CSaverWnd, CScreenSaverWnd)

// clang-format off
BEGIN_MESSAGE_MAP(CSaverWnd, CScreenSaverWnd)
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_PAINT()
    ON_WM_PARENTNOTIFY()
    ON_MESSAGE(WM_STARTPLAY, OnStartPlay)
END_MESSAGE_MAP()
// clang-format on

CSaverWnd* g_pSaverWnd = nullptr;

namespace {

constexpr UINT kTimerId = 1;
constexpr UINT kTimerPeriod = 1000; // ms

// The standard frame a clip plays in when it is not given its own size.
constexpr INT kFrameWidth = 320;
constexpr INT kFrameHeight = 240;
constexpr INT kSmallFrameWidth = 160;
constexpr INT kSmallFrameHeight = 120;
// Room kept free at the right and bottom edges when a clip is placed at random.
constexpr INT kRandomMargin = 4;

// A random coordinate in [0, range), drawn as the 16-bit unsigned numbers the rule is
// written in; a screen with no room in that direction puts the clip at 0.
INT RandomCoordinate(INT range) {
    const UINT value = static_cast<UINT>(NextRandom());
    if (range <= 0)
        return 0;
    return static_cast<INT>(value % static_cast<UINT>(range));
}

// Shuffled play: the indices of the list in a random order, dealt one by one; a new
// order when they run out, whose first is never the clip that was last (two or more).
class CShuffle {
public:
    INT Next(INT nCount) {
        if (m_next >= m_order.size() || static_cast<INT>(m_order.size()) != nCount)
            Deal(nCount);
        return m_order[m_next++];
    }

private:
    void Deal(INT nCount) {
        const INT nLast = m_next > 0 && m_next <= m_order.size() ? m_order[m_next - 1] : -1;
        m_order.resize(static_cast<size_t>(nCount));
        for (INT i = 0; i < nCount; ++i)
            m_order[static_cast<size_t>(i)] = i;
        for (INT i = nCount - 1; i > 0; --i) // Fisher-Yates
            std::swap(m_order[static_cast<size_t>(i)],
                      m_order[static_cast<size_t>(NextRandom() % (i + 1))]);
        if (nCount > 1 && m_order[0] == nLast)
            std::swap(m_order[0], m_order[static_cast<size_t>(1 + NextRandom() % (nCount - 1))]);
        m_next = 0;
    }

    std::vector<INT> m_order;
    size_t m_next = 0;
};

// The clips' video windows are children of the saver window and take the mouse input
// over them; the saver window must see every movement and click to end the saver, so
// mouse messages for its descendants are handed to it instead, in its own coordinates.
HHOOK g_hMouseRedirect = 0;

LRESULT CALLBACK RedirectChildMouse(INT nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode >= 0 && lParam != 0 && g_pSaverWnd != nullptr) {
        MSG* pMsg = reinterpret_cast<MSG*>(lParam);
        const HWND hSaver = g_pSaverWnd->GetSafeHwnd();
        if (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST && hSaver != 0 &&
            pMsg->hwnd != hSaver && IsChild(hSaver, pMsg->hwnd)) {
            POINT pt{static_cast<INT>(static_cast<int16_t>(LOWORD(pMsg->lParam))),
                     static_cast<INT>(static_cast<int16_t>(HIWORD(pMsg->lParam)))};
            ClientToScreen(pMsg->hwnd, &pt);
            ScreenToClient(hSaver, &pt);
            pMsg->hwnd = hSaver;
            pMsg->lParam = MAKELPARAM(pt.x, pt.y);
        }
    }
    return CallNextHookEx(g_hMouseRedirect, nCode, wParam, lParam);
}

// The Enter Password dialog holds the clip behind it through these.
void HoldSaverPlay() {
    if (g_pSaverWnd != nullptr)
        g_pSaverWnd->HoldPlay();
}
void ResumeSaverPlay() {
    if (g_pSaverWnd != nullptr)
        g_pSaverWnd->ResumePlay();
}

} // namespace

CSaverWnd::CSaverWnd() {
    g_pSaverWnd = this;
    // The reel, player and backdrop code read the program's settings where the library says.
    SetSettingsNames(szAppName, szIniFile);

    m_nBackground = GetSettingUInt("Background", 0);
    m_nPlayType = GetSettingUInt("PlayType", 0);
    m_pBackdrop =
        m_nPlayType != 0 ? new (std::nothrow) CBackdrop(static_cast<INT>(m_nBackground)) : nullptr;

    SeedRandom(GetTickCount());
    RegisterSaverPasswordClasses();
    SetPlayHoldProcs(HoldSaverPlay, ResumeSaverPlay);

    m_nSeconds = 0;
    SetTimer(kTimerId, kTimerPeriod, nullptr);

    m_bStartPending = TRUE;
    m_bStop = FALSE;
    m_bPaintBackdrop = FALSE;
    m_bPasswordUp = FALSE;
    m_bPasswordWasUp = FALSE;
    m_bDestroyed = FALSE;

    CreatePlayers();
    g_hMouseRedirect =
        SetWindowsHookEx(WH_GETMESSAGE, RedirectChildMouse, AfxGetInstanceHandle(), 0);

    // The ticks only guard against a password dialog opened in the first second; where
    // none can come up (a hack, or no password), the first clip starts at once instead
    // of after a black second.
    if (!scrnsave::asks_password()) {
        m_bStartPending = FALSE;
        ::PostMessage(m_hWnd, WM_STARTPLAY, 0, 0);
    }
}

CSaverWnd::~CSaverWnd() {
    if (g_hMouseRedirect != 0)
        UnhookWindowsHookEx(g_hMouseRedirect);
    g_hMouseRedirect = 0;
    delete m_pBackdrop;
    m_pBackdrop = nullptr;
    if (g_pSaverWnd == this) {
        g_pSaverWnd = nullptr;
        SetPlayHoldProcs(nullptr, nullptr);
    }
    DeletePlayers();
    m_selector.m_pPlayer = nullptr;
}

void CSaverWnd::ExcludeKeptFrames(CDC* pDC) const {
    for (const RECT& rc : m_keptFrames)
        ExcludeClipRect(pDC->GetSafeHdc(), rc.left, rc.top, rc.right, rc.bottom);
}

BOOL CSaverWnd::OnEraseBkgnd(CDC* pDC) {
    RECT rc;
    GetClientRect(&rc);
    ExcludeKeptFrames(pDC);
    FillRect(pDC->GetSafeHdc(), &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return 0;
}

void CSaverWnd::OnPaint() {
    CPaintDC dc(this);
    RECT rc;
    GetClientRect(&rc);
    ExcludeKeptFrames(&dc);
    if (m_bPaintBackdrop && m_pBackdrop != nullptr)
        m_pBackdrop->Paint(&dc, &rc, &dc.m_ps.rcPaint);
    else
        FillRect(dc.GetSafeHdc(), &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The uncovering has been through its paint; whatever exposes those areas from now
    // on (a password dialog whose saved bits were lost) is painted as usual.
    m_keptFrames.clear();
}

void CSaverWnd::OnParentNotify(UINT message, LPARAM lParam) {
    const HWND hChild = static_cast<HWND>(LOWORD(lParam));
    if (message == WM_CREATE) {
        m_freshClips.push_back(hChild);
    } else if (message == WM_DESTROY) {
        const auto it = std::find(m_freshClips.begin(), m_freshClips.end(), hChild);
        if (it != m_freshClips.end()) {
            m_freshClips.erase(it);
            // Still showing where it played; it is hidden, and the area invalidated, next.
            if (::IsWindowVisible(hChild)) {
                RECT rc;
                ::GetWindowRect(hChild, &rc);
                ScreenToClient(&rc);
                m_keptFrames.push_back(rc);
            }
        }
    }
    Default();
}

void CSaverWnd::RepaintScreen() {
    // Every clip window there is now shows a clip from before the clear: when it goes,
    // its area is cleared too.
    m_freshClips.clear();
    m_keptFrames.clear();
    // A clip window still up (the AVI player keeps its last one until its next clip)
    // would keep its picture, and whatever was drawn over it, through the clear.
    for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild != 0;
         hChild = ::GetWindow(hChild, GW_HWNDNEXT))
        ::ShowWindow(hChild, SW_HIDE);
    InvalidateRect(nullptr, TRUE);
    UpdateWindow();
}

void CSaverWnd::RetireClipWindows() {
    // A clip that plays on the saver window itself (an MPEG clip on the whole screen)
    // would play beneath them. Their pixels stay on the screen as the last frames they
    // showed; only the windows go out of the way.
    for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild != 0;
         hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(hChild))
            continue;
        RECT rc;
        ::GetWindowRect(hChild, &rc);
        ScreenToClient(&rc);
        m_keptFrames.push_back(rc);
        ::ShowWindow(hChild, SW_HIDE);
    }
}

void CSaverWnd::OnTimer(UINT) {
    if (m_bStartPending && !m_bPasswordUp && !m_bPasswordWasUp && !m_bDestroyed) {
        m_bStartPending = FALSE;
        ::PostMessage(m_hWnd, WM_STARTPLAY, 0, 0);
    }
    m_bPasswordWasUp = m_bPasswordUp;
    ++m_nSeconds;
}

void CSaverWnd::OnDestroy() {
    if (m_selector.m_pPlayer != nullptr)
        m_selector.m_pPlayer->Stop();
    m_bStop = TRUE;
    KillTimer(kTimerId);
    m_bDestroyed = TRUE;
    Default();
}

void CSaverWnd::HoldPlay() {
    m_bPasswordUp = TRUE;
    if (m_selector.m_pPlayer != nullptr)
        m_selector.m_pPlayer->m_bHold = TRUE;
}

void CSaverWnd::ResumePlay() {
    m_bPasswordUp = FALSE;
    if (m_selector.m_pPlayer != nullptr)
        m_selector.m_pPlayer->m_bHold = FALSE;
}

LRESULT CSaverWnd::OnStartPlay(WPARAM, LPARAM) {
    ::SetWindowLong(m_hWnd, GWL_STYLE, ::GetWindowLong(m_hWnd, GWL_STYLE) | WS_CLIPCHILDREN);

    const BOOL bOverlap = GetSettingUInt("Overlap", 0) != 0;
    const INT nInterval = static_cast<INT>(GetSettingUInt("Interval", 60));
    const BOOL bRandom = GetSettingUInt("Random", 1) != 0;
    const BOOL bNoSound = GetSettingUInt("NoSound", 0) != 0;
    const BOOL bFullScreen = GetSettingUInt("FullScreen", 0) != 0;
    const BOOL bRandomPlacement = GetSettingUInt("RandomPlacement", 0) != 0;
    // Long clips in parts: at most this many seconds of each clip (0: whole clips).
    player_mci::SetPartLimit(GetSettingUInt("MaxClipTime", 0));
    // Random play without repeats: every clip once in a fresh order before any again.
    const BOOL bShuffle = GetSettingUInt("Shuffle", 0) != 0;
    CShuffle shuffle;

    CMovieList* pList = LoadClipList("ReelPath", FALSE);
    if (pList->GetCount() == 0) {
        delete pList;
        pList = LoadClipList(nullptr, FALSE);
    }

    m_bStop = FALSE;
    RECT rcClient;
    GetClientRect(&rcClient);
    const INT cxFrame = m_selector.m_bSmall ? kSmallFrameWidth : kFrameWidth;
    const INT cyFrame = m_selector.m_bSmall ? kSmallFrameHeight : kFrameHeight;
    const INT rangeX = static_cast<INT>(rcClient.right - cxFrame - kRandomMargin);
    const INT rangeY = static_cast<INT>(rcClient.bottom - cyFrame - kRandomMargin);
    // With no backdrop object the standard frame sits in the middle of the screen.
    const POINT ptCentre{static_cast<INT>((rcClient.right - rcClient.left - cxFrame) / 2),
                         static_cast<INT>((rcClient.bottom - rcClient.top - cyFrame) / 2)};

    BOOL bShowBackdrop = FALSE;
    if (m_nPlayType != 0 && m_pBackdrop != nullptr && m_pBackdrop->HasPicture()) {
        m_pBackdrop->UpdatePosition(&rcClient);
        bShowBackdrop = TRUE;
    }

    POSITION posCurrent = nullptr;
    BOOL bFirst = TRUE;
    // Clips in a row that played nothing (no device, or the play returned at once).
    int nIdle = 0;
    while (!m_bStop && pList->GetCount() > 0) {
        CMovie* pClip = nullptr;
        if (bRandom) {
            const INT nIndex = bShuffle ? shuffle.Next(pList->GetCount())
                                        : static_cast<INT>(NextRandom() % pList->GetCount());
            POSITION pos = pList->FindIndex(nIndex);
            pClip = pos ? pList->GetMovieAt(pos) : nullptr;
        } else {
            POSITION pos = posCurrent;
            if (pos != nullptr)
                pList->GetNext(pos);
            if (pos == nullptr)
                pos = pList->GetHeadPosition();
            posCurrent = pos;
            pClip = pos ? pList->GetMovieAt(pos) : nullptr;
        }
        if (pClip == nullptr)
            break;

        m_selector.SelectPlayer(pClip->m_lpszPath);
        m_selector.m_bFullScreen = bFullScreen;

        const BOOL bFirstClip = bFirst;
        BOOL bRepaint = bFirst;
        bFirst = FALSE;
        if (!bFirstClip && m_nPlayType != 2 && m_nSeconds > nInterval) {
            m_nSeconds = 0;
            if (m_nPlayType == 1)
                bShowBackdrop = !bShowBackdrop;
            bRepaint = TRUE;
        } else if (!bFirstClip && !bShowBackdrop && !bOverlap) {
            bRepaint = TRUE;
        }
        // Full screen: only the first clip clears the screen (the interval still counts).
        if (bFullScreen && !bFirstClip)
            bRepaint = FALSE;
        if (bRepaint) {
            m_bPaintBackdrop = bShowBackdrop && m_pBackdrop != nullptr &&
                               m_pBackdrop->HasPicture() && !bFullScreen;
            RepaintScreen();
        }

        BOOL bInFrame;
        if (bShowBackdrop && m_pBackdrop != nullptr && m_pBackdrop->HasPicture())
            bInFrame = !(m_nBackground > 2 && bRandomPlacement);
        else
            bInFrame = !bRandomPlacement;
        if (bInFrame) {
            m_selector.m_ptPlay = m_pBackdrop != nullptr ? m_pBackdrop->m_ptFrame : ptCentre;
            m_selector.m_bFixedSize = TRUE;
        } else {
            m_selector.m_bFixedSize = FALSE;
            const INT x = RandomCoordinate(rangeX);
            const INT y = RandomCoordinate(rangeY);
            m_selector.m_ptPlay = POINT{x, y};
        }
        m_selector.m_pParentWnd = this;

        m_selector.m_bNoSound = bNoSound;
        // The clip that plays is the one on top: an earlier clip's window, left up with its
        // last frame, must not cover it.
        if (m_selector.m_pPlayer != nullptr)
            RetireClipWindows();
        const DWORD dwStart = GetTickCount();
        if (m_selector.m_pPlayer != nullptr)
            m_selector.m_pPlayer->Play(m_selector.m_bFixedSize, m_selector.m_bNoSound,
                                       m_selector.m_bFullScreen, m_selector.m_pParentWnd,
                                       m_selector.m_ptPlay.x, m_selector.m_ptPlay.y);
        if (m_selector.m_pPlayer == nullptr || GetTickCount() == dwStart) {
            // Nothing played, so nothing dispatched the queue: let input and the timer
            // through here, and once a whole round of clips has played nothing, sleep
            // until the next message instead of spinning.
            if (PumpMessages())
                break;
            if (++nIdle >= pList->GetCount() && !m_bStop) {
                // No first frame is coming: the screen as it is shows now.
                GdiFlush();
                WaitMessage();
                nIdle = 0;
            }
        } else {
            nIdle = 0;
        }
    }

    // An empty list played nothing: the black screen shows without waiting for a frame.
    GdiFlush();
    player_mci::SetPartLimit(0);
    m_bStop = FALSE;
    delete pList;
    return 0;
}
