// CAboutBox: the start-up picture and the About box.
#include "editor/AboutBox.h"

// Shows one picture in two ways: as a bare start-up window that closes by itself, or as a dialog
// with the picture above its OK button. The flag given to the constructor decides which.
// OnInitDialog shapes the window for it, and the input handlers and the timer look at it again to
// see whether to close. The picture is loaded once in the constructor and drawn at each paint.
IMPLEMENT_DYNAMIC(CAboutBox, CDialog)

// clang-format off
BEGIN_MESSAGE_MAP(CAboutBox, CDialog)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_KEYDOWN()
    ON_WM_SYSKEYDOWN()
END_MESSAGE_MAP()
// clang-format on

CAboutBox::CAboutBox(CWnd* pParentWnd, BOOL bSplash)
    : CDialog("AboutRillow", pParentWnd), m_btnOK("ok", 1, TRUE), m_bSplash(bSplash) {
    m_dibPicture.LoadFromResource(AfxGetInstanceHandle(), "About0");
}

CAboutBox::~CAboutBox() {
    // A timer ends with its window, so it is killed only while the window still exists.
    if (m_nTimer && m_hWnd)
        KillTimer(ID_SPLASH_TIMER);
    m_nTimer = 0;
}

BOOL CAboutBox::OnInitDialog() {
    const int cx = GetSystemMetrics(SM_CXDLGFRAME);
    const int cy = GetSystemMetrics(SM_CYDLGFRAME);
    // The button must be attached first: both branches below use m_btnOK to hide or move it.
    m_btnOK.AttachDlgItem(IDOK, this);

    CRect rcWindow;
    GetWindowRect(&rcWindow);
    int nHeight;
    if (m_bSplash) {
        // A bare picture: no caption, no system menu, no button.
        SetWindowLong(GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_DLGFRAME));
        m_btnOK.ShowWindow(SW_HIDE);
        nHeight = 2 * cy + kAboutPictureHeight;
        // A result of 0 means there is no timer; a click or a key still closes the picture.
        m_nTimer = SetTimer(ID_SPLASH_TIMER, kSplashMilliseconds);
    } else {
        // The button goes under the picture, centred.
        CRect rcButton;
        m_btnOK.GetWindowRect(&rcButton);
        ScreenToClient(&rcButton);
        // Left minus right is the negative width, so this is half the space left over: a button 60
        // wide under a picture 300 wide starts at 120.
        const int x = (rcButton.left - rcButton.right + kAboutPictureWidth) / 2;
        m_btnOK.MoveWindow(x, rcButton.top + kAboutPictureHeight, rcButton.Width(),
                           rcButton.Height(), FALSE);
        // The template's own height is kept and the picture's added, just as the button moved down
        // by the same amount.
        nHeight = rcWindow.Height() + kAboutPictureHeight;
    }
    const int nWidth = 2 * cx + kAboutPictureWidth;
    SetWindowPos(nullptr, 0, 0, nWidth, nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    GetWindowRect(&rcWindow);
    // The added height extends downwards. If the bottom now passes the screen's usable height, the
    // window moves to the top edge and keeps its left position.
    if (rcWindow.bottom > GetSystemMetrics(SM_CYFULLSCREEN))
        SetWindowPos(nullptr, rcWindow.left, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_bSplash) {
        // The picture has no control to hold the focus: it takes the keys itself.
        SetFocus();
        // FALSE tells the dialog manager that the focus is already set; with TRUE it would move it
        // to a control.
        return FALSE;
    }
    return TRUE;
}

// A click or a key ends the start-up picture early.
void CAboutBox::EndSplash() {
    if (m_bSplash)
        CDialog::OnOK();
}

// Outside the start-up mode Default passes on the message being handled with its own parameters,
// so the unnamed ones are not missed. The three handlers below do the same.
void CAboutBox::OnLButtonDown(UINT, CPoint) {
    if (m_bSplash)
        EndSplash();
    else
        Default();
}

void CAboutBox::OnRButtonDown(UINT, CPoint) {
    if (m_bSplash)
        EndSplash();
    else
        Default();
}

void CAboutBox::OnKeyDown(UINT, UINT, UINT) {
    if (m_bSplash)
        EndSplash();
    else
        Default();
}

// Alt combinations and F10 arrive here and not in OnKeyDown, so they need their own handler to end
// the picture.
void CAboutBox::OnSysKeyDown(UINT, UINT, UINT) {
    if (m_bSplash)
        EndSplash();
    else
        Default();
}

void CAboutBox::OnPaint() {
    CPaintDC dc(this);
    // The etched line between the picture and the button area.
    CGdiObject* pOldPen = dc.SelectStockObject(BLACK_PEN);
    dc.MoveTo(0, kAboutPictureHeight + 1);
    dc.LineTo(kAboutPictureWidth, kAboutPictureHeight + 1);
    dc.SelectStockObject(WHITE_PEN);
    dc.MoveTo(0, kAboutPictureHeight + 2);
    dc.LineTo(kAboutPictureWidth, kAboutPictureHeight + 2);
    if (pOldPen)
        dc.SelectObject(pOldPen);
    if (m_dibPicture.IsValid())
        m_dibPicture.Draw(&dc, 0, 0, TRUE);
    DrawVersion(dc);
}

// The version line under the title is written here, not drawn into the picture, so it is
// always the build's own (the one that --version and the manual page give).
void CAboutBox::DrawVersion(CDC& dc) {
    CFont font;
    if (!font.CreateFont(-15, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         VARIABLE_PITCH | FF_SWISS, "Arial"))
        return;
    CFont* pOldFont = dc.SelectObject(&font);
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF crOld = dc.SetTextColor(RGB(255, 230, 153));
    const UINT nOldAlign = dc.SetTextAlign(TA_CENTER | TA_BASELINE);
    dc.TextOut(kVersionX, kVersionBaseline, "Version " VANTLE_VERSION);
    dc.SetTextAlign(nOldAlign);
    dc.SetTextColor(crOld);
    dc.SetBkMode(nOldMode);
    if (pOldFont)
        dc.SelectObject(pOldFont);
}

void CAboutBox::OnTimer(UINT nIDEvent) {
    // Other timers of the window must not close it.
    if (nIDEvent != ID_SPLASH_TIMER)
        return;
    Invalidate(FALSE);
    if (m_bSplash)
        CDialog::OnOK();
}

BOOL CAboutBox::OnEraseBkgnd(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))));
    return FALSE;
}
