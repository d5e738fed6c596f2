// Resource ids of the editor's resources (editor.rc): the About box, the accelerator
// table of the editor and the editor's commands and controls.
// The buttons of the configuration template (shell.h gives the same numbers).
#define IDC_DELETE 302
#define IDC_VIEW 314
#define IDC_INSERT 318
#define IDC_SETUP 319
#define IDC_EDITORHELP 320
#define IDC_ABOUT 321

// Controls that the editor creates at initialisation.
#define IDC_LIBRARY 300
#define IDC_REEL 301
#define IDC_REEL_RIGHT 306
#define IDC_REEL_LEFT 307
#define IDC_PAGE_NEXT 308
#define IDC_PAGE_PREV 309
#define IDC_ROLLER_LEFT 310
#define IDC_ROLLER_RIGHT 311
#define IDC_BAND_TOP 312
#define IDC_BAND_BOTTOM 313
#define IDC_CLIP_INFO 315

// Commands of the accelerators and the keyboard hook.
#define ID_WRITE_CATALOGUE 300
#define ID_REEL_FIRST 326
#define ID_REEL_LAST 327
#define ID_KEY_RIGHT 328
#define ID_KEY_LEFT 329
#define ID_KEY_UP 330
#define ID_KEY_DOWN 331
#define ID_FOCUS_LIBRARY 332
#define ID_FOCUS_REEL 333
#define ID_SHIFT_STATE 334

// Strings of a path-choosing interface.
#define IDS_REELFILTER 367
#define IDS_CHOOSEREEL 368
#define IDS_CHOOSEMOVIEPATH 369
