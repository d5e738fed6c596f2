// CPreviewWnd: the Previewer window that plays one clip or a list of clips for preview.
#include "editor/PreviewWnd.h"
#include "settings/Settings.h"

#include <cstdio>
#include <cstring>

#include "controls/Draw3d.h"
#include "reels/Library.h"
#include "reels/Movie.h"
#include "reels/Paths.h"
#include "resources/strips.h"

// Runs a preview from start to finish inside one call to RunPreview, which creates and places the
// window, plays one clip or a whole list through m_selector, and destroys the window. The layout
// values must be set before the window is created, because OnCreate places the Done button and the
// video child from them. The button, Escape and Return all end in Stop, which halts the player and
// sets m_bStop for the clip loop to see. OnDestroy gives back the confined cursor and stops the
// player whichever way the window goes.
IMPLEMENT_DYNAMIC(CPreviewVideoWnd, CWnd)
IMPLEMENT_DYNAMIC(CPreviewWnd, CWnd)
IMPLEMENT_DYNAMIC(CPreviewDoneButton, CDibButton)

// clang-format off
BEGIN_MESSAGE_MAP(CPreviewVideoWnd, CWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CPreviewDoneButton, CDibButton)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CPreviewWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_PREVIEW_DONE, OnDone)
END_MESSAGE_MAP()
// clang-format on

namespace {
// Window and panel texts are handled in buffers of 79 characters and a terminator.
constexpr int kTextBuffer = 80;
// The window is at least this wide, plus a margin of 10.
constexpr int kMinimumWidth = 320;
constexpr int kWidthMargin = 10;
// The Done button is square, the height of the bottom row.
constexpr int kDoneSize = kPreviewButtonRow;
// DT_VCENTER works only together with DT_SINGLELINE; DT_NOPREFIX keeps an ampersand in a path from
// turning into an underline.
constexpr UINT kTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;
} // namespace

BOOL CPreviewVideoWnd::OnEraseBkgnd(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH))));
    return TRUE;
}

CPreviewWnd::CPreviewWnd(LPCSTR lpszPath) : m_bOneClip(TRUE), m_lpszPath(lpszPath) {}

CPreviewWnd::CPreviewWnd(CMovieList* pList) : m_bOneClip(FALSE), m_pList(pList) {}

CPreviewWnd::~CPreviewWnd() {
    // Done here rather than left to the base class, while m_selector still exists for OnDestroy to
    // use.
    if (m_hWnd) {
        DestroyWindow();
    }
}

// Read again by RunPreview, OnCreate and OnPaint, so m_bSmall must not change while the window
// exists, or the parts would no longer line up.
CSize CPreviewWnd::GetVideoSize() const {
    return m_selector.m_bSmall ? CSize(160, 120) : CSize(320, 240);
}

void CPreviewWnd::ReportUnplayable(CWnd* pOwner, LPCSTR lpszPath) {
    const std::string shown = LongPathOr(lpszPath, 520);
    CString suffix;
    suffix.LoadString(IDS_CANNOT_PLAY);
    char szText[600];
    std::snprintf(szText, sizeof szText, "%s%s", shown.c_str(), static_cast<LPCSTR>(suffix));
    ::MessageBox(pOwner ? pOwner->GetSafeHwnd() : HWND(0), szText, "Vantle Screen Saver",
                 MB_OK | MB_ICONEXCLAMATION);
}

