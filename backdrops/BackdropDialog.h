// CBackdropDialog: the Choose Backdrop dialog (template "SETBACKDROPDIALOG"): five kinds
// of backdrop as radio buttons, the user picture's path with the four paths used last,
// the (hidden) Tiled box, and the preview with its movie frame. OK writes the choice,
// the frame position, the path in lower case and the history; Cancel writes nothing.
#pragma once

#include <classlib/classlib.h>

#include "backdrops/BackdropPreview.h"
#include "controls/DibButton.h"
#include "controls/DibToggleButton.h"
#include "controls/SpinControl.h"

class CBackdropDialog : public CDialog {
    DECLARE_DYNAMIC(CBackdropDialog)

public:
    // The Setup dialog passes "SetBackdropDialog" and itself.
    CBackdropDialog(LPCSTR lpszTemplateName, CWnd* pParent);

    BOOL OnInitDialog() override;
    void OnOK() override;

    void ChooseSupplied(CDibRadioButton* pRadio);
    void ChooseWallpaper();
    void ChooseUser();
    void ReloadUserPicture();

    BOOL m_bInitializing = FALSE;
    CBackdropPreview m_wndPreview;
    CDibButton m_btnOK;
    CDibButton m_btnCancel;
    CDibButton m_btnHelp;
    CLabel m_lblUserPath;
    CDibRadioButton m_radio[5];
    CDibCheckBox m_chkTiled;
    CComboBox m_cbUserPath;
    CDibRadioButton* m_pCurrent = nullptr;
    BOOL m_bTiled = FALSE;

protected:
    void OnTheater();
    void OnTelevision();
    void OnNewspaper();
    void OnTiled();
    void OnPathEditChange();
    void OnPathSelChange();
    void OnHelp();
    LRESULT OnHelpMessage(WPARAM wParam, LPARAM lParam); // F1
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    DECLARE_MESSAGE_MAP()
};
