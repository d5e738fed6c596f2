// CConfigDialog: the configuration dialog of the framework and the editor's base.
#include "framework/ConfigDialog.h"

#include <scrnsave.h>

#include "settings/Settings.h"

// Carries the password flag from the ini file through the dialog's life: the constructor loads it,
// and OnOK stores it. The message map handles help requests and the painting of owner-drawn
// buttons separately.
IMPLEMENT_DYNAMIC(CConfigDialog, CDialog)

// clang-format off
BEGIN_MESSAGE_MAP(CConfigDialog, CDialog)
    ON_REGISTERED_MESSAGE(MyHelpMessage, OnHelpMessage)
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()
// clang-format on

CConfigDialog::CConfigDialog()
    : CDialog(DLG_SCRNSAVECONFIGURE, CWnd::FindWindow(nullptr, "Desktop")),
      m_nPWProtected(
          static_cast<INT>(GetPrivateProfileInt(szAppName, szIsPassword, 0, szIniFile))) {}

void CConfigDialog::OnOK() {
    WriteProfileUInt(szAppName, szIsPassword, static_cast<UINT>(m_nPWProtected), szIniFile);
    // The early return skips CDialog::OnOK, which would end the dialog, so m_nPWProtected stays in
    // memory for another try.
    if (!SaveSettings(m_hWnd))
        return; // reported; OK can be tried again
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

void CConfigDialog::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    // FromHandlePermanent finds only objects already attached to a window; FromHandle would make a
    // temporary one, so the test for null would never pick the plain face.
    if (lpDrawItemStruct && lpDrawItemStruct->CtlType == ODT_BUTTON &&
        !CWnd::FromHandlePermanent(lpDrawItemStruct->hwndItem)) {
        scrnsave::draw_plain_button(lpDrawItemStruct);
        return;
    }
    CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
}
