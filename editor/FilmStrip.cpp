// CFilmStrip: geometry, selection frames, focus notifications, the drag loop and the list
// operations shared by the library strip and the reel strip.
#include "editor/FilmStrip.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "classlib/winapp.h"
#include "editor/PreviewWnd.h"
#include "reels/Library.h"
#include "reels/Movie.h"
#include "resources/strips.h"
#include "settings/Settings.h"

#include "pictures/Dib.h"

IMPLEMENT_DYNAMIC(CFilmStrip, CWnd)

// clang-format off
BEGIN_MESSAGE_MAP(CFilmStrip, CWnd)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_PAINT()
    ON_WM_GETDLGCODE()
    ON_WM_ERASEBKGND()
    ON_WM_QUERYNEWPALETTE()
END_MESSAGE_MAP()
// clang-format on

namespace {

// Distance (horizontal plus vertical) the pointer must move before a drag shows a cursor.
constexpr int kDragThreshold = 10;

// A DOS path in the form two names of one file share: upper case, '/' as '\', "." and
// ".." segments resolved. Paths that differ only in such spelling name the same file.
void CanonicalPath(LPCSTR lpszPath, char* lpszOut, size_t cbOut) {
    char buf[260];
    std::snprintf(buf, sizeof buf, "%s", lpszPath ? lpszPath : "");
    AnsiUpper(buf);
    for (char* p = buf; *p; ++p) {
        if (*p == '/') {
            *p = '\\';
        }
    }
    // Split into segments after an optional "X:" and a leading '\'.
    std::string prefix;
    const char* p = buf;
    if (p[0] && p[1] == ':') {
        prefix.assign(p, 2);
        p += 2;
    }
    if (*p == '\\') {
        prefix += '\\';
        ++p;
    }
    std::string segments[130];
    int n = 0;
    while (*p) {
        const char* end = std::strchr(p, '\\');
        std::string seg = end ? std::string(p, end) : std::string(p);
        if (seg == "..") {
            if (n > 0) {
                --n;
            }
        } else if (!seg.empty() && seg != "." && n < 130) {
            segments[n++] = seg;
        }
        if (!end) {
            break;
        }
        p = end + 1;
    }
    std::string out = prefix;
    for (int i = 0; i < n; ++i) {
        if (i) {
            out += '\\';
        }
        out += segments[i];
    }
    std::snprintf(lpszOut, cbOut, "%s", out.c_str());
}

// The picture file of a clip: the same drive, directory and name with the extension .bmp.
// False when the result does not fit: a cut name could name another file.
bool PicturePath(LPCSTR lpszPath, char* lpszOut, size_t cbOut) {
    char buf[260];
    std::snprintf(buf, sizeof buf, "%s", lpszPath ? lpszPath : "");
    char* name = std::strrchr(buf, '\\');
    name = name ? name + 1 : (buf[0] && buf[1] == ':' ? buf + 2 : buf);
    char* dot = std::strrchr(name, '.');
    if (dot) {
        *dot = '\0';
    }
    int n = std::snprintf(lpszOut, cbOut, "%s.bmp", buf);
    return n > 0 && static_cast<size_t>(n) < cbOut;
}

BOOL SamePath(LPCSTR a, LPCSTR b) {
    char ca[260], cb[260];
    CanonicalPath(a, ca, sizeof ca);
    CanonicalPath(b, cb, sizeof cb);
    return lstrcmpi(ca, cb) == 0;
}

// Whether a clip's files may go with its last reel entry: only on a fixed disk. A clip on
// the CD-ROM (or a floppy or network drive) is the user's source, not the program's copy,
// and deleting a reel entry must never erase it there.
bool OnFixedDrive(LPCSTR lpszPath) {
    if (!lpszPath[0] || lpszPath[1] != ':') {
        return true; // the current drive, the program's own disk
    }
    const int letter = std::toupper(static_cast<unsigned char>(lpszPath[0]));
    return letter >= 'A' && letter <= 'Z' &&
           GetDriveType(static_cast<INT>(letter - 'A')) == DRIVE_FIXED;
}

} // namespace

