// Bitmap check boxes and radio buttons.
#include "controls/DibToggleButton.h"

#include "controls/Draw3d.h"

namespace {

constexpr int kTogglePictureWidth = 18;
constexpr int kTogglePictureHeight = 20;
constexpr LRESULT kPushedState = 0x0004; // BM_GETSTATE: pressed

} // namespace

// ---- CDibToggleButton -------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDibToggleButton, CDibCaptionButton)

// clang-format off
BEGIN_MESSAGE_MAP(CDibToggleButton, CDibCaptionButton)
    ON_WM_SETFOCUS()
    ON_MESSAGE(WM_CLEARSTATE, OnClearState)
END_MESSAGE_MAP()
// clang-format on

CDibToggleButton::CDibToggleButton(LPCSTR lpszBaseName) : CDibCaptionButton(lpszBaseName, FALSE) {
    LoadPicture(m_dibChecked, lpszBaseName, "E");
}

void CDibToggleButton::SetChecked(BOOL bChecked) {
    m_bChecked = bChecked ? 1 : 0;
    if (m_hWnd != 0)
        InvalidateRect(nullptr, FALSE);
}

void CDibToggleButton::ComputeLayout(int H, CSize sizeCaption, CPoint& ptPicture,
                                     CRect& rcCaption) {
    const int y = (H - sizeCaption.cy) / 2;
    rcCaption.SetRect(kTogglePictureWidth + 2, y, kTogglePictureWidth + 2 + sizeCaption.cx,
                      y + sizeCaption.cy);
    ptPicture = CPoint(0, (H - kTogglePictureHeight) / 2);
}

void CDibToggleButton::Layout() {
    if (m_hWnd == 0)
        return;
    CClientDC dc(this);
    CFont* pFont = GetButtonFont();
    CFont* pOldFont = pFont ? dc.SelectObject(pFont) : nullptr;
    CRect rc;
    GetClientRect(&rc);
    char szText[256];
    GetWindowText(szText, 256);
    ComputeLayout(rc.Height(), MeasureCaption(dc, szText, rc.Width()), m_ptPicture, m_rcCaption);
    if (pOldFont)
        dc.SelectObject(pOldFont);
}

void CDibToggleButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (!(lpDrawItemStruct->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS)))
        return;
    const HDC hdc = lpDrawItemStruct->hDC;
    const UINT state = lpDrawItemStruct->itemState;
    CRect rc;
    GetClientRect(&rc);
    CDib* pDib = BeginStateDrawing(hdc, state);
    if (!pDib)
        pDib = (m_bChecked == 1 && m_dibChecked.IsValid()) ? &m_dibChecked : &m_dibUp;
    if (pDib->IsValid())
        pDib->Draw(hdc, m_ptPicture.x, m_ptPicture.y, FALSE);
    ExcludeClipRect(hdc, m_ptPicture.x, m_ptPicture.y, kTogglePictureWidth,
                    m_ptPicture.y + kTogglePictureHeight);

    CFont* pFont = GetButtonFont();
    const HGDIOBJ hOldFont = pFont ? SelectObject(hdc, pFont->GetSafeHandle()) : HGDIOBJ(0);
    SetBkColor(hdc, kLightGrey);
    char szText[256];
    GetWindowText(szText, 256);
    CRect rcText = m_rcCaption;
    DrawText(hdc, szText, -1, &rcText, DT_SINGLELINE | DT_NOCLIP);
    ExcludeClipRect(hdc, m_rcCaption.left, m_rcCaption.top, m_rcCaption.right, m_rcCaption.bottom);
    if (hOldFont)
        SelectObject(hdc, hOldFont);

    const HBRUSH hFace = CreateSolidBrush(kLightGrey);
    FillRect(hdc, &rc, hFace);
    DeleteObject(hFace);

    CRect rcFocus(kTogglePictureWidth + 1, 0, m_rcCaption.right + 2, rc.Height());
    if (state & ODS_FOCUS)
        DrawFocusRect(hdc, &rcFocus);
    else
        FrameRect(hdc, &rcFocus, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}

void CDibToggleButton::OnSetFocus(CWnd* pOldWnd) {
    // A toggle never takes the dialog's default role.
    CWnd::OnSetFocus(pOldWnd);
}

LRESULT CDibToggleButton::OnClearState(WPARAM, LPARAM) {
    return 0;
}

// ---- CDibCheckBox -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDibCheckBox, CDibToggleButton)

