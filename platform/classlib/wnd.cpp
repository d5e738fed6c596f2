// CWnd: the handle map, binding, creation, dispatch through message maps and the thin
// wrappers over the window calls.
#include "classlib/wnd.h"

#include "classlib/dc.h"
#include "classlib/gdiobj.h"
#include "classlib/winapp.h"
#include "state.h"

// Binds C++ objects to window handles and carries each window message to the object bound to its
// window. AfxWndProc looks the handle up in the permanent map, and AfxCallWndProc records the
// message and calls WindowProc, which tries the message map and then falls back to the superseded
// or system procedure. Creation parks the object in pWndInit so that the first message can bind
// it, and WM_NCDESTROY undoes the binding. Handles without a permanent object get temporary
// wrappers, which last until retire_temporaries. All of this shares the one State object.
IMPLEMENT_DYNAMIC(CWnd, CObject)

namespace classlib {

State& state() {
    // Never destroyed: objects with static storage (the application object and what it
    // owns) unbind themselves during the process's exit, after other statics are gone.
    static State* s = new State;
    return *s;
}

// Claims the window for the object that CreateEx left in pWndInit. An object that already has a
// handle is left alone, so a second window cannot take over its binding.
void bind_window_being_created(HWND hWnd) {
    State& st = state();
    CWnd* pWnd = st.pWndInit;
    if (!pWnd || pWnd->m_hWnd != 0)
        return;
    // Cleared before subclassing, so that any window created from here on is not taken for this
    // one.
    st.pWndInit = nullptr;
    pWnd->SubclassWindow(hWnd);
}

// Ends the validity of the wrappers handed out for handles without a permanent object. They move
// to the retired list instead of being deleted here, so a pointer still held by a caller up the
// stack does not dangle at once, though it no longer names a window.
void retire_temporaries() {
    State& st = state();
    for (auto& [h, p] : st.tempWindows) {
        // The window belongs to someone else; the wrapper only forgets it.
        p->m_hWnd = 0;
        st.retired.push_back(std::move(p));
    }
    st.tempWindows.clear();
    for (auto& [h, p] : st.tempDCs) {
        // Detached first, so that the wrapper's later destruction has no handle to release.
        p->Detach();
        st.retired.push_back(std::move(p));
    }
    st.tempDCs.clear();
    for (auto& [h, p] : st.tempObjects) {
        p->Detach();
        st.retired.push_back(std::move(p));
    }
    st.tempObjects.clear();
}

} // namespace classlib

using classlib::state;

// ---- Message maps ---------------------------------------------------------------------------

static bool entry_matches(const MessageMapEntry& e, UINT nMessage, UINT nID, UINT nCode,
                          bool bFromControl) {
    // A registered message gets its number at run time, so the entry holds a pointer to it and the
    // number is read at each match. Zero means it is not registered yet and matches nothing.
    if (e.pnRegistered)
        return *e.pnRegistered != 0 && *e.pnRegistered == nMessage;
    if (e.nMessage != nMessage)
        return false;
    if (nMessage != WM_COMMAND)
        return true;
    // The range includes both ends: an entry for 100 to 109 takes 109 and refuses 110.
    if (nID < e.nID || nID > e.nLastID)
        return false;
    // A command entry serves menus, accelerators and buttons alike. Without a control the code is
    // ignored, since an accelerator sends 1 and a menu 0; with a control only a click counts, so
    // other notifications from the same ID do not run the command.
    if (e.nCode == kCommandEntry)
        return !bFromControl || nCode == BN_CLICKED;
    // The remaining entries are for one notification code, which only a control can send.
    return bFromControl && e.nCode == nCode;
}

// Searches the most derived map first and then each base, so a derived class's entry hides a base
// entry for the same message. Within a table the first match wins, which makes the order of
// overlapping ranges matter. Returns null when the chain ends without a match.
const MessageMapEntry* AfxFindMessageEntry(const MessageMap* pMap, UINT nMessage, UINT nID,
                                           UINT nCode, bool bFromControl) {
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        // The table has no count: a null pfnAdapter ends it, so each table needs that closing
        // entry.
        for (const MessageMapEntry* e = pMap->lpEntries; e->pfnAdapter; ++e)
            if (entry_matches(*e, nMessage, nID, nCode, bFromControl))
                return e;
    }
    return nullptr;
}

