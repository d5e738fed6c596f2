// CScreenSaverApp: the application base of the program's screen-saver framework, and
// the module's entry points that the screen-saver library calls.
//
// Saver mode: SCREENSAVERPROC receives WM_CREATE of the library's window, records the
// handle and runs StartUp (InitInstance creates the saver window object); later messages
// go to the class library's dispatch for the object, or straight to DefScreenSaverProc
// while no object exists. Configuration mode: ConfigureHook runs StartUp, whose Run is
// the configuration dialog's DoModal, then deletes the dialog, shuts the class library
// down and answers 0 so that the library never shows its own dialog.
#pragma once

#include <classlib/classlib.h>

class CConfigDialog;
class CScreenSaverWnd;

class CScreenSaverApp : public CWinApp {
    DECLARE_DYNAMIC(CScreenSaverApp)

public:
    // lpszName: the display name, also copied into the library's title buffer (szName).
    explicit CScreenSaverApp(LPCSTR lpszName);
    ~CScreenSaverApp() override; // deletes m_pSaverWnd

    BOOL m_bConfigMode = FALSE;
    CConfigDialog* m_pConfigDialog = nullptr;
    CScreenSaverWnd* m_pSaverWnd = nullptr;

    // The start-up sequence for m_bConfigMode; nonzero on success. A failure has shut
    // the class library down.
    BOOL StartUp();

    // A plain CConfigDialog (configuration) or CScreenSaverWnd (saver); TRUE.
    BOOL InitInstance() override;
    // Configuration: m_pConfigDialog->DoModal() (0 without a dialog); saver: 0 at once.
    int Run() override;
};

// The process-wide application object of the framework (null when none exists).
extern CScreenSaverApp* pScreenSaverApp;

// The message table: strings 500 to 508, indexed by string number minus 500, filled by
// LoadErrorMessages and kept until the program ends.
inline constexpr int kErrorMessageCount = 9;
extern CString ErrorMessages[kErrorMessageCount];
void LoadErrorMessages();

// Entry points (the module definition exports them by ordinal).
LRESULT SCREENSAVERPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LONG ConfigureHook(HINSTANCE hInstance);
BOOL SCREENSAVERCONFIGUREDIALOG(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