// clang-format off
BEGIN_MESSAGE_MAP(CDibCheckBox, CDibToggleButton)
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYUP()
END_MESSAGE_MAP()
// clang-format on

// The box toggles only when the button's own processing is about to complete a press of
// it (and then tells the dialog), so that the picture, the notification and the dialog's
// copy of the option change together: a release that began elsewhere changes nothing.
BOOL CDibCheckBox::PressCompletes(BOOL bMouse) {
    const BOOL bPushed = (SendMessage(BM_GETSTATE) & kPushedState) != 0;
    const BOOL bCaptured = ::GetCapture() == m_hWnd; // a mouse press holds the capture
    return bPushed && (bMouse ? bCaptured : !bCaptured);
}

void CDibCheckBox::OnLButtonUp(UINT nFlags, CPoint point) {
    CRect rc;
    GetClientRect(&rc);
    if (rc.PtInRect(point) && PressCompletes(TRUE))
        Toggle();
    CDibToggleButton::OnLButtonUp(nFlags, point);
}

void CDibCheckBox::OnLButtonDblClk(UINT nFlags, CPoint point) {
    // The second click of a quick pair is a click like the first: the button takes it as a
    // press, and its release toggles once and tells the parent. Toggling here as well made
    // that release undo it, so the second click seemed to do nothing, and an owner-drawn
    // button's double-click notification left the parent's dependent controls stale.
    DefWindowProc(WM_LBUTTONDOWN, nFlags, MAKELONG(point.x, point.y));
}

void CDibCheckBox::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_SPACE && PressCompletes(FALSE))
        Toggle();
    CDibToggleButton::OnKeyUp(nChar, nRepCnt, nFlags);
}

// ---- CDibRadioButton --------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDibRadioButton, CDibToggleButton)

// clang-format off
BEGIN_MESSAGE_MAP(CDibRadioButton, CDibToggleButton)
    ON_WM_SETFOCUS()
    ON_WM_LBUTTONUP()
    ON_MESSAGE(WM_CLEARSTATE, OnClearState)
END_MESSAGE_MAP()
// clang-format on

void CDibRadioButton::OnSetFocus(CWnd* pOldWnd) {
    const BOOL bNewlyChecked = m_bChecked != 1;
    m_bChecked = TRUE;
    const HWND hWnd = m_hWnd;
    const HWND hDlg = ::GetParent(hWnd);
    if (hDlg != 0) {
        // Every other window of the group hears it, whatever its class; a walk that
        // never comes back (a group without this window) stops at the first repeat.
        HWND hFirst = 0;
        for (HWND h = GetNextDlgGroupItem(hDlg, hWnd, TRUE); h != 0 && h != hWnd && h != hFirst;
             h = GetNextDlgGroupItem(hDlg, h, TRUE)) {
            if (hFirst == 0)
                hFirst = h;
            ::SendMessage(h, WM_CLEARSTATE, 0, 0);
        }
    }
    CWnd::OnSetFocus(pOldWnd);
    // A choice the dialog has not heard of (the arrow keys, Tab, a mnemonic) is told as a
    // click is, or the dialog would keep and save the old one. A mouse press holds the
    // capture here; its release tells.
    if (bNewlyChecked && ::IsWindow(hWnd)) {
        if (::GetCapture() == hWnd)
            m_bCheckedByPress = TRUE;
        else
            NotifyClicked();
    }
}

void CDibRadioButton::OnLButtonUp(UINT nFlags, CPoint point) {
    const BOOL bPending = m_bCheckedByPress;
    m_bCheckedByPress = FALSE;
    const BOOL bClicks = (SendMessage(BM_GETSTATE) & kPushedState) != 0;
    const HWND hWnd = m_hWnd;
    CDibToggleButton::OnLButtonUp(nFlags, point);
    // A press that checked the button but was released outside it still chose it.
    if (bPending && !bClicks && ::IsWindow(hWnd))
        NotifyClicked();
}

void CDibRadioButton::NotifyClicked() {
    const HWND hDlg = ::GetParent(m_hWnd);
    if (hDlg != 0)
        ::SendMessage(hDlg, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()),
                      MAKELONG(m_hWnd, BN_CLICKED));
}

LRESULT CDibRadioButton::OnClearState(WPARAM, LPARAM) {
    m_bChecked = FALSE;
    if (m_dibUp.IsValid()) {
        CClientDC dc(this);
        m_dibUp.Draw(&dc, m_ptPicture.x, m_ptPicture.y, FALSE);
    }
    return 0;
}
