// CConfigDialog: the configuration dialog of the framework and the editor's base.
#include "app/configdialog.h"

#include <scrnsave.h>

#include "app/settings.h"

// Keeps the password switch in m_nPWProtected from construction until OK, and answers the
// registered help message through ShowHelp. The setting is read once, before the window exists,
// and leaving by Cancel stores nothing.
IMPLEMENT_DYNAMIC(CConfigDialog, CDialog)

BEGIN_MESSAGE_MAP(CConfigDialog, CDialog)
ON_REGISTERED_MESSAGE(MyHelpMessage, OnHelpMessage)
END_MESSAGE_MAP()

CConfigDialog::CConfigDialog()
    : CDialog(DLG_SCRNSAVECONFIGURE, CWnd::FindWindow(nullptr, "Desktop")),
      m_nPWProtected(
          static_cast<INT>(GetPrivateProfileInt(szAppName, szIsPassword, 0, szIniFile))) {}

void CConfigDialog::OnOK() {
    // Stored first, because the base OnOK ends the dialog.
    WriteProfileUInt(szAppName, szIsPassword, static_cast<UINT>(m_nPWProtected), szIniFile);
    CDialog::OnOK();
}

void CConfigDialog::ShowHelp() {
    CString text, caption;
    text.LoadString(IDS_NOHELP);
    caption.LoadString(IDS_DEFAULTSAVER);
    MessageBox(text, caption, MB_OK);
}

LRESULT CConfigDialog::OnHelpMessage(WPARAM, LPARAM) {
    ShowHelp();
    return 0;
}
