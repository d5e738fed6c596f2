// CWinApp: the application object, and the class library's start-up and shut-down.
//
// Exactly one CWinApp-derived object exists; its constructor makes it the process-wide
// application (AfxGetApp). AfxWinInit binds the class library to an instance: it records
// the instance handle, the previous instance, the command line and the show command in
// the application object, sets the resource module, registers the class library's
// default child window class and installs the class library's creation hook.
// AfxWinTerm undoes that: removes the hook, unregisters the class and releases the
// temporary window, DC and GDI wrappers. Both may run more than once; AfxWinTerm
// without a matching AfxWinInit does nothing harmful.
#pragma once

#include <windows.h>

#include "classlib/object.h"

class CWnd;

class CWinApp : public CObject {
    DECLARE_DYNAMIC(CWinApp)

public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    // Overridables. InitApplication returns TRUE; InitInstance returns TRUE; Run pumps
    // messages until WM_QUIT and returns ExitInstance(); ExitInstance returns the
    // WM_QUIT's wParam.
    virtual BOOL InitApplication();
    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();
    // Offers a message to the PreTranslateMessage of the objects of its window and that
    // window's ancestors, then of the main window, before dispatch.
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    HCURSOR LoadCursor(LPCSTR lpszResourceName) const;
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const;
    HICON LoadIcon(LPCSTR lpszResourceName) const;
    HICON LoadIcon(UINT nIDResource) const;

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = 0;
    HINSTANCE m_hPrevInstance = 0;
    LPCSTR m_lpCmdLine = "";
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCSTR m_pszAppName = nullptr; // the name given to the constructor (owned copy)
    MSG m_msgCur{};

private:
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    char* m_pszAppNameBuffer = nullptr;
    char* m_pszCmdLineBuffer = nullptr;
    friend BOOL AfxWinInit(HINSTANCE, HINSTANCE, LPCSTR, int);
};

// The application object (null before its construction and after its destruction).
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
LPCSTR AfxGetAppName();

// Class library start-up and shut-down (see the header comment).
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPCSTR lpCmdLine, int nCmdShow);
void AfxWinTerm();
// True between AfxWinInit and AfxWinTerm.
bool AfxIsInitialized();

// A message box owned by the active window, captioned with the application's name.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK);
