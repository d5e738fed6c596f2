// Resource ids of the shell's resources (shell.rc): the saver's icon, the password and
// configuration dialog templates and their items, and the shell's strings. The same
// numbers are known to the screen-saver library (scrnsave.h).
#ifndef ID_APP
#define ID_APP 100
#endif
#define IDD_CHANGEPASSWORD 2000
#define IDD_ENTERPASSWORD 2001
#define IDD_INVALIDPASSWORD 2002
#define IDD_CONFIGURE 2003

// Items of the password dialogs.
#define IDC_OLDPW_LABEL 100
#define IDC_NEWPW_LABEL 101
#define IDC_RETYPEPW_LABEL 102
#define IDC_PASSWORD_LABEL 103
#define IDC_OLD_PASSWORD 104
#define IDC_NEW_PASSWORD 105
#define IDC_RETYPE_PASSWORD 106
#define IDC_PASSWORD 107
#define IDC_ICON 108
#define IDC_PWHELP 109

// Buttons of the configuration dialog (the editor's commands).
#define IDC_INSERT 318
#define IDC_DELETE 302
#define IDC_VIEW 314
#define IDC_SETUP 319
#define IDC_EDITORHELP 320
#define IDC_ABOUT 321

// The message table (ErrorMessages) starts here.
#define IDS_ERRORMESSAGES 500
#define IDS_ENHANCEDMODE 506