void CPreviewWnd::RunPreview(CWnd* pParent) {
    const CSize video = GetVideoSize();
    m_nWidth =
        static_cast<INT>((video.cx > kMinimumWidth ? video.cx : kMinimumWidth) + kWidthMargin);
    m_nVideoX = static_cast<INT>((m_nWidth - video.cx) / 2);
    m_nCaption = GetSystemMetrics(SM_CYCAPTION);
    const int b = GetSystemMetrics(SM_CYBORDER);
    m_bStop = FALSE;
    const int nHeight = m_nCaption + video.cy + kPreviewButtonRow;

    int left = 8, top = 8;
    if (pParent) {
        CRect rcParent;
        pParent->GetClientRect(&rcParent);
        left = (rcParent.Width() - m_nWidth) / 2;
        top = (rcParent.Height() - nHeight) / 2;
    }
    CRect rc(left, top, left + m_nWidth, top + nHeight + 2 * b);
    CString title;
    title.LoadString(IDS_PREVIEWER);
    // A child needs a parent; without one the Previewer is a pop-up at (8, 8) of the screen.
    const DWORD dwStyle =
        (pParent ? WS_CHILD : WS_POPUP) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER;
    if (!Create(nullptr, title, dwStyle, rc, pParent, IDC_PREVIEW)) {
        return;
    }
    BringWindowToTop();

    // Video drivers draw fastest to a destination aligned to 4 pixels on the screen.
    POINT ptVideo{m_nVideoX, 0};
    ClientToScreen(&ptVideo);
    left -= ptVideo.x % 4;
    POINT ptTop{0, m_nCaption};
    ClientToScreen(&ptTop);
    top -= ptTop.y % 4;
    // The border takes a pixel above and below: the window keeps them, so that the bottom
    // row is whole inside the client area.
    MoveWindow(left, top, m_nWidth, nHeight + 2 * b, FALSE);

    RECT rcClip{static_cast<INT>(left), static_cast<INT>(top), static_cast<INT>(left + m_nWidth),
                static_cast<INT>(top + nHeight + 2 * b)};
    if (pParent) {
        pParent->ClientToScreen(&rcClip);
    }
    ClipCursor(&rcClip);

    ShowWindow(SW_SHOWNORMAL);
    UpdateWindow();

    if (m_bOneClip || !m_pList) {
        if (!PlayClip(m_lpszPath) && m_hWnd) {
            // Nothing played: the Previewer goes and the user is told why.
            DestroyWindow();
            ReportUnplayable(pParent, m_lpszPath);
        }
    } else {
        CMovieList* pLibrary = nullptr;
        CMovieList* pList = m_pList;
        if (pList->GetCount() == 0) {
            pLibrary = LoadClipList(nullptr, FALSE);
            pList = pLibrary;
        }
        for (POSITION pos = pList->GetHeadPosition(); pos;) {
            if (m_bStop || !m_hWnd) {
                break;
            }
            CMovie* pClip = pList->GetMovieAt(pos);
            pList->GetNext(pos);
            if (pClip) {
                PlayClip(pClip->m_lpszPath);
            }
        }
        delete pLibrary;
    }
    if (m_hWnd) {
        DestroyWindow();
    }
}

BOOL CPreviewWnd::PlayClip(LPCSTR lpszPath) {
    if (!lpszPath || !*lpszPath || !m_wndVideo.m_hWnd) {
        return TRUE; // nothing to say about it
    }
    m_selector.SelectPlayer(lpszPath);
    const BOOL bNoSound = GetSettingUInt("NoSound", 0) != 0;
    CMoviePlayer* pPlayer = m_selector.m_pPlayer;
    if (!pPlayer) {
        return FALSE; // no device for the type
    }
    pPlayer->Play(TRUE, bNoSound, FALSE, &m_wndVideo, 0, 0);
    return !pPlayer->m_bUnplayable;
}

void CPreviewWnd::Stop() {
    if (m_selector.m_pPlayer) {
        m_selector.m_pPlayer->Stop();
    }
    m_bStop = TRUE;
}

int CPreviewWnd::OnCreate(LPCREATESTRUCT) {
    const CSize video = GetVideoSize();
    const int yRow = m_nCaption + video.cy;
    CString done;
    done.LoadString(IDS_PREVIEW_DONE);
    m_btnDone.Create(done, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                     CRect(0, yRow, kDoneSize, yRow + kDoneSize), this, IDC_PREVIEW_DONE);
    // Gives the button the keyboard, so that its OnKeyDown receives Escape and Return.
    m_btnDone.SetFocus();
    m_wndVideo.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                      CRect(m_nVideoX, m_nCaption, m_nVideoX + video.cx, m_nCaption + video.cy),
                      this, 0);
    return 0;
}

