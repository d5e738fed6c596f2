// CBackdropPreview and CMovieFrame: the miniature screen of the Choose Backdrop dialog.
#include "backdrops/BackdropPreview.h"

#include <algorithm>

#include <scrnsave.h>

#include "controls/Draw3d.h"

namespace {

constexpr UINT kFrameId = 103;
constexpr DWORD kFrameStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | SS_CENTER;
constexpr int kAreaWidth = 640; // the area that frame positions are measured in
constexpr int kAreaHeight = 480;
constexpr int kKeyStep = 4; // preview pixels per arrow key
constexpr UINT kIdsMovie = 362;

// n times a preview scale, truncated toward zero. The product is formed in extended
// precision: a scale such as 224 / 640 lies just below 0.35, and 320 times it must stay
// below 112 as it did where the frame's numbers were first worked out, while a double
// product rounds up to 112.
int Scaled(double scale, int n) {
    return static_cast<int>(static_cast<long double>(scale) * n);
}

} // namespace

// ---- CMovieFrame --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMovieFrame, CStatic)

// clang-format off
BEGIN_MESSAGE_MAP(CMovieFrame, CStatic)
    ON_WM_PAINT()
    ON_WM_GETDLGCODE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_NCHITTEST()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_DESTROY()
END_MESSAGE_MAP()
// clang-format on

CSize CMovieFrame::ComputeSize(double scaleX, double scaleY, BOOL bSmall) {
    const int cx = bSmall ? 160 : 320;
    const int cy = bSmall ? 120 : 240;
    return CSize(Scaled(scaleX, cx), Scaled(scaleY, cy));
}

CMovieFrame::CMovieFrame(int cxScreen, int cyScreen, CBackdropPreview* pPreview)
    : m_pPreview(pPreview) {
    CRect rc;
    pPreview->GetClientRect(&rc);
    m_scaleX = static_cast<double>(rc.Width()) / cxScreen;
    m_scaleY = static_cast<double>(rc.Height()) / cyScreen;
    // The halving is an integer one; the products truncate toward zero.
    m_ptOrigin = CPoint(Scaled(m_scaleX, static_cast<INT>((cxScreen - kAreaWidth) / 2)),
                        Scaled(m_scaleY, static_cast<INT>((cyScreen - kAreaHeight) / 2)));
    const BOOL bSmall = static_cast<INT>(GetPrivateProfileInt(szAppName, "Small", 0, szIniFile));
    m_size = ComputeSize(m_scaleX, m_scaleY, bSmall);
    Create("", kFrameStyle, CRect(0, 0, m_size.cx, m_size.cy), pPreview, kFrameId);
}

