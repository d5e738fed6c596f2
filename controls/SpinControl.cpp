// The spin control with its numeric field and arrow keys, and the label.
#include "controls/SpinControl.h"

#include <cstdio>
#include <cstdlib>

#include "controls/Draw3d.h"

namespace {

// The width of the arrow keys at the field's right edge, and their picture's size.
constexpr int kArrowWidth = 9;
constexpr int kArrowPictureWidth = 3;
constexpr int kArrowPictureHeight = 2;
// The pause of each step, which paces the repetition while an arrow is held.
constexpr DWORD kStepWaitMs = 30;

void FillLightGrey(CWnd* pWnd, CDC* pDC) {
    CRect rc;
    pWnd->GetClientRect(&rc);
    ::FillRect(pDC->GetSafeHdc(), &rc, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}

// Limits are compared without the sign, so one pair of tests serves both ranges: -5 and 5 both
// count as 5.
int Magnitude(int n) {
    return std::abs(n);
}

} // namespace

// ---- CNumericEdit -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CNumericEdit, CEdit)

// clang-format off
BEGIN_MESSAGE_MAP(CNumericEdit, CEdit)
    ON_WM_CHAR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()
// clang-format on

void CNumericEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // VkKeyScan returns the shift state in the high byte; the mask leaves the key code alone.
    const bool bBackspace = (VkKeyScan(nChar) & 0xFF) == VK_BACK;
    // The place of "-" is not checked here. ReadValue stops at a misplaced one, so "5-3" counts as
    // 5.
    if ((nChar >= '0' && nChar <= '9') || nChar == '-' || bBackspace)
        CEdit::OnChar(nChar, nRepCnt, nFlags);
    else
        MessageBeep(static_cast<UINT>(-1));
}

BOOL CNumericEdit::OnEraseBkgnd(CDC* pDC) {
    FillLightGrey(this, pDC);
    return FALSE;
}

// ---- CSpinArrowButton -------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CSpinArrowButton, CArrowButton)

void CSpinArrowButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    // A change of focus alone draws nothing, as the key has no focus mark.
    if (!(lpDrawItemStruct->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    const HDC hdc = lpDrawItemStruct->hDC;
    const UINT state = lpDrawItemStruct->itemState;
    CRect rc;
    GetClientRect(&rc);
    // SelectClipRgn works with a copy, so the region can be selected again for the pressed key and
    // deleted while the DC is still in use.
    const HRGN hClip = CreateRectRgnIndirect(&rc);
    SelectClipRgn(hdc, hClip);

    CDib* pDib = ((state & ODS_DISABLED) && m_dibGrey.IsValid()) ? &m_dibGrey : &m_dibUp;
    const int x = (rc.Width() - kArrowPictureWidth) / 2;
    const int y = (rc.Height() - kArrowPictureHeight) / 2;
    if (pDib->IsValid())
        pDib->Draw(hdc, x, y, FALSE);
    // The picture is drawn first and then cut out of the clip region; otherwise the fill in
    // DrawRaisedBox would paint over it. In a key 9 wide and 10 high it covers x 3 to 5 and y 4 to
    // 5.
    ExcludeClipRect(hdc, x, y, x + kArrowPictureWidth, y + kArrowPictureHeight);

    // Becomes the face of the key, since DrawRaisedBox fills with the selected brush.
    const HBRUSH hFace = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    const HGDIOBJ hOldBrush = SelectObject(hdc, hFace);
    DrawRaisedBox(hdc, rc.left, rc.top, rc.right, rc.bottom);
    if (state & ODS_SELECTED) {
        // The pressed key shows in inverted colours, picture included.
        SelectClipRgn(hdc, hClip);
        InvertRect(hdc, &rc);
    }
    SelectObject(hdc, hOldBrush);
    DeleteObject(hFace);
    DeleteObject(hClip);
}

// ---- CSpinControl -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CSpinControl, CStatic)

// clang-format off
BEGIN_MESSAGE_MAP(CSpinControl, CStatic)
    ON_WM_CREATE()
    ON_BN_CLICKED(IDC_SPIN_UP, OnUp)
    ON_BN_CLICKED(IDC_SPIN_DOWN, OnDown)
    ON_EN_UPDATE(IDC_SPIN_EDIT, OnEditUpdate)
    ON_WM_SETFOCUS()
    ON_WM_ENABLE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()
// clang-format on

CSpinControl::CSpinControl(int nValue, int nMax, int nMin, BOOL bAllowNegative)
    : m_btnUp("SpinUp"), m_btnDown("SpinDown"), m_nValue(static_cast<INT>(nValue)),
      m_nMax(static_cast<INT>(nMax)), m_nMin(static_cast<INT>(nMin)),
      m_bAllowNegative(bAllowNegative) {
    // Focus that reaches this control goes on to the edit field through OnSetFocus.
    m_btnUp.m_pFocusWnd = this;
    m_btnDown.m_pFocusWnd = this;
}

BOOL CSpinControl::AttachDlgItem(UINT nID, CWnd* pParent) {
    const BOOL bResult = SubclassDlgItem(nID, pParent);
    if (bResult) {
        // The dialog item exists already, so WM_CREATE does not come through OnCreate and the
        // children have to be made here.
        CreateChildren();
        // If the item had the focus before it was subclassed, OnSetFocus did not see it arrive;
        // the field gets it now.
        if (GetFocus() == this && m_edit.m_hWnd != 0)
            m_edit.SetFocus();
    }
    return bResult;
}

void CSpinControl::CreateChildren() {
    // A second call would create the children twice, so an existing field ends it.
    if (m_edit.m_hWnd != 0)
        return;
    CRect rc;
    GetClientRect(&rc);
    // In a client area of 60 x 21 the field takes x 0 to 51 and the arrows 51 to 60, with y 0 to
    // 10 and 10 to 20. Both arrows are equally high; the odd last row shows the background.
    const int W = rc.Width();
    const int H = rc.Height();
    m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, W - kArrowWidth, H), this,
                  IDC_SPIN_EDIT);
    m_btnUp.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(W - kArrowWidth, 0, W, H / 2),
                   this, IDC_SPIN_UP);
    m_btnDown.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                     CRect(W - kArrowWidth, H / 2, W, 2 * (H / 2)), this, IDC_SPIN_DOWN);
    // The field shows its digits in the font the dialog gave the item, not the system
    // font a window created at run time would start with.
    if (const HFONT hFont = static_cast<HFONT>(SendMessage(WM_GETFONT)))
        m_edit.SendMessage(WM_SETFONT, hFont, FALSE);
    ShowValue();
}

