// The notice shown before the first clip of a run is copied from the CD-ROM to the
// movie directory (dialog template 101), with its "Do not display this box again" check
// box.
#pragma once

#include "classlib/dialog.h"

class CCopyNoticeDialog : public CDialog {
    DECLARE_DYNAMIC(CCopyNoticeDialog)
public:
    enum { IDD = 101 };
    static constexpr int IDC_DONOTSHOW = 1000;

    explicit CCopyNoticeDialog(CWnd* pParentWnd = nullptr);

    INT m_bDoNotShow = 0; // the check box, read when the dialog ends with OK

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
