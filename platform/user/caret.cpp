// The caret: one per system, owned by a window, drawn by inverting its rectangle, blinking
// on the platform clock while shown. Painting hides it around BeginPaint/EndPaint.
#include "internal.h"
#include "user/user.h"

namespace user::detail {

namespace {

struct Caret {
    HWND hwnd = 0;
    int width = 0, height = 0;
    int x = 0, y = 0;
    int hide = 1;    // ShowCaret/HideCaret count: shown while 0
    bool on = false; // currently inverted on the screen
    bool grey = false;
    uint32_t next = 0; // next blink
    int paint_hides = 0;
} g_caret;

UINT g_blink = 500;

void invert() {
    // A caret in a window not on the screen (a dialog's field given the focus before
    // the dialog shows) waits for the window: the next blink draws it.
    if (!IsWindowVisible(g_caret.hwnd)) {
        return;
    }
    HDC dc = GetDC(g_caret.hwnd);
    if (dc == 0) {
        return;
    }
    RECT r{static_cast<INT>(g_caret.x), static_cast<INT>(g_caret.y),
           static_cast<INT>(g_caret.x + g_caret.width),
           static_cast<INT>(g_caret.y + g_caret.height)};
    InvertRect(dc, &r);
    ReleaseDC(g_caret.hwnd, dc);
    g_caret.on = !g_caret.on;
}

bool exists() {
    return g_caret.hwnd != 0 && win(g_caret.hwnd) != nullptr;
}

void turn_off() {
    if (exists() && g_caret.on) {
        invert();
    }
    g_caret.on = false;
}

void restart() {
    g_caret.next = now() + g_blink;
    if (exists() && g_caret.hide == 0 && !g_caret.on) {
        invert();
    }
}

} // namespace

void caret_hide_for_paint(HWND hwnd) {
    if (!exists() || !is_descendant(hwnd, g_caret.hwnd)) {
        return;
    }
    turn_off();
    g_caret.hide++;
    g_caret.paint_hides++;
}

void caret_show_after_paint(HWND hwnd) {
    if (!exists() || g_caret.paint_hides == 0 || !is_descendant(hwnd, g_caret.hwnd)) {
        return;
    }
    g_caret.paint_hides--;
    if (g_caret.hide > 0 && --g_caret.hide == 0) {
        restart();
    }
}

uint32_t caret_next_due() {
    if (!exists() || g_caret.hide > 0) {
        return UINT32_MAX;
    }
    return g_caret.next;
}

void caret_tick() {
    if (!exists() || g_caret.hide > 0) {
        return;
    }
    if (static_cast<int32_t>(now() - g_caret.next) >= 0) {
        invert();
        g_caret.next = now() + g_blink;
    }
}

void caret_window_gone(HWND hwnd) {
    if (g_caret.hwnd == hwnd) {
        g_caret = Caret{};
    }
}

void reset_caret() {
    g_caret = Caret{};
    g_blink = 500;
}

} // namespace user::detail

using namespace user::detail;

void CreateCaret(HWND hwnd, HBITMAP bmp, INT w, INT h) {
    if (win(hwnd) == nullptr) {
        return;
    }
    DestroyCaret();
    g_caret.hwnd = hwnd;
    g_caret.width = w > 0 ? w : GetSystemMetrics(SM_CXBORDER);
    g_caret.height = h > 0 ? h : GetSystemMetrics(SM_CYBORDER);
    g_caret.grey = bmp == 1;
    g_caret.hide = 1;
    g_caret.on = false;
    g_caret.x = g_caret.y = 0;
}

void DestroyCaret() {
    turn_off();
    g_caret = Caret{};
}

void HideCaret(HWND hwnd) {
    if (!exists() || (hwnd != 0 && hwnd != g_caret.hwnd)) {
        return;
    }
    turn_off();
    g_caret.hide++;
}

void ShowCaret(HWND hwnd) {
    if (!exists() || (hwnd != 0 && hwnd != g_caret.hwnd) || g_caret.hide == 0) {
        return;
    }
    if (--g_caret.hide == 0) {
        restart();
    }
}

void SetCaretPos(INT x, INT y) {
    if (!exists()) {
        return;
    }
    bool was_on = g_caret.on;
    turn_off();
    g_caret.x = x;
    g_caret.y = y;
    if (was_on || g_caret.hide == 0) {
        restart();
    }
}

void GetCaretPos(POINT* p) {
    if (p != nullptr) {
        p->x = static_cast<INT>(g_caret.x);
        p->y = static_cast<INT>(g_caret.y);
    }
}

void SetCaretBlinkTime(UINT ms) {
    g_blink = ms == 0 ? 500 : ms;
}
UINT GetCaretBlinkTime() {
    return g_blink;
}