const MessageMap* CWnd::GetThisMessageMap() {
    using ThisClass = CWnd;
    static const MessageMapEntry entries[] = {
        // Owner-drawn children draw themselves: see OnDrawItem.
        ON_WM_DRAWITEM(){0, 0, 0, 0, nullptr, nullptr}};
    // The null base map function ends the chain that AfxFindMessageEntry walks.
    static const MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMap* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

// ---- Construction and the handle map --------------------------------------------------------

CWnd::CWnd() = default;

// Only an object in the permanent map destroys its window; a temporary wrapper fails the test and
// leaves the window alone. To keep the window alive past its object, call Detach or
// UnsubclassWindow first.
CWnd::~CWnd() {
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        // A permanent object owns its window: the window goes with it.
        HWND hWnd = m_hWnd;
        ::DestroyWindow(hWnd);
        // Normally WM_NCDESTROY has already unbound the object through AfxCallWndProc. If the
        // handle is still set, as when the window never used AfxWndProc, the map entry must go now
        // or it would point to a dead object.
        if (m_hWnd)
            Detach();
    }
    // A later message must not bind a new window to an object that no longer exists.
    if (state().pWndInit == this)
        state().pWndInit = nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    auto& map = state().windows;
    auto it = map.find(hWnd);
    return it == map.end() ? nullptr : it->second;
}

// Returns the permanent object if there is one, otherwise a temporary wrapper, reused for the same
// handle until retire_temporaries runs. Do not store the result unless the window is known to have
// a permanent object. A temporary wrapper can call the window but receives none of its messages.
CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    // Checked first, so a window attached after a wrapper was made for it still yields its real
    // object.
    if (CWnd* p = FromHandlePermanent(hWnd))
        return p;
    auto& temps = state().tempWindows;
    auto it = temps.find(hWnd);
    if (it != temps.end())
        return it->second.get();
    auto temp = std::make_unique<CWnd>();
    temp->m_hWnd = hWnd;
    CWnd* p = temp.get();
    temps.emplace(hWnd, std::move(temp));
    return p;
}

// Keeps the map one to one: it fails for a null handle, for an object that already has a window
// and for a window that already has an object. It does not change the window procedure, so
// messages arrive only if that is AfxWndProc already; SubclassWindow does both. From here on the
// destructor will destroy the window.
BOOL CWnd::Attach(HWND hWndNew) {
    if (!hWndNew || m_hWnd || FromHandlePermanent(hWndNew))
        return FALSE;
    m_hWnd = hWndNew;
    state().windows[hWndNew] = this;
    return TRUE;
}

// Gives up the handle without touching the window or its procedure, and returns it to the caller,
// or 0 if there was none.
HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    if (hWnd) {
        auto& map = state().windows;
        auto it = map.find(hWnd);
        // The entry is erased only if it is this object's own; a temporary wrapper for the same
        // handle must not unbind the permanent object.
        if (it != map.end() && it->second == this)
            map.erase(it);
    }
    m_hWnd = 0;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    // Attach comes before the switch of procedures, so that AfxWndProc can find the object from
    // the first message it gets.
    if (!::IsWindow(hWnd) || !Attach(hWnd))
        return FALSE;
    WNDPROC old = ::SubclassWindow(hWnd, AfxWndProc);
    // A window whose class already uses AfxWndProc has no earlier procedure. Storing AfxWndProc
    // here would make DefWindowProc call back into the dispatch without end.
    m_pfnSuper = (old == AfxWndProc) ? nullptr : old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent)
        return FALSE;
    return SubclassWindow(::GetDlgItem(pParent->m_hWnd, static_cast<INT>(nID)));
}

// Puts the earlier procedure back, then unbinds. With no earlier procedure AfxWndProc stays in
// place and, finding no object, passes the messages to the system default.
HWND CWnd::UnsubclassWindow() {
    if (m_hWnd && m_pfnSuper)
        ::SubclassWindow(m_hWnd, m_pfnSuper);
    m_pfnSuper = nullptr;
    return Detach();
}

// ---- Creation -------------------------------------------------------------------------------

