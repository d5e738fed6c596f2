// DefWindowProc and the non-client area: frames, the caption with its system-menu box,
// hit testing, and moving a window by its caption.
#include <algorithm>
#include <cstring>

#include "gdi/dc.h"
#include "internal.h"
#include "user/user.h"

namespace user::detail {

namespace {

// Edges are half-open: column r and row b stay unpainted. An empty or inverted rectangle returns
// before a brush is made, which lets frame pass a width of 0 and draw nothing. The brush lives
// only for this call.
void fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
    if (l >= r || t >= b) {
        return;
    }
    HBRUSH br = CreateSolidBrush(c);
    RECT rc{static_cast<INT>(l), static_cast<INT>(t), static_cast<INT>(r), static_cast<INT>(b)};
    FillRect(dc, &rc, br);
    DeleteObject(br);
}

// A frame `width` pixels wide just inside (l, t, r, b).
void frame(HDC dc, int l, int t, int r, int b, int width, COLORREF c) {
    // The top and bottom strips take the full width and the side strips run between them, so
    // corners are painted once. For (0, 0, 10, 8) and width 1 the strips cover rows 0 and 7, then
    // columns 0 and 9 for rows 1 to 6.
    fill(dc, l, t, r, t + width, c);
    fill(dc, l, b - width, r, b, c);
    fill(dc, l, t + width, l + width, b - width, c);
    fill(dc, r - width, t + width, r, b - width, c);
}

// Either source is enough: the look stored by WM_NCACTIVATE, or being the window in g_active.
// Clearing active_look alone therefore does not change the colours of the window in g_active.
bool looks_active(const Window* w) {
    if (w->active_look) {
        return true;
    }
    return w->hwnd == g_active;
}

} // namespace

