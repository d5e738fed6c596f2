// The window menu that the system-menu box opens: Move and Close (Alt+F4), in a small
// pop-up under the box, run by a loop of its own until an item is chosen or the menu is
// dismissed. A second press on the box within the double-click time closes the window.
#include <algorithm>

#include "internal.h"
#include "user/user.h"

namespace user::detail {

namespace {

// Measures, places and draws a small pop-up and tracks it modally, then hands the chosen system
// command back to the caller without sending it. run_system_menu fills g_menu, creates the window
// whose paint code reads the selection from there, and pulls messages itself until there is a
// choice, a dismissal or the loss of either window. Mouse and key input is consumed inside the
// loop; other messages are dispatched, so painting goes on. keyboard_move is a separate loop of
// the same form that places a window by an offset from where it started.
constexpr const char* kMenuClass = "#32768";
constexpr int kItemHeight = 20;  // pixels per item
constexpr int kTextMargin = 16;  // left of an item's text, right of its shortcut
constexpr int kShortcutGap = 24; // between the longest text and the shortcuts
constexpr UINT kMoveStep = 8;    // pixels per arrow key in a keyboard move

struct Item {
    const char* text;
    const char* shortcut;
    UINT command;
};
constexpr Item kItems[] = {
    {"&Move", "", SC_MOVE},
    {"&Close", "Alt+F4", SC_CLOSE},
};
constexpr int kItemCount = static_cast<int>(sizeof kItems / sizeof kItems[0]);

// The one menu open at a time.
struct Menu {
    // Nonzero while a menu is open, which makes run_system_menu refuse to open a second one.
    HWND hwnd = 0;
    // Index into kItems; -1 highlights nothing, which is how a menu opened with the mouse starts.
    int selected = -1;
    int text_width = 0;
};
Menu g_menu;

LRESULT CALLBACK menu_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        // The whole client area is painted here, so select can invalidate without asking for an
        // erase.
        FillRect(dc, &rc, GetSysColorBrush(COLOR_MENU));
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SetBkMode(dc, TRANSPARENT);
        for (int i = 0; i < kItemCount; ++i) {
            RECT item{0, static_cast<INT>(i * kItemHeight), rc.right,
                      static_cast<INT>((i + 1) * kItemHeight)};
            const bool selected = i == g_menu.selected;
            if (selected)
                FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
            RECT text = item;
            text.left = kTextMargin;
            DrawText(dc, kItems[i].text, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            text.right = static_cast<INT>(item.right - kTextMargin);
            DrawText(dc, kItems[i].shortcut, -1, &text,
                     DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        }
        SelectObject(dc, old);
        EndPaint(h, &ps);
        return 0;
    }
    // A click on the menu must not take the activation away from the owner.
    if (msg == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    return DefWindowProc(h, msg, wp, lp);
}

void ensure_class() {
    WNDCLASS wc{};
    // An existing registration is kept, so this can run at each opening. CS_SAVEBITS makes
    // set_window_pos save what the menu covers when it is shown and put it back when it is hidden.
    if (GetClassInfo(0, kMenuClass, &wc))
        return;
    wc.style = CS_SAVEBITS | CS_GLOBALCLASS;
    wc.lpfnWndProc = menu_proc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kMenuClass;
    RegisterClass(&wc);
}

// The item under a screen point, or -1.
int item_at(POINT pt) {
    RECT rc;
    GetWindowRect(g_menu.hwnd, &rc);
    if (!PtInRect(&rc, pt))
        return -1;
    POINT client = pt;
    ScreenToClient(g_menu.hwnd, &client);
    // Client y 25 gives 25 / 20 = 1, the Close item. The bottom border lies at client y 40, which
    // gives 2 and is turned into -1 by the range check.
    const int i = client.y / kItemHeight;
    return i >= 0 && i < kItemCount ? i : -1;
}

void select(int i) {
    // Pointer moves within one item end here, so only a real change costs a repaint.
    if (i == g_menu.selected)
        return;
    g_menu.selected = i;
    InvalidateRect(g_menu.hwnd, nullptr, FALSE);
    UpdateWindow(g_menu.hwnd);
}

bool is_press(UINT m) {
    return m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDOWN ||
           m == WM_RBUTTONDBLCLK || m == WM_NCLBUTTONDOWN || m == WM_NCLBUTTONDBLCLK ||
           m == WM_NCRBUTTONDOWN || m == WM_NCRBUTTONDBLCLK;
}

// Virtual-key codes of letters equal their capital ASCII codes, so the letter after the ampersand
// is upper-cased: "&Move" gives 'M', ready to compare with a key message. Text without an
// ampersand gives 0.
char mnemonic_of(const char* text) {
    for (const char* p = text; *p && p[1]; ++p)
        if (*p == '&')
            return static_cast<char>(p[1] >= 'a' && p[1] <= 'z' ? p[1] - 'a' + 'A' : p[1]);
    return 0;
}

} // namespace

// Returns the chosen SC_ command, or 0 if the menu was dismissed, could not be opened or lost its
// owner. Opening by keyboard preselects the first item and turns off the double-click test.
UINT run_system_menu(HWND owner, bool keyboard) {
    Window* w = win(owner);
    if (w == nullptr || g_menu.hwnd != 0)
        return 0;
    // Copied while w is valid: messages handled in the loop can destroy the owner, and the box is
    // still needed there to test for a second press.
    const gdi::Rect box = sysmenu_rect(w);
    const DWORD opened = GetMessageTime();
    const bool from_press = !keyboard;
    ensure_class();

    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int text = 0, shortcut = 0;
    for (const Item& item : kItems) {
        RECT r{0, 0, 0, 0};
        // Measured with the font and prefix handling used for painting, so the ampersand adds no
        // width.
        DrawText(dc, item.text, -1, &r, DT_SINGLELINE | DT_CALCRECT);
        text = std::max<int>(text, r.right);
        r = RECT{0, 0, 0, 0};
        DrawText(dc, item.shortcut, -1, &r, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
        shortcut = std::max<int>(shortcut, r.right);
    }
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    const int border = GetSystemMetrics(SM_CXBORDER);
    // With a label 40 and a shortcut 48 pixels wide this is 16 + 40 + 24 + 48 + 16 + 2 = 146.
    const int width = kTextMargin + text + kShortcutGap + shortcut + kTextMargin + 2 * border;
    const int height = kItemCount * kItemHeight + 2 * border;
    const gdi::Rect screen = screen_rect();
    // Shifted left to fit: a box at 600 on a 640-pixel screen with a 146-pixel menu gives x = 494.
    // A menu that would pass the bottom edge goes above the box instead.
    const int x = std::max<int>(0, std::min<int>(box.left, screen.right - width));
    int y = box.bottom;
    if (y + height > screen.bottom)
        y = std::max<int>(0, box.top - height);

    // The selection is set before the window exists because the first paint already reads it. If
    // creation fails, hwnd stays 0 and a later call can try again.
    g_menu = Menu{};
    g_menu.selected = keyboard ? 0 : -1;
    g_menu.hwnd = CreateWindowEx(WS_EX_TOPMOST, kMenuClass, "", WS_POPUP | WS_BORDER,
                                 static_cast<INT>(x), static_cast<INT>(y), static_cast<INT>(width),
                                 static_cast<INT>(height), owner, 0, 0, nullptr);
    if (g_menu.hwnd == 0)
        return 0;
    const HWND menu = g_menu.hwnd;
    ShowWindow(menu, SW_SHOWNOACTIVATE);
    UpdateWindow(menu);
    // Capture brings pointer input from outside the menu here too, so a press elsewhere can
    // dismiss it.
    SetCapture(menu);

    UINT command = 0;
    MSG m;
    while (user::next_tracking_message(&m)) {
        // Either window can be destroyed by a message dispatched in an earlier round; the result
        // is then 0.
        if (!IsWindow(owner) || !IsWindow(menu))
            break;
        if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
            (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK)) {
            const gdi::Rect& b = box;
            const bool on_box = b.contains(m.pt.x, m.pt.y);
            if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
                select(item_at(m.pt));
            } else if (is_press(m.message)) {
                // With a double-click time of 500 ms, a menu opened at 1000 closes the window on a
                // press at 1400 (400 <= 500). A press on the box at 1600 falls through and only
                // dismisses the menu.
                if (from_press && on_box && m.time - opened <= GetDoubleClickTime()) {
                    command = SC_CLOSE; // the second click of a double click on the box
                    break;
                }
                if (item_at(m.pt) < 0)
                    break; // a press elsewhere dismisses the menu
                select(item_at(m.pt));
            } else if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
                // The release of the press that opened the menu leaves it open.
                const int i = item_at(m.pt);
                if (i >= 0) {
                    command = kItems[i].command;
                    break;
                }
            }
            continue;
        }
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            const UINT vk = m.wParam;
            if (vk == VK_ESCAPE || vk == VK_MENU)
                break;
            if (vk == VK_UP || vk == VK_DOWN) {
                // Adding count - 1 modulo count steps back without going negative: from item 0, (0
                // + 1) % 2 = 1, the last item. With nothing selected, Up starts at the last item
                // and Down at the first.
                const int step = vk == VK_UP ? kItemCount - 1 : 1;
                select(g_menu.selected < 0 ? (vk == VK_UP ? kItemCount - 1 : 0)
                                           : (g_menu.selected + step) % kItemCount);
            } else if (vk == VK_RETURN && g_menu.selected >= 0) {
                command = kItems[g_menu.selected].command;
                break;
            } else if (vk == VK_F4 && m.message == WM_SYSKEYDOWN) {
                command = SC_CLOSE;
                break;
            } else {
                bool found = false;
                for (const Item& item : kItems)
                    if (mnemonic_of(item.text) == static_cast<char>(vk)) {
                        command = item.command;
                        found = true;
                    }
                if (found)
                    break;
            }
            continue;
        }
        if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)
            continue; // keys belong to the menu while it is open
        DispatchMessage(&m);
    }
    // Released only if the menu still holds it; a dispatched message may have given the capture to
    // another window.
    if (GetCapture() == menu)
        ReleaseCapture();
    if (IsWindow(menu))
        DestroyWindow(menu);
    // Clearing hwnd is what allows the next menu to open.
    g_menu = Menu{};
    return command;
}

