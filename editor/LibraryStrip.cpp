// CLibraryStrip: the clip library in pages of 2 x 4 cells on a white page.
#include "editor/LibraryStrip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "editor/PreviewWnd.h"
#include "reels/Library.h"
#include "reels/Movie.h"
#include "resources/strips.h"
#include "settings/Settings.h"

// Shows the library one page at a time, with m_nTop holding the index of the page's first clip and
// m_nSel the selected one. GetItemPos and HitTest convert between indexes and pixels, both using
// the column gap that OnCreate computes. Page turns set m_nSel first and leave it to EnsureVisible
// to derive m_nTop and draw; an arrow key that stays within the page only moves the frame. Reload
// and SetPath replace the owned list and then restore a valid selection.
IMPLEMENT_DYNAMIC(CLibraryStrip, CFilmStrip)

// clang-format off
BEGIN_MESSAGE_MAP(CLibraryStrip, CFilmStrip)
    ON_WM_CREATE()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()
// clang-format on

namespace {
// Vertical distance between the same cell of two neighbouring pages.
constexpr int kPagePitch = 162;
} // namespace

CLibraryStrip::CLibraryStrip() : CFilmStrip(2, 4) {
    m_brBack.CreateStockObject(WHITE_BRUSH);
    m_pList = LoadClipList(nullptr, TRUE);
    // GetCount gives 0 for a null list too, so a failed or empty load leaves no selection.
    m_nSel = GetCount() > 0 ? 0 : -1;
}

int CLibraryStrip::OnCreate(LPCREATESTRUCT) {
    CRect rc;
    GetClientRect(&rc);
    // Spreads the leftover width over the gaps between columns: a 480-pixel client with 4 columns
    // leaves 480 - 464 - 4 = 12, so each of the 3 gaps is 4.
    m_nColGap =
        static_cast<INT>((rc.Width() - m_nCols * kCellPitchX - kCellBorder) / (m_nCols - 1));
    return 1;
}

void CLibraryStrip::GetItemPos(int i, CELLPOS& pos) {
    if (i < 0) {
        pos = CELLPOS{};
        return;
    }
    const int n = GetPageSize();
    const int col = i % m_nCols;
    pos.x = kCellBorder + col * kCellPitchX + col * m_nColGap;
    // Other pages lie whole page pitches above or below. With 8 cells to a page and m_nTop 0, clip
    // 9 gets y = 4 + 0 + 162 = 166.
    pos.y = kCellBorder + ((i % n) / m_nCols) * kCellPitchY +
            static_cast<LONG>(i / n - m_nTop / n) * kPagePitch;
}

int CLibraryStrip::HitTest(CPoint p) {
    const int pitch = m_nColGap + kCellPitchX;
    int c = p.x / pitch;
    int r = p.y / kCellPitchY;
    if (c >= m_nCols) {
        // The last column's right border falls into the next pitch; its 4 pixels still count as
        // that column. The bottom border works likewise.
        if (p.x % pitch >= kCellBorder) {
            return -1;
        }
        c = m_nCols - 1;
    }
    if (r >= m_nRows) {
        if (p.y % kCellPitchY >= kCellBorder) {
            return -1;
        }
        r = m_nRows - 1;
    }
    // Points left of or above the strip are no cell.
    if (p.x < 0 || p.y < 0) {
        return -1;
    }
    int i = r * m_nCols + m_nTop + c;
    return i < GetCount() ? i : -1;
}

void CLibraryStrip::EnsureVisible() {
    if (m_nSel < 0) {
        return;
    }
    const int n = GetPageSize();
    const int nTop = (m_nSel / n) * n;
    CClientDC dc(this);
    // Draw paints only cells that hold clips, so a shorter page would leave the old page's
    // pictures standing without this fill.
    if (nTop != m_nTop) {
        CRect rc;
        GetClientRect(&rc);
        dc.FillRect(&rc, &m_brBack);
    }
    m_nTop = static_cast<INT>(nTop);
    Draw(&dc);
}

void CLibraryStrip::Draw(CDC* pDC) {
    CRect rcClient;
    GetClientRect(&rcClient);
    CRgn rgn;
    rgn.CreateRectRgnIndirect(&rcClient);
    pDC->SelectClipRgn(&rgn);
    CBrush brSolid;
    CBrush* pSel = GetSelectionBrush(brSolid);
    const int n = GetPageSize();
    const int nCount = GetCount();
    for (int i = m_nTop; i < m_nTop + n && i < nCount; ++i) {
        CELLPOS pos; // a cell of the page shown
        GetItemPos(i, pos);
        const CPoint pt(static_cast<INT>(pos.x), static_cast<INT>(pos.y));
        if (pt.x + kCellPitchX < 0) {
            continue;
        }
        if (pt.x > rcClient.Width()) {
            break;
        }
        CMovie* pClip = GetClipAt(i);
        if (pClip) {
            pClip->DrawPicture(pDC, pt.x, pt.y);
            DrawCaption(pDC, pClip, pt);
        }
        pDC->ExcludeClipRect(pt.x, pt.y, pt.x + kPictureWidth, pt.y + kPictureHeight);
        if (i == m_nSel) {
            // Neighbouring cells can share border pixels. Excluding the selected frame keeps the
            // background frames of later cells from painting over it.
            FillFrame(pDC, i, pSel, TRUE);
        } else {
            FillFrame(pDC, i, &m_brBack, FALSE);
        }
    }
    pDC->SelectClipRgn(nullptr);
    Notify(SN_SELCHANGE);
}