void CMovieFrame::SetPosition(int x, int y) {
    const int px = Scaled(m_scaleX, x) + m_ptOrigin.x;
    const int py = Scaled(m_scaleY, y) + m_ptOrigin.y;
    SetWindowPos(nullptr, px, py, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CPoint CMovieFrame::TopLeft() const {
    CRect rc;
    GetWindowRect(&rc);
    CPoint pt(rc.left, rc.top);
    m_pPreview->ScreenToClient(&pt);
    return pt;
}

CPoint CMovieFrame::GetPosition() const {
    const CPoint pt = TopLeft();
    return CPoint(static_cast<int>((pt.x - m_ptOrigin.x) / m_scaleX) + 3,
                  static_cast<int>((pt.y - m_ptOrigin.y) / m_scaleY) + 3);
}

CPoint CMovieFrame::ToPreview(CPoint ptFrame) const {
    POINT pt = ptFrame;
    MapWindowPoints(m_hWnd, m_pPreview->m_hWnd, &pt, 1);
    return CPoint(pt);
}

BOOL CMovieFrame::FitsAt(CPoint pt) const {
    CRect rc;
    m_pPreview->GetClientRect(&rc);
    return pt.x >= 0 && pt.y >= 0 && pt.x + m_size.cx <= rc.right && pt.y + m_size.cy <= rc.bottom;
}

void CMovieFrame::DrawOutline(CPoint pt) {
    CClientDC dc(m_pPreview);
    const CRect rc(pt.x, pt.y, pt.x + m_size.cx, pt.y + m_size.cy);
    dc.DrawFocusRect(&rc);
}

void CMovieFrame::OnPaint() {
    CPaintDC dc(this);
    if (m_bMoving)
        return; // the outline stands for the frame until the move ends
    char szFace[256];
    GetPrivateProfileString("Buttons", "SmallFont", "Arial", szFace, sizeof szFace, "control.ini");
    const BYTE nCharSet =
        GetPrivateProfileInt("Buttons", "IsJapanese", 0, "control.ini") != 0 ? 128 : 0;
    CFont font;
    const BOOL bFont = font.CreateFont(-11, 0, 0, 0, 400, 0, 0, 0, nCharSet, 3, 2, 1, 0x16, szFace);
    CFont* pOldFont = bFont ? dc.SelectObject(&font) : nullptr;
    CGdiObject* pOldBrush = dc.SelectStockObject(LTGRAY_BRUSH);
    dc.SetBkColor(RGB(192, 192, 192));

    CRect rc;
    GetClientRect(&rc);
    if (CWnd::GetFocus() == this) {
        DrawDefaultBox(dc, rc.left, rc.top, rc.right, rc.bottom);
        dc.SetTextColor(RGB(255, 0, 0));
    } else {
        DrawRaisedBox(dc, rc.left, rc.top, rc.right, rc.bottom);
        dc.SetTextColor(RGB(0, 0, 0));
    }
    CString text;
    text.LoadString(kIdsMovie);
    dc.DrawText(text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

    if (pOldBrush)
        dc.SelectObject(pOldBrush);
    if (pOldFont)
        dc.SelectObject(pOldFont);
}

UINT CMovieFrame::OnGetDlgCode() {
    return static_cast<UINT>(DLGC_WANTARROWS);
}

void CMovieFrame::OnSetFocus(CWnd*) {
    Invalidate(FALSE);
}

void CMovieFrame::OnKillFocus(CWnd*) {
    // The dialog closing (Enter, Escape) or the focus moving on ends a move under way.
    CancelMove();
    Invalidate(FALSE);
}

void CMovieFrame::OnDestroy() {
    CancelMove();
    Default();
}

void CMovieFrame::CancelMove() {
    if (!m_bMoving)
        return;
    // However a drag ends, the cursor is free again and the capture let go: a confinement
    // left behind would trap every later click in the closed dialog's preview.
    ClipCursor(nullptr);
    if (::IsWindow(m_pPreview->m_hWnd))
        DrawOutline(m_ptTrack);
    m_bMoving = FALSE;
    if (GetCapture() == this)
        ReleaseCapture();
}

CPoint CMovieFrame::Clamped(CPoint pt) const {
    CRect rc;
    m_pPreview->GetClientRect(&rc);
    pt.x = std::max(0, std::min<int>(pt.x, rc.right - m_size.cx));
    pt.y = std::max(0, std::min<int>(pt.y, rc.bottom - m_size.cy));
    return pt;
}

UINT CMovieFrame::OnNcHitTest(CPoint) {
    return HTCLIENT;
}

void CMovieFrame::OnLButtonDown(UINT, CPoint point) {
    m_ptGrab = point;
    const CPoint ptTopLeft = ToPreview(point) - CSize(m_ptGrab.x, m_ptGrab.y);
    // Keep the cursor where the whole frame stays inside the preview.
    CRect rcClip;
    m_pPreview->GetClientRect(&rcClip);
    m_pPreview->ClientToScreen(&rcClip);
    rcClip.left += m_ptGrab.x;
    rcClip.top += m_ptGrab.y;
    rcClip.right -= m_size.cx - m_ptGrab.x;
    rcClip.bottom -= m_size.cy - m_ptGrab.y;
    ClipCursor(&rcClip);
    DrawOutline(ptTopLeft);
    m_ptTrack = ptTopLeft;
    SetCapture();
    SetFocus();
    m_bMoving = TRUE;
    Default();
}

void CMovieFrame::OnMouseMove(UINT, CPoint point) {
    if (m_bMoving && GetCapture() == this) {
        const CPoint pt = Clamped(ToPreview(point) - CSize(m_ptGrab.x, m_ptGrab.y));
        DrawOutline(m_ptTrack);
        DrawOutline(pt);
        m_ptTrack = pt;
    }
    Default();
}

void CMovieFrame::OnLButtonUp(UINT, CPoint point) {
    if (m_bMoving && GetCapture() == this) {
        // A release queued before the press was handled lies where the confinement did
        // not reach yet: the frame still stays inside the preview.
        const CPoint pt = Clamped(ToPreview(point) - CSize(m_ptGrab.x, m_ptGrab.y));
        ClipCursor(nullptr);
        DrawOutline(m_ptTrack);
        SetWindowPos(nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_bMoving = FALSE;
        Invalidate(FALSE);
        UpdateWindow();
        ReleaseCapture();
    }
    Default();
}

void CMovieFrame::OnKeyDown(UINT nChar, UINT, UINT) {
    if (!m_bMoving)
        m_ptTrack = TopLeft();
    CPoint pt = m_ptTrack;
    switch (nChar) {
    case VK_LEFT:
        pt.x -= kKeyStep;
        break;
    case VK_UP:
        pt.y -= kKeyStep;
        break;
    case VK_RIGHT:
        pt.x += kKeyStep;
        break;
    case VK_DOWN:
        pt.y += kKeyStep;
        break;
    default:
        MessageBeep(static_cast<UINT>(-1));
        return;
    }
    if (!FitsAt(pt))
        return;
    if (m_bMoving)
        DrawOutline(m_ptTrack);
    DrawOutline(pt);
    m_ptTrack = pt;
    m_bMoving = TRUE;
}

void CMovieFrame::OnKeyUp(UINT, UINT, UINT) {
    // A mouse drag under way ends at its own button release.
    if (!m_bMoving || GetCapture() == this)
        return;
    DrawOutline(m_ptTrack);
    SetWindowPos(nullptr, m_ptTrack.x, m_ptTrack.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_bMoving = FALSE;
    Invalidate(FALSE);
    UpdateWindow();
}

// ---- CBackdropPreview ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CBackdropPreview, CStatic)

// clang-format off
BEGIN_MESSAGE_MAP(CBackdropPreview, CStatic)
    ON_WM_PAINT()
    ON_WM_SETFOCUS()
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()
// clang-format on

CBackdropPreview::CBackdropPreview()
    : m_cxScreen(GetSystemMetrics(SM_CXSCREEN)), m_cyScreen(GetSystemMetrics(SM_CYSCREEN)) {}

CBackdropPreview::~CBackdropPreview() {
    delete m_pFrame;
    m_dib.Free();
}

void CBackdropPreview::CreateFrame() {
    delete m_pFrame;
    m_pFrame = new CMovieFrame(m_cxScreen, m_cyScreen, this);
    if (m_pFrame->m_hWnd == 0) {
        delete m_pFrame;
        m_pFrame = nullptr;
    }
}

void CBackdropPreview::LoadPicture(LPCSTR lpszPath, BOOL bTiled, int x, int y, BOOL bUseSaved) {
    m_bTiled = bTiled;
    m_dib.Free();
    if (lpszPath && *lpszPath)
        m_dib.LoadFromFile(lpszPath);
    if (bUseSaved) {
        const INT nX =
            static_cast<INT>(GetPrivateProfileInt(szAppName, "BackgroundX", -1, szIniFile));
        const INT nY =
            static_cast<INT>(GetPrivateProfileInt(szAppName, "BackgroundY", -1, szIniFile));
        if (nX != -1)
            x = nX;
        if (nY != -1)
            y = nY;
    }
    if (m_pFrame)
        m_pFrame->SetPosition(x, y);
    Invalidate(FALSE);
    if (m_dib.IsValid())
        m_szNotPicture[0] = '\0';
    else if (!bUseSaved && lpszPath && *lpszPath)
        ReportNotPicture(lpszPath);
}

void CBackdropPreview::ReportNotPicture(LPCSTR lpszPath) {
    OFSTRUCT of{};
    // A path still being typed names no file: only a real file that fails is reported.
    if (OpenFile(lpszPath, &of, OF_EXIST) == HFILE_ERROR || lstrcmpi(lpszPath, m_szNotPicture) == 0)
        return;
    lstrcpyn(m_szNotPicture, lpszPath, sizeof m_szNotPicture);
    char text[512];
    wsprintf(text, "%s is not a picture that can be shown.\n\nChoose a BMP, PNG or JPEG file.",
             lpszPath);
    UpdateWindow(); // the black preview behind the box
    CWnd* pDialog = GetParent();
    ::MessageBox(pDialog ? pDialog->m_hWnd : m_hWnd, text, "Choose Backdrop",
                 MB_OK | MB_ICONEXCLAMATION);
}

void CBackdropPreview::SetTiled(BOOL bTiled) {
    m_bTiled = bTiled;
    Invalidate(FALSE);
}

CPoint CBackdropPreview::GetFramePosition() const {
    return m_pFrame ? m_pFrame->GetPosition() : CPoint(0, 0);
}

CSize CBackdropPreview::ScaledSize(int cxClient, int cyClient, int cxScreen, int cyScreen,
                                   int cxPicture, int cyPicture) {
    int w = static_cast<int>(static_cast<double>(cxClient) / cxScreen * cxPicture);
    int h = static_cast<int>(static_cast<double>(cyClient) / cyScreen * cyPicture);
    return CSize(w < 1 ? 1 : w, h < 1 ? 1 : h);
}

void CBackdropPreview::OnPaint() {
    CPaintDC dc(this);
    const HCURSOR hOldCursor = SetCursor(LoadCursor(0, IDC_WAIT));
    CRect rc;
    GetClientRect(&rc);
    CBrush black;
    black.CreateSolidBrush(RGB(0, 0, 0));
    dc.FillRect(&rc, &black);

    if (m_dib.IsValid()) {
        const CSize size =
            ScaledSize(rc.Width(), rc.Height(), m_cxScreen, m_cyScreen,
                       static_cast<int>(m_dib.m_nWidth), static_cast<int>(m_dib.Rows()));
        const int w = size.cx;
        const int h = size.cy;
        if (m_bTiled) {
            // Only the tiles that touch the rectangle being repainted.
            const RECT& rcPaint = dc.m_ps.rcPaint;
            for (int y = 0; y < rc.Height(); y += h)
                for (int x = 0; x < rc.Width(); x += w)
                    if (x + w >= rcPaint.left && x < rcPaint.right && y + h >= rcPaint.top &&
                        y < rcPaint.bottom)
                        m_dib.StretchDraw(&dc, x, y, w, h, TRUE);
        } else {
            m_dib.StretchDraw(&dc, (rc.Width() - w) / 2, (rc.Height() - h) / 2, w, h, TRUE);
        }
    }
    SetCursor(hOldCursor);
}

void CBackdropPreview::OnSetFocus(CWnd*) {
    if (m_pFrame)
        m_pFrame->SetFocus();
}

UINT CBackdropPreview::OnGetDlgCode() {
    return static_cast<UINT>(DLGC_UNDEFPUSHBUTTON);
}
