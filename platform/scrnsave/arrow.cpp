// The library's arrow control ("cpArrow"): two arrows, up in the top half and down in
// the bottom half. A press sends the parent WM_VSCROLL with kLineUp or kLineDown
// (and the control's handle in the high word of lParam), repeated while the button is
// held, then kEndScroll.
#include <algorithm>

#include "internal.h"

namespace {

constexpr UINT kRepeatTimer = 1;
// The first repeat waits four times as long as the later ones, so a short click makes a single
// step.
constexpr UINT kFirstDelayMs = 400;
constexpr UINT kRepeatMs = 100;
// Window property holding the code of the press in progress plus one; while it is absent no button
// press is being tracked.
constexpr char kCodeProp[] = "cpArrowCode";
// WM_VSCROLL codes.
constexpr WORD kLineUp = 0;
constexpr WORD kLineDown = 1;
constexpr WORD kEndScroll = 8;

void send_scroll(HWND hWnd, WORD code) {
    SendMessage(GetParent(hWnd), WM_VSCROLL, code, MAKELPARAM(0, hWnd));
}

// Draws about the middle of rc, filled with the brush the caller has selected. In a 30 by 30 half,
// cx and cy are 15 and h and w are 10, so the up arrow has its tip at (15, 10) and its base from
// (5, 20) to (25, 20).
void draw_triangle(HDC hdc, const RECT& rc, bool up) {
    const INT cx = static_cast<INT>((rc.left + rc.right) / 2);
    const INT h = static_cast<INT>((rc.bottom - rc.top) / 3);
    // At least 1, so that a control under three pixels wide does not get a zero half-width.
    const INT w = static_cast<INT>(std::max<int>(1, (rc.right - rc.left) / 3));
    const INT cy = static_cast<INT>((rc.top + rc.bottom) / 2);
    POINT pts[3];
    if (up) {
        pts[0] = {cx, static_cast<INT>(cy - h / 2)};
        pts[1] = {static_cast<INT>(cx - w), static_cast<INT>(cy + h / 2)};
        pts[2] = {static_cast<INT>(cx + w), static_cast<INT>(cy + h / 2)};
    } else {
        pts[0] = {cx, static_cast<INT>(cy + h / 2)};
        pts[1] = {static_cast<INT>(cx - w), static_cast<INT>(cy - h / 2)};
        pts[2] = {static_cast<INT>(cx + w), static_cast<INT>(cy - h / 2)};
    }
    Polygon(hdc, pts, 3);
}

} // namespace

LRESULT ARROWCONTROLPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hWnd, &ps);
        RECT rc;
        GetClientRect(hWnd, &rc);
        FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        FrameRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        RECT top = rc, bottom = rc;
        top.bottom = bottom.top = static_cast<INT>((rc.top + rc.bottom) / 2);
        HGDIOBJ old = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
        draw_triangle(hdc, top, true);
        draw_triangle(hdc, bottom, false);
        // The old brush goes back before EndPaint gives up the device context.
        SelectObject(hdc, old);
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        RECT rc;
        GetClientRect(hWnd, &rc);
        // The middle row belongs to the lower half: in a control 40 high, y 19 is up and y 20 is
        // down.
        const WORD code =
            static_cast<INT>(HIWORD(lParam)) < (rc.top + rc.bottom) / 2 ? kLineUp : kLineDown;
        // kLineUp is 0, the same as GetProp's answer for a missing property, hence the added one.
        SetProp(hWnd, kCodeProp, code + 1);
        // With the capture the release arrives here even when the mouse has left the control, so
        // the repeat gets stopped.
        SetCapture(hWnd);
        send_scroll(hWnd, code);
        SetTimer(hWnd, kRepeatTimer, kFirstDelayMs, nullptr);
        return 0;
    }
    case WM_TIMER:
        // The property test drops a timer message that was still queued when the button went up.
        if (wParam == kRepeatTimer && GetProp(hWnd, kCodeProp)) {
            // Setting the same timer id again replaces the first delay with the shorter repeat
            // period.
            SetTimer(hWnd, kRepeatTimer, kRepeatMs, nullptr);
            send_scroll(hWnd, static_cast<WORD>(GetProp(hWnd, kCodeProp) - 1));
        }
        return 0;
    case WM_LBUTTONUP:
        // A release without a press that began here sends nothing. The press state is cleared
        // before the parent hears of the end.
        if (GetProp(hWnd, kCodeProp)) {
            RemoveProp(hWnd, kCodeProp);
            KillTimer(hWnd, kRepeatTimer);
            ReleaseCapture();
            send_scroll(hWnd, kEndScroll);
        }
        return 0;
    // Asks the dialog manager to leave the arrow keys to this control; without it WM_KEYDOWN below
    // would not see them in a dialog.
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN) {
            // Each key message is a complete step with its own end, so a held key sends a pair per
            // repeat.
            send_scroll(hWnd, wParam == VK_UP ? kLineUp : kLineDown);
            send_scroll(hWnd, kEndScroll);
            return 0;
        }
        break;
    // Covers a control destroyed while its button is held: the timer and the property must not
    // outlive the window.
    case WM_DESTROY:
        KillTimer(hWnd, kRepeatTimer);
        RemoveProp(hWnd, kCodeProp);
        break;
    default:
        break;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}
