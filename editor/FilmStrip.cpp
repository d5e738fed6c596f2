// CFilmStrip: geometry, selection frames, focus notifications, the drag loop and the list
// operations shared by the library strip and the reel strip.
#include "editor/FilmStrip.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>

#include "classlib/winapp.h"
#include "editor/PreviewWnd.h"
#include "reels/ClipCopy.h"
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
// Space left and right of a caption's text, in pixels.
constexpr int kCaptionPadding = 2;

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
void CFilmStrip::GetItemPos(int, CELLPOS& pos) {
    pos = CELLPOS{};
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

BOOL CFilmStrip::FrameInClient(int nIndex) {
    CELLPOS pos;
    GetItemPos(nIndex, pos);
    CRect rcClient;
    GetClientRect(&rcClient);
    // PtInRect on both corners, in wide arithmetic: the right and bottom edges are out.
    const LONG left = pos.x - kCellBorder, top = pos.y - kCellBorder;
    const LONG right = pos.x + kPictureWidth + kCellBorder;
    const LONG bottom = pos.y + kPictureHeight + kCellBorder;
    auto inside = [&](LONG x, LONG y) {
        return x >= rcClient.left && x < rcClient.right && y >= rcClient.top && y < rcClient.bottom;
    };
    return inside(left, top) && inside(right, bottom);
}

BOOL CFilmStrip::FrameTouchesClient(int nIndex) {
    CELLPOS pos;
    GetItemPos(nIndex, pos);
    CRect rcClient;
    GetClientRect(&rcClient);
    return pos.x - kCellBorder < rcClient.right && pos.x + kPictureWidth + kCellBorder > 0 &&
           pos.y - kCellBorder < rcClient.bottom && pos.y + kPictureHeight + kCellBorder > 0;
}

void CFilmStrip::FillFrame(CDC* pDC, int nIndex, CBrush* pBrush, BOOL bExcludeFrame) {
    if (!FrameTouchesClient(nIndex)) {
        return;
    }
    CELLPOS pos;
    GetItemPos(nIndex, pos);
    const int x = static_cast<int>(pos.x);
    const int y = static_cast<int>(pos.y);
    pDC->ExcludeClipRect(x, y, x + kPictureWidth, y + kPictureHeight);
    CRect rcFrame(x - kCellBorder, y - kCellBorder, x + kPictureWidth + kCellBorder,
                  y + kPictureHeight + kCellBorder);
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

void CFilmStrip::DrawCaption(CDC* pDC, CMovie* pClip, CPoint pt) {
    // A clip without a picture has its name in the placeholder box already.
    if (pClip == nullptr || pClip->m_lpszPath == nullptr || pClip->m_pPicture == nullptr ||
        !pClip->m_pPicture->IsValid()) {
        return;
    }
    static CFont s_font; // one for every strip, made at the first caption
    if (s_font.m_hObject == 0) {
        s_font.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    }
    const CRect rcBand(pt.x, pt.y + kPictureHeight - kCaptionHeight, pt.x + kPictureWidth,
                       pt.y + kPictureHeight);
    pDC->FillRect(&rcBand, CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    CFont* pOld = pDC->SelectObject(&s_font);
    const int cxRoom = rcBand.Width() - 2 * kCaptionPadding;
    std::string text = pClip->GetDisplayName();
    if (pDC->GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx > cxRoom) {
        // Shortened from the end, whole characters at a time, until the ellipsis fits.
        while (!text.empty() &&
               pDC->GetTextExtent((text + "...").c_str(), static_cast<int>(text.size() + 3)).cx >
                   cxRoom) {
            text.pop_back();
        }
        text += "...";
    }
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(255, 255, 255));
    CRect rcText = rcBand;
    rcText.left += kCaptionPadding;
    pDC->DrawText(text.c_str(), static_cast<int>(text.size()), &rcText,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    pDC->SelectObject(pOld);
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
    Notify(SN_SELCHANGE);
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
    if (FrameInClient(nIndex)) {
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
    // The files wait for the reel's save: Cancel keeps them, and an entry put back before
    // the save keeps them too (ReclaimRemovedCopies).
    if (bDeleteFiles && pClip->m_lpszPath && *pClip->m_lpszPath) {
        m_removedClips.emplace_back(pClip->m_lpszPath);
    }
    m_pList->RemoveAt(m_pList->FindIndex(m_nSel));
    delete pClip;
    if (m_nSel > m_pList->GetCount() - 1) {
        m_nSel = static_cast<INT>(m_pList->GetCount() - 1);
    }
    if (bRedraw) {
        EnsureVisible();
    }
    Notify(SN_CHANGED);
}

void CFilmStrip::ReclaimRemovedCopies(LPCSTR lpszReelPath) {
    std::vector<std::string> removed;
    removed.swap(m_removedClips);
    if (removed.empty()) {
        return;
    }
    // What the saved reel names, as written (a clip from the CD-ROM as its copy): read
    // back from the file, so a file is kept whenever the reel on disk still needs it.
    std::unique_ptr<CMovieList> saved;
    CFile file;
    if (!file.Open(lpszReelPath, CFile::modeRead)) {
        return;
    }
    try {
        saved.reset(ReadClipList(&file));
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    }
    file.Abort();
    if (!saved) {
        return; // without the reel's own word, nothing goes
    }
    std::unordered_set<std::string> named; // the saved clips and their pictures
    for (POSITION pos = saved->GetHeadPosition(); pos;) {
        const CMovie* pClip = saved->GetMovieAt(pos);
        saved->GetNext(pos);
        char sz[260];
        CanonicalPath(pClip->m_lpszPath, sz, sizeof sz);
        named.insert(sz);
        char szPicture[260];
        if (PicturePath(pClip->m_lpszPath, szPicture, sizeof szPicture)) {
            CanonicalPath(szPicture, sz, sizeof sz);
            named.insert(sz);
        }
    }
    auto isNamed = [&](LPCSTR lpszPath) {
        char sz[260];
        CanonicalPath(lpszPath, sz, sizeof sz);
        return named.count(sz) != 0;
    };
    for (const std::string& path : removed) {
        // Only a copy the program made goes, with its picture if that is one too; a
        // picture that another saved clip of the same name shows stays with it.
        if (isNamed(path.c_str()) || !DeleteRecordedCopy(path.c_str())) {
            continue;
        }
        char szPicture[260];
        if (PicturePath(path.c_str(), szPicture, sizeof szPicture) && !isNamed(szPicture)) {
            DeleteRecordedCopy(szPicture);
        }
    }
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
    if (StoreList(szPath)) {
        ReclaimRemovedCopies(szPath);
    }
    // Once the reel has been written, or failed to be, its removals are settled: a reel
    // that could not be written keeps naming the old clips, so their files stay.
    m_removedClips.clear();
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
