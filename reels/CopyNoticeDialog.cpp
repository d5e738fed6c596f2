// CCopyNoticeDialog and the default way the copy notice is run.
#include "reels/CopyNoticeDialog.h"

#include "classlib/winapp.h"
#include "reels/ClipCopy.h"

IMPLEMENT_DYNAMIC(CCopyNoticeDialog, CDialog)

CCopyNoticeDialog::CCopyNoticeDialog(CWnd* pParentWnd) : CDialog(IDD, pParentWnd) {}

void CCopyNoticeDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_DONOTSHOW, m_bDoNotShow);
}

int RunCopyNoticeDialog(BOOL* pbDoNotShow) {
    CWinApp* pApp = AfxGetApp();
    CCopyNoticeDialog dlg(pApp ? pApp->m_pMainWnd : nullptr);
    const int result = dlg.DoModal();
    // Escape and Close end without data exchange: the box then counts as unchecked.
    *pbDoNotShow = result == IDOK ? (dlg.m_bDoNotShow ? 1 : 0) : 0;
    return result == -1 ? 0 : result;
}