// Moves the window with the arrow keys and the pointer until Enter or a click; Escape
// puts it back. The pointer starts in the middle of the caption.
void keyboard_move(HWND h) {
    Window* w = win(h);
    if (w == nullptr || (w->style & WS_MAXIMIZE))
        return;
    // Each placement is computed from this rectangle plus an offset, so Escape needs only a zero
    // offset.
    const gdi::Rect origin = w->wr;
    Window* p = win(w->parent);
    // Window rectangles are in screen coordinates, while SetWindowPos takes positions relative to
    // the parent's client area.
    const int px = p ? p->cr.left : 0, py = p ? p->cr.top : 0;
    const gdi::Rect cap = caption_rect(w);
    POINT start{static_cast<INT>((cap.left + cap.right) / 2),
                static_cast<INT>((cap.top + cap.bottom) / 2)};
    SetCursorPos(start.x, start.y);
    int dx = 0, dy = 0;
    auto place = [&]() {
        SetWindowPos(h, 0, static_cast<INT>(origin.left - px + dx),
                     static_cast<INT>(origin.top - py + dy), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    SetCapture(h);
    MSG m;
    while (user::next_tracking_message(&m)) {
        if (win(h) == nullptr)
            break;
        if (m.message == WM_MOUSEMOVE) {
            // Measured from the starting point, not from the last message: a pointer 30 pixels
            // right of start gives dx = 30 however many moves led there.
            dx = m.pt.x - start.x;
            dy = m.pt.y - start.y;
            place();
            continue;
        }
        if (m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN)
            break;
        if (m.message == WM_KEYDOWN) {
            const UINT vk = m.wParam;
            if (vk == VK_RETURN)
                break;
            if (vk == VK_ESCAPE) {
                dx = dy = 0;
                place();
                break;
            }
            // Keys other than the arrows add 0, so the window is placed where it already is.
            dx += vk == VK_LEFT    ? -static_cast<int>(kMoveStep)
                  : vk == VK_RIGHT ? static_cast<int>(kMoveStep)
                                   : 0;
            dy += vk == VK_UP     ? -static_cast<int>(kMoveStep)
                  : vk == VK_DOWN ? static_cast<int>(kMoveStep)
                                  : 0;
            place();
            continue;
        }
        // Remaining mouse and key messages are dropped so that the window does not act on input
        // meant for the move.
        if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
            (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST))
            continue;
        DispatchMessage(&m);
    }
    if (GetCapture() == h)
        ReleaseCapture();
}

} // namespace user::detail
