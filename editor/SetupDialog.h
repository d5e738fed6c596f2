// CSetupDialog: the editor's Setup dialog (template "SETUPDIALOG"): password protection
// with the library's Set Password dialog, random play, no sound, the use of a backdrop,
// alternating backdrops with their interval, overlapping screens and random placement.
// It reads its options when it opens and writes them when it ends with OK; Cancel
// writes nothing. The password flag is handed to the owning configuration dialog
// (CConfigDialog::m_nPWProtected), which stores it when the editor itself ends with OK.
#pragma once

#include <classlib/classlib.h>

#include "controls/Controls.h"

class CSetupDialog : public CDialog {
    DECLARE_DYNAMIC(CSetupDialog)

public:
    // The editor passes "SetupDialog" and itself. A parent that is not a CConfigDialog
    // has no password state: the box then opens unchecked and OK hands nothing back.
    CSetupDialog(LPCSTR lpszTemplateName, CWnd* pParent);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The enabling rules of the dependent items (316, 322, 325 + 323, 359).
    void EnableChooseBackdrop();
    void EnableAlternating();
    void EnableInterval();
    // Reads "Background" again: the wallpaper and the user picture (3, 4) allow random
    // placement even under a single backdrop.
    void EnableRandomPlacement();

    CDibButton m_btnOK;
    CDibButton m_btnCancel;
    CDibButton m_btnHelp;
    CDibButton m_btnPassword;
    CDibButton m_btnBackdrop;
    CDibCheckBox m_chkPasswordProtected;
    CDibCheckBox m_chkRandom;
    CDibCheckBox m_chkNoSound;
    CDibCheckBox m_chkUseBackdrop;
    CDibCheckBox m_chkAlternating;
    CDibCheckBox m_chkOverlap;
    CDibCheckBox m_chkRandomPlacement;
    CLabel m_lblInterval;
    CSpinControl m_spinInterval;
    CLabel m_lblSeconds;

    BOOL m_bPasswordProtected = FALSE;
    BOOL m_bRandom = FALSE;
    BOOL m_bNoSound = FALSE;
    BOOL m_bUseBackdrop = FALSE;
    BOOL m_bAlternating = FALSE;
    BOOL m_bOverlap = FALSE;
    BOOL m_bRandomPlacement = FALSE;

protected:
    void OnPasswordProtected();
    void OnRandom();
    void OnNoSound();
    void OnOverlap();
    void OnRandomPlacement();
    void OnUseBackdrop();
    void OnAlternating();
    void OnSetPassword();
    void OnChooseBackdrop();
    void OnHelp();
    LRESULT OnHelpMessage(WPARAM wParam, LPARAM lParam); // F1
    BOOL OnEraseBkgnd(CDC* pDC);

    DECLARE_MESSAGE_MAP()
};