void draw_nonclient(Window* w) {
    if (w == nullptr || !is_visible(w)) {
        return;
    }
    int l, t, r, b;
    frame_sizes(w->style, w->exstyle, false, &l, &t, &r, &b);
    // A style without frame or caption gives four zero widths and needs no DC. Leaving here also
    // avoids the discarding of saved bits that GetWindowDC can cause.
    if (l == 0 && t == 0 && r == 0 && b == 0) {
        return;
    }
    HDC dc = GetWindowDC(w->hwnd);
    if (dc == 0) {
        return;
    }
    // The window DC has its origin at the corner of wr, so screen rectangles have wr.left and
    // wr.top taken off before they are used below.
    int W = w->wr.width(), H = w->wr.height();
    // Cuts the client area out of the clip, so nothing drawn here can land on the window's
    // contents.
    ExcludeClipRect(
        dc, static_cast<INT>(w->cr.left - w->wr.left), static_cast<INT>(w->cr.top - w->wr.top),
        static_cast<INT>(w->cr.right - w->wr.left), static_cast<INT>(w->cr.bottom - w->wr.top));
    bool active = looks_active(w);
    COLORREF black = GetSysColor(COLOR_WINDOWFRAME);
    // The left width serves for all four sides, because t also holds the caption height.
    int f = l; // frame width
    if (f == 1) {
        frame(dc, 0, 0, W, H, 1, black);
    } else if (f > 1) {
        // A thick frame is a black line, a coloured band of f - 2 pixels and a second black line.
        // With f = 4 the lines sit at offsets 0 and 3 and the band fills 1 and 2. With f = 2 the
        // band is empty and the two lines touch.
        COLORREF band;
        // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so this comparison finds a dialog
        // frame without the border bit. Such frames take caption colour when active and
        // button-face colour when not; other thick frames use the border colours.
        if (w->exstyle & WS_EX_DLGMODALFRAME || (w->style & WS_CAPTION) == WS_DLGFRAME) {
            band = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
            if (!active) {
                band = GetSysColor(COLOR_BTNFACE);
            }
        } else {
            band = GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
        }
        frame(dc, 0, 0, W, H, 1, black);
        frame(dc, 1, 1, W - 1, H - 1, f - 2, band);
        frame(dc, f - 1, f - 1, W - f + 1, H - f + 1, 1, black);
    }
    gdi::Rect cap = caption_rect(w);
    if (!cap.empty()) {
        int cl = cap.left - w->wr.left, ct = cap.top - w->wr.top;
        int cr = cap.right - w->wr.left, cb = cap.bottom - w->wr.top;
        fill(dc, cl, ct, cr, cb, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        // This row lies just below the caption rectangle, at cb, so it takes nothing from the
        // caption's own height.
        fill(dc, cl, cb, cr, cb + 1, black); // the line under the caption
        int text_left = cl;
        gdi::Rect sm = sysmenu_rect(w);
        if (!sm.empty()) {
            int sl = sm.left - w->wr.left, sr = sm.right - w->wr.left;
            fill(dc, sl, ct, sr, cb, GetSysColor(COLOR_BTNFACE));
            fill(dc, sr, ct, sr + 1, cb, black);
            // The bar of the system-menu box, with its shadow.
            int mid = (ct + cb) / 2;
            // The bar keeps 3 pixels clear on either side and its shadow is shifted one pixel
            // right and down. With ct = 4 and cb = 22, mid is 13: the shadow covers rows 13 to 15,
            // the light bar 12 to 14 on top of it, and the black line row 12. The drawing order
            // matters, as each fill covers part of the one before.
            int bl = sl + 3, br = sr - 3;
            fill(dc, bl + 1, mid, br + 1, mid + 3, GetSysColor(COLOR_BTNSHADOW));
            fill(dc, bl, mid - 1, br, mid + 2, GetSysColor(COLOR_BTNHIGHLIGHT));
            fill(dc, bl, mid - 1, br, mid, black);
            // Title text starts after the box and its one-pixel separator, so it is centred in
            // what remains of the caption.
            text_left = sr + 1;
        }
        if (!w->text.empty()) {
            RECT tr{static_cast<INT>(text_left), static_cast<INT>(ct), static_cast<INT>(cr),
                    static_cast<INT>(cb)};
            // Transparent mode keeps the caption colour already filled behind the letters.
            // DT_NOPREFIX below makes an ampersand in the title appear as itself.
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
            DrawText(dc, w->text.c_str(), -1, &tr,
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            // The earlier font goes back into the DC before the DC is released.
            SelectObject(dc, old);
        }
    }
    ReleaseDC(w->hwnd, dc);
}

// Takes screen coordinates and returns the first area that matches, so the order decides overlaps:
// the client wins over the rest, and the system-menu box wins over the caption.
static INT nc_hit_test(Window* w, int x, int y) {
    if (!w->wr.contains(x, y)) {
        return HTNOWHERE;
    }
    if (w->cr.contains(x, y)) {
        return HTCLIENT;
    }
    if (sysmenu_rect(w).contains(x, y)) {
        return HTSYSMENU;
    }
    if (caption_rect(w).contains(x, y)) {
        return HTCAPTION;
    }
    // Only a sizable window that is not maximized reports sizing edges. Others, and points of a
    // sizable window that lie outside its edge bands, such as the line under the caption, end as
    // HTBORDER.
    if ((w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE)) {
        int f = GetSystemMetrics(SM_CXFRAME);
        // Corners reach one caption height along both edges, which makes them easier to grab than
        // a square of the frame width. With f = 4, corner = 20 and a window at (0, 0), the point
        // (10, 2) is HTTOPLEFT while (30, 2) is HTTOP.
        int corner = GetSystemMetrics(SM_CYCAPTION);
        bool left = x < w->wr.left + f, right = x >= w->wr.right - f;
        bool top = y < w->wr.top + f, bottom = y >= w->wr.bottom - f;
        bool near_left = x < w->wr.left + corner, near_right = x >= w->wr.right - corner;
        bool near_top = y < w->wr.top + corner, near_bottom = y >= w->wr.bottom - corner;
        // Corners must be tested before the plain edges, since a corner point also satisfies one
        // of the edge tests.
        if ((top && near_left) || (left && near_top)) {
            return HTTOPLEFT;
        }
        if ((top && near_right) || (right && near_top)) {
            return HTTOPRIGHT;
        }
        if ((bottom && near_left) || (left && near_bottom)) {
            return HTBOTTOMLEFT;
        }
        if ((bottom && near_right) || (right && near_bottom)) {
            return HTBOTTOMRIGHT;
        }
        if (left) {
            return HTLEFT;
        }
        if (right) {
            return HTRIGHT;
        }
        if (top) {
            return HTTOP;
        }
        if (bottom) {
            return HTBOTTOM;
        }
    }
    return HTBORDER;
}

// Follows the mouse until the button comes up, moving the window with it. Esc puts it back.
static void move_loop(HWND h, POINT start) {
    Window* w = win(h);
    if (w == nullptr || (w->style & WS_MAXIMIZE)) {
        return;
    }
    // A copy of the starting rectangle, used for each step and for Escape. The Window pointer is
    // not read once the loop runs, because dispatched messages may destroy the window.
    gdi::Rect origin = w->wr;
    Window* p = win(w->parent);
    // SetWindowPos wants a position relative to the parent's client area while wr is in screen
    // coordinates, so the parent's client corner is subtracted.
    int px = p ? p->cr.left : 0, py = p ? p->cr.top : 0;
    SetCapture(h);
    MSG m;
    while (user::next_tracking_message(&m)) {
        if (win(h) == nullptr) {
            break;
        }
        if (m.message == WM_MOUSEMOVE && m.hwnd == h) {
            // The offset is measured from the first press, not from the last move, so rounding or
            // skipped messages cannot add up. With origin.left = 100, start.x = 150 and the
            // pointer at 170, the new left edge is 120 before the parent offset.
            int dx = m.pt.x - start.x, dy = m.pt.y - start.y;
            SetWindowPos(h, 0, static_cast<INT>(origin.left - px + dx),
                         static_cast<INT>(origin.top - py + dy), 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            continue;
        }
        // Either button event ends the move and leaves the window where the last step put it.
        if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONDOWN) {
            break;
        }
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            SetWindowPos(h, 0, static_cast<INT>(origin.left - px),
                         static_cast<INT>(origin.top - py), 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
            (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)) {
            continue; // input belongs to the move while it lasts
        }
        DispatchMessage(&m);
    }
    // A handler run by the loop may have given the capture to another window; that capture is left
    // alone.
    if (GetCapture() == h) {
        ReleaseCapture();
    }
}

// Besides returning the background brush, this sets the text and background colours in the
// caller's DC. The brush is a shared system brush, so the control must not delete it.
static HBRUSH ctl_brush(HDC dc, WORD type) {
    if (type == CTLCOLOR_SCROLLBAR) {
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        return GetSysColorBrush(COLOR_SCROLLBAR);
    }
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return GetSysColorBrush(COLOR_WINDOW);
}

// Turns a class background value into a usable brush, with 0 meaning no background. COLOR_WINDOW +
// 1, for example, is 6 and gives the brush of colour index 5, unless a stock brush has handle 6.
HBRUSH resolve_brush(HBRUSH b) {
    if (b == 0) {
        return 0;
    }
    // COLOR_xxx + 1 stands for a system colour unless it is a stock brush: boot() makes the
    // stock objects and the system-colour brushes first, so no other brush has so small a
    // handle.
    if (b <= COLOR_ENDCOLORS + 1) {
        for (INT stock :
             {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH}) {
            if (GetStockObject(stock) == b) {
                return b;
            }
        }
        return GetSysColorBrush(static_cast<INT>(b - 1));
    }
    return b;
}

} // namespace user::detail

using namespace user::detail;

namespace user {

HBRUSH class_background_brush(HWND h) {
    Window* w = win(h);
    return w ? resolve_brush(w->cls->background) : 0;
}

void draw_frame(HWND h) {
    // A dead handle gives a null window here, which draw_nonclient accepts and ignores.
    draw_nonclient(win(h));
}

} // namespace user

LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (w == nullptr) {
        return 0;
    }
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
        // The name may be an integer resource id in place of a pointer, and reading that as text
        // would touch a bad address.
        if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
            w->text = cs->lpszName;
        }
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        // The rectangle is shrunk in place from window to client. With widths 4, 24, 4, 4 the
        // rectangle (0, 0, 200, 100) becomes (4, 24, 196, 96). When wp is TRUE, lp points at
        // NCCALCSIZE_PARAMS, whose first member is this same rectangle.
        auto* rc = reinterpret_cast<RECT*>(lp);
        if (rc != nullptr) {
            int l, t, r, b;
            frame_sizes(w->style, w->exstyle, false, &l, &t, &r, &b);
            rc->left = static_cast<INT>(rc->left + l);
            rc->top = static_cast<INT>(rc->top + t);
            rc->right = static_cast<INT>(rc->right - r);
            rc->bottom = static_cast<INT>(rc->bottom - b);
        }
        return 0;
    }
    case WM_NCHITTEST:
        // The packed coordinates are signed words. Without the casts a point at -5 would arrive as
        // 65531 and miss a window that hangs over the left or top of the screen.
        return nc_hit_test(w, static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp)));
    case WM_NCPAINT:
        draw_nonclient(w);
        return 0;
    case WM_NCACTIVATE:
        // The look is stored before drawing because draw_nonclient reads it through looks_active.
        w->active_look = wp != 0;
        draw_nonclient(w);
        return TRUE;
    case WM_SETTEXT:
        w->text = (lp != 0) ? reinterpret_cast<const char*>(lp) : "";
        // WS_CAPTION is two bits, so both are compared; a window with only a border has no title
        // to redraw.
        if ((w->style & WS_CAPTION) == WS_CAPTION) {
            draw_nonclient(w);
        }
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<char*>(lp);
        if (buf == nullptr || wp == 0) {
            return 0;
        }
        // wp counts the terminator, hence the - 1, and the zero check above keeps that from
        // wrapping round. With wp = 5 the text "Notepad" is stored as "Note" and 4 is returned.
        size_t n = std::min(w->text.size(), static_cast<size_t>(wp - 1));
        std::memcpy(buf, w->text.data(), n);
        buf[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Nothing is drawn, but BeginPaint empties the update region. Without the pair the window
        // would stay due and find_paint_window would keep returning it.
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH br = resolve_brush(w->cls->background);
        // With no background brush the 0 tells BeginPaint that the erase was not done, and it
        // reports this to the program in fErase.
        if (br == 0) {
            return 0;
        }
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(static_cast<HDC>(wp), &rc, br);
        return 1;
    }
    case WM_SETCURSOR: {
        if ((w->style & WS_CHILD) && w->parent != desktop()) {
            // The parent chooses first, and TRUE from it ends the matter. FALSE, which this
            // handler returns even after setting a cursor, lets the child go on to set its own.
            if (SendMessage(w->parent, WM_SETCURSOR, wp, lp)) {
                return TRUE;
            }
            // The parent's handler may have destroyed this window, so the old pointer cannot be
            // trusted after the send.
            if ((w = win(h)) == nullptr) {
                return FALSE;
            }
        }
        // The hit code is signed: HTERROR is -2 and arrives as 0xFFFE, which matches only after
        // sign extension.
        INT ht = static_cast<INT>(static_cast<int16_t>(LOWORD(lp)));
        WORD mouse = HIWORD(lp);
        if (ht == HTCLIENT) {
            // A class without a cursor leaves the current one in place, so a program can set it by
            // itself.
            if (w->cls->cursor != 0) {
                SetCursor(w->cls->cursor);
            }
        } else if (ht == HTERROR) {
            if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN) {
                MessageBeep(0);
            }
        } else if (ht != HTNOWHERE) {
            SetCursor(arrow_cursor());
        }
        return FALSE;
    }
    case WM_MOUSEACTIVATE:
        if ((w->style & WS_CHILD) && w->parent != desktop()) {
            LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wp, lp);
            // A nonzero answer from the parent is final; zero counts as no answer and falls
            // through to MA_ACTIVATE.
            if (r != 0) {
                return r;
            }
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // Only the low word says how the window is activated; the high word carries the minimized
        // state. A minimized window gets no focus here.
        if (LOWORD(wp) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) {
            SetFocus(h);
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(h);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits can carry a hit code, so they are masked off. SC_MOVE | HTCAPTION is
        // 0xF012 and becomes 0xF010, which is SC_MOVE.
        switch (wp & 0xFFF0) {
        case SC_CLOSE:
            SendMessage(h, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(h, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(h, SW_SHOWMAXIMIZED);
            break;
        case SC_RESTORE:
            ShowWindow(h, SW_RESTORE);
            break;
        case SC_MOVE: {
            // The hit code in the low bits tells a caption drag from the menu command. Only the
            // drag has the press point in lp, which move_loop needs as its start.
            if ((wp & 0x000F) != HTCAPTION) {
                keyboard_move(h); // from the window menu
                break;
            }
            POINT p{static_cast<INT>(static_cast<int16_t>(LOWORD(lp))),
                    static_cast<INT>(static_cast<int16_t>(HIWORD(lp)))};
            move_loop(h, p);
            break;
        }
        default:
            break; // SC_SCREENSAVE, SC_TASKLIST...: nothing to start here
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 of lp is set while Alt is held. Without the test F4 or Space arriving as a system
        // key for another reason would act here too.
        if ((lp & (1L << 29)) && wp == VK_F4) {
            Window* top = top_level_of(w);
            if (top != nullptr && top->hwnd != desktop()) {
                // Posted, not sent, so the close starts only after this key message has been
                // handled.
                PostMessage(top->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
        } else if ((lp & (1L << 29)) && wp == VK_SPACE) {
            // Alt+Space opens the window menu from the keyboard.
            Window* top = top_level_of(w);
            if (top != nullptr && top->hwnd != desktop() && !sysmenu_rect(top).empty()) {
                // The handle is kept because the menu runs its own message handling, during which
                // the window can go away. The pointer top is not used afterwards.
                HWND th = top->hwnd;
                if (UINT command = run_system_menu(th, true); command != 0 && IsWindow(th)) {
                    SendMessage(th, WM_SYSCOMMAND, command, 0);
                }
            }
        }
        return 0;
    case WM_NCLBUTTONDOWN:
        if (wp == HTSYSMENU) {
            // A press on the box opens the window menu; the second press of a double click
            // chooses Close.
            if (UINT command = run_system_menu(h, false); command != 0 && IsWindow(h)) {
                SendMessage(h, WM_SYSCOMMAND, command, 0);
            }
        } else if (wp == HTCAPTION) {
            Window* top = top_level_of(w);
            // Only a press on a top-level window's own caption starts a drag; a child with a
            // caption stays where it is.
            if (top != nullptr && top->hwnd == h) {
                SendMessage(h, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lp);
            }
        }
        return 0;
    case WM_MOUSEWHEEL:
        // A child that does not scroll hands the wheel to its parent.
        if ((w->style & WS_CHILD) && w->parent != 0 && w->parent != desktop()) {
            return SendMessage(w->parent, msg, wp, lp);
        }
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (wp == HTSYSMENU) {
            SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_CTLCOLOR:
        return ctl_brush(static_cast<HDC>(wp), HIWORD(lp));
    case WM_SETFONT:
        w->font = static_cast<HFONT>(wp);
        // The low word of lp asks for a repaint. The handle is only stored, and the default font
        // change repaints with an erase so the old text disappears.
        if (LOWORD(lp)) {
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return w->font;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    case WM_GETMINMAXINFO: {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
        if (mmi != nullptr) {
            // A maximized window covers the whole screen from (0, 0), and tracking may not go
            // beyond that size. The minimum comes from the system metrics.
            gdi::Rect s = screen_rect();
            mmi->ptMaxSize = POINT{static_cast<INT>(s.width()), static_cast<INT>(s.height())};
            mmi->ptMaxPosition = POINT{0, 0};
            mmi->ptMinTrackSize = POINT{static_cast<INT>(GetSystemMetrics(SM_CXMINTRACK)),
                                        static_cast<INT>(GetSystemMetrics(SM_CYMINTRACK))};
            mmi->ptMaxTrackSize = mmi->ptMaxSize;
        }
        return 0;
    }
    default:
        return 0;
    }
}
