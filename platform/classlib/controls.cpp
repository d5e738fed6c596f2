// CButton, CStatic, CEdit and CComboBox: message wrappers over the standard controls.
#include "classlib/controls.h"

#include "classlib/cstring.h"

// Gives the four standard controls C++ faces: each method turns its arguments into one window
// message for the control, or into a call of another wrapper, and narrows the answer to the
// declared type. The objects keep no copy of the control's text, selection or items, so each query
// asks the window again. A window must therefore exist behind m_hWnd before the message wrappers
// are of use. Traffic runs the other way in one place, where a button is handed its own draw
// request to answer.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace {
// Carries an address in the lParam of a message. Nothing is copied here, so the text has to stay
// valid until SendMessage returns.
LPARAM ptr(const void* p) {
    return reinterpret_cast<LPARAM>(p);
}
} // namespace

// ---- CButton --------------------------------------------------------------------------------

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
UINT CButton::GetState() const {
    return static_cast<UINT>(::SendMessage(m_hWnd, BM_GETSTATE, 0, 0));
}
void CButton::SetState(BOOL bHighlight) {
    SendMessage(BM_SETSTATE, static_cast<WPARAM>(bHighlight));
}
int CButton::GetCheck() const {
    return static_cast<int>(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0));
}
void CButton::SetCheck(int nCheck) {
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
}
// Keeps the low byte of the window style, where the button kind sits, and drops the WS_ bits:
// 0x5000000B (WS_CHILD, WS_VISIBLE, BS_OWNERDRAW) gives 0x0B.
UINT CButton::GetButtonStyle() const {
    return static_cast<UINT>(GetStyle() & 0xFF);
}
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) {
    SendMessage(BM_SETSTYLE, nStyle, static_cast<LPARAM>(bRedraw));
}
// Paints nothing, so an owner-drawn button gets its look from a derived class.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// Takes WM_DRAWITEM alone and answers FALSE to the rest, which leaves them unhandled. The password
// dialogs call DrawItem straight from their window procedure instead of coming through here.
BOOL CButton::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_DRAWITEM)
        return FALSE;
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    // A caller that wants no result may pass null.
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

// ---- CStatic --------------------------------------------------------------------------------

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}
HICON CStatic::SetIcon(HICON hIcon) {
    return static_cast<HICON>(SendMessage(STM_SETICON, hIcon));
}
HICON CStatic::GetIcon() const {
    return static_cast<HICON>(::SendMessage(m_hWnd, STM_GETICON, 0, 0));
}

// ---- CEdit ----------------------------------------------------------------------------------

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}
void CEdit::LimitText(int nChars) {
    SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars));
}
DWORD CEdit::GetSel() const {
    return static_cast<DWORD>(::SendMessage(m_hWnd, EM_GETSEL, 0, 0));
}
// Splits the packed answer: 0x00050002 means start 2 and end 5, the end being the first character
// after the selection.
void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    DWORD dw = GetSel();
    nStartChar = LOWORD(dw);
    nEndChar = HIWORD(dw);
}
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
    // Both positions travel as 16-bit halves of lParam, so an end of -1 becomes 0xFFFF; with start
    // 0 that selects the whole text.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(bNoScroll),
                MAKELPARAM(static_cast<WORD>(nStartChar), static_cast<WORD>(nEndChar)));
}
// Takes the packed form that GetSel() returns, so a saved selection can be put back unchanged.
void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(bNoScroll), static_cast<LPARAM>(dwSelection));
}
void CEdit::ReplaceSel(LPCSTR lpszNewText) {
    SendMessage(EM_REPLACESEL, 0, ptr(lpszNewText));
}
void CEdit::Clear() {
    SendMessage(WM_CLEAR);
}
BOOL CEdit::GetModify() const {
    return static_cast<BOOL>(::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0));
}
void CEdit::SetModify(BOOL bModified) {
    SendMessage(EM_SETMODIFY, static_cast<WPARAM>(bModified));
}
void CEdit::SetPasswordChar(char ch) {
    // Going through BYTE stops sign extension where char is signed: character 0xB7 is sent as
    // 0x00B7.
    SendMessage(EM_SETPASSWORDCHAR, static_cast<WPARAM>(static_cast<BYTE>(ch)));
}

