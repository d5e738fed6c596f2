// CDialog: modal and modeless dialogs from templates, and dialog data exchange.
#include "classlib/dialog.h"

#include "classlib/winapp.h"
#include "state.h"

// Runs dialogs from resource templates and moves data between their controls and members. DoModal
// and Create put the object in the shared pWndInit and also pass it as lParam, so the new window
// is bound either by the creation hook or, failing that, in AfxDlgProc. WM_INITDIALOG then leads
// to OnInitDialog, which fills the controls through UpdateData and DoDataExchange; OnOK runs the
// same exchange the other way before closing.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

// clang-format off
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()
// clang-format on

CDialog::CDialog() = default;

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_pParentWnd(pParentWnd) {}

HWND CDialog::ParentHandle() const {
    return SafeHwnd(m_pParentWnd);
}

// Returning FALSE leaves a message to the dialog manager's default handling. For WM_INITDIALOG the
// result decides the focus: TRUE lets Windows set it, FALSE means OnInitDialog already has.
BOOL CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG)
        return FALSE;
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd) {
        // No creation hook bound the dialog (the class library was not started): bind
        // it now to the object DoModal or Create passed.
        auto* pDlg = reinterpret_cast<CDialog*>(lParam);
        if (!pDlg || !pDlg->SubclassWindow(hWnd))
            return TRUE;
        auto& st = classlib::state();
        if (st.pWndInit == pDlg)
            st.pWndInit = nullptr;
        pWnd = pDlg;
    }
    auto* pDlg = dynamic_cast<CDialog*>(pWnd);
    return pDlg ? pDlg->OnInitDialog() : TRUE;
}

int CDialog::DoModal() {
    if (m_hWnd)
        return -1;
    auto& st = classlib::state();
    CWnd* pOldInit = st.pWndInit;
    st.pWndInit = this;
    // While this is set PreTranslateMessage stands aside, since DialogBoxParam runs its own
    // message loop with dialog key handling.
    m_bModal = true;
    INT nResult = ::DialogBoxParam(AfxGetResourceHandle(), m_lpszTemplateName, ParentHandle(),
                                   AfxDlgProc, reinterpret_cast<LPARAM>(this));
    m_bModal = false;
    if (st.pWndInit == this)
        st.pWndInit = pOldInit;
    return nResult;
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
    if (m_hWnd)
        return FALSE;
    m_lpszTemplateName = lpszTemplateName;
    m_pParentWnd = pParentWnd;
    auto& st = classlib::state();
    CWnd* pOldInit = st.pWndInit;
    st.pWndInit = this;
    HWND hWnd = ::CreateDialogParam(AfxGetResourceHandle(), lpszTemplateName, ParentHandle(),
                                    AfxDlgProc, reinterpret_cast<LPARAM>(this));
    if (st.pWndInit == this)
        st.pWndInit = pOldInit;
    // A window alone is not enough: it must also be bound to this object.
    return hWnd != 0 && m_hWnd == hWnd;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

void CDialog::EndDialog(int nResult) {
    ::EndDialog(m_hWnd, static_cast<INT>(nResult));
}

void CDialog::NextDlgCtrl() const {
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}
void CDialog::PrevDlgCtrl() const {
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}
// With lParam 1, wParam is the handle of the control to focus; with lParam 0, as in the two
// methods above, it is a direction, 0 for next and 1 for previous.
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (pWndCtrl)
        ::SendMessage(m_hWnd, WM_NEXTDLGCTL, pWndCtrl->m_hWnd, 1);
}
void CDialog::SetDefID(UINT nID) {
    ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0);
}
DWORD CDialog::GetDefID() const {
    return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0));
}
void CDialog::MapDialogRect(LPRECT lpRect) const {
    ::MapDialogRect(m_hWnd, lpRect);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

// A failed exchange keeps the dialog open. EndDialog ends a modal loop, so a dialog made with
// Create needs its own OnOK and OnCancel that destroy the window.
void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper)
        return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefDlgProc(m_hWnd, message, wParam, lParam);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (m_bModal || !m_hWnd || !pMsg)
        return FALSE;
    return ::IsDialogMessage(m_hWnd, pMsg);
}

// ---- Data exchange --------------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND hWnd = ::GetDlgItem(m_pDlgWnd->m_hWnd, static_cast<INT>(nIDC));
    if (!hWnd)
        Fail();
    return hWnd;
}

// The failure is only recorded: later fields are still exchanged, and UpdateData reports it at the
// end.
void CDataExchange::Fail() {
    m_bFailed = TRUE;
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!hWnd)
        return;
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(hWnd, BM_GETCHECK, 0, 0));
    else
        ::SendMessage(hWnd, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Check(CDataExchange* pDX, int nIDC, INT& value) {
    // An int reference cannot bind to an INT, a separate type here, so the value goes through a
    // local; the call then picks the int overload and not this one.
    int v = value;
    DDX_Check(pDX, nIDC, v);
    value = static_cast<INT>(v);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!hWnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        // The length excludes the terminator: for "abc" n is 3 and the buffer needs 4.
        INT n = ::GetWindowTextLength(hWnd);
        LPSTR p = value.GetBuffer(n + 1);
        ::GetWindowText(hWnd, p, static_cast<INT>(n + 1));
        value.ReleaseBuffer();
    } else {
        ::SetWindowText(hWnd, value);
    }
}
