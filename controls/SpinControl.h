// The spin control (a numeric edit field with two small arrow keys at its right edge
// that step the value while held) and the label drawn in the toolkit's small font.
#pragma once

#include "controls/DibButton.h"

constexpr UINT IDC_SPIN_UP = 100;
constexpr UINT IDC_SPIN_DOWN = 101;
constexpr UINT IDC_SPIN_EDIT = 102;

// An edit field that takes digits, Backspace and "-" only; anything else beeps.
class CNumericEdit : public CEdit {
    DECLARE_DYNAMIC(CNumericEdit)

protected:
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    BOOL OnEraseBkgnd(CDC* pDC);

    DECLARE_MESSAGE_MAP()
};

// The 9-pixel arrow key of a spin control: a 3 x 2 picture centred on a raised key,
// inverted while pressed.
class CSpinArrowButton : public CArrowButton {
    DECLARE_DYNAMIC(CSpinArrowButton)

public:
    explicit CSpinArrowButton(LPCSTR lpszBaseName) : CArrowButton(lpszBaseName) {}
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
};

class CSpinControl : public CStatic {
    DECLARE_DYNAMIC(CSpinControl)

public:
    // The limits are magnitudes: with negatives allowed the valid values are
    // -nMax..-nMin and nMin..nMax.
    CSpinControl(int nValue, int nMax, int nMin, BOOL bAllowNegative);

    // Subclasses the dialog item and creates the field and the arrows inside it.
    BOOL AttachDlgItem(UINT nID, CWnd* pParent);
    // Out of the limits: beeps and changes nothing.
    void SetValue(int nValue);
    int GetValue();
    void ShowValue();
    void ReadValue();

    CNumericEdit m_edit;
    CSpinArrowButton m_btnUp;
    CSpinArrowButton m_btnDown;
    INT m_nValue;
    INT m_nMax;
    INT m_nMin;
    BOOL m_bAllowNegative;

protected:
    void CreateChildren();
    void Validate();

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnUp();
    void OnDown();
    void OnEditUpdate();
    void OnSetFocus(CWnd* pOldWnd);
    void OnEnable(BOOL bEnable);
    BOOL OnEraseBkgnd(CDC* pDC);

    DECLARE_MESSAGE_MAP()
};

// A static text painted in the small font on the light grey face; dark grey while
// disabled.
class CLabel : public CStatic {
    DECLARE_DYNAMIC(CLabel)

public:
    // nFormat 0 DT_LEFT, 1 DT_CENTER, 2 DT_RIGHT.
    explicit CLabel(int nFormat = 0);

    // [Buttons] of control.ini, "SmallFont" face, -11 high; null while it could not be
    // created.
    static CFont* GetSmallFont();

    int m_nFormat;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnEnable(BOOL bEnable);

    DECLARE_MESSAGE_MAP()
};
