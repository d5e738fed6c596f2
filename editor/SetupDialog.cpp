// CSetupDialog: the editor's Setup dialog.
#include "editor/SetupDialog.h"

#include <help.h>
#include <scrnsave.h>

#include "backdrops/BackdropDialog.h"
#include "framework/ConfigDialog.h"
#include "settings/Settings.h"

namespace {

// The ids have to match the controls in the dialog template, because attaching, enabling and the
// message map all find a control by its id.
constexpr UINT IDC_SETUPHELP = 320;
constexpr UINT IDC_SETPASSWORD = 303;
constexpr UINT IDC_PWPROTECTED = 304;
constexpr UINT IDC_RANDOM = 305;
constexpr UINT IDC_NOSOUND = 353;
constexpr UINT IDC_USEBACKDROP = 315;
constexpr UINT IDC_ALTERNATING = 322;
constexpr UINT IDC_OVERLAP = 324;
constexpr UINT IDC_RANDOMPLACEMENT = 359;
constexpr UINT IDC_INTERVAL_LABEL = 325;
constexpr UINT IDC_INTERVAL = 323;
constexpr UINT IDC_SECONDS = 350;
constexpr UINT IDC_CHOOSEBACKDROP = 316;
constexpr UINT IDS_PASSWORD_NOT_SET = 511;

// Yields exactly TRUE or FALSE: a flag read from the settings as 2 becomes FALSE, and the next
// click makes it 1.
BOOL Toggled(BOOL b) {
    return b ? FALSE : TRUE;
}

void WriteInt(LPCSTR lpszKey, int value) {
    WriteProfileUInt(szAppName, lpszKey, static_cast<UINT>(value), szIniFile);
}

} // namespace

IMPLEMENT_DYNAMIC(CSetupDialog, CDialog)

// clang-format off
BEGIN_MESSAGE_MAP(CSetupDialog, CDialog)
    ON_BN_CLICKED(IDC_PWPROTECTED, OnPasswordProtected)
    ON_BN_CLICKED(IDC_RANDOM, OnRandom)
    ON_BN_CLICKED(IDC_NOSOUND, OnNoSound)
    ON_BN_CLICKED(IDC_OVERLAP, OnOverlap)
    ON_BN_CLICKED(IDC_RANDOMPLACEMENT, OnRandomPlacement)
    ON_BN_CLICKED(IDC_USEBACKDROP, OnUseBackdrop)
    ON_BN_CLICKED(IDC_ALTERNATING, OnAlternating)
    ON_BN_CLICKED(IDC_SETPASSWORD, OnSetPassword)
    ON_BN_CLICKED(IDC_CHOOSEBACKDROP, OnChooseBackdrop)
    ON_BN_CLICKED(IDC_SETUPHELP, OnHelp)
    ON_REGISTERED_MESSAGE(MyHelpMessage, OnHelpMessage)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()
// clang-format on

CSetupDialog::CSetupDialog(LPCSTR lpszTemplateName, CWnd* pParent)
    : CDialog(lpszTemplateName, pParent), m_btnOK("ok", 1, TRUE), m_btnCancel("Cancel", 1, FALSE),
      m_btnHelp("help", 1, FALSE), m_btnPassword("password", 0, FALSE),
      m_btnBackdrop("backdrop", 0, FALSE), m_chkPasswordProtected("Check"), m_chkRandom("Check"),
      m_chkNoSound("Check"), m_chkUseBackdrop("Check"), m_chkAlternating("Check"),
      m_chkOverlap("Check"), m_chkRandomPlacement("Check"), m_lblInterval(2),
      m_spinInterval(0, 100, 0, FALSE), m_lblSeconds(0) {}

