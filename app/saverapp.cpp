// CSaverApp: the program's application class.
#include "app/saverapp.h"

#include <new>

#include "app/saverwnd.h"

IMPLEMENT_DYNAMIC(CSaverApp, CScreenSaverApp)

CSaverApp::CSaverApp() : CScreenSaverApp("Vantle Screen Saver") {}

CSaverApp::~CSaverApp() = default;

BOOL CSaverApp::InitInstance() {
    LoadErrorMessages();
    if (!(GetWinFlags() & WF_ENHANCED)) {
        MessageBox(GetActiveWindow(), ErrorMessages[506 - 500], m_pszAppName, MB_OK);
        return FALSE;
    }
    if (!m_bConfigMode) {
        m_pSaverWnd = new (std::nothrow) CSaverWnd;
        return TRUE;
    }
    // The editor builds on this framework; until it exists the framework's own dialog
    // stands in for it.
    return CScreenSaverApp::InitInstance();
}
