// CBackdropDialog: the Choose Backdrop dialog.
#include "backdrops/BackdropDialog.h"

#include <cstdlib>
#include <cstring>

#include <help.h>
#include <scrnsave.h>

#include "settings/Settings.h"

namespace {

// Lets the user pick a backdrop kind and place the movie frame, with the preview showing each
// choice at once. OnInitDialog fills the controls from the settings and then sends itself the
// stored kind's command, so opening the dialog and clicking a radio button run the same Choose
// methods. Those methods share m_pCurrent, the chosen button, and m_bInitializing, which makes the
// preview use the saved frame position. Nothing is written until OnOK, which collects the state
// from the preview, the path field and m_pCurrent.
constexpr UINT IDC_BACKDROP_FIRST = 336; // theatre, television, newspaper, wallpaper, user
constexpr UINT IDC_WALLPAPER = 339;
constexpr UINT IDC_USERDEFINED = 340;
constexpr UINT IDC_PREVIEW = 341;
constexpr UINT IDC_TILED = 344;
constexpr UINT IDC_USERPATH_LABEL = 345;
constexpr UINT IDC_USERPATH = 335;
constexpr UINT IDC_BACKDROPHELP = 320;
// The radio buttons' ids must stay consecutive and in the order of the Background values, because
// the code converts by adding or subtracting IDC_BACKDROP_FIRST: 339 - 336 = 3 is the wallpaper.
constexpr int kKinds = 5;
constexpr int kHistory = 4;
constexpr int kValueLen = 256;

} // namespace

IMPLEMENT_DYNAMIC(CBackdropDialog, CDialog)

// clang-format off
BEGIN_MESSAGE_MAP(CBackdropDialog, CDialog)
    ON_COMMAND(336, OnTheater)
    ON_COMMAND(337, OnTelevision)
    ON_COMMAND(338, OnNewspaper)
    ON_COMMAND(IDC_WALLPAPER, ChooseWallpaper)
    ON_COMMAND(IDC_USERDEFINED, ChooseUser)
    ON_BN_CLICKED(IDC_TILED, OnTiled)
    ON_CBN_EDITCHANGE(IDC_USERPATH, OnPathEditChange)
    ON_CBN_SELCHANGE(IDC_USERPATH, OnPathSelChange)
    ON_BN_CLICKED(IDC_BACKDROPHELP, OnHelp)
    ON_REGISTERED_MESSAGE(MyHelpMessage, OnHelpMessage)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()
// clang-format on

CBackdropDialog::CBackdropDialog(LPCSTR lpszTemplateName, CWnd* pParent)
    : CDialog(lpszTemplateName, pParent), m_btnOK("ok", 1, TRUE), m_btnCancel("cancel", 1, FALSE),
      m_btnHelp("help", 1, FALSE),
      m_lblUserPath(1), m_radio{CDibRadioButton("Radio"), CDibRadioButton("Radio"),
                                CDibRadioButton("Radio"), CDibRadioButton("Radio"),
                                CDibRadioButton("Radio")},
      m_chkTiled("Check") {}

BOOL CBackdropDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_wndPreview.SubclassDlgItem(IDC_PREVIEW, this);
    // The frame measures the preview's client area and becomes its child window, so the preview
    // must be attached to its control first.
    m_wndPreview.CreateFrame();

    m_btnCancel.AttachDlgItem(IDCANCEL, this);
    m_btnOK.AttachDlgItem(IDOK, this);
    m_btnHelp.AttachDlgItem(IDC_BACKDROPHELP, this);
    m_lblUserPath.SubclassDlgItem(IDC_USERPATH_LABEL, this);
    for (int i = 0; i < kKinds; ++i)
        m_radio[i].AttachDlgItem(IDC_BACKDROP_FIRST + i, this);
    m_chkTiled.AttachDlgItem(IDC_TILED, this);
    m_cbUserPath.SubclassDlgItem(IDC_USERPATH, this);

    char szValue[kValueLen];
    GetPrivateProfileString(szAppName, "BackgroundPath", "", szValue, sizeof szValue, szIniFile);
    // The field is filled before the stored kind is chosen below, since ChooseUser takes the path
    // from the field and not from the settings.
    m_cbUserPath.SetWindowText(szValue);
    for (int i = 0; i < kHistory; ++i) {
        char szKey[16];
        wsprintf(szKey, "History%d", i);
        GetPrivateProfileString(szAppName, szKey, "", szValue, sizeof szValue, szIniFile);
        if (szValue[0])
            m_cbUserPath.AddString(szValue);
    }

    // Read before a kind is chosen, because the Choose methods for the supplied and user pictures
    // pass m_bTiled on to the preview.
    m_bTiled = static_cast<INT>(GetPrivateProfileInt(szAppName, "Tiled", 0, szIniFile));
    m_chkTiled.SetChecked(m_bTiled);

    // While this is set, LoadPicture prefers the saved BackgroundX and BackgroundY and does not
    // report a file that fails to load.
    m_bInitializing = TRUE;
    // Only the five kinds: a stored value outside them chooses nothing (and must not
    // reach the other commands of the dialog, such as OK).
    const UINT nBackground = GetPrivateProfileInt(szAppName, "Background", 0, szIniFile);
    // Sent rather than posted, so that the handler has finished, and has set m_pCurrent, before
    // the flag is cleared. A stored 3 sends command 339, which runs ChooseWallpaper.
    if (nBackground < kKinds)
        SendMessage(WM_COMMAND, IDC_BACKDROP_FIRST + nBackground, 0);
    if (m_pCurrent)
        m_pCurrent->SetFocus();
    m_bInitializing = FALSE;
    // Without a kind the dialog gives the focus to its first control.
    return m_pCurrent == nullptr;
}

