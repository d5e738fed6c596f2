// TranslateAccelerator: key messages matched against a loaded accelerator table (the
// 5-byte entries documented in win/kernel.h) become WM_COMMAND messages.
#include "user/dialog/internal.h"

// Turns one keyboard message into at most one WM_COMMAND. Virtual-key entries are tried against
// key-down messages and character entries against character messages; any other message, or a null
// argument, returns 0. The first matching entry wins, and SendMessage has delivered its command
// before 1 is returned.
INT TranslateAccelerator(HWND hwnd, HACCEL haccl, MSG* lpmsg) {
    if (!lpmsg || !haccl || !hwnd)
        return 0;
    UINT msg = lpmsg->message;
    bool key = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    bool chr = msg == WM_CHAR || msg == WM_SYSCHAR;
    if (!key && !chr)
        return 0;
    const auto* p = static_cast<const uint8_t*>(LockResource(haccl));
    DWORD size = GlobalSize(haccl);
    if (!p || size < 5)
        return 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool alt = GetKeyState(VK_MENU) < 0 || (msg == WM_SYSKEYDOWN && (lpmsg->lParam & (1L << 29)));
    for (DWORD off = 0; off + 5 <= size; off += 5) {
        uint8_t flags = p[off];
        // The words are built from bytes, low byte first, so alignment does not matter: 0x70 then
        // 0x00 gives 0x0070.
        WORD event = static_cast<WORD>(p[off + 1] | (p[off + 2] << 8));
        WORD id = static_cast<WORD>(p[off + 3] | (p[off + 4] << 8));
        bool match;
        if (flags & FVIRTKEY) {
            // Modifiers must agree exactly: an entry without FSHIFT fails while Shift is held.
            match = key && event == lpmsg->wParam && ((flags & FSHIFT) != 0) == shift &&
                    ((flags & FCONTROL) != 0) == ctrl && ((flags & FALT) != 0) == alt;
        } else {
            match = chr && event == (lpmsg->wParam & 0xFF) &&
                    ((flags & FALT) != 0) == (msg == WM_SYSCHAR);
        }
        if (match) {
            SendMessage(hwnd, WM_COMMAND, id, MAKELPARAM(0, 1));
            return 1;
        }
        if (flags & FLASTACCEL)
            break;
    }
    return 0;
}
