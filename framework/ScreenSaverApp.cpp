// CScreenSaverApp: start-up and shut-down of the program in both modes, and the entry
// points that the screen-saver library calls.
#include "framework/ScreenSaverApp.h"

#include <new>

#include <scrnsave.h>

#include "framework/ConfigDialog.h"
#include "framework/ScreenSaverWnd.h"

// Runs one application object through two entry paths that share StartUp, which brings the class
// library up, fills the screen-saver library's string buffers, creates the mode's window object
// and calls Run. SCREENSAVERPROC and ConfigureHook find the object through pScreenSaverApp and
// must set m_bConfigMode before StartUp, because InitInstance and Run branch on it. Configuration
// finishes inside StartUp, whereas saver mode returns at once and leaves the class library up for
// later messages.
IMPLEMENT_DYNAMIC(CScreenSaverApp, CWinApp)

CScreenSaverApp* pScreenSaverApp = nullptr;
CString ErrorMessages[kErrorMessageCount];

void LoadErrorMessages() {
    for (int i = 0; i < kErrorMessageCount; ++i)
        ErrorMessages[i].LoadString(static_cast<UINT>(500 + i));
}

CScreenSaverApp::CScreenSaverApp(LPCSTR lpszName) : CWinApp(lpszName) {
    pScreenSaverApp = this;
    m_pConfigDialog = nullptr;
    m_pSaverWnd = nullptr;
    m_pMainWnd = nullptr;
    // A null name gives an empty title; a name too long for szName is cut to leave room for the
    // terminating zero.
    lstrcpyn(szName, lpszName ? lpszName : "", sizeof szName);
}

CScreenSaverApp::~CScreenSaverApp() {
    delete m_pSaverWnd;
    m_pSaverWnd = nullptr;
    // Cleared only while it still points here, so destroying an older object does not unregister a
    // newer one.
    if (pScreenSaverApp == this)
        pScreenSaverApp = nullptr;
}

namespace {

struct LibraryString {
    UINT nID;
    LPSTR lpszBuffer;
    INT cchBuffer;
};

// The library's buffers, in the order they are filled.
const LibraryString kLibraryStrings[] = {
    {IDS_APPNAME, szAppName, sizeof szAppName},
    {IDS_PWPROTECTED, szIsPassword, sizeof szIsPassword},
    {IDS_INIFILE, szIniFile, sizeof szIniFile},
    {IDS_SCREENSAVER, szScreenSaver, sizeof szScreenSaver},
    {IDS_PASSWORD, szPassword, sizeof szPassword},
    {IDS_DIFFERENTPW, szDifferentPW, sizeof szDifferentPW},
    {IDS_CHANGEPW, szChangePW, sizeof szChangePW},
    {IDS_BADOLDPW, szBadOldPW, sizeof szBadOldPW},
    {IDS_HELPFILE, szHelpFile, sizeof szHelpFile},
    {IDS_NOHELPMEMORY, szNoHelpMemory, sizeof szNoHelpMemory},
};

} // namespace

BOOL CScreenSaverApp::StartUp() {
    if (AfxWinInit(hMainInstance, 0, "", SW_SHOWNORMAL)) {
        for (const LibraryString& s : kLibraryStrings)
            LoadString(hMainInstance, s.nID, s.lpszBuffer, s.cchBuffer);
        if (InitApplication() && InitInstance()) {
            // Set before Run, since in configuration mode Run does not return until the dialog
            // closes.
            m_pMainWnd = m_bConfigMode ? static_cast<CWnd*>(m_pConfigDialog)
                                       : static_cast<CWnd*>(m_pSaverWnd);
            Run();
            return TRUE;
        }
    }
    AfxWinTerm();
    return FALSE;
}

BOOL CScreenSaverApp::InitInstance() {
    if (m_bConfigMode)
        m_pConfigDialog = new (std::nothrow) CConfigDialog;
    else
        m_pSaverWnd = new (std::nothrow) CScreenSaverWnd;
    return TRUE;
}

int CScreenSaverApp::Run() {
    if (m_bConfigMode)
        return m_pConfigDialog ? m_pConfigDialog->DoModal() : 0;
    return 0;
}

LRESULT SCREENSAVERPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // The library records the handle only when creation returns; the saver window
        // object attaches to it during StartUp.
        hMainWindow = hWnd;
        if (pScreenSaverApp) {
            pScreenSaverApp->m_bConfigMode = FALSE;
            if (!pScreenSaverApp->StartUp())
                MessageBeep(MB_ICONEXCLAMATION);
        }
        // Zero lets window creation continue even after a failed StartUp; m_pSaverWnd is then
        // still null, so later messages go to DefScreenSaverProc.
        return 0;
    }
    if (pScreenSaverApp && pScreenSaverApp->m_pSaverWnd)
        return AfxWndProc(hWnd, message, wParam, lParam);
    return DefScreenSaverProc(hWnd, message, wParam, lParam);
}

LONG ConfigureHook(HINSTANCE) {
    if (!pScreenSaverApp)
        return 0;
    pScreenSaverApp->m_bConfigMode = TRUE;
    const BOOL bStarted = pScreenSaverApp->StartUp();
    if (!bStarted)
        MessageBeep(MB_ICONEXCLAMATION);
    if (pScreenSaverApp->m_pConfigDialog) {
        delete pScreenSaverApp->m_pConfigDialog;
        pScreenSaverApp->m_pConfigDialog = nullptr;
    }
    // A failed StartUp has already called AfxWinTerm, so it is called here only after success, and
    // after the dialog object is deleted.
    if (bStarted)
        AfxWinTerm();
    return 0;
}

BOOL SCREENSAVERCONFIGUREDIALOG(HWND, UINT, WPARAM, LPARAM) {
    return TRUE;
}
