// CReelStrip: the reel as a film that scrolls sideways, with insertion, moves by drag and
// drop, and deletion.
#include "editor/ReelStrip.h"

#include "classlib/winapp.h"
#include "editor/PreviewWnd.h"
#include "pictures/Dib.h"
#include "reels/Library.h"
#include "reels/Movie.h"
#include "settings/Settings.h"

IMPLEMENT_DYNAMIC(CReelStrip, CFilmStrip)

// clang-format off
BEGIN_MESSAGE_MAP(CReelStrip, CFilmStrip)
    ON_MESSAGE(WM_STRIP_CANDROP, OnStripCanDrop)
    ON_MESSAGE(WM_STRIP_DROP, OnStripDrop)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()
// clang-format on

namespace {
// Toward the end the film may move while the last picture starts this far right of the
// client's right edge less the width of a cell and a half.
constexpr int kEndSlack = 172;
} // namespace

CReelStrip::CReelStrip() : CFilmStrip(1, 1) {
    m_brBack.CreateStockObject(BLACK_BRUSH);
    m_pList = LoadClipList("ReelPath", TRUE);
    m_nSel = GetCount() > 0 ? 0 : -1;
}

void CReelStrip::GetItemPos(int i, CPoint& point) {
    if (i < 0) {
        point = CPoint(0, 0);
        return;
    }
    point = CPoint(kCellBorder + i * kCellPitchX + m_nScroll, kCellBorder);
}

int CReelStrip::HitTest(CPoint p) {
    const int x = p.x - m_nScroll;
    const int nCount = GetCount();
    // Left of the first cell there is no clip (signed division would give cell 0).
    if (x < 0) {
        return -1;
    }
    const int c = x / kCellPitchX;
    if (c < nCount) {
        return c;
    }
    return x % kCellPitchX < kCellBorder ? nCount - 1 : -1;
}

void CReelStrip::Draw(CDC* pDC) {
    CRect rcClient;
    GetClientRect(&rcClient);
    const int nCount = GetCount();
    if (nCount == 0) {
        CDib dib(AfxGetInstanceHandle(), "PlayAll");
        dib.Draw(pDC, 0, 0, FALSE);
        return;
    }
    CRgn rgn;
    rgn.CreateRectRgnIndirect(&rcClient);
    pDC->SelectClipRgn(&rgn);
    CBrush brSolid;
    CBrush* pSel = GetSelectionBrush(brSolid);
    for (int i = 0; i < nCount; ++i) {
        CPoint pt;
        GetItemPos(i, pt);
        if (pt.x + kCellPitchX < 0) {
            continue;
        }
        if (pt.x - kCellBorder > rcClient.right) {
            break;
        }
        if (CMovie* pClip = GetClipAt(i)) {
            pClip->DrawPicture(pDC, pt.x, pt.y);
        }
        pDC->ExcludeClipRect(pt.x, pt.y, pt.x + kPictureWidth, pt.y + kPictureHeight);
        if (i == m_nSel) {
            FillFrame(pDC, i, pSel, TRUE);
        } else {
            FillFrame(pDC, i, &m_brBack, FALSE);
        }
    }
    pDC->FillRect(&rcClient, &m_brBack);
    pDC->SelectClipRgn(nullptr);
}

