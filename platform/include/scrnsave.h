// The screen-saver library: the program entry of a screen-saver module, the command-line
// rule, the full-screen saver window, the default saver procedure, the password dialog
// procedures and the F1 help hook.
//
// A screen-saver module links this library and supplies its module definition,
// ScreenSaverModule (name, description, exported procedures by ordinal, configuration
// hook). The library's main() starts the host and the platform, then runs the module:
//
//   * "/s", "-s", "s" (the whole command line, case ignored): saver mode. Ends at once
//     when another saver runs on the same data folder; otherwise registers
//     "WindowsScreenSaverClass" with the module's SCREENSAVERPROC, creates the top-most
//     full-screen pop-up, records its handle in hMainWindow after creation and runs the
//     message loop until WM_QUIT.
//   * "/c", "-c", "c": configuration owned by the active window; anything else:
//     configuration with no owner. The module's configuration hook runs first; only when
//     it answers nonzero does the library show dialog 2003 with the module's
//     SCREENSAVERCONFIGUREDIALOG.
//
// The shared password is kept as a one-way hash under [ScreenSaver] Password of the
// settings file; it is never stored, logged or traced in clear.
#pragma once

#include <windows.h>

// ---- The module definition the program supplies --------------------------------------------

struct SCRNSAVE_EXPORT {
    WORD wOrdinal;   // the export number
    LPCSTR lpszName; // the export name (upper case)
    FARPROC lpfn;    // the procedure (cast from its own type)
};

struct SCRNSAVE_MODULE {
    LPCSTR lpszModuleName;  // "VANTLE"
    LPCSTR lpszDescription; // "SCRNSAVE :" followed by the name shown to the user
    const SCRNSAVE_EXPORT* lpExports;
    int nExports;
    // Called in configuration mode before the library's own dialog; 0 skips the dialog.
    LONG (*lpfnConfigureHook)(HINSTANCE hInstance);
};

// Defined by the program.
extern const SCRNSAVE_MODULE ScreenSaverModule;

// Export names the library looks up in the module definition.
inline constexpr const char* kScreenSaverProcExport = "SCREENSAVERPROC";
inline constexpr const char* kConfigureDialogExport = "SCREENSAVERCONFIGUREDIALOG";

// ---- Resource and buffer sizes ----------------------------------------------------------------

#define ID_APP 100 // the saver window's class icon
#define DLG_CHANGEPASSWORD 2000
#define DLG_ENTERPASSWORD 2001
#define DLG_INVALIDPASSWORD 2002
#define DLG_SCRNSAVECONFIGURE 2003

#define IDS_PWPROTECTED 1000 // "PWProtected"
#define IDS_INIFILE 1001     // "control.ini"
#define IDS_SCREENSAVER 1002 // "ScreenSaver"
#define IDS_PASSWORD 1003    // "Password"
#define IDS_DIFFERENTPW 1004 // New and Retype differ
#define IDS_CHANGEPW 1005    // caption of the Set Password messages
#define IDS_BADOLDPW 1006    // Old password wrong
#define IDS_APPNAME 1007     // the settings section, also the help message's name
#define IDS_NOHELPMEMORY 1008
#define IDS_HELPFILE 1009
#define IDS_CANTSTOREPW 1010  // Set Password could not write the hash
#define IDS_NOHELP 3002       // "No Help Available"
#define IDS_DEFAULTSAVER 3003 // "Default Screen Saver"

// Items of the password templates.
#define IDD_OLDPW_LABEL 100
#define IDD_NEWPW_LABEL 101
#define IDD_RETYPEPW_LABEL 102
#define IDD_PASSWORD_LABEL 103
#define IDD_OLD_PASSWORD 104
#define IDD_NEW_PASSWORD 105
#define IDD_RETYPE_PASSWORD 106
#define IDD_PASSWORD 107
#define IDD_ICON 108
#define IDD_HELP 109

#define TITLEBARNAMELEN 40
#define APPNAMEBUFFERLEN 40
#define MAXFILELEN 13
#define BUFFLEN 255
#define PWPROTECTEDLEN 22
#define SCREENSAVERLEN 22
#define PASSWORDKEYLEN 16
#define CHANGEPWLEN 30
#define MAXPASSWORDLEN 20 // characters of a password

