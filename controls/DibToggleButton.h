// Bitmap check boxes and radio buttons (18 x 20 pictures "CheckU", "RadioE"... with the
// caption to the right), and "Group3d", the window class of the etched 3-D frames that
// group them in dialog templates.
#pragma once

#include "controls/DibButton.h"

class CDibToggleButton : public CDibCaptionButton {
    DECLARE_DYNAMIC(CDibToggleButton)

public:
    // Loads "U", "D", "G" and "E" (checked); never the dialog's default.
    explicit CDibToggleButton(LPCSTR lpszBaseName);

    // Shows a state (non-zero: checked); repaints on the next paint cycle.
    void SetChecked(BOOL bChecked);

    void Layout() override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    static void ComputeLayout(int H, CSize sizeCaption, CPoint& ptPicture, CRect& rcCaption);

    CDib m_dibChecked;
    BOOL m_bChecked = FALSE;

protected:
    void Toggle() { m_bChecked = m_bChecked == 1 ? 0 : 1; }
    void OnSetFocus(CWnd* pOldWnd);                     // default only
    LRESULT OnClearState(WPARAM wParam, LPARAM lParam); // ignored

    DECLARE_MESSAGE_MAP()
};

// Toggles when a press of it completes: the left button or the space bar pressed on it
// and released there, or its mnemonic.
class CDibCheckBox : public CDibToggleButton {
    DECLARE_DYNAMIC(CDibCheckBox)

public:
    explicit CDibCheckBox(LPCSTR lpszBaseName) : CDibToggleButton(lpszBaseName) {}

protected:
    // Whether the release now handled completes a press of this box (by the mouse, or
    // else by the space bar).
    BOOL PressCompletes(BOOL bMouse);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);

    DECLARE_MESSAGE_MAP()
};

// Checked by receiving the focus, which clears the rest of its dialog group. Being
// checked that way tells the dialog (BN_CLICKED) as a click does: at once for the keys,
// at the release for a press of the mouse.
class CDibRadioButton : public CDibToggleButton {
    DECLARE_DYNAMIC(CDibRadioButton)

public:
    explicit CDibRadioButton(LPCSTR lpszBaseName) : CDibToggleButton(lpszBaseName) {}

protected:
    void OnSetFocus(CWnd* pOldWnd);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void NotifyClicked();

    // A mouse press checked the button: its release tells the dialog, click or not.
    BOOL m_bCheckedByPress = FALSE;
    LRESULT OnClearState(WPARAM wParam, LPARAM lParam); // unchecks, redraws the picture

    DECLARE_MESSAGE_MAP()
};

// ---- Group3d ----------------------------------------------------------------------------

inline constexpr const char* kGroup3dClass = "Group3d";

// The record of one Group3d window, in a locked moveable global block. The window's
// property "Sel" holds the block's handle and "Off" the record's offset in it (0).
struct GROUP3DINFO {
    HFONT hFont; // from WM_SETFONT; 0: none
    HWND hWnd;
};

// Registers the class for the instance; TRUE on success.
BOOL RegisterGroup3d(HINSTANCE hInstance);
LRESULT CALLBACK Group3dWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The record of a Group3d window, or null when it has none.
GROUP3DINFO* GetGroup3dInfo(HWND hWnd);
