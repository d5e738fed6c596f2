// The bitmap push buttons, the arrow button with its repeat loop and the animated picture.
#include "controls/DibButton.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/Draw3d.h"
#include "controls/SpinControl.h"

namespace {

// Paints owner-drawn buttons from bitmap resources and handles their focus, mouse and repeat
// behaviour. Pictures are loaded when a control is constructed. A captioned button works out its
// positions in Layout, on attaching, creation and resizing, and DrawItem later paints from those
// stored positions, so Layout has to run first. The default-button look moves between controls by
// WM_CLEARSTATE. The arrow button repeats from a loop inside its mouse-down handler, which the
// other handlers end through shared flags. The two fonts are shared by all controls, made on first
// use and kept until DeleteSharedFonts.
CFont* g_pButtonFont = nullptr;
CFont* g_pSmallFont = nullptr;

constexpr const char* kControlIni = "control.ini";
constexpr const char* kButtonsSection = "Buttons";

// A shared font from [Buttons] of control.ini; the face comes from lpszFaceKey. Null
// when it cannot be created, so that the next control constructed tries again.
CFont* CreateSharedFont(LPCSTR lpszFaceKey) {
    LOGFONT lf{};
    // A negative height asks for characters 11 units high, not a cell of 11 that includes the
    // internal leading.
    lf.lfHeight = -11;
    lf.lfWeight = 400;
    lf.lfCharSet = GetPrivateProfileInt(kButtonsSection, "IsJapanese", 0, kControlIni) != 0
                       ? BYTE(128)
                       : BYTE(0);
    lf.lfOutPrecision = 3;  // OUT_STROKE_PRECIS
    lf.lfClipPrecision = 2; // CLIP_STROKE_PRECIS
    lf.lfQuality = 1;       // DRAFT_QUALITY
    lf.lfPitchAndFamily = 0x16;
    char szFace[256];
    GetPrivateProfileString(kButtonsSection, lpszFaceKey, "Arial", szFace, sizeof(szFace),
                            kControlIni);
    // The face field holds 32 characters with its terminator, so a name of 40 characters is cut to
    // 31.
    const size_t nFace = std::min(std::strlen(szFace), sizeof(lf.lfFaceName) - 1);
    std::memcpy(lf.lfFaceName, szFace, nFace);
    lf.lfFaceName[nFace] = '\0';
    auto* pFont = new CFont;
    if (!pFont->CreateFontIndirect(&lf)) {
        delete pFont;
        return nullptr;
    }
    return pFont;
}

void FillLightGrey(CWnd* pWnd, CDC* pDC) {
    CRect rc;
    pWnd->GetClientRect(&rc);
    ::FillRect(pDC->GetSafeHdc(), &rc, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}

} // namespace

// ---- CDibStateButton --------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDibStateButton, CButton)

// clang-format off
BEGIN_MESSAGE_MAP(CDibStateButton, CButton)
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_CLEARSTATE, OnClearState)
END_MESSAGE_MAP()
// clang-format on

CDibStateButton::CDibStateButton(LPCSTR lpszBaseName, BOOL bDefault) : m_bDefault(bDefault) {
    LoadPicture(m_dibUp, lpszBaseName, "U");
    LoadPicture(m_dibDown, lpszBaseName, "D");
    LoadPicture(m_dibGrey, lpszBaseName, "G");
}

CDibStateButton::~CDibStateButton() = default;

void CDibStateButton::LoadPicture(CDib& dib, LPCSTR lpszBaseName, LPCSTR lpszSuffix) {
    // Freed before anything can fail, so every early return leaves the picture absent and not
    // showing an old one.
    dib.Free();
    char szBase[256];
    if (lpszBaseName != nullptr) {
        std::snprintf(szBase, 255, "%s", lpszBaseName); // at most 254 + the suffix
    } else if (m_hWnd != 0) {
        GetWindowText(szBase, 255);
        szBase[254] = '\0';
    } else {
        return;
    }
    char szName[256];
    // Base "ok" with suffix "D" gives "okD". The base is at most 254 characters, so the suffix and
    // the terminator still fit.
    std::snprintf(szName, sizeof(szName), "%s%s", szBase, lpszSuffix);
    dib.LoadFromResource(AfxGetInstanceHandle(), szName);
}