// Returns a text that fits unchanged; otherwise C:\\CLIPS\\SUMMER\\BEACH.AVI becomes
// C:\\...\\BEACH.
CString CPreviewWnd::ShortenPanelText(CDC* pDC, LPCSTR lpszText, int nMaxWidth) {
    CString text = lpszText ? lpszText : "";
    if (text.GetLength() == 0 || pDC->GetTextExtent(text, text.GetLength()).cx <= nMaxWidth) {
        return text;
    }
    // The file name without its extension.
    char szName[kTextBuffer];
    const char* name = std::strrchr(lpszText, '\\');
    name = name ? name + 1 : (lpszText[0] && lpszText[1] == ':' ? lpszText + 2 : lpszText);
    std::snprintf(szName, sizeof szName, "%s", name);
    // Searches the bare file name, so a dot in a directory name cannot cut the text.
    if (char* dot = std::strrchr(szName, '.')) {
        *dot = '\0';
    }
    char szShort[kTextBuffer];
    if (std::snprintf(szShort, sizeof szShort, "%c:\\...\\%s", lpszText[0], szName) < 0) {
        return text;
    }
    return CString(szShort);
}

void CPreviewWnd::OnPaint() {
    CPaintDC dc(this);
    const CSize video = GetVideoSize();
    CRect rcClient;
    GetClientRect(&rcClient);
    CGdiObject* pOldBrush = dc.SelectStockObject(LTGRAY_BRUSH);
    dc.SetBkColor(kLightGrey);

    DrawRaisedBox(dc, 0, 0, rcClient.right, m_nCaption);
    char szTitle[kTextBuffer];
    GetWindowText(szTitle, kTextBuffer);
    CRect rcTitle(0, 0, rcClient.right, m_nCaption);
    dc.DrawText(szTitle, -1, &rcTitle, kTextFormat);

    CRect rcPanel(kDoneSize, m_nCaption + video.cy, rcClient.right,
                  m_nCaption + video.cy + kPreviewButtonRow);
    DrawSunkenBox(dc, rcPanel.left, rcPanel.top, rcPanel.right, rcPanel.bottom);
    CString text;
    if (m_bOneClip) {
        // A clip with a long name shows that, not the short alias the program holds.
        text = LongPathOr(m_lpszPath, 520).c_str();
    } else {
        text.LoadString(IDS_ALL_SELECTED_CLIPS);
    }
    CString shown = ShortenPanelText(&dc, text, rcPanel.Width() - 10);
    dc.DrawText(shown, -1, &rcPanel, kTextFormat);
    if (pOldBrush) {
        dc.SelectObject(pOldBrush);
    }
}

BOOL CPreviewWnd::OnEraseBkgnd(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH))));
    return FALSE;
}

void CPreviewWnd::OnDestroy() {
    if (CWnd* pParent = GetParent()) {
        pParent->SendMessage(WM_PARENTNOTIFY, WM_DESTROY, 0);
    }
    ClipCursor(nullptr);
    // The child windows still exist during WM_DESTROY, so the player stops before its video window
    // goes.
    Stop();
    CWnd::OnDestroy();
}

void CPreviewDoneButton::OnKeyDown(UINT nChar, UINT, UINT) {
    // No dialog manager runs while clips play: the button takes the keys that end one.
    if (nChar == VK_ESCAPE || nChar == VK_RETURN) {
        if (CWnd* pParent = GetParent())
            pParent->SendMessage(WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()),
                                 MAKELONG(m_hWnd, BN_CLICKED));
        return;
    }
    Default();
}

// Leaves the window standing: RunPreview is still running and destroys it once its loop ends.
void CPreviewWnd::OnDone() {
    Stop();
}