CFilmStrip::CFilmStrip(int nRows, int nCols)
    : m_nRows(static_cast<INT>(nRows)), m_nCols(static_cast<INT>(nCols)) {}

CFilmStrip::~CFilmStrip() {
    // The window goes first, so that no message reaches the strip without its list.
    if (m_hWnd) {
        DestroyWindow();
    }
    delete m_pList;
    m_pList = nullptr;
}

// ---- Virtual operations: the base shows nothing ----------------------------------------------

int CFilmStrip::HitTest(CPoint) {
    return -1;
}
void CFilmStrip::GetItemPos(int, CPoint& point) {
    point = CPoint(0, 0);
}
void CFilmStrip::EnsureVisible() {}
void CFilmStrip::Draw(CDC*) {}
void CFilmStrip::SetPath(LPCSTR) {}
void CFilmStrip::View() {}

// ---- Helpers ---------------------------------------------------------------------------------

int CFilmStrip::GetCount() const {
    return m_pList ? m_pList->GetCount() : 0;
}

CMovie* CFilmStrip::GetClipAt(int nIndex) {
    if (!m_pList || nIndex < 0 || nIndex >= m_pList->GetCount()) {
        return nullptr;
    }
    POSITION pos = m_pList->FindIndex(nIndex);
    return pos ? m_pList->GetMovieAt(pos) : nullptr;
}

CMovie* CFilmStrip::GetSelectedClip() {
    return GetClipAt(m_nSel);
}

CRect CFilmStrip::GetFrameRect(int nIndex) {
    CPoint pt;
    GetItemPos(nIndex, pt);
    return CRect(pt.x - kCellBorder, pt.y - kCellBorder, pt.x + kPictureWidth + kCellBorder,
                 pt.y + kPictureHeight + kCellBorder);
}

void CFilmStrip::FillFrame(CDC* pDC, int nIndex, CBrush* pBrush, BOOL bExcludeFrame) {
    CPoint pt;
    GetItemPos(nIndex, pt);
    pDC->ExcludeClipRect(pt.x, pt.y, pt.x + kPictureWidth, pt.y + kPictureHeight);
    CRect rcFrame = GetFrameRect(nIndex);
    pDC->FillRect(&rcFrame, pBrush);
    if (bExcludeFrame) {
        pDC->ExcludeClipRect(&rcFrame);
    }
}

CBrush* CFilmStrip::GetSelectionBrush(CBrush& brSolid) {
    if (m_bActive) {
        brSolid.CreateSolidBrush(kSelectionColour);
        return &brSolid;
    }
    return CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}

void CFilmStrip::Notify(UINT nCode) {
    CWnd* pParent = GetParent();
    if (pParent) {
        pParent->SendMessage(WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()),
                             static_cast<LPARAM>(MAKELONG(m_hWnd, nCode)));
    }
}

BOOL CFilmStrip::ClipFileExists(LPCSTR lpszPath) {
    if (!lpszPath || !*lpszPath) {
        return FALSE;
    }
    OFSTRUCT of{};
    return OpenFile(lpszPath, &of, OF_EXIST) != HFILE_ERROR;
}

CWnd* CFilmStrip::FindDropTarget(CPoint ptScreen) {
    CWnd* pParent = GetParent();
    if (!pParent) {
        return nullptr;
    }
    POINT pt = ptScreen;
    pParent->ScreenToClient(&pt);
    HWND hTarget = ChildWindowFromPoint(pParent->m_hWnd, pt);
    return hTarget ? CWnd::FromHandle(hTarget) : nullptr;
}

// ---- Selection -------------------------------------------------------------------------------

