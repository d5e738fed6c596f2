// CWinApp and the class library's start-up and shut-down.
#include "classlib/winapp.h"

#include <cstring>

#include "classlib/cstring.h"
#include "classlib/wnd.h"
#include "state.h"

// Starts and stops the class library and runs the application's message loop. AfxWinInit fills in
// the CWinApp, if one has been constructed by then, registers the default window class and
// installs the hook that binds new windows to their objects. Run offers each message to
// PreTranslateMessage before dispatching it, until WM_QUIT arrives. AfxWinTerm undoes the
// start-up.
IMPLEMENT_DYNAMIC(CWinApp, CObject)

namespace {

CWinApp* g_pApp = nullptr;

// The copy belongs to the caller, who frees it with delete[]; null stays null.
char* copy_string(LPCSTR s) {
    if (!s)
        return nullptr;
    size_t n = std::strlen(s);
    char* p = new char[n + 1];
    std::memcpy(p, s, n + 1);
    return p;
}

// The creation hook: binds the object being created to its window before the window
// receives its first message, whatever its class's procedure.
LRESULT CbtHook(INT nCode, WPARAM wParam, LPARAM lParam) {
    auto& st = classlib::state();
    if (nCode == HCBT_CREATEWND && st.pWndInit)
        classlib::bind_window_being_created(static_cast<HWND>(wParam));
    // Passed on in either case; for a window creation, a nonzero result would stop the window from
    // being created.
    return ::CallNextHookEx(st.hCbtHook, nCode, wParam, lParam);
}

} // namespace

CWinApp::CWinApp(LPCSTR lpszAppName) {
    m_pszAppNameBuffer = copy_string(lpszAppName);
    m_pszAppName = m_pszAppNameBuffer;
    g_pApp = this;
}

CWinApp::~CWinApp() {
    // A later CWinApp may have taken over the global, which is then left alone.
    if (g_pApp == this)
        g_pApp = nullptr;
    delete[] m_pszAppNameBuffer;
    delete[] m_pszCmdLineBuffer;
}

BOOL CWinApp::InitApplication() {
    return TRUE;
}
BOOL CWinApp::InitInstance() {
    return TRUE;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
    // The window of the message and its ancestors first, then the main window.
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        if (CWnd* pWnd = CWnd::FromHandlePermanent(hWnd))
            if (pWnd->PreTranslateMessage(pMsg))
                return TRUE;
        // The walk ends at the first window that is not a child, because GetParent would return a
        // popup's owner next.
        if (!(::GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD))
            break;
    }
    return m_pMainWnd && m_pMainWnd->m_hWnd && m_pMainWnd->PreTranslateMessage(pMsg);
}

int CWinApp::Run() {
    // GetMessage returns 0 for WM_QUIT, which stays in m_msgCur; ExitInstance reads the exit code
    // from its wParam.
    while (::GetMessage(&m_msgCur, 0, 0, 0)) {
        if (!PreTranslateMessage(&m_msgCur)) {
            ::TranslateMessage(&m_msgCur);
            ::DispatchMessage(&m_msgCur);
        }
    }
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    return static_cast<INT>(m_msgCur.wParam);
}

HCURSOR CWinApp::LoadCursor(LPCSTR lpszResourceName) const {
    return ::LoadCursor(AfxGetResourceHandle(), lpszResourceName);
}
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const {
    return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}
HCURSOR CWinApp::LoadStandardCursor(LPCSTR lpszCursorName) const {
    return ::LoadCursor(0, lpszCursorName);
}
HICON CWinApp::LoadIcon(LPCSTR lpszResourceName) const {
    return ::LoadIcon(AfxGetResourceHandle(), lpszResourceName);
}
HICON CWinApp::LoadIcon(UINT nIDResource) const {
    return ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}

CWinApp* AfxGetApp() {
    return g_pApp;
}

HINSTANCE AfxGetInstanceHandle() {
    return g_pApp && g_pApp->m_hInstance ? g_pApp->m_hInstance : AfxGetResourceHandle();
}

LPCSTR AfxGetAppName() {
    return g_pApp && g_pApp->m_pszAppName ? g_pApp->m_pszAppName : "";
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPCSTR lpCmdLine, int nCmdShow) {
    auto& st = classlib::state();
    if (st.initialized)
        AfxWinTerm();
    // Wrappers retired by an earlier shut-down, or by the one just above, are destroyed here, so
    // pointers to them must not be used past this point.
    st.retired.clear();
    if (CWinApp* pApp = g_pApp) {
        pApp->m_hInstance = hInstance;
        pApp->m_hPrevInstance = hPrevInstance;
        delete[] pApp->m_pszCmdLineBuffer;
        pApp->m_pszCmdLineBuffer = copy_string(lpCmdLine ? lpCmdLine : "");
        pApp->m_lpCmdLine = pApp->m_pszCmdLineBuffer;
        pApp->m_nCmdShow = nCmdShow;
    }
    AfxSetResourceHandle(hInstance);
    // A failure here or below leaves initialized false; AfxWinTerm tests the hook and the class
    // separately, so it can clear up a partial start.
    if (!classlib::register_default_class(hInstance))
        return FALSE;
    st.hCbtHook = ::SetWindowsHookEx(WH_CBT, CbtHook, hInstance, ::GetCurrentTask());
    if (!st.hCbtHook)
        return FALSE;
    st.initialized = true;
    return TRUE;
}

void AfxWinTerm() {
    auto& st = classlib::state();
    if (st.hCbtHook) {
        ::UnhookWindowsHookEx(st.hCbtHook);
        st.hCbtHook = 0;
    }
    // Unregistering fails while a window of the class exists; the flag then stays set, recording
    // that the class is still registered.
    if (st.defaultClassRegistered && ::UnregisterClass(kAfxWndClass, AfxGetInstanceHandle()))
        st.defaultClassRegistered = false;
    classlib::retire_temporaries();
    st.pWndInit = nullptr;
    st.initialized = false;
}

bool AfxIsInitialized() {
    return classlib::state().initialized;
}

int AfxMessageBox(LPCSTR lpszText, UINT nType) {
    // The active window becomes the owner and is disabled while the box is open.
    return ::MessageBox(::GetActiveWindow(), lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType) {
    CString s;
    s.LoadString(nIDPrompt);
    return AfxMessageBox(s, nType);
}
