// The F1 help hook: while a dialog box runs, F1 posts the library's registered help
// message to the top-level window that holds the focus, which decides what help means.
#include <scrnsave.h>

namespace {

HWND top_level_of(HWND hWnd) {
    while (hWnd && (GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = GetParent(hWnd);
    return hWnd;
}

} // namespace

HHOOK g_hHelpHook = 0;

LRESULT HELPMESSAGEFILTERHOOKFUNCTION(INT nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode == MSGF_DIALOGBOX && lParam) {
        const MSG* pMsg = reinterpret_cast<const MSG*>(lParam);
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F1 && MyHelpMessage) {
            if (HWND hTop = top_level_of(GetFocus() ? GetFocus() : pMsg->hwnd)) {
                PostMessage(hTop, MyHelpMessage, 0, 0);
                return TRUE;
            }
        }
    }
    return CallNextHookEx(g_hHelpHook, nCode, wParam, lParam);
}