void CBackdropDialog::OnTheater() {
    ChooseSupplied(&m_radio[0]);
}
void CBackdropDialog::OnTelevision() {
    ChooseSupplied(&m_radio[1]);
}
void CBackdropDialog::OnNewspaper() {
    ChooseSupplied(&m_radio[2]);
}

// Handles the three pictures whose path and frame position come from one Bitmap setting. Once the
// dialog is open, choosing one moves the frame to that picture's own position, replacing wherever
// the user had dragged it.
void CBackdropDialog::ChooseSupplied(CDibRadioButton* pRadio) {
    m_pCurrent = pRadio;
    GetDlgItem(IDC_USERPATH)->EnableWindow(FALSE);
    GetDlgItem(IDC_USERPATH_LABEL)->EnableWindow(FALSE);
    if (!m_bInitializing)
        GetDlgItem(IDC_TILED)->EnableWindow(TRUE);

    // "Bitmap<n>" holds the picture's path, then the frame's x and y on it.
    const int n = pRadio->GetDlgCtrlID() - static_cast<int>(IDC_BACKDROP_FIRST);
    char szKey[16];
    wsprintf(szKey, "Bitmap%d", n);
    char szValue[kValueLen];
    GetPrivateProfileString(szAppName, szKey, "", szValue, sizeof szValue, szIniFile);
    const char* kSeparators = "; ,\t";
    char* pszSave = nullptr;
    // strtok_r cuts szValue in place and the results point into it. "C:\VANTLE\TV.BMP,150,104"
    // yields the path, 150 and 104. Each later call is made only if the one before found
    // something, so a short or empty value ends with zeros for the rest.
    const char* pszPath = strtok_r(szValue, kSeparators, &pszSave);
    const char* pszX = pszPath ? strtok_r(nullptr, kSeparators, &pszSave) : nullptr;
    const char* pszY = pszX ? strtok_r(nullptr, kSeparators, &pszSave) : nullptr;
    const INT x = static_cast<INT>(pszX ? std::atoi(pszX) : 0);
    const INT y = static_cast<INT>(pszY ? std::atoi(pszY) : 0);
    m_wndPreview.LoadPicture(pszPath ? pszPath : "", m_bTiled, x, y, m_bInitializing);
}

void CBackdropDialog::ChooseWallpaper() {
    m_pCurrent = &m_radio[3];
    GetDlgItem(IDC_USERPATH)->EnableWindow(FALSE);
    GetDlgItem(IDC_USERPATH_LABEL)->EnableWindow(FALSE);
    GetDlgItem(IDC_TILED)->EnableWindow(FALSE);
    char szWallpaper[kValueLen];
    GetProfileString("Desktop", "Wallpaper", "", szWallpaper, sizeof szWallpaper);
    // The desktop's tiling goes to the preview only. m_bTiled keeps the dialog's own value, which
    // OnOK still writes.
    const BOOL bTile = static_cast<INT>(GetProfileInt("Desktop", "TileWallPaper", 0));
    m_wndPreview.LoadPicture(szWallpaper, bTile, 0, 0, m_bInitializing);
}

void CBackdropDialog::ChooseUser() {
    m_pCurrent = &m_radio[4];
    GetDlgItem(IDC_USERPATH)->EnableWindow(TRUE);
    GetDlgItem(IDC_USERPATH_LABEL)->EnableWindow(TRUE);
    GetDlgItem(IDC_TILED)->EnableWindow(TRUE);
    char szPath[kValueLen];
    // Takes the text as it stands in the field, including typing that has not been saved.
    m_cbUserPath.GetWindowText(szPath, sizeof szPath);
    m_wndPreview.LoadPicture(szPath, m_bTiled, 0, 0, m_bInitializing);
}