void CSpinControl::SetValue(int nValue) {
    // Tests the magnitude only. With limits 0 to 10 and no negatives, a step down from 0 passes as
    // -1; the text change in ShowValue then brings EN_UPDATE, and Validate beeps and sets 0. With
    // limits 1 to 10 a step up from -1 asks for 0 and is refused.
    if (Magnitude(nValue) <= Magnitude(m_nMax) && Magnitude(nValue) >= Magnitude(m_nMin)) {
        m_nValue = static_cast<INT>(nValue);
        ShowValue();
    } else {
        MessageBeep(static_cast<UINT>(-1));
    }
}

int CSpinControl::GetValue() {
    // Typed digits count at once, since the field is read first. Before the field exists the
    // stored value stands.
    if (m_edit.m_hWnd != 0)
        ReadValue();
    return m_nValue;
}

void CSpinControl::ShowValue() {
    // Without a field the value just stays in m_nValue, and CreateChildren shows it later.
    if (m_edit.m_hWnd == 0)
        return;
    char szText[16];
    std::snprintf(szText, sizeof(szText), "%d", static_cast<int>(m_nValue));
    // The edit control sends EN_UPDATE before this returns, so OnEditUpdate and Validate run
    // nested in the call and may change m_nValue.
    m_edit.SetWindowText(szText);
    if (m_edit.m_hWnd != 0)
        m_edit.UpdateWindow();
}

// Skips blanks, takes one optional sign and reads digits up to the first other character. An empty
// field or a lone "-" gives 0. Limits are not checked here; that is the task of Validate.
void CSpinControl::ReadValue() {
    char szText[256];
    m_edit.GetWindowText(szText, 256);
    const char* p = szText;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool bNegative = false;
    if (*p == '-' || *p == '+')
        bNegative = *p++ == '-';
    // 16-bit arithmetic, as the platform's integers: many digits wrap round.
    UINT nValue = 0;
    // In 16 bits 70000 becomes 70000 - 65536 = 4464, and 40000 turns into -25536 once it is stored
    // as a signed value.
    for (; *p >= '0' && *p <= '9'; ++p)
        nValue = static_cast<UINT>(nValue * 10 + static_cast<UINT>(*p - '0'));
    m_nValue = static_cast<INT>(bNegative ? static_cast<UINT>(0u - nValue) : nValue);
}