void CFilmStrip::SelectItem(int nIndex) {
    if (nIndex == m_nSel) {
        return;
    }
    CClientDC dc(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    CRgn rgn;
    rgn.CreateRectRgnIndirect(&rcClient);
    dc.SelectClipRgn(&rgn);
    // Without a selection there is no old frame; (0, 0) would cut into the first cell.
    if (m_nSel >= 0) {
        FillFrame(&dc, m_nSel, &m_brBack, FALSE);
    }
    CBrush brSel(kSelectionColour);
    FillFrame(&dc, nIndex, &brSel, FALSE);
    m_nSel = static_cast<INT>(nIndex);
}

void CFilmStrip::DrawSelection(BOOL bActive) {
    CClientDC dc(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    CRgn rgn;
    rgn.CreateRectRgnIndirect(&rcClient);
    dc.SelectClipRgn(&rgn);
    if (GetCount() == 0) {
        if (!bActive) {
            Invalidate(FALSE);
        }
        return;
    }
    CBrush brSel;
    CBrush* pBrush = nullptr;
    if (bActive) {
        brSel.CreateSolidBrush(kSelectionColour);
        pBrush = &brSel;
    } else {
        pBrush = CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    }
    FillFrame(&dc, m_nSel < 0 ? 0 : m_nSel, pBrush, FALSE);
}

void CFilmStrip::StepSelection(UINT nKey) {
    const int nCount = GetCount();
    if (nCount == 0 || (nKey != VK_LEFT && nKey != VK_RIGHT)) {
        MessageBeep(0xFFFF);
        return;
    }
    int i = nKey == VK_LEFT ? m_nSel - 1 : m_nSel + 1;
    if (i < 0) {
        i = nCount - 1;
    } else if (i >= nCount) {
        i = 0;
    }
    SelectOrScrollTo(i);
}

void CFilmStrip::SelectOrScrollTo(int nIndex) {
    CRect rcFrame = GetFrameRect(nIndex);
    CRect rcClient;
    GetClientRect(&rcClient);
    POINT tl{rcFrame.left, rcFrame.top};
    POINT br{rcFrame.right, rcFrame.bottom};
    if (PtInRect(&rcClient, tl) && PtInRect(&rcClient, br)) {
        SelectItem(nIndex);
    } else {
        m_nSel = static_cast<INT>(nIndex);
        EnsureVisible();
    }
}

UINT CFilmStrip::RealizeStripPalette() {
    if (GetCount() == 0) {
        return 0;
    }
    LPLOGPALETTE lpPal = nullptr;
    for (POSITION pos = m_pList->GetHeadPosition(); pos && !lpPal;) {
        CMovie* pClip = m_pList->GetMovieAt(pos);
        m_pList->GetNext(pos);
        if (pClip && pClip->m_pPicture && pClip->m_pPicture->IsValid()) {
            lpPal = pClip->m_pPicture->GetLogPalette();
        }
    }
    if (!lpPal) {
        return 0;
    }
    CPalette pal;
    pal.CreatePalette(lpPal);
    HGLOBAL hPal = GlobalHandle(lpPal);
    GlobalUnlock(hPal);
    GlobalFree(hPal);

    pal.UnrealizeObject();
    CClientDC dc(this);
    CPalette* pOld = dc.SelectPalette(&pal, FALSE);
    UINT n = dc.RealizePalette();
    if (pOld) {
        dc.SelectPalette(pOld, FALSE);
    }
    if (n != 0) {
        Invalidate(FALSE);
    }
    return n;
}

// ---- Messages --------------------------------------------------------------------------------

void CFilmStrip::OnSetFocus(CWnd*) {
    Default();
    Notify(SN_SETFOCUS);
}

void CFilmStrip::OnKillFocus(CWnd*) {
    Default();
    Notify(SN_KILLFOCUS);
}

void CFilmStrip::OnLButtonDown(UINT, CPoint point) {
    if (GetFocus() != this) {
        SetFocus();
    }
    int i = HitTest(point);
    if (i < 0) {
        return;
    }
    SelectItem(i);
    SetCapture();
    m_bDragging = TRUE;
    m_ptDragStart = point;
}

void CFilmStrip::OnMouseMove(UINT, CPoint point) {
    if (!m_bDragging) {
        return;
    }
    int dx = point.x - m_ptDragStart.x;
    int dy = point.y - m_ptDragStart.y;
    if ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) <= kDragThreshold) {
        return;
    }
    POINT pt = point;
    ClientToScreen(&pt);
    CWnd* pTarget = FindDropTarget(CPoint(pt));
    BOOL bAccepts = pTarget && pTarget->SendMessage(WM_STRIP_CANDROP, 0, 0) != 0;
    SetCursor(LoadCursor(AfxGetInstanceHandle(), bAccepts ? "REEL" : "Stop"));
}