BOOL CReelStrip::CanScroll(BOOL bToStart) {
    if (bToStart) {
        return m_nScroll < 0;
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    CPoint pt;
    GetItemPos(GetCount() - 1, pt);
    return pt.x + kEndSlack > rcClient.right;
}

void CReelStrip::Scroll(BOOL bToStart) {
    if (!CanScroll(bToStart)) {
        return;
    }
    CRect r;
    GetClientRect(&r);
    CRect rcClient = r;
    int d;
    if (bToStart) {
        d = kReelScrollStep;
        r.right -= kReelScrollStep;
    } else {
        d = -kReelScrollStep;
        r.left += kReelScrollStep;
    }
    m_nScroll = static_cast<INT>(m_nScroll + d);
    ScrollWindowEx(m_hWnd, static_cast<INT>(d), 0, &r, nullptr, 0, nullptr, 0);

    // Repaint what the move uncovered: the cells under the 10-pixel band, or the band.
    // The band can hold the end of one cell and the start of the next, so both are drawn.
    const int xBand = bToStart ? 0 : rcClient.right - kReelScrollStep;
    const int i0 = HitTest(CPoint(xBand, 0));
    int i1 = HitTest(CPoint(xBand + kReelScrollStep - 1, 0));
    if (i1 == i0) {
        i1 = -1;
    }
    BOOL bPainted = FALSE;
    for (int i : {i0, i1}) {
        if (i >= 0 && i < GetCount()) {
            RepaintCell(i);
            bPainted = TRUE;
        }
    }
    if (!bPainted) {
        CClientDC dc(this);
        CRect rcBand(xBand, rcClient.top, xBand + kReelScrollStep, rcClient.bottom);
        dc.FillRect(&rcBand, &m_brBack);
    }
}

void CReelStrip::RepaintCell(int i) {
    CRect rcClient;
    GetClientRect(&rcClient);
    CClientDC dc(this);
    CRgn rgn;
    rgn.CreateRectRgnIndirect(&rcClient);
    dc.SelectClipRgn(&rgn);
    CPoint pt;
    GetItemPos(i, pt);
    if (CMovie* pClip = GetClipAt(i)) {
        pClip->DrawPicture(&dc, pt.x, pt.y);
    }
    dc.ExcludeClipRect(pt.x, pt.y, pt.x + kPictureWidth, pt.y + kPictureHeight);
    // The border shared with the selected neighbour keeps the selection colour.
    if (i == m_nSel + 1) {
        dc.ExcludeClipRect(pt.x - kCellBorder, pt.y - kCellBorder, pt.x,
                           pt.y + kPictureHeight + kCellBorder);
    }
    if (i == m_nSel - 1) {
        dc.ExcludeClipRect(pt.x + kPictureWidth, pt.y - kCellBorder, pt.x + kCellPitchX,
                           pt.y + kPictureHeight + kCellBorder);
    }
    if (i == m_nSel) {
        CBrush brSolid;
        FillFrame(&dc, i, GetSelectionBrush(brSolid), TRUE);
    } else {
        FillFrame(&dc, i, &m_brBack, FALSE);
    }
    if (i == GetCount() - 1 && pt.x + kCellPitchX < rcClient.right) {
        CRect rcRest(pt.x + kCellPitchX, rcClient.top, rcClient.right, rcClient.bottom);
        dc.FillRect(&rcRest, &m_brBack);
    }
}

void CReelStrip::EnsureVisible() {
    if (m_nSel >= 0) {
        CRect rcClient;
        GetClientRect(&rcClient);
        int s = m_nSel * kCellPitchX;
        if (m_nScroll != 0 && s - kCellBorder > 0 && s + kCellPitchX < rcClient.right) {
            m_nScroll = 0;
            Notify(SN_CHANGED);
        } else {
            s += m_nScroll;
            const int step = s > 0 ? -kReelScrollStep : kReelScrollStep;
            int d = 0;
            // The cell fits the strip (120 < 515), so the walk ends; the bound guards a
            // strip narrower than one cell.
            for (int guard = 0; (s + d < 0 || s + d + kCellPitchX > rcClient.right) && guard < 4000;
                 ++guard) {
                d += step;
            }
            m_nScroll = static_cast<INT>(m_nScroll + d);
            Notify(SN_CHANGED);
        }
    }
    CClientDC dc(this);
    Draw(&dc);
}

void CReelStrip::SelectFirst() {
    if (GetCount() == 0) {
        MessageBeep(0xFFFF);
        return;
    }
    SelectOrScrollTo(0);
}

void CReelStrip::SelectLast() {
    if (GetCount() == 0) {
        MessageBeep(0xFFFF);
        return;
    }
    SelectOrScrollTo(GetCount() - 1);
}

void CReelStrip::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if ((nChar == VK_LEFT && m_nSel - 1 < 0) || (nChar == VK_RIGHT && m_nSel + 1 >= GetCount())) {
        MessageBeep(0xFFFF);
        return;
    }
    CFilmStrip::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CReelStrip::UpdateShiftState() {
    m_bShiftUp = (GetAsyncKeyState(VK_SHIFT) & 0x8000) ? FALSE : TRUE;
}

void CReelStrip::InsertFromLibrary(CMovie* pClip) {
    int nIndex;
    if (m_bShiftUp) {
        nIndex = m_nSel + 1;
        if (nIndex >= GetCount()) {
            nIndex = -1;
        }
    } else {
        nIndex = m_nSel;
    }
    InsertClip(pClip, nIndex);
}

LRESULT CReelStrip::OnStripCanDrop(WPARAM, LPARAM) {
    return 1;
}

LRESULT CReelStrip::OnStripDrop(WPARAM wParam, LPARAM lParam) {
    auto* pDrop = reinterpret_cast<LPSTRIPDROP>(lParam);
    // The record is ours from the moment it was sent, whatever it holds.
    if (!pDrop || pDrop->cbSize != kStripDropSize || !pDrop->pMovie) {
        delete pDrop;
        return 0;
    }
    // A copy: moving within the reel deletes the dragged clip before the insertion.
    auto* pCopy = new CMovie(*pDrop->pMovie);
    const int nCount = GetCount();
    int i = HitTest(CPoint(pDrop->pt));
    if (!m_bShiftUp && i >= 0) {
        ++i;
        if (i >= nCount) {
            i = -1;
        }
    }
    const BOOL bFromSelf = static_cast<int>(wParam) == GetDlgCtrlID();
    if (!(i == m_nSel && bFromSelf)) {
        if (bFromSelf) {
            RemoveSelected(FALSE, FALSE);
        }
        InsertClip(pCopy, i);
    }
    delete pCopy;
    delete pDrop;
    return 0;
}

void CReelStrip::View() {
    m_pPreview = new CPreviewWnd(m_pList);
    m_pPreview->RunPreview(GetParent());
    delete m_pPreview;
    m_pPreview = nullptr;
}

void CReelStrip::SetPath(LPCSTR lpszPath) {
    SaveReel();
    delete m_pList;
    m_pList = nullptr;
    WritePrivateProfileString(SettingsSection(), "ReelPath", lpszPath ? lpszPath : "",
                              SettingsFile());
    m_pList = LoadClipList("ReelPath", TRUE);
    m_nScroll = 0;
    if (GetCount() > 0) {
        m_nSel = 0;
        SelectFirst();
    } else {
        m_nSel = -1;
    }
    m_bShiftUp = TRUE;
    Invalidate(TRUE);
    UpdateWindow();
}
