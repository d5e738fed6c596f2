// CSaverApp: the program's application class.
#include "app/SaverApp.h"

#include <new>

#include <scrnsave.h>

#include "app/Install.h"
#include "controls/DibToggleButton.h"
#include "editor/AboutBox.h"
#include "editor/EditorWnd.h"
#include "saver/SaverWnd.h"
#include "settings/Settings.h"

IMPLEMENT_DYNAMIC(CSaverApp, CScreenSaverApp)

CSaverApp::CSaverApp() : CScreenSaverApp("Vantle Screen Saver") {}

CSaverApp::~CSaverApp() = default;

BOOL CSaverApp::InitInstance() {
    FollowSampleDisc();
    LoadErrorMessages();
    if (!(GetWinFlags() & WF_ENHANCED)) {
        MessageBox(GetActiveWindow(), ErrorMessages[506 - 500], m_pszAppName, MB_OK);
        return FALSE;
    }
    if (!m_bConfigMode) {
        m_pSaverWnd = new (std::nothrow) CSaverWnd;
        return TRUE;
    }
    // Configuration: the start-up picture for five seconds, then the editor.
    SetSettingsNames(szAppName, szIniFile);
    CAboutBox* pSplash = new (std::nothrow) CAboutBox(nullptr, TRUE);
    RegisterGroup3d(m_hInstance);
    if (pSplash)
        pSplash->DoModal();
    m_pConfigDialog = new (std::nothrow) CEditorWnd;
    delete pSplash;
    return TRUE;
}

// The installation's program steps must be known before the platform boots, which
// happens before any program code runs; this file is always part of the program.
namespace {
const bool g_bInstallStepsRegistered = (RegisterInstallSteps(), true);
} // namespace
