// CEditorWnd: the editor of configuration mode, a modal dialog on the configuration
// template. It holds the library strip on a notebook page, the reel strip between two
// rollers, the button row, the page and reel arrows, and installs a keyboard hook for
// the task that gives the dialog its shortcuts (the accelerator table "Rillow", and C, R
// and Shift while the editor is the active window). OK writes the reel and PWProtected;
// Cancel writes nothing.
#pragma once

#include <string>

#include "controls/DibButton.h"
#include "editor/DropButton.h"
#include "editor/LibraryStrip.h"
#include "editor/ReelStrip.h"
#include "framework/ConfigDialog.h"
#include "pictures/Dib.h"

// The notebook page picture and the reel's film, in pixels.
constexpr int kChooserWidth = 558;
constexpr int kChooserHeight = 182;
constexpr int kReelWidth = 515;
// The height that the page, the reel with its rollers and the button row leave for the
// three gaps between them; less than this OK top means the compact layout.
constexpr int kLayoutHeight = 294;

class CEditorWnd : public CConfigDialog {
    DECLARE_DYNAMIC(CEditorWnd)

public:
    // Loads the library and the reel, the pictures, installs the keyboard hook (once per
    // process) and creates the players.
    CEditorWnd();
    // Removes the hook and deletes the players.
    ~CEditorWnd() override;

    BOOL OnInitDialog() override; // builds the layout; 0: the focus is on the library
    void OnOK() override;         // the reel file, then PWProtected
    void ShowHelp() override;     // the editor's help file, contents page

    // Enables the page buttons when the library has more clips than one page.
    void UpdatePageButtons();
    // Enables each reel arrow when the film can move that way.
    void UpdateReelArrows();
    // Rewrites the line of m_wndClipInfo when the active strip's selection or the page
    // changed: at once without the clip's playing time and size, which a timer adds.
    void UpdateClipInfo();

    CLibraryStrip m_wndLibrary;
    CReelStrip m_wndReel;
    CDibButton m_btnCancel;
    CDibButton m_btnOK;
    CDropButton m_btnDelete;
    CDibButton m_btnInsert;
    CDropButton m_btnView;
    CDibButton m_btnAbout;
    CDibButton m_btnHelp;
    CDibButton m_btnSetup;
    CDib m_dibChooser;
    CArrowButton m_btnReelLeft;
    CArrowButton m_btnPagePrev;
    CArrowButton m_btnReelRight;
    CArrowButton m_btnPageNext;
    CAnimatedPicture m_picRollerLeft;
    CAnimatedPicture m_picRollerRight;
    CAnimatedPicture m_picBandBottom;
    CAnimatedPicture m_picBandTop;
    // The line between the library and the reel: the library's page of how many, and
    // the selected clip's name, playing time and size.
    CStatic m_wndClipInfo;
    CFont m_fontClipInfo;
    std::string m_strInfoPath; // what the line describes: the clip, the page, the count
    INT m_nInfoTop = -1;
    int m_nInfoCount = -1;
    CFilmStrip* m_pActiveStrip = nullptr;
    INT m_nLayoutGap = 0;

protected:
    void OnDelete();
    void OnInsert();
    void OnView();
    void OnPageNext();
    void OnPagePrev();
    void OnReelRight();
    void OnReelLeft();
    void OnReelLast();
    void OnReelFirst();
    void OnKeyRight();
    void OnKeyLeft();
    void OnKeyUp();
    void OnKeyDown();
    void OnFocusLibrary();
    void OnFocusReel();
    void OnShiftState();
    void OnSetup();
    void OnHelp();
    void OnAbout();
    void OnWriteCatalogue();
    void OnReelSetFocus();
    void OnLibrarySetFocus();
    void OnReelChanged();
    void OnStripSelChange();
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor); // the description line on gray
    void OnTimer(UINT nIDEvent); // the selected clip's playing time and size
    LRESULT OnSetMoviePath(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetReelPath(WPARAM wParam, LPARAM lParam);
    // Files and folders dropped from a file manager: a folder becomes a video folder, a
    // clip goes into the reel at the drop point (its folder mapped when it lies on no
    // drive yet), anything else is refused with one message.
    LRESULT OnDropFiles(WPARAM wParam, LPARAM lParam);
    BOOL OnQueryNewPalette();
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);

    DECLARE_MESSAGE_MAP()

private:
    // The description line, with or without the clip's playing time and size.
    void WriteClipInfo(BOOL bDetails);
    // One dropped item (host path); TRUE when the library gained a folder.
    BOOL DropItem(LPCSTR lpszHostPath, CPoint ptScreen, CString& strRefused);
    // Creates the child controls and places them (the layout's steps after the buttons).
    void CreateLayout();
};

// The editor's keyboard hook for the program's task (WH_KEYBOARD).
LRESULT CALLBACK EditorKeyboardHook(INT code, WPARAM wParam, LPARAM lParam);

// 1 while the Setup dialog or a preview started by View runs: the hook then lets every
// key through untouched.
extern BOOL EditorBusy;