void CFilmStrip::OnLButtonUp(UINT, CPoint point) {
    if (!m_bDragging) {
        return;
    }
    SetCursor(LoadCursor(0, IDC_ARROW));
    ReleaseCapture();
    POINT pt = point;
    ClientToScreen(&pt);
    CWnd* pTarget = FindDropTarget(CPoint(pt));
    CMovie* pClip = GetSelectedClip();
    // The drag is over before the receiver runs: a drop on View runs a whole preview, and
    // mouse moves meanwhile must not show drag cursors.
    m_bDragging = FALSE;
    if (pClip && pTarget && pTarget->SendMessage(WM_STRIP_CANDROP, 0, 0) != 0) {
        auto* pDrop = new STRIPDROP;
        pDrop->cbSize = kStripDropSize;
        pDrop->pt = pt;
        pTarget->ScreenToClient(&pDrop->pt);
        pDrop->pMovie = pClip;
        pTarget->SendMessage(WM_STRIP_DROP, static_cast<WPARAM>(GetDlgCtrlID()),
                             reinterpret_cast<LPARAM>(pDrop));
    }
}

void CFilmStrip::OnLButtonDblClk(UINT, CPoint) {
    View();
}

void CFilmStrip::OnKeyDown(UINT nChar, UINT, UINT) {
    StepSelection(nChar);
}

void CFilmStrip::OnPaint() {
    CPaintDC dc(this);
    Draw(&dc);
}

UINT CFilmStrip::OnGetDlgCode() {
    return DLGC_WANTARROWS;
}

BOOL CFilmStrip::OnEraseBkgnd(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, &m_brBack);
    return FALSE;
}

BOOL CFilmStrip::OnQueryNewPalette() {
    return RealizeStripPalette() != 0;
}

// ---- The reel's list operations ------------------------------------------------------------

void CFilmStrip::InsertClip(CMovie* pClip, int nIndex) {
    if (!pClip || !ClipFileExists(pClip->m_lpszPath)) {
        MessageBeep(0xFFFF);
        CString text;
        text.LoadString(IDS_CLIP_MISSING);
        MessageBox(text, "Warning", MB_ICONEXCLAMATION);
        return;
    }
    if (!m_pList) {
        m_pList = new CMovieList;
    }
    auto* pCopy = new CMovie(*pClip);
    POSITION pos = nIndex >= 0 ? m_pList->FindIndex(nIndex) : nullptr;
    if (pos) {
        m_pList->InsertBefore(pos, pCopy);
        m_nSel = static_cast<INT>(nIndex);
    } else {
        m_pList->AddTail(pCopy);
        m_nSel = static_cast<INT>(m_pList->GetCount() - 1);
    }
    EnsureVisible();
}

void CFilmStrip::RemoveSelected(BOOL bRedraw, BOOL bDeleteFiles) {
    CMovie* pClip = GetSelectedClip();
    if (m_nSel == -1 || !pClip || m_pPreview) {
        MessageBeep(0xFFFF);
        return;
    }
    POSITION posSel = m_pList->FindIndex(m_nSel);
    if (bDeleteFiles && pClip->m_lpszPath && *pClip->m_lpszPath &&
        OnFixedDrive(pClip->m_lpszPath)) {
        // The files go only with the last entry that names them. A picture is shared by
        // every clip of the same name in the same directory (SURF.AVI and SURF.MPG both
        // show SURF.BMP), so it also stays while any other entry would show it.
        char szPicture[260];
        const bool bPicture = PicturePath(pClip->m_lpszPath, szPicture, sizeof szPicture);
        BOOL bClipNamed = FALSE;
        BOOL bPictureNamed = !bPicture || SamePath(szPicture, pClip->m_lpszPath);
        for (POSITION pos = m_pList->GetHeadPosition(); pos;) {
            POSITION posThis = pos;
            CMovie* pOther = m_pList->GetMovieAt(pos);
            m_pList->GetNext(pos);
            if (posThis == posSel || !pOther || !pOther->m_lpszPath) {
                continue;
            }
            char szOtherPicture[260];
            if (PicturePath(pOther->m_lpszPath, szOtherPicture, sizeof szOtherPicture) &&
                SamePath(szOtherPicture, szPicture)) {
                bPictureNamed = TRUE;
            }
            if (SamePath(pOther->m_lpszPath, pClip->m_lpszPath)) {
                bClipNamed = TRUE;
            }
            if (SamePath(pOther->m_lpszPath, szPicture)) {
                bPictureNamed = TRUE;
            }
        }
        if (!bClipNamed) {
            OFSTRUCT of{};
            OpenFile(pClip->m_lpszPath, &of, OF_DELETE);
            if (!bPictureNamed) {
                OpenFile(szPicture, &of, OF_DELETE);
            }
        }
    }
    m_pList->RemoveAt(posSel);
    delete pClip;
    if (m_nSel > m_pList->GetCount() - 1) {
        m_nSel = static_cast<INT>(m_pList->GetCount() - 1);
    }
    if (bRedraw) {
        EnsureVisible();
    }
    Notify(SN_CHANGED);
}