namespace classlib {

// Registers the class that CreateEx uses when the caller names none. Success is remembered; a
// failure is not, so the next call tries again.
bool register_default_class(HINSTANCE hInstance) {
    State& st = state();
    if (st.defaultClassRegistered)
        return true;
    WNDCLASS wc{};
    if (::GetClassInfo(hInstance, kAfxWndClass, &wc)) {
        st.defaultClassRegistered = true;
        return true;
    }
    // Without this style the window would get no double-click messages and OnLButtonDblClk would
    // never run. The background brush stays null, so default erasing paints nothing.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = hInstance;
    wc.hCursor = ::LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kAfxWndClass;
    st.defaultClassRegistered = ::RegisterClass(&wc) != 0;
    return st.defaultClassRegistered;
}

} // namespace classlib

// Creates the window and binds it to this object, which must not have one yet. TRUE means the
// object still holds the new window on return.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam) {
    if (m_hWnd)
        return FALSE;
    HINSTANCE hInstance = AfxGetInstanceHandle();
    if (!lpszClassName) {
        if (!classlib::register_default_class(hInstance))
            return FALSE;
        lpszClassName = kAfxWndClass;
    }
    auto& st = state();
    CWnd* pOldInit = st.pWndInit;
    // The window gets messages before CreateWindowEx returns. With the object parked here,
    // AfxWndProc can bind it at the first of them, so that handlers such as OnCreate run on the
    // right object.
    st.pWndInit = this;
    HWND hWnd =
        ::CreateWindowEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, static_cast<INT>(x),
                         static_cast<INT>(y), static_cast<INT>(nWidth), static_cast<INT>(nHeight),
                         hWndParent, nIDorHMenu, hInstance, lpParam);
    // Still set means that no message claimed the object, for instance because the class has its
    // own procedure or creation failed. It must not stay behind to catch an unrelated window.
    if (st.pWndInit == this)
        st.pWndInit = pOldInit;
    if (!hWnd)
        return FALSE;
    if (m_hWnd == 0 && !FromHandlePermanent(hWnd))
        SubclassWindow(hWnd); // no creation hook saw it: bind it now
    // False also when the window was bound to another object during creation.
    return m_hWnd == hWnd;
}

// Turns the rectangle's edges into a size: left 10 and right 110 give a width of 100. WS_CHILD is
// always added, which is why the menu argument can carry the control ID.
BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, SafeHwnd(pParentWnd),
                    static_cast<HMENU>(nID));
}

// For a window that runs through AfxWndProc the object is already unbound on return, because
// WM_NCDESTROY arrives during the call.
BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// ---- Dispatch -------------------------------------------------------------------------------

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& st = state();
    // Handlers often cause further messages to be sent, which nest here. Restoring the outer
    // message afterwards lets Default work on the right one once the inner call returns.
    classlib::CurrentMessage saved = st.current;
    st.current = {pWnd, message, wParam, lParam};
    LRESULT lResult = pWnd->WindowProc(message, wParam, lParam);
    st.current = saved;
    // WM_NCDESTROY is the last message, so the object is released only after its own handler has
    // run. The map is asked first, by handle and pointer alone, because the handler may already
    // have detached or deleted the object.
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd) {
        pWnd->UnsubclassWindow();
        // Comes last because an override may delete the object; nothing may use pWnd after it.
        pWnd->PostNcDestroy();
    }
    return lResult;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    // An unknown window is bound only while a creation is pending; otherwise it gets default
    // handling.
    if (!pWnd && state().pWndInit) {
        classlib::bind_window_being_created(hWnd);
        pWnd = CWnd::FromHandlePermanent(hWnd);
    }
    if (!pWnd)
        return ::DefWindowProc(hWnd, message, wParam, lParam);
    return AfxCallWndProc(pWnd, hWnd, message, wParam, lParam);
}

// The default procedure runs only when no handler took the message. A handler that wants it as
// well must call Default itself.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        // Commands are matched by ID and code too, so they take their own path. An unhandled
        // command returns FALSE and still reaches the default procedure.
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 0;
        return TRUE;
    }
    const MessageMapEntry* e = AfxFindMessageEntry(GetMessageMap(), message, 0, 0, false);
    if (!e)
        return FALSE;
    *pResult = e->pfnAdapter(this, wParam, lParam);
    return TRUE;
}