CDib* CDibStateButton::BeginStateDrawing(HDC hdc, UINT state) {
    CRect rc;
    GetClientRect(&rc);
    const HRGN hClip = CreateRectRgnIndirect(&rc);
    SelectClipRgn(hdc, hClip);
    // SelectClipRgn works with a copy, so the region can be deleted at once. The clipping stays on
    // the DC for the caller, who narrows it further.
    DeleteObject(hClip);
    // Pressed is tested before disabled, so it wins when both bits are set and both pictures
    // exist.
    if ((state & ODS_SELECTED) && m_dibDown.IsValid())
        return &m_dibDown;
    if ((state & ODS_DISABLED) && m_dibGrey.IsValid()) {
        // The colour stays set on the DC and so greys the caption that the caller draws next.
        // Without a grey picture the caption keeps its normal colour.
        SetTextColor(hdc, kDarkGrey);
        return &m_dibGrey;
    }
    return nullptr;
}

void CDibStateButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    // A pure focus change is ignored, as nothing drawn here depends on the focus.
    if (!(lpDrawItemStruct->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    const UINT state = lpDrawItemStruct->itemState;
    CDib* pDib = &m_dibUp;
    if ((state & ODS_SELECTED) && m_dibDown.IsValid())
        pDib = &m_dibDown;
    else if ((state & ODS_DISABLED) && m_dibGrey.IsValid())
        pDib = &m_dibGrey;
    if (pDib->IsValid())
        pDib->Draw(lpDrawItemStruct->hDC, 0, 0, FALSE);
}

BOOL CDibStateButton::OnEraseBkgnd(CDC* pDC) {
    // Returning TRUE tells Windows the background is done, so it does not erase again with the
    // class brush.
    FillLightGrey(this, pDC);
    return TRUE;
}

LRESULT CDibStateButton::OnClearState(WPARAM, LPARAM) {
    m_bDefault = FALSE;
    InvalidateRect(nullptr, FALSE);
    // Repaints now and not at the next idle moment, so the old default button has lost its look
    // before the newly focused one paints itself.
    UpdateWindow();
    return 0;
}

// ---- CDibCaptionButton ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDibCaptionButton, CDibStateButton)

// clang-format off
BEGIN_MESSAGE_MAP(CDibCaptionButton, CDibStateButton)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()
// clang-format on

CDibCaptionButton::CDibCaptionButton(LPCSTR lpszBaseName, BOOL bDefault)
    : CDibStateButton(lpszBaseName, bDefault) {
    GetButtonFont();
}

CFont* CDibCaptionButton::GetButtonFont() {
    // A failed creation leaves the pointer null, so each later call tries again.
    if (g_pButtonFont == nullptr)
        g_pButtonFont = CreateSharedFont("Font");
    return g_pButtonFont;
}

void CDibCaptionButton::DeleteSharedFonts() {
    delete g_pButtonFont;
    // Cleared after the delete so that a later GetButtonFont makes a new font and does not hand
    // out a dead one.
    g_pButtonFont = nullptr;
    delete g_pSmallFont;
    g_pSmallFont = nullptr;
}

BOOL CDibCaptionButton::AttachDlgItem(UINT nID, CWnd* pParent) {
    const BOOL bResult = SubclassDlgItem(nID, pParent);
    // Subclassing takes over a window that already exists, so no WM_CREATE reaches OnCreate and
    // the layout must be started here.
    Layout();
    return bResult;
}

void CDibCaptionButton::Layout() {}

void CDibCaptionButton::DrawItem(LPDRAWITEMSTRUCT) {}

int CDibCaptionButton::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    const int nResult = CDibStateButton::OnCreate(lpCreateStruct);
    Layout();
    return nResult;
}