// ---- The library's shared buffers (filled by the program at start-up) --------------------------

extern HINSTANCE hMainInstance;
extern HWND hMainWindow;                   // the saver window, recorded after creation
extern char szName[TITLEBARNAMELEN];       // display name: password dialogs and messages
extern char szAppName[APPNAMEBUFFERLEN];   // string 1007: the module's settings section
extern char szIsPassword[PWPROTECTEDLEN];  // string 1000: key of the protection flag
extern char szIniFile[MAXFILELEN];         // string 1001: the settings file
extern char szScreenSaver[SCREENSAVERLEN]; // string 1002: section of the shared password
extern char szPassword[PASSWORDKEYLEN];    // string 1003: key of the shared password
extern char szDifferentPW[BUFFLEN];        // string 1004
extern char szChangePW[CHANGEPWLEN];       // string 1005
extern char szBadOldPW[BUFFLEN];           // string 1006
extern char szHelpFile[MAXFILELEN];        // string 1009
extern char szNoHelpMemory[BUFFLEN];       // string 1008
extern UINT MyHelpMessage;                 // the registered help message (named szAppName)
extern BOOL fConfigOwnedByActive;          // configuration mode: "/c" gave an owner

// ---- Library procedures -------------------------------------------------------------------------

// The default saver behaviour: hides the cursor, ends the saver on input (asking for the
// password first when the protection flag is set), ignores SC_SCREENSAVE and SC_CLOSE,
// posts WM_QUIT when the window is destroyed.
LRESULT DefScreenSaverProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Dialog procedures for templates 2000 (Set Password), 2001 (Enter Password) and 2002
// (Incorrect Password).
BOOL DLGCHANGEPASSWORD(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL DLGGETPASSWORD(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL DLGINVALIDPASSWORD(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
// The F1 message-filter hook: while a dialog box runs, F1 posts MyHelpMessage to the
// top-level window holding the focus.
LRESULT HELPMESSAGEFILTERHOOKFUNCTION(INT nCode, WPARAM wParam, LPARAM lParam);
// The arrow control class "cpArrow" of the library (registered on request only).
LRESULT ARROWCONTROLPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The module definition's export by name, or null.
FARPROC ScreenSaverExport(LPCSTR lpszName);

namespace scrnsave {

enum class Mode { Saver, ConfigureOwned, ConfigureUnowned };

// The command-line rule: the whole line, case ignored.
Mode parse_mode(const char* command_line);

// Runs the module for the command line after the platform is up; returns the exit status.
int run_module(const char* command_line);

// The password store: the stored value is an argon2id hash of the case-folded password.
// True when a password is stored (a non-empty Password key).
bool password_is_set();
// True when `typed` (cp1252, any case) matches the stored hash.
bool password_matches(const char* typed);
// Stores the hash of `password` ("" removes the password) and writes it to the disk at
// once. False when it cannot: the stored value is then the one the file held before.
bool store_password(const char* password);
// True when the last attempt to store a password failed and none has been stored since.
bool password_store_failed();

// Hack mode: the saver draws into a window another program owns (a screen-saver daemon's),
// which also does the locking and the asking for passwords. Only that program ends the
// saver, by a signal, and no other program shares the process's settings with it.
bool hack_mode();
// True when ending the saver would ask for the password now: not a hack (its owner
// asks), the module's protection flag set, and a password stored. Without it no
// password dialog can come up over the saver.
bool asks_password();
// The value the host's command line gives a key of the module's settings section for
// this run (--full-screen, --clip-time...; the last one given wins), or null. Only in
// saver mode: a configuration shows and writes the file's values.
const char* run_setting(const char* key);

// Draws an owner-drawn push button plainly: a light-gray face with a bevel, its caption,
// pressed, disabled and focus looks. For dialogs whose buttons have no pictures of
// their own (yet).
void draw_plain_button(const DRAWITEMSTRUCT* lpDrawItem);

} // namespace scrnsave
