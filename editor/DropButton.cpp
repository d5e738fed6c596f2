// CDropButton: a bitmap push button that runs its command when a clip is dropped on it.
#include "editor/DropButton.h"

#include "controls/Draw3d.h"
#include "editor/FilmStrip.h"

IMPLEMENT_DYNAMIC(CDropButton, CDibButton)

// clang-format off
BEGIN_MESSAGE_MAP(CDropButton, CDibButton)
    ON_MESSAGE(WM_STRIP_CANDROP, OnStripCanDrop)
    ON_MESSAGE(WM_STRIP_DROP, OnStripDrop)
END_MESSAGE_MAP()
// clang-format on

namespace {
// How long the pressed picture shows after a drop.
constexpr DWORD kPressedMilliseconds = 100;
} // namespace

CDropButton::CDropButton(LPCSTR lpszBaseName, int nLayout, BOOL bDefault)
    : CDibButton(lpszBaseName, nLayout, bDefault) {}

LRESULT CDropButton::OnStripCanDrop(WPARAM, LPARAM) {
    return 1;
}

LRESULT CDropButton::OnStripDrop(WPARAM wParam, LPARAM lParam) {
    auto* pDrop = reinterpret_cast<LPSTRIPDROP>(lParam);
    if (!pDrop || pDrop->cbSize != kStripDropSize) {
        delete pDrop; // the record is ours whatever it holds
        return 0;
    }
    if (m_nDropSource != 0 && static_cast<UINT>(wParam) != m_nDropSource) {
        MessageBeep(0xFFFF);
        delete pDrop;
        return 0;
    }
    {
        CClientDC dc(this);
        m_dibDown.Draw(&dc, m_ptPicture.x, m_ptPicture.y, FALSE);
    }
    // The command runs before SendMessage returns, exactly as for a click; it may run a
    // whole preview, so the DC is not held across it.
    const HWND hWnd = m_hWnd;
    if (CWnd* pParent = GetParent()) {
        pParent->SendMessage(WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()),
                             static_cast<LPARAM>(MAKELONG(hWnd, BN_CLICKED)));
    }
    WaitMilliseconds(kPressedMilliseconds);
    if (m_hWnd && m_hWnd == hWnd && IsWindow(hWnd)) {
        CClientDC dc(this);
        m_dibUp.Draw(&dc, m_ptPicture.x, m_ptPicture.y, FALSE);
    }
    delete pDrop;
    return 0;
}