// ---- Writing the list --------------------------------------------------------------------------

BOOL CFilmStrip::StoreList(LPCSTR lpszPath) {
    CString caption = "Vantle Screen Saver";
    CString text;
    CFile file;
    if (!file.Open(lpszPath, CFile::modeCreate | CFile::modeWrite | CFile::modeReplace)) {
        text.LoadString(IDS_CANT_OPEN_MOVIE_FILE);
        MessageBox(text, caption, MB_ICONEXCLAMATION);
        return FALSE;
    }
    BOOL bOk = FALSE;
    try {
        CMovieList empty;
        WriteClipList(&file, m_pList ? m_pList : &empty);
        file.Close();
        bOk = TRUE;
    } catch (const CArchiveException&) {
        text.LoadString(IDS_CANT_WRITE_ARCHIVE);
        MessageBox(text, caption, MB_ICONEXCLAMATION);
    } catch (const CFileException&) {
        text.LoadString(IDS_CANT_WRITE_FILE);
        MessageBox(text, caption, MB_ICONEXCLAMATION);
    }
    if (!bOk) {
        file.Abort(); // the old file stays whole
    }
    return bOk;
}

void CFilmStrip::SaveReel() {
    char szPath[260];
    GetPrivateProfileString(SettingsSection(), "ReelPath", "", szPath, sizeof szPath,
                            SettingsFile());
    if (!szPath[0]) {
        char szWin[260];
        GetWindowsDirectory(szWin, sizeof szWin);
        size_t n = std::strlen(szWin);
        if (std::snprintf(szPath, sizeof szPath, "%s%smovie.lst", szWin,
                          n && szWin[n - 1] == '\\' ? "" : "\\") >= int(sizeof szPath)) {
            CString text;
            text.LoadString(IDS_CANT_OPEN_MOVIE_FILE);
            MessageBox(text, "Vantle Screen Saver", MB_ICONEXCLAMATION);
            return;
        }
    }
    StoreList(szPath);
}

void CFilmStrip::WriteCatalogue() {
    char szName[16] = "movie";
    char szValue[80];
    GetProfileString("mci extensions", "avi", "", szValue, sizeof szValue);
    if (szValue[0]) {
        std::strcat(szName, "a");
    }
    GetProfileString("mci extensions", "mpg", "", szValue, sizeof szValue);
    if (szValue[0]) {
        std::strcat(szName, "m");
    }
    char szDir[256];
    GetPrivateProfileString(SettingsSection(), "MoviePath", "", szDir, sizeof szDir,
                            SettingsFile());
    size_t n = std::strlen(szDir);
    char szPath[300];
    std::snprintf(szPath, sizeof szPath, "%s%s%s.vcl", szDir,
                  n && szDir[n - 1] != '\\' && szDir[n - 1] != ':' ? "\\" : "", szName);
    if (StoreList(szPath)) {
        MessageBeep(0);
        MessageBeep(0);
        MessageBeep(0);
    }
}