// ---- CComboBox ------------------------------------------------------------------------------

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

namespace {
// The cast keeps the sign, so CB_ERR (-1) and CB_ERRSPACE (-2) reach callers as negative numbers.
int as_int(LRESULT r) {
    return static_cast<INT>(r);
}
} // namespace

int CComboBox::GetCount() const {
    return as_int(::SendMessage(m_hWnd, CB_GETCOUNT, 0, 0));
}
int CComboBox::GetCurSel() const {
    return as_int(::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0));
}
// An nSelect of -1 clears the selection, and the control answers CB_ERR then too, so that result
// alone doesn't prove a failure.
int CComboBox::SetCurSel(int nSelect) {
    return as_int(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect)));
}
int CComboBox::AddString(LPCSTR lpszString) {
    return as_int(SendMessage(CB_ADDSTRING, 0, ptr(lpszString)));
}
int CComboBox::InsertString(int nIndex, LPCSTR lpszString) {
    return as_int(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), ptr(lpszString)));
}
int CComboBox::DeleteString(UINT nIndex) {
    return as_int(SendMessage(CB_DELETESTRING, nIndex));
}
void CComboBox::ResetContent() {
    SendMessage(CB_RESETCONTENT);
}
int CComboBox::FindString(int nStartAfter, LPCSTR lpszString) const {
    return as_int(
        ::SendMessage(m_hWnd, CB_FINDSTRING, static_cast<WPARAM>(nStartAfter), ptr(lpszString)));
}
int CComboBox::FindStringExact(int nIndexStart, LPCSTR lpszFind) const {
    return as_int(
        ::SendMessage(m_hWnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), ptr(lpszFind)));
}
int CComboBox::SelectString(int nStartAfter, LPCSTR lpszString) {
    return as_int(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), ptr(lpszString)));
}
// The caller's buffer must hold GetLBTextLen(nIndex) + 1 bytes, as no size goes with the message.
int CComboBox::GetLBText(int nIndex, LPSTR lpszText) const {
    return as_int(::SendMessage(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(nIndex), ptr(lpszText)));
}
void CComboBox::GetLBText(int nIndex, CString& rString) const {
    int n = GetLBTextLen(nIndex);
    // A bad index gives CB_ERR as the length; the string is emptied rather than left with its old
    // text.
    if (n < 0) {
        rString.Empty();
        return;
    }
    // The length excludes the terminating zero: for "Red" n is 3 and 4 bytes are asked for.
    LPSTR p = rString.GetBuffer(n + 1);
    GetLBText(nIndex, p);
    rString.ReleaseBuffer();
}
int CComboBox::GetLBTextLen(int nIndex) const {
    return as_int(::SendMessage(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex), 0));
}
// CB_ERR comes back as 0xFFFFFFFF, which can't be told from an item that stores that value.
DWORD CComboBox::GetItemData(int nIndex) const {
    return static_cast<DWORD>(
        ::SendMessage(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
}
int CComboBox::SetItemData(int nIndex, DWORD dwItemData) {
    return as_int(
        SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
}
BOOL CComboBox::LimitText(int nMaxChars) {
    return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(nMaxChars)));
}
BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar) {
    return static_cast<BOOL>(SendMessage(
        CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(nStartChar), static_cast<WORD>(nEndChar))));
}
DWORD CComboBox::GetEditSel() const {
    return static_cast<DWORD>(::SendMessage(m_hWnd, CB_GETEDITSEL, 0, 0));
}
void CComboBox::ShowDropDown(BOOL bShowIt) {
    SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(bShowIt));
}
BOOL CComboBox::GetDroppedState() const {
    return static_cast<BOOL>(::SendMessage(m_hWnd, CB_GETDROPPEDSTATE, 0, 0));
}
