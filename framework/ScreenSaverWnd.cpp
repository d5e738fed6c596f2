// CScreenSaverWnd: the class-library object of the screen-saver library's window.
#include "framework/ScreenSaverWnd.h"

#include <scrnsave.h>

IMPLEMENT_DYNAMIC(CScreenSaverWnd, CWnd)

CScreenSaverWnd::CScreenSaverWnd() {
    if (!hMainWindow || !Attach(hMainWindow)) {
        MessageBeep(MB_ICONEXCLAMATION);
        FatalAppExit(0, "Pellora failed to attach");
    }
}

CScreenSaverWnd::~CScreenSaverWnd() {
    // The library's window belongs to the library: never destroy it from here.
    Detach();
}

LRESULT CScreenSaverWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefScreenSaverProc(m_hWnd, message, wParam, lParam);
}

void CScreenSaverWnd::PostNcDestroy() {
    AfxWinTerm();
    CWnd::PostNcDestroy();
}