void CDibCaptionButton::OnSize(UINT nType, int cx, int cy) {
    CDibStateButton::OnSize(nType, cx, cy);
    // The positions depend on the client size, so they are worked out again before the next
    // painting uses them.
    Layout();
}

void CDibCaptionButton::OnSetFocus(CWnd* pOldWnd) {
    m_bDefault = TRUE;
    const HWND hParent = ::GetParent(m_hWnd);
    if (hParent != 0) {
        const UINT nID = static_cast<UINT>(GetDlgCtrlID());
        // The reply holds the default button's ID in the low word and DC_HASDEFID in the high
        // word. If button 1 is the default and button 2 gets the focus, 1 is sent WM_CLEARSTATE
        // and 2 becomes the default. A button that is already the default must not clear itself,
        // hence the ID comparison.
        const DWORD dwDef = static_cast<DWORD>(::SendMessage(hParent, DM_GETDEFID, 0, 0));
        if (HIWORD(dwDef) == DC_HASDEFID && LOWORD(dwDef) != nID)
            ::SendDlgItemMessage(hParent, LOWORD(dwDef), WM_CLEARSTATE, 0, 0);
        ::SendMessage(hParent, DM_SETDEFID, static_cast<WPARAM>(nID), 0);
    }
    InvalidateRect(nullptr, FALSE);
    UpdateWindow();
    CDibStateButton::OnSetFocus(pOldWnd);
}

// ---- CDibButton -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDibButton, CDibCaptionButton)

CDibButton::CDibButton(LPCSTR lpszBaseName, int nLayout, BOOL bDefault)
    : CDibCaptionButton(lpszBaseName, bDefault), m_nLayout(nLayout) {}

void CDibButton::ComputeLayout(int nLayout, int W, int H, CSize sizeCaption, CPoint& ptPicture,
                               CRect& rcCaption) {
    const int tw = sizeCaption.cx;
    const int th = sizeCaption.cy;
    if (nLayout == 1) {
        // Picture left, then a gap of 2, then the caption: centred as one group.
        const int x0 = (W - tw - (kButtonPictureWidth + 2)) / 2;
        const int y = (H - th) / 2;
        // 33 is the picture width plus the gap. For a client of 100 x 40 and a caption of 37 x 13,
        // x0 is (100 - 37 - 33) / 2 = 15: the picture goes to (15, 7) and the caption runs from 48
        // to 85, leaving 15 on both sides.
        rcCaption.SetRect(x0 + 33, y, x0 + 33 + tw, y + th);
        ptPicture = CPoint(x0, (H - kButtonPictureHeight) / 2);
    } else {
        // Picture above the caption with three equal gaps.
        const int g = (H - th - kButtonPictureHeight) / 3;
        const int x = (W - tw) / 2;
        // The caption's top is gap, picture, gap. For a client of 80 x 60 and a caption of 40 x
        // 13, g is (60 - 13 - 26) / 3 = 7: the picture goes to (24, 7) and the caption runs from
        // 40 to 53, with 7 left below. A client too low for both makes g negative, and the picture
        // then starts above the client area.
        rcCaption.SetRect(x, 2 * g + 26, x + tw, 2 * g + 26 + th);
        ptPicture = CPoint((W - kButtonPictureWidth) / 2, g);
    }
}

void CDibButton::Layout() {
    // Without a window there is no size or text to measure, so the stored positions stay as they
    // are.
    if (m_hWnd == 0)
        return;
    CClientDC dc(this);
    CFont* pFont = GetButtonFont();
    // The caption must be measured in the font DrawItem draws it with, or the stored rectangle
    // would not fit the text. Without a shared font both use the DC's own.
    CFont* pOldFont = pFont ? dc.SelectObject(pFont) : nullptr;
    CRect rc;
    GetClientRect(&rc);
    char szText[256];
    GetWindowText(szText, 256);
    const int W = rc.Width();
    const int H = rc.Height();
    // With the picture above, the caption is offered 6 less than the client width.
    const CSize size = MeasureCaption(dc, szText, m_nLayout == 1 ? W : W - 6);
    ComputeLayout(m_nLayout, W, H, size, m_ptPicture, m_rcCaption);
    if (pOldFont)
        dc.SelectObject(pOldFont);
}

void CDibButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (!(lpDrawItemStruct->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS)))
        return;
    const HDC hdc = lpDrawItemStruct->hDC;
    const UINT state = lpDrawItemStruct->itemState;
    CRect rc;
    GetClientRect(&rc);
    // This sets the clip region afresh, so it must come before the exclusions below.
    CDib* pDib = BeginStateDrawing(hdc, state);
    if (!pDib)
        pDib = &m_dibUp;
    if (pDib->IsValid())
        pDib->Draw(hdc, m_ptPicture.x, m_ptPicture.y, FALSE);
    // Each finished part is cut out of the clip region, so the box drawn last cannot paint over
    // it. The full layout size is cut out even when no picture was drawn.
    ExcludeClipRect(hdc, m_ptPicture.x, m_ptPicture.y, m_ptPicture.x + kButtonPictureWidth,
                    m_ptPicture.y + kButtonPictureHeight);

    CFont* pFont = GetButtonFont();
    const HGDIOBJ hOldFont = pFont ? SelectObject(hdc, pFont->GetSafeHandle()) : HGDIOBJ(0);
    SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
    char szText[256];
    GetWindowText(szText, 256);
    // DrawText takes a rectangle it may change, so it gets a copy and the stored layout stays
    // intact.
    CRect rcText = m_rcCaption;
    DrawText(hdc, szText, -1, &rcText, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_NOCLIP);
    ExcludeClipRect(hdc, m_rcCaption.left, m_rcCaption.top, m_rcCaption.right, m_rcCaption.bottom);
    if (hOldFont)
        SelectObject(hdc, hOldFont);

    const HBRUSH hFace = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    const HGDIOBJ hOldBrush = SelectObject(hdc, hFace);
    // The sunken look depends on the pressed picture: without one, a pressed button keeps its
    // default or raised box.
    if ((state & ODS_SELECTED) && m_dibDown.IsValid())
        DrawSunkenBox(hdc, rc.left, rc.top, rc.right, rc.bottom);
    else if (m_bDefault)
        DrawDefaultBox(hdc, rc.left, rc.top, rc.right, rc.bottom);
    else
        DrawRaisedBox(hdc, rc.left, rc.top, rc.right, rc.bottom);
    // The brush must be out of the DC before it is deleted, as a selected object cannot be deleted
    // properly.
    SelectObject(hdc, hOldBrush);
    DeleteObject(hFace);

    // The focus rectangle lies round the caption, outside the clipped-out caption.
    CRect rcFocus = m_rcCaption;
    // One unit larger on each side: a caption from 48 to 85 gets a frame from 47 to 86, just
    // beyond the excluded area. Without the focus, a light grey frame covers the same place.
    rcFocus.InflateRect(1, 1);
    if (state & ODS_FOCUS)
        DrawFocusRect(hdc, &rcFocus);
    else
        FrameRect(hdc, &rcFocus, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}

// ---- CArrowButton -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CArrowButton, CDibStateButton)