void CLibraryStrip::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar != VK_UP && nChar != VK_DOWN) {
        CFilmStrip::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    const int nCount = GetCount();
    if (nCount == 0 || m_nSel < 0) {
        MessageBeep(0xFFFF);
        return;
    }
    const int cols = m_nCols;
    const int last = nCount - 1;
    const int col = m_nSel % cols;
    const int lastRow = last / cols;
    // Up and Down wrap within the column. With 10 clips in 4 columns, Down from 6 gives 10, in the
    // short last row, and settles on 9; Down from 9 gives 13 and wraps to 1; Up from 3 wraps to 11
    // and is cut to 9.
    int c = nChar == VK_UP ? m_nSel - cols : m_nSel + cols;
    if (c < 0) {
        c = lastRow * cols + col;
        if (c > last) {
            c = last;
        }
    } else if (c > last) {
        c = c / cols == lastRow ? last : col;
    }
    SelectOrScrollTo(c);
}

void CLibraryStrip::NextPage() {
    const int n = GetPageSize();
    const int nCount = GetCount();
    if (n >= nCount) {
        MessageBeep(0);
        return;
    }
    const int last = nCount - 1;
    // On the last page the selection returns to the same cell of the first. With 10 clips and
    // pages of 8, 9 becomes 1, while 5 becomes 13 and is cut to 9.
    if ((m_nSel / n + 1) * n > last) {
        m_nSel = static_cast<INT>(m_nSel % n);
    } else {
        m_nSel = static_cast<INT>(m_nSel + n);
        if (m_nSel > last) {
            m_nSel = static_cast<INT>(last);
        }
    }
    EnsureVisible();
}

void CLibraryStrip::PrevPage() {
    const int n = GetPageSize();
    const int nCount = GetCount();
    if (n >= nCount) {
        MessageBeep(0);
        return;
    }
    const int last = nCount - 1;
    if (m_nTop != 0) {
        // Cannot go negative as long as the selection lies on the page shown, which EnsureVisible
        // maintains.
        m_nSel = static_cast<INT>(m_nSel - n);
    } else {
        m_nSel = static_cast<INT>(m_nSel % n + (last / n) * n);
        if (m_nSel > last) {
            m_nSel = static_cast<INT>(last);
        }
    }
    EnsureVisible();
}

void CLibraryStrip::View() {
    CMovie* pClip = GetSelectedClip();
    if (m_nSel < 0 || !pClip) {
        MessageBeep(0);
        return;
    }
    if (ClipFileExists(pClip->m_lpszPath)) {
        // While m_pPreview is set, RemoveSelected refuses to delete a clip, so it must be cleared
        // once the preview ends.
        m_pPreview = new CPreviewWnd(pClip->m_lpszPath);
        m_pPreview->RunPreview(GetParent());
        delete m_pPreview;
        m_pPreview = nullptr;
        return;
    }
    CString suffix;
    suffix.LoadString(IDS_DOES_NOT_EXIST);
    char szText[300];
    std::snprintf(szText, sizeof szText, "%s%s", pClip->m_lpszPath ? pClip->m_lpszPath : "",
                  static_cast<LPCSTR>(suffix));
    MessageBeep(MB_ICONHAND);
    MessageBox(szText, "Vantle Screen Saver", MB_ICONHAND);
}

void CLibraryStrip::Reload() {
    const int nSel = m_nSel;
    const int nTop = m_nTop;
    delete m_pList;
    m_pList = LoadClipList(nullptr, TRUE);
    // A shorter list pulls the selection back to its last clip; the lower bound turns an earlier
    // -1 into 0.
    m_nSel = GetCount() > 0 ? std::max(0, std::min(nSel, GetCount() - 1)) : -1;
    m_nTop = nTop;
    // EnsureVisible returns early without a selection, so this erase is what clears the old cells
    // when the new list is empty.
    Invalidate(TRUE);
    EnsureVisible();
}

void CLibraryStrip::SetPath(LPCSTR lpszPath) {
    delete m_pList;
    // Reporting a failed save may let messages in; a null list counts as empty meanwhile.
    m_pList = nullptr;
    WritePrivateProfileString(SettingsSection(), "MoviePath", lpszPath ? lpszPath : "",
                              SettingsFile());
    WritePrivateProfileString(SettingsSection(), "CDROMPath", "", SettingsFile());
    // A path that did not reach the file is reported; the library stays on the folder
    // the settings name.
    SaveSettings(GetParent() ? GetParent()->m_hWnd : m_hWnd);
    m_pList = LoadClipList(nullptr, TRUE);
    m_nSel = GetCount() > 0 ? 0 : -1;
    m_nTop = 0;
    Invalidate(TRUE);
    EnsureVisible();
}