// Unpacks the 16-bit form of WM_COMMAND: wParam is the ID, the low word of lParam the control's
// window and the high word its notification code. A zero window means a menu or an accelerator.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const bool bFromControl = LOWORD(lParam) != 0;
    const MessageMapEntry* e =
        AfxFindMessageEntry(GetMessageMap(), WM_COMMAND, wParam, HIWORD(lParam), bFromControl);
    if (!e)
        return FALSE;
    e->pfnAdapter(this, wParam, lParam);
    return TRUE;
}

// Lets a control handle a message its parent received about it; FALSE leaves the message to the
// parent. OnDrawItem is the caller here.
BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

// A subclassed control must go on to its earlier procedure, or it would lose its built-in
// behaviour.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper)
        return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

void CWnd::PostNcDestroy() {}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// Repeats the message being dispatched with its original parameters, so changes a handler makes to
// its own arguments have no effect here. It makes sense only inside a handler.
LRESULT CWnd::Default() {
    const classlib::CurrentMessage& cur = state().current;
    return DefWindowProc(cur.message, cur.wParam, cur.lParam);
}

// ---- Default handlers -----------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) {
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnClose() {
    Default();
}
// Default processing also validates the window. An override that neither paints through BeginPaint
// nor calls this would get WM_PAINT again and again.
void CWnd::OnPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnTimer(UINT) {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
UINT CWnd::OnGetDlgCode() {
    return static_cast<UINT>(Default());
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) {
    return static_cast<HBRUSH>(Default());
}
void CWnd::OnEnable(BOOL) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}
UINT CWnd::OnNcHitTest(CPoint) {
    return static_cast<UINT>(Default());
}
BOOL CWnd::OnQueryNewPalette() {
    return static_cast<BOOL>(Default());
}
void CWnd::OnPaletteChanged(CWnd*) {
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
void CWnd::OnParentNotify(UINT, LPARAM) {
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CWnd*) {
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CWnd*) {
    Default();
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (lpDrawItemStruct) {
        // Copied, because the child's drawing may send messages that change the current one.
        const classlib::CurrentMessage cur = state().current;
        // Only a child with a permanent object can draw itself; a temporary wrapper would have no
        // override to run.
        if (CWnd* pChild = FromHandlePermanent(lpDrawItemStruct->hwndItem)) {
            LRESULT lResult = 0;
            if (pChild->OnChildNotify(WM_DRAWITEM, cur.wParam, cur.lParam, &lResult))
                return;
        }
    }
    Default();
}

// ---- Wrappers -------------------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendDlgItemMessage(m_hWnd, static_cast<INT>(nID), message, wParam, lParam);
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    return ::ShowWindow(m_hWnd, static_cast<INT>(nCmdShow));
}
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, static_cast<INT>(x), static_cast<INT>(y), static_cast<INT>(nWidth),
                 static_cast<INT>(nHeight), bRepaint);
}
void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
               lpRect->bottom - lpRect->top, bRepaint);
}
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, SafeHwnd(pWndInsertAfter), static_cast<INT>(x),
                          static_cast<INT>(y), static_cast<INT>(cx), static_cast<INT>(cy), nFlags);
}
void CWnd::GetClientRect(LPRECT lpRect) const {
    ::GetClientRect(m_hWnd, lpRect);
}
void CWnd::GetWindowRect(LPRECT lpRect) const {
    ::GetWindowRect(m_hWnd, lpRect);
}
void CWnd::ClientToScreen(LPPOINT lpPoint) const {
    ::ClientToScreen(m_hWnd, lpPoint);
}
// Converts the two corners separately, relying on left and top, then right and bottom, lying in
// memory like a POINT.
void CWnd::ClientToScreen(LPRECT lpRect) const {
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}
void CWnd::ScreenToClient(LPPOINT lpPoint) const {
    ::ScreenToClient(m_hWnd, lpPoint);
}
void CWnd::ScreenToClient(LPRECT lpRect) const {
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}
void CWnd::Invalidate(BOOL bErase) {
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) {
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}
void CWnd::ValidateRect(LPCRECT lpRect) {
    ::ValidateRect(m_hWnd, lpRect);
}
void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}
BOOL CWnd::EnableWindow(BOOL bEnable) {
    return ::EnableWindow(m_hWnd, bEnable);
}
BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}
DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE));
}
LONG CWnd::GetWindowLong(int nIndex) const {
    return ::GetWindowLong(m_hWnd, static_cast<INT>(nIndex));
}
LONG CWnd::SetWindowLong(int nIndex, LONG dwNewLong) {
    return ::SetWindowLong(m_hWnd, static_cast<INT>(nIndex), dwNewLong);
}
int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}
void CWnd::BringWindowToTop() {
    ::BringWindowToTop(m_hWnd);
}

