// CReelStrip: the reel as a film that scrolls sideways, with insertion, moves by drag and
// drop, and deletion.
#include "editor/ReelStrip.h"

#include <algorithm>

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

// The move, in whole scroll steps toward the cell, that brings a cell whose frame starts
// at s into the strip (s >= 0 and s + 116 <= right): the steps the film would take one by
// one, counted at once, since the cell may lie millions of pixels away.
LONG ScrollToShow(LONG s, LONG right) {
    if (s > 0) {
        const LONG over = s + kCellPitchX - right; // pixels past the right edge
        return over > 0 ? -((over + kReelScrollStep - 1) / kReelScrollStep) * kReelScrollStep : 0;
    }
    return (-s + kReelScrollStep - 1) / kReelScrollStep * kReelScrollStep;
}
} // namespace

CReelStrip::CReelStrip() : CFilmStrip(1, 1) {
    m_brBack.CreateStockObject(BLACK_BRUSH);
    m_pList = LoadClipList("ReelPath", TRUE);
    m_nSel = GetCount() > 0 ? 0 : -1;
}

void CReelStrip::GetItemPos(int i, CELLPOS& pos) {
    if (i < 0) {
        pos = CELLPOS{};
        return;
    }
    pos.x = kCellBorder + static_cast<LONG>(i) * kCellPitchX + m_nScroll;
    pos.y = kCellBorder;
}

int CReelStrip::HitTest(CPoint p) {
    const LONG x = p.x - m_nScroll;
    const LONG nCount = GetCount();
    // Left of the first cell there is no clip (signed division would give cell 0).
    if (x < 0) {
        return -1;
    }
    const LONG c = x / kCellPitchX;
    if (c < nCount) {
        return static_cast<int>(c);
    }
    return x % kCellPitchX < kCellBorder ? static_cast<int>(nCount - 1) : -1;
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
    // The cells left of the strip are passed over without a look: on a long film they
    // are tens of thousands.
    const int iFirst = static_cast<int>(std::max<LONG>(0, -m_nScroll / kCellPitchX - 1));
    for (int i = iFirst; i < nCount; ++i) {
        CELLPOS pos;
        GetItemPos(i, pos);
        if (pos.x + kCellPitchX < 0) {
            continue;
        }
        if (pos.x - kCellBorder > rcClient.right) {
            break;
        }
        const CPoint pt(static_cast<INT>(pos.x), static_cast<INT>(pos.y));
        if (CMovie* pClip = GetClipAt(i)) {
            pClip->DrawPicture(pDC, pt.x, pt.y);
            DrawCaption(pDC, pClip, pt);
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
    CELLPOS pos;
    GetItemPos(GetCount() - 1, pos);
    return pos.x + kEndSlack > rcClient.right;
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
    m_nScroll += d;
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
    CELLPOS pos;
    GetItemPos(i, pos); // a cell under the band, on the strip
    const CPoint pt(static_cast<INT>(pos.x), static_cast<INT>(pos.y));
    if (CMovie* pClip = GetClipAt(i)) {
        pClip->DrawPicture(&dc, pt.x, pt.y);
        DrawCaption(&dc, pClip, pt);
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
        LONG s = static_cast<LONG>(m_nSel) * kCellPitchX;
        if (m_nScroll != 0 && s - kCellBorder > 0 && s + kCellPitchX < rcClient.right) {
            m_nScroll = 0;
            Notify(SN_CHANGED);
        } else {
            s += m_nScroll;
            m_nScroll += ScrollToShow(s, rcClient.right);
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

BOOL CReelStrip::ClipPlays(CMovie* pClip) {
    // A clip with a picture beside it is taken as it is (its picture was made from it or
    // came with it); one without, which shows as a named box, is asked of its device, so
    // that one the saver would only skip is refused with a word. A missing file is left
    // to the insertion's own warning.
    if (!ClipFileExists(pClip->m_lpszPath) || (pClip->m_pPicture && pClip->m_pPicture->IsValid()) ||
        CPlayerSelector::ClipCanPlay(pClip->m_lpszPath))
        return TRUE;
    CPreviewWnd::ReportUnplayable(GetParent(), pClip->m_lpszPath);
    return FALSE;
}

void CReelStrip::InsertFromLibrary(CMovie* pClip) {
    if (pClip && !ClipPlays(pClip)) {
        return; // reported
    }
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

void CReelStrip::InsertAtScreenPoint(const CMovie& clip, CPoint ptScreen) {
    CMovie copy(clip);
    CRect rc;
    GetWindowRect(&rc);
    if (!rc.PtInRect(ptScreen)) {
        InsertFromLibrary(&copy);
        return;
    }
    CPoint pt = ptScreen;
    ScreenToClient(&pt);
    InsertClip(&copy, DropIndex(pt));
}

int CReelStrip::DropIndex(CPoint pt) {
    int i = HitTest(pt);
    if (!m_bShiftUp && i >= 0 && ++i >= GetCount()) {
        i = -1;
    }
    return i;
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
    const int i = DropIndex(CPoint(pDrop->pt));
    const BOOL bFromSelf = static_cast<int>(wParam) == GetDlgCtrlID();
    // A library clip that no device plays is refused with a word (ClipPlays).
    if (!(i == m_nSel && bFromSelf) && (bFromSelf || ClipPlays(pCopy))) {
        // A move takes the entry out only when it can go back in: the insertion refuses a
        // clip whose file is gone (with its warning), and the entry then keeps its place.
        if (bFromSelf && ClipFileExists(pCopy->m_lpszPath)) {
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
    SaveSettings(GetParent() ? GetParent()->m_hWnd : m_hWnd); // a failure is reported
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
