/*
 * Supplies the windows that video is drawn into; their handlers keep the system's own painting,
 * pointer and hit testing out of the way.
 */
#include "playback/VideoWindow.h"

#include "classlib/dc.h"
#include "classlib/winapp.h"

namespace {

const char kAviClass[] = "VideoWindowClass";

} // namespace

BEGIN_MESSAGE_MAP(CVideoWindow, CWnd)
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
ON_WM_CREATE()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

LPCSTR CVideoWindow::RegisterAviClass() {
    WNDCLASS wc{};
    HINSTANCE hInstance = AfxGetInstanceHandle();
    // Registering the same class name twice fails, so an earlier registration is reused.
    if (::GetClassInfo(hInstance, kAviClass, &wc)) {
        return kAviClass;
    }
    wc.style = 0;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = hInstance;
    wc.hCursor = 0;
    wc.hIcon = 0;
    wc.hbrBackground = 0;
    wc.lpszClassName = kAviClass;
    return ::RegisterClass(&wc) ? kAviClass : nullptr;
}

BOOL CVideoWindow::OnEraseBkgnd(CDC*) {
    return TRUE; // the device paints the whole client area
}

BOOL CVideoWindow::OnSetCursor(CWnd*, UINT, UINT) {
    ::SetCursor(0);
    // TRUE ends the handling here; otherwise a default cursor could be set again.
    return TRUE;
}

int CVideoWindow::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    return CWnd::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

void CVideoWindow::OnShowWindow(BOOL bShow, UINT nStatus) {
    CWnd::OnShowWindow(bShow, nStatus);
}

BEGIN_MESSAGE_MAP(CReelMagicWindow, CWnd)
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

UINT CReelMagicWindow::OnNcHitTest(CPoint) {
    // The system then tries the windows beneath that belong to the same thread.
    return static_cast<UINT>(HTTRANSPARENT);
}