// Returns the window that had the focus before, possibly as a temporary wrapper, or null if there
// was none. The other calls that go through FromHandle follow the same rule.
CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}
CWnd* CWnd::GetActiveWindow() {
    return FromHandle(::GetActiveWindow());
}
CWnd* CWnd::SetActiveWindow() {
    return FromHandle(::SetActiveWindow(m_hWnd));
}
CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}
void CWnd::ReleaseCapture() {
    ::ReleaseCapture();
}
CWnd* CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}
CWnd* CWnd::FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName) {
    return FromHandle(::FindWindow(lpszClassName, lpszWindowName));
}
CWnd* CWnd::GetDesktopWindow() {
    return FromHandle(::GetDesktopWindow());
}

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}
CWnd* CWnd::GetDlgItem(int nID) const {
    return FromHandle(::GetDlgItem(m_hWnd, static_cast<INT>(nID)));
}
CWnd* CWnd::GetTopWindow() const {
    return FromHandle(::GetTopWindow(m_hWnd));
}
CWnd* CWnd::GetWindow(UINT nCmd) const {
    return FromHandle(::GetWindow(m_hWnd, nCmd));
}
BOOL CWnd::IsChild(const CWnd* pWnd) const {
    return ::IsChild(m_hWnd, SafeHwnd(pWnd));
}

UINT CWnd::SetTimer(UINT nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(int nIDEvent) {
    return ::KillTimer(m_hWnd, static_cast<UINT>(nIDEvent));
}

void CWnd::SetWindowText(LPCSTR lpszString) {
    ::SetWindowText(m_hWnd, lpszString);
}
int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowText(m_hWnd, lpszStringBuf, static_cast<INT>(nMaxCount));
}
CString CWnd::GetWindowText() const {
    int nLen = GetWindowTextLength();
    CString s;
    // One more than the length, for the terminating zero: a text of 5 characters needs 6 bytes.
    LPSTR p = s.GetBuffer(nLen + 1);
    ::GetWindowText(m_hWnd, p, static_cast<INT>(nLen + 1));
    s.ReleaseBuffer();
    return s;
}
int CWnd::GetWindowTextLength() const {
    return ::GetWindowTextLength(m_hWnd);
}
void CWnd::SetDlgItemText(int nID, LPCSTR lpszString) {
    ::SetDlgItemText(m_hWnd, static_cast<INT>(nID), lpszString);
}
int CWnd::GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const {
    return ::GetDlgItemText(m_hWnd, static_cast<INT>(nID), lpStr, static_cast<INT>(nMaxCount));
}
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
    ::SetDlgItemInt(m_hWnd, static_cast<INT>(nID), nValue, bSigned);
}
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    return ::GetDlgItemInt(m_hWnd, static_cast<INT>(nID), lpTrans, bSigned);
}
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) {
    ::CheckDlgButton(m_hWnd, static_cast<INT>(nIDButton), nCheck);
}
UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
    return ::IsDlgButtonChecked(m_hWnd, static_cast<INT>(nIDButton));
}
// A null font selects the system font. The control keeps only the handle, so the font object must
// outlive its use there.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    SendMessage(WM_SETFONT, pFont ? static_cast<WPARAM>(pFont->m_hObject) : 0,
                MAKELPARAM(static_cast<WORD>(bRedraw), 0));
}
CFont* CWnd::GetFont() const {
    return CFont::FromHandle(static_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
}

// The DC must be given back with ReleaseDC on the same window.
CDC* CWnd::GetDC() {
    return CDC::FromHandle(::GetDC(m_hWnd));
}
CDC* CWnd::GetWindowDC() {
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}
int CWnd::ReleaseDC(CDC* pDC) {
    return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    // Without a caption the application's name is shown.
    return ::MessageBox(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}