void CBackdropDialog::ReloadUserPicture() {
    // The field holds Windows characters already, as OK stores them.
    char szPath[kValueLen];
    m_cbUserPath.GetWindowText(szPath, sizeof szPath);
    // The last argument is FALSE, so each reload puts the frame back at the (0, 0) position, and
    // an existing file that cannot be shown is reported.
    m_wndPreview.LoadPicture(szPath, m_bTiled, 0, 0, FALSE);
}

void CBackdropDialog::OnTiled() {
    // The flag is flipped here and not read back from the box, so it relies on OnInitDialog having
    // given both the same starting value.
    m_bTiled = m_bTiled ? FALSE : TRUE;
    m_wndPreview.SetTiled(m_bTiled);
}

void CBackdropDialog::OnPathEditChange() {
    ReloadUserPicture();
}

// Posts an edit-change notification to the dialog, so that a picked entry is loaded by
// OnPathEditChange just like a typed one. The long parameter carries the control's handle in its
// low word and the notification code in its high word.
void CBackdropDialog::OnPathSelChange() {
    // The list copies the chosen entry into the field after this notification.
    PostMessage(WM_COMMAND, IDC_USERPATH, MAKELONG(m_cbUserPath.m_hWnd, CBN_EDITCHANGE));
}

void CBackdropDialog::OnHelp() {
    WinHelp(m_hWnd, "vantle.hlp", HELP_CONTENTS, 0);
}

LRESULT CBackdropDialog::OnHelpMessage(WPARAM, LPARAM) {
    // F1 asks for the help that the Help button opens.
    OnHelp();
    return 0;
}

HBRUSH CBackdropDialog::OnCtlColor(CDC*, CWnd*, UINT) {
    // A stock brush belongs to the system, so nobody has to delete it. The same one is returned
    // for every control type.
    return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
}

void CBackdropDialog::OnOK() {
    const CPoint pt = m_wndPreview.GetFramePosition();
    WriteProfileUInt(szAppName, "BackgroundX", static_cast<UINT>(pt.x), szIniFile);
    WriteProfileUInt(szAppName, "BackgroundY", static_cast<UINT>(pt.y), szIniFile);
    WriteProfileUInt(szAppName, "Tiled", static_cast<UINT>(m_bTiled), szIniFile);
    // With no kind chosen, the stored Background value stays as it was.
    if (m_pCurrent)
        WriteProfileUInt(szAppName, "Background",
                         static_cast<UINT>(m_pCurrent->GetDlgCtrlID() - IDC_BACKDROP_FIRST),
                         szIniFile);

    char szPath[kValueLen];
    m_cbUserPath.GetWindowText(szPath, sizeof szPath);
    // Lowered before both the setting and the history use it, so the two hold the same spelling.
    AnsiLower(szPath);
    WritePrivateProfileString(szAppName, "BackgroundPath", szPath, szIniFile);

    // The history: the path moves to the front (or enters it, pushing the oldest one
    // out). An empty field leaves the list as it is.
    m_cbUserPath.SendMessage(WM_SETREDRAW, FALSE, 0);
    if (szPath[0]) {
        // With a, b, c, d listed, c gives c, a, b, d, while a new e gives e, a, b, c. Removing
        // first keeps the path from appearing twice and the list from growing past kHistory.
        const int nFound = m_cbUserPath.FindStringExact(-1, szPath);
        if (nFound >= 0)
            m_cbUserPath.DeleteString(static_cast<UINT>(nFound));
        else if (m_cbUserPath.GetCount() >= kHistory)
            m_cbUserPath.DeleteString(static_cast<UINT>(m_cbUserPath.GetCount() - 1));
        m_cbUserPath.InsertString(0, szPath);
    }
    const int nCount = m_cbUserPath.GetCount();
    // All four keys are written, blank where the list is shorter, so that no old entry survives in
    // the settings.
    for (int i = 0; i < kHistory; ++i) {
        char szKey[16];
        wsprintf(szKey, "History%d", i);
        char szEntry[kValueLen] = "";
        // The length does not count the terminator, so it must be below kValueLen for the copy to
        // fit. A longer entry is stored as blank.
        if (i < nCount && m_cbUserPath.GetLBTextLen(i) < kValueLen)
            m_cbUserPath.GetLBText(i, szEntry);
        WritePrivateProfileString(szAppName, szKey, szEntry, szIniFile);
    }
    // Drawing is switched on again before the save, since the dialog stays in use if that fails.
    m_cbUserPath.SendMessage(WM_SETREDRAW, TRUE, 0);

    if (!SaveSettings(m_hWnd))
        return; // reported; the dialog keeps the user's choice for another OK
    CDialog::OnOK();
}
