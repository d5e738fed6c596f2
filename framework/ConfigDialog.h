// CConfigDialog: the configuration dialog on template 2003, holding the PWProtected
// setting; the editor derives from it. Its owner is the top-level window titled
// "Desktop" when there is one. The library's registered help message (F1) calls the
// virtual ShowHelp.
#pragma once

#include <classlib/classlib.h>

class CConfigDialog : public CDialog {
    DECLARE_DYNAMIC(CConfigDialog)

public:
    CConfigDialog();

    // PWProtected, read at construction (default 0); the Setup dialog overwrites it.
    int m_nPWProtected;

    // Writes m_nPWProtected under PWProtected with WriteProfileUInt, then CDialog::OnOK;
    // a write that does not reach the disk is reported and the dialog stays open.
    void OnOK() override;
    // "No Help Available" captioned "Default Screen Saver", MB_OK, owned by the dialog.
    virtual void ShowHelp();

protected:
    LRESULT OnHelpMessage(WPARAM wParam, LPARAM lParam);
    // Owner-drawn buttons with an object of their own draw themselves; the others get a
    // plain face, so the dialog is usable before any picture button is bound.
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()
};