// clang-format off
BEGIN_MESSAGE_MAP(CArrowButton, CDibStateButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_ENABLE()
END_MESSAGE_MAP()
// clang-format on

CArrowButton::CArrowButton(LPCSTR lpszBaseName) : CDibStateButton(lpszBaseName, FALSE) {}

void CArrowButton::OnLButtonDown(UINT nFlags, CPoint point) {
    CDibStateButton::OnLButtonDown(nFlags, point);
    // The handle is kept in a local because a click handler may destroy this object, after which
    // no member may be read.
    const HWND hWnd = m_hWnd;
    m_bTracking = TRUE;
    SetCapture();
    CRect rc;
    // Screen coordinates, to match GetCursorPos. They are taken once, so the loop does not follow
    // a button that moves while held.
    GetWindowRect(&rc);
    for (;;) {
        MSG msg;
        // The release is only looked at, not removed, so after the loop it is still delivered and
        // reaches OnLButtonUp.
        if (PeekMessage(&msg, hWnd, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE))
            break;
        POINT pt;
        GetCursorPos(&pt);
        // The edges do not count: between left 100 and right 120 the clicks repeat at 101 to 119.
        // Outside, the loop goes on without clicking and resumes when the cursor returns.
        if (rc.left < pt.x && pt.x < rc.right && rc.top < pt.y && pt.y < rc.bottom) {
            const HWND hParent = ::GetParent(hWnd);
            ::SendMessage(hParent, WM_COMMAND, static_cast<WPARAM>(::GetDlgCtrlID(hWnd)),
                          MAKELONG(hWnd, BN_CLICKED));
            // The handler may have destroyed the button along with its dialog.
            if (!IsWindow(hWnd) || CWnd::FromHandlePermanent(hWnd) != this)
                return;
        }
        // Tested after the click because the parent's handler may have disabled the button during
        // it, for which OnEnable sets this flag.
        if (m_bStopRepeat)
            break;
        LetClockMove();
    }
    // Reset for the next press, which would otherwise stop after its first click.
    m_bStopRepeat = FALSE;
}

void CArrowButton::OnLButtonUp(UINT nFlags, CPoint point) {
    // Cleared before the click is sent on: if the parent disables the button in answer, OnEnable
    // must not set m_bStopRepeat, since no loop is left to reset it and the next press would click
    // only once.
    m_bTracking = FALSE;
    ReleaseCapture();
    // The standard release (and its BN_CLICKED) comes before the focus moves on: a
    // button that loses the focus while pressed drops the press without a click.
    const HWND hWnd = m_hWnd;
    CDibStateButton::OnLButtonUp(nFlags, point);
    if (m_pFocusWnd != nullptr && IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == this)
        m_pFocusWnd->SetFocus();
}

void CArrowButton::OnLButtonDblClk(UINT nFlags, CPoint point) {
    // The second press of a quick pair arrives here and not in OnLButtonDown, so it reports a
    // double click and this handler starts no repeat loop.
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()),
                             MAKELONG(m_hWnd, BN_DOUBLECLICKED));
    CDibStateButton::OnLButtonDblClk(nFlags, point);
}

void CArrowButton::OnEnable(BOOL bEnable) {
    // This usually runs inside the loop's own SendMessage, when the parent disables the button in
    // answer to a click. The capture and the focus must leave a disabled button, and the flag set
    // below ends the loop once the parent's handler returns. A button that is not held needs none
    // of this.
    if (!bEnable && m_bTracking) {
        m_bTracking = FALSE;
        ReleaseCapture();
        if (m_pFocusWnd != nullptr)
            m_pFocusWnd->SetFocus();
        m_bStopRepeat = TRUE;
    }
    CDibStateButton::OnEnable(bEnable);
}

// ---- CAnimatedPicture -------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CAnimatedPicture, CButton)

