// The OPTIONS test dialog: a check box inside a Group3d frame, a group of three radio
// buttons, a spin control (0 to 100, no negatives), a label and an OK button.
#pragma once

#include "fixture.h"

namespace controls_test {

class COptionsDialog : public CRecordingDialog {
public:
    COptionsDialog()
        : CRecordingDialog("OPTIONS"),
          m_chkLoud("Check"), m_radio{CDibRadioButton("Radio"), CDibRadioButton("Radio"),
                                      CDibRadioButton("Radio")},
          m_spin(0, 100, 0, FALSE), m_label(0), m_btnOK("ok", 1, 1) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_chkLoud.AttachDlgItem(120, this);
        for (int i = 0; i < 3; ++i)
            m_radio[i].AttachDlgItem(130 + i, this);
        m_spin.AttachDlgItem(150, this);
        m_label.SubclassDlgItem(160, this);
        m_btnOK.AttachDlgItem(IDOK, this);
        return TRUE;
    }

    // Presses of the left button that reached the dialog itself.
    int nPresses = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_LBUTTONDOWN)
            ++nPresses;
        return CRecordingDialog::WindowProc(message, wParam, lParam);
    }

    CDibCheckBox m_chkLoud;
    CDibRadioButton m_radio[3];
    CSpinControl m_spin;
    CLabel m_label;
    CDibButton m_btnOK;
};

class Options : public ControlsTest {
public:
    void SetUp() override {
        ControlsTest::SetUp();
        dlg = std::make_unique<COptionsDialog>();
        ASSERT_TRUE(dlg->Create("OPTIONS"));
        dlg->ShowWindow(SW_SHOW);
        pump(*dlg);
        dlg->commands.clear();
    }
    void TearDown() override {
        dlg.reset();
        ControlsTest::TearDown();
    }
    void type(const std::string& text) {
        for (char c : text) {
            uint16_t vk = static_cast<uint16_t>(toupper(static_cast<unsigned char>(c)));
            if (c == '-')
                vk = 0xBD; // the minus key
            press(vk, static_cast<uint8_t>(c));
        }
        pump(*dlg);
    }
    std::unique_ptr<COptionsDialog> dlg;
};

} // namespace controls_test