// Loads the state into members and shows it. From then on the check box handlers change only those
// members and the enabled states; the values are stored in OnOK, so Cancel drops them.
BOOL CSetupDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // The wrappers are tied to their controls before any SetChecked or SetValue call below reaches
    // them.
    m_btnCancel.AttachDlgItem(IDCANCEL, this);
    m_btnOK.AttachDlgItem(IDOK, this);
    m_btnHelp.AttachDlgItem(IDC_SETUPHELP, this);
    m_btnPassword.AttachDlgItem(IDC_SETPASSWORD, this);
    m_btnBackdrop.AttachDlgItem(IDC_CHOOSEBACKDROP, this);
    m_lblInterval.SubclassDlgItem(IDC_INTERVAL_LABEL, this);
    m_spinInterval.AttachDlgItem(IDC_INTERVAL, this);
    m_lblSeconds.SubclassDlgItem(IDC_SECONDS, this);
    m_chkPasswordProtected.AttachDlgItem(IDC_PWPROTECTED, this);
    m_chkRandom.AttachDlgItem(IDC_RANDOM, this);
    m_chkAlternating.AttachDlgItem(IDC_ALTERNATING, this);
    m_chkOverlap.AttachDlgItem(IDC_OVERLAP, this);
    m_chkUseBackdrop.AttachDlgItem(IDC_USEBACKDROP, this);
    m_chkNoSound.AttachDlgItem(IDC_NOSOUND, this);

    m_bNoSound = GetSettingInt("NoSound", 0);
    m_chkNoSound.SetChecked(m_bNoSound);

    // The password flag comes from the parent configuration dialog, not from the settings. With no
    // parent, or one of another class, the cast gives null and protection starts off.
    auto* pConfig = dynamic_cast<CConfigDialog*>(m_pParentWnd);
    m_bPasswordProtected = pConfig ? static_cast<BOOL>(pConfig->m_nPWProtected) : FALSE;
    m_chkPasswordProtected.SetChecked(m_bPasswordProtected);
    GetDlgItem(IDC_SETPASSWORD)->EnableWindow(m_bPasswordProtected);

    m_bRandom = GetSettingInt("Random", 1);
    m_chkRandom.SetChecked(m_bRandom);
    m_bOverlap = GetSettingInt("Overlap", 1);
    m_chkOverlap.SetChecked(m_bOverlap);

    m_spinInterval.SetValue(GetSettingInt("Interval", 10));

    // 0 no backdrop, 1 alternating backdrops, 2 one backdrop always; anything else is
    // taken as no backdrop.
    const INT nPlayType = GetSettingInt("PlayType", 0);
    // Type 1 sets both flags, 2 sets only the backdrop flag, and 3 sets neither, so a later OK
    // stores 0 in its place.
    m_bUseBackdrop = nPlayType == 1 || nPlayType == 2;
    m_bAlternating = nPlayType == 1;
    m_chkAlternating.SetChecked(m_bAlternating);
    m_chkUseBackdrop.SetChecked(m_bUseBackdrop);

    // These read m_bUseBackdrop and m_bAlternating, so they come after both are set.
    EnableChooseBackdrop();
    EnableAlternating();
    EnableInterval();

    m_chkRandomPlacement.AttachDlgItem(IDC_RANDOMPLACEMENT, this);
    m_bRandomPlacement = GetSettingInt("RandomPlacement", 0) != 0;
    m_chkRandomPlacement.SetChecked(m_bRandomPlacement);
    EnableRandomPlacement();
    return TRUE;
}

void CSetupDialog::EnableChooseBackdrop() {
    GetDlgItem(IDC_CHOOSEBACKDROP)->EnableWindow(m_bUseBackdrop);
}

// Disabling the box leaves m_bAlternating as it was, so switching backdrops off and on again
// brings the earlier choice back.
void CSetupDialog::EnableAlternating() {
    GetDlgItem(IDC_ALTERNATING)->EnableWindow(m_bUseBackdrop);
}

// The interval matters only when backdrops are used and alternate, so both flags are needed.
void CSetupDialog::EnableInterval() {
    const BOOL bEnable = m_bUseBackdrop && m_bAlternating;
    GetDlgItem(IDC_INTERVAL_LABEL)->EnableWindow(bEnable);
    GetDlgItem(IDC_INTERVAL)->EnableWindow(bEnable);
}

// Reads Background from the file on each call instead of keeping a copy. With one fixed backdrop
// the box is enabled for a value of 3 but not for 2; without a backdrop, or with alternating ones,
// the value makes no difference.
void CSetupDialog::EnableRandomPlacement() {
    const UINT nBackground = GetPrivateProfileInt(szAppName, "Background", 0, szIniFile);
    GetDlgItem(IDC_RANDOMPLACEMENT)
        ->EnableWindow(!m_bUseBackdrop || m_bAlternating || nBackground > 2);
}