// Brings the typed value within the limits and writes back each correction with a beep. Each write
// runs this method again through EN_UPDATE; the nesting ends when the shown value passes all three
// tests, which needs m_nMin to be no larger than m_nMax.
void CSpinControl::Validate() {
    ReadValue();
    if (Magnitude(m_nValue) > Magnitude(m_nMax)) {
        MessageBeep(static_cast<UINT>(-1));
        // The sign survives the limit: with m_nMax 10, -50 becomes -10.
        m_nValue = static_cast<INT>(m_nValue < 0 ? -m_nMax : m_nMax);
        ShowValue();
    }
    // An emptied field reads as 0, so with m_nMin 1 it shows 1 at once.
    if (Magnitude(m_nValue) < Magnitude(m_nMin)) {
        MessageBeep(static_cast<UINT>(-1));
        m_nValue = static_cast<INT>(m_nValue < 0 ? -m_nMin : m_nMin);
        ShowValue();
    }
    // Comes last because the limits above keep the sign: with limits 1 to 10, -20 first becomes
    // -10 and then 1.
    if (!m_bAllowNegative && m_nValue < 0) {
        MessageBeep(static_cast<UINT>(-1));
        m_nValue = m_nMin;
        ShowValue();
    }
}

int CSpinControl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    const int nResult = CStatic::OnCreate(lpCreateStruct);
    // A result of -1 makes the creation fail, so no children are made for that window.
    if (nResult != -1)
        CreateChildren();
    return nResult;
}

void CSpinControl::OnUp() {
    WaitMilliseconds(kStepWaitMs);
    // GetValue reads the field first, so a step starts from what was typed. At m_nMax, SetValue
    // beeps and the value stays.
    SetValue(GetValue() + 1);
}

void CSpinControl::OnDown() {
    WaitMilliseconds(kStepWaitMs);
    SetValue(GetValue() - 1);
}

// EN_UPDATE comes before the edit control displays the altered text, so a value out of range is
// replaced early.
void CSpinControl::OnEditUpdate() {
    Validate();
}

void CSpinControl::OnSetFocus(CWnd*) {
    if (m_edit.m_hWnd != 0)
        m_edit.SetFocus();
}

// Disabling a parent does not set the disabled state of its children, so it is passed to each; the
// arrows choose their grey picture by it.
void CSpinControl::OnEnable(BOOL bEnable) {
    if (m_edit.m_hWnd != 0)
        m_edit.EnableWindow(bEnable);
    if (m_btnUp.m_hWnd != 0)
        m_btnUp.EnableWindow(bEnable);
    if (m_btnDown.m_hWnd != 0)
        m_btnDown.EnableWindow(bEnable);
    InvalidateRect(nullptr, FALSE);
    UpdateWindow();
}

BOOL CSpinControl::OnEraseBkgnd(CDC* pDC) {
    FillLightGrey(this, pDC);
    return FALSE;
}

// ---- CLabel -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CLabel, CStatic)

// clang-format off
BEGIN_MESSAGE_MAP(CLabel, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_ENABLE()
END_MESSAGE_MAP()
// clang-format on

CLabel::CLabel(int nFormat) : m_nFormat(nFormat) {
    // The result is not kept: OnPaint asks for the font again and, if it gets null, draws in the
    // DC's own font.
    GetSmallFont();
}

void CLabel::OnPaint() {
    CRect rc;
    GetClientRect(&rc);
    // Holds 255 characters and the terminator; a longer text is cut.
    char szText[256];
    GetWindowText(szText, 256);
    CPaintDC dc(this);
    CFont* pFont = GetSmallFont();
    CFont* pOldFont = pFont ? dc.SelectObject(pFont) : nullptr;
    dc.SetTextColor(IsWindowEnabled() ? RGB(0, 0, 0) : kDarkGrey);
    // Text is drawn on an opaque background, which has to match the grey of OnEraseBkgnd.
    dc.SetBkColor(kLightGrey);
    dc.DrawText(szText, -1, &rc, static_cast<UINT>(m_nFormat) | DT_WORDBREAK | DT_VCENTER);
    if (pOldFont)
        dc.SelectObject(pOldFont);
}

BOOL CLabel::OnEraseBkgnd(CDC* pDC) {
    FillLightGrey(this, pDC);
    return FALSE;
}

void CLabel::OnEnable(BOOL) {
    // The text colour depends on the enabled state, so a change must repaint. No erase is needed,
    // as the same text covers the same pixels.
    InvalidateRect(nullptr, FALSE);
    UpdateWindow();
}
