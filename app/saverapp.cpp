// CSaverApp: the program's application class.
#include "app/saverapp.h"

IMPLEMENT_DYNAMIC(CSaverApp, CScreenSaverApp)

CSaverApp::CSaverApp() : CScreenSaverApp("Vantle Screen Saver") {}

CSaverApp::~CSaverApp() = default;

BOOL CSaverApp::InitInstance() {
    LoadErrorMessages();
    if (!(GetWinFlags() & WF_ENHANCED)) {
        MessageBox(GetActiveWindow(), ErrorMessages[506 - 500], m_pszAppName, MB_OK);
        return FALSE;
    }
    // The saver window and the editor build on this framework; until they exist the
    // framework's own window and dialog stand in for them.
    return CScreenSaverApp::InitInstance();
}