// The members are never read back from the check boxes, so each click must flip its flag exactly
// once to stay in step with the box.
void CSetupDialog::OnPasswordProtected() {
    m_bPasswordProtected = Toggled(m_bPasswordProtected);
    GetDlgItem(IDC_SETPASSWORD)->EnableWindow(m_bPasswordProtected);
}

void CSetupDialog::OnRandom() {
    m_bRandom = Toggled(m_bRandom);
}
void CSetupDialog::OnNoSound() {
    m_bNoSound = Toggled(m_bNoSound);
}
void CSetupDialog::OnOverlap() {
    m_bOverlap = Toggled(m_bOverlap);
}
void CSetupDialog::OnRandomPlacement() {
    m_bRandomPlacement = Toggled(m_bRandomPlacement);
}

// The flag flips first because all four refreshes depend on it.
void CSetupDialog::OnUseBackdrop() {
    m_bUseBackdrop = Toggled(m_bUseBackdrop);
    EnableChooseBackdrop();
    EnableAlternating();
    EnableInterval();
    EnableRandomPlacement();
}

// Only the interval and random placement depend on this flag, so the other two refreshes are not
// needed.
void CSetupDialog::OnAlternating() {
    m_bAlternating = Toggled(m_bAlternating);
    EnableInterval();
    EnableRandomPlacement();
}

// Runs modally and ignores the result; OnOK asks scrnsave whether storing the password failed.
void CSetupDialog::OnSetPassword() {
    DialogBox(AfxGetInstanceHandle(), MAKEINTRESOURCE(DLG_CHANGEPASSWORD), m_hWnd,
              DLGCHANGEPASSWORD);
}

void CSetupDialog::OnChooseBackdrop() {
    CBackdropDialog dlg("SetBackdropDialog", this);
    dlg.DoModal();
    // The backdrop dialog may have changed Background, which decides whether random placement is
    // enabled.
    EnableRandomPlacement();
}

void CSetupDialog::OnHelp() {
    WinHelp(m_hWnd, "vantle.hlp", HELP_CONTENTS, 0);
}

LRESULT CSetupDialog::OnHelpMessage(WPARAM, LPARAM) {
    // F1 asks for the help that the Help button opens.
    OnHelp();
    return 0;
}

BOOL CSetupDialog::OnEraseBkgnd(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))));
    return 0;
}

// Works in a fixed order: password check, settings, save, parent's flag, close. A return on the
// way leaves the dialog open.
void CSetupDialog::OnOK() {
    // Refuses only if protection is on, storing failed and no password is set; with an earlier
    // password still in place, OK goes on.
    if (m_bPasswordProtected && scrnsave::password_store_failed() && !scrnsave::password_is_set()) {
        // The password the user chose never reached the file: protection without it would
        // let the saver end on the first mouse move.
        CString text;
        text.LoadString(IDS_PASSWORD_NOT_SET);
        MessageBox(text, "Vantle Screen Saver", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    WriteInt("NoSound", m_bNoSound);
    WriteInt("Random", m_bRandom);
    WriteInt("Overlap", m_bOverlap);
    WriteInt("RandomPlacement", m_bRandomPlacement);
    // Reverses the decoding in OnInitDialog: no backdrop gives 0 even if m_bAlternating is still
    // set, alternating gives 1, a fixed backdrop 2.
    WriteInt("PlayType", m_bUseBackdrop ? (m_bAlternating ? 1 : 2) : 0);
    WriteInt("Interval", m_spinInterval.GetValue());
    if (!SaveSettings(m_hWnd))
        return; // reported; the dialog keeps the user's values for another OK
    // The parent gets the flag only after the save succeeded, so a failed save leaves its state
    // unchanged.
    auto* pConfig = dynamic_cast<CConfigDialog*>(m_pParentWnd);
    if (pConfig)
        pConfig->m_nPWProtected = m_bPasswordProtected;
    CDialog::OnOK();
}