// clang-format off
BEGIN_MESSAGE_MAP(CAnimatedPicture, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()
// clang-format on

CAnimatedPicture::CAnimatedPicture(LPCSTR lpszBaseName) {
    if (lpszBaseName != nullptr) {
        // The first missing number ends the series: with pictures 1, 2 and 4 only two frames are
        // loaded.
        for (int n = 1;; ++n) {
            char szName[272];
            std::snprintf(szName, sizeof(szName), "%.254s%d", lpszBaseName, n);
            auto* pDib = new CDib;
            if (!pDib->LoadFromResource(AfxGetInstanceHandle(), szName) || !pDib->IsValid()) {
                // This one never got into the list, so the destructor would not free it.
                delete pDib;
                break;
            }
            m_frames.AddTail(pDib);
        }
    }
    // An empty list gives a null position, which DrawCurrent takes as nothing to draw.
    m_posCurrent = m_frames.GetHeadPosition();
}

CAnimatedPicture::~CAnimatedPicture() {
    // GetNext moves pos on before the delete, and the list holds bare pointers, so deleting a
    // frame does not disturb the walk. RemoveAll drops only the list's nodes, not the frames.
    for (POSITION pos = m_frames.GetHeadPosition(); pos != nullptr;)
        delete m_frames.GetNext(pos);
    m_frames.RemoveAll();
}

void CAnimatedPicture::OnFrameDrawn(int) {}

void CAnimatedPicture::DrawCurrent(CDC* pDC) {
    if (m_posCurrent == nullptr)
        return;
    if (pDC != nullptr) {
        static_cast<CDib*>(m_frames.GetAt(m_posCurrent))->Draw(pDC, 0, 0, FALSE);
    } else if (m_hWnd != 0) {
        CClientDC dc(this);
        static_cast<CDib*>(m_frames.GetAt(m_posCurrent))->Draw(&dc, 0, 0, FALSE);
    }
}

void CAnimatedPicture::StepForward(CDC* pDC) {
    if (m_frames.IsEmpty())
        return;
    // After the tail comes the head: with three frames, 3 is followed by 1. Without a current
    // frame the walk starts at the head.
    if (m_posCurrent == nullptr || m_posCurrent == m_frames.GetTailPosition()) {
        m_posCurrent = m_frames.GetHeadPosition();
    } else {
        POSITION pos = m_posCurrent;
        // Called only to move pos on; the frame it returns is the one being left.
        m_frames.GetNext(pos);
        m_posCurrent = pos;
    }
    DrawCurrent(pDC);
}

void CAnimatedPicture::StepBack(CDC* pDC) {
    if (m_frames.IsEmpty())
        return;
    // The mirror of StepForward: with three frames, 1 is followed by 3, and without a current
    // frame the walk starts at the tail.
    if (m_posCurrent == nullptr || m_posCurrent == m_frames.GetHeadPosition()) {
        m_posCurrent = m_frames.GetTailPosition();
    } else {
        POSITION pos = m_posCurrent;
        m_frames.GetPrev(pos);
        m_posCurrent = pos;
    }
    DrawCurrent(pDC);
}

void CAnimatedPicture::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (!(lpDrawItemStruct->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || m_frames.IsEmpty())
        return;
    const HDC hdc = lpDrawItemStruct->hDC;
    auto* pFirst = static_cast<CDib*>(m_frames.GetHead());
    // A press plays the whole series within this one painting and ends on the first frame, so with
    // three frames OnFrameDrawn gets 1, 2, 3, 1. Nothing here waits between frames. m_posCurrent
    // is neither used nor changed, so any repaint shows the first frame, wherever StepForward or
    // StepBack had stopped.
    if (lpDrawItemStruct->itemState & ODS_SELECTED) {
        int n = 1;
        for (POSITION pos = m_frames.GetHeadPosition(); pos != nullptr; ++n) {
            static_cast<CDib*>(m_frames.GetNext(pos))->Draw(hdc, 0, 0, FALSE);
            OnFrameDrawn(n);
        }
        pFirst->Draw(hdc, 0, 0, FALSE);
        OnFrameDrawn(1);
    } else {
        pFirst->Draw(hdc, 0, 0, FALSE);
    }
}

BOOL CAnimatedPicture::OnEraseBkgnd(CDC* pDC) {
    FillLightGrey(this, pDC);
    return TRUE;
}

void CAnimatedPicture::OnSetFocus(CWnd* pOldWnd) {
    // The picture never keeps the focus: it goes straight back.
    ::SetFocus(pOldWnd ? pOldWnd->GetSafeHwnd() : HWND(0));
}

// ---- Shared small font (labels) ---------------------------------------------------------

CFont* CLabel::GetSmallFont() {
    // Made on first use like the button font, and freed along with it by
    // CDibCaptionButton::DeleteSharedFonts.
    if (g_pSmallFont == nullptr)
        g_pSmallFont = CreateSharedFont("SmallFont");
    return g_pSmallFont;
}
