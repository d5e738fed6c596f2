// A screen-saver module for the password tests: its configuration runs the library's
// Set Password dialog the way the editor's Setup dialog does, on a plain dialog window
// class that prints the state of the dialog's items after WM_INITDIALOG and after each
// edit change:
//     old=1 new=0 retype=0 ok=1 def=1      (1: enabled; def: the default button's id)
// Its saver is the library's default saver procedure.
#include <cstdio>
#include <initializer_list>

#include <scrnsave.h>

namespace {

void print_state(HWND hDlg) {
    auto enabled = [&](INT id) { return IsWindowEnabled(GetDlgItem(hDlg, id)) ? 1 : 0; };
    const DWORD def = static_cast<DWORD>(SendMessage(hDlg, DM_GETDEFID, 0, 0));
    std::printf("old=%d new=%d retype=%d ok=%d def=%d\n", enabled(IDD_OLD_PASSWORD),
                enabled(IDD_NEW_PASSWORD), enabled(IDD_RETYPE_PASSWORD), enabled(IDOK),
                HIWORD(def) == DC_HASDEFID ? LOWORD(def) : 0);
    std::fflush(stdout);
}

LRESULT ChangePasswordProbeProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT r = DefDlgProc(hDlg, msg, wParam, lParam);
    if (msg == WM_INITDIALOG || (msg == WM_COMMAND && HIWORD(lParam) == EN_CHANGE))
        print_state(hDlg);
    return r;
}

void load_library_strings() {
    const struct {
        UINT id;
        LPSTR buffer;
        INT size;
    } strings[] = {
        {IDS_PWPROTECTED, szIsPassword, sizeof szIsPassword},
        {IDS_INIFILE, szIniFile, sizeof szIniFile},
        {IDS_SCREENSAVER, szScreenSaver, sizeof szScreenSaver},
        {IDS_PASSWORD, szPassword, sizeof szPassword},
        {IDS_DIFFERENTPW, szDifferentPW, sizeof szDifferentPW},
        {IDS_CHANGEPW, szChangePW, sizeof szChangePW},
        {IDS_BADOLDPW, szBadOldPW, sizeof szBadOldPW},
        {IDS_HELPFILE, szHelpFile, sizeof szHelpFile},
        {IDS_NOHELPMEMORY, szNoHelpMemory, sizeof szNoHelpMemory},
    };
    for (const auto& s : strings)
        LoadString(hMainInstance, s.id, s.buffer, s.size);
    lstrcpy(szName, "Vantle Screen Saver");
}

LONG ProbeConfigureHook(HINSTANCE hInstance) {
    load_library_strings();
    WNDCLASS wc{};
    wc.lpfnWndProc = ChangePasswordProbeProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = "ChangePasswordClass";
    RegisterClass(&wc);
    const INT result =
        DialogBox(hInstance, MAKEINTRESOURCE(DLG_CHANGEPASSWORD), 0, DLGCHANGEPASSWORD);
    std::printf("result=%d\n", result);
    std::fflush(stdout);
    return 0;
}

LRESULT ProbeSaverProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE)
        load_library_strings();
    return DefScreenSaverProc(hWnd, msg, wParam, lParam);
}

const SCRNSAVE_EXPORT kExports[] = {
    {1, "SCREENSAVERPROC", reinterpret_cast<FARPROC>(ProbeSaverProc)},
    {2, "DLGCHANGEPASSWORD", reinterpret_cast<FARPROC>(DLGCHANGEPASSWORD)},
    {3, "DLGGETPASSWORD", reinterpret_cast<FARPROC>(DLGGETPASSWORD)},
    {4, "DLGINVALIDPASSWORD", reinterpret_cast<FARPROC>(DLGINVALIDPASSWORD)},
};

} // namespace

const SCRNSAVE_MODULE ScreenSaverModule = {"PWPROBE", "SCRNSAVE :Password probe", kExports, 4,
                                           ProbeConfigureHook};
