// CDialog: a dialog box from a template, modal (DoModal, through the dialog manager's
// modal loop) or modeless (Create), with the class library's message maps, and dialog
// data exchange (DoDataExchange / UpdateData / DDX_ functions).
//
// The dialog window's procedure is replaced by the class library's as soon as the
// window exists, so the dialog's message map sees every message from WM_INITDIALOG on;
// default processing goes to the dialog manager (DefDlgProc). WM_INITDIALOG calls the
// virtual OnInitDialog, IDOK and IDCANCEL commands the virtual OnOK and OnCancel.
#pragma once

#include "classlib/wnd.h"

class CDataExchange;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog();
    CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Modal: runs the dialog and returns what EndDialog gave, or -1 when the dialog
    // could not be created.
    virtual int DoModal();
    // Modeless: creates the dialog (visible when the template says WS_VISIBLE).
    using CWnd::Create;
    BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    void EndDialog(int nResult);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT lpRect) const;

    // Data exchange: bSaveAndValidate TRUE reads the controls into the members, FALSE
    // writes the members into the controls. Returns FALSE when validation failed.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    virtual BOOL OnInitDialog(); // UpdateData(FALSE); TRUE (focus to the first control)
    virtual void OnOK();         // UpdateData(TRUE), then EndDialog(IDOK)
    virtual void OnCancel();     // EndDialog(IDCANCEL)
    virtual void DoDataExchange(CDataExchange* pDX);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A modeless dialog takes its keyboard interface (IsDialogMessage) here, from the
    // application's message loop.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The template (a name, or MAKEINTRESOURCE of an id) and the owner.
    LPCSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    friend BOOL CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    bool m_bModal = false; // DoModal runs: the dialog manager's loop does the keyboard
    HWND ParentHandle() const;
};

// The dialog procedure the class library gives the dialog manager for a CDialog.
BOOL CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// One data exchange pass.
class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate; // TRUE: controls to members
    CWnd* m_pDlgWnd;
    // The control of the exchange that failed (for the focus), when one did.
    HWND PrepareCtrl(int nIDC);
    void Fail(); // marks the pass failed
    BOOL m_bFailed = FALSE;
};

// A check box (or a three-state box) and an int: 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_Check(CDataExchange* pDX, int nIDC, INT& value);
// An edit control's text and a CString.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
