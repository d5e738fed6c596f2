// "Group3d": the etched frame that groups options in dialog templates, with its caption
// set into the top line. Transparent to the mouse, so clicks reach what lies beneath.
#include <cstring>
#include <vector>

#include "controls/DibToggleButton.h"
#include "controls/Draw3d.h"

namespace {

// Runs a window class that paints an etched frame with a caption and keeps the caption's font in a
// small record for each window. The window procedure creates the record at WM_NCCREATE, ties it to
// the window by two properties and frees it at WM_DESTROY. In between, the other messages find it
// through GetGroup3dInfo. A window without a record still works, but its messages get the default
// handling.
constexpr const char* kPropOffset = "Off";
constexpr const char* kPropSelector = "Sel";

void Paint(HWND hWnd) {
    PAINTSTRUCT ps;
    const HDC hdc = BeginPaint(hWnd, &ps);
    RECT rc;
    GetClientRect(hWnd, &rc);
    // DrawEtchedFrame fills the interior with the selected brush, so this must be the grey of the
    // class background.
    const HGDIOBJ hOldBrush = SelectObject(hdc, GetStockObject(LTGRAY_BRUSH));
    DrawEtchedFrame(hdc, 9, 9, rc.right - 9, rc.bottom - 9);
    SelectObject(hdc, hOldBrush);
    const int nLength = GetWindowTextLength(hWnd);
    if (nLength > 0) {
        std::vector<char> text(static_cast<size_t>(nLength) + 1);
        GetWindowText(hWnd, text.data(), static_cast<INT>(text.size()));
        if (text[0] != '\0') {
            SetBkColor(hdc, kLightGrey);
            const GROUP3DINFO* pInfo = GetGroup3dInfo(hWnd);
            const HGDIOBJ hOldFont =
                pInfo && pInfo->hFont ? SelectObject(hdc, pInfo->hFont) : HGDIOBJ(0);
            // The text starts at y 0 while the frame's top line lies at y 9, so a font taller than
            // that covers the line. It must come after the frame: its light grey background then
            // cuts the gap in the line.
            RECT rcText{15, 0, rc.right, rc.bottom};
            DrawText(hdc, text.data(), -1, &rcText, DT_NOCLIP);
            if (hOldFont)
                SelectObject(hdc, hOldFont);
        }
    }
    EndPaint(hWnd, &ps);
}

} // namespace

GROUP3DINFO* GetGroup3dInfo(HWND hWnd) {
    const HGLOBAL hBlock = GetProp(hWnd, kPropSelector);
    if (hBlock == 0)
        return nullptr;
    auto* pBase = static_cast<BYTE*>(GlobalLock(hBlock));
    if (pBase == nullptr)
        return nullptr;
    GlobalUnlock(hBlock); // the block stays locked from WM_NCCREATE on
    // The pointer holds until WM_DESTROY frees the block, so callers fetch it anew for each
    // message and do not keep it.
    return reinterpret_cast<GROUP3DINFO*>(pBase + GetProp(hWnd, kPropOffset));
}

LRESULT CALLBACK Group3dWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE: {
        static_assert(sizeof(GROUP3DINFO) == 4, "the record is a 4-byte block");
        const HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(GROUP3DINFO));
        if (auto* pInfo = hBlock ? static_cast<GROUP3DINFO*>(GlobalLock(hBlock)) : nullptr) {
            pInfo->hFont = 0;
            pInfo->hWnd = hWnd;
            SetProp(hWnd, kPropOffset, 0);
            SetProp(hWnd, kPropSelector, hBlock);
        } else if (hBlock) {
            // Without a lock there is no record; creation goes on all the same.
            GlobalFree(hBlock);
        }
        return DefWindowProc(hWnd, message, wParam, lParam);
    }
    case WM_NCHITTEST:
        if (GetGroup3dInfo(hWnd) != nullptr)
            return HTTRANSPARENT;
        break;
    case WM_PAINT:
        // DefWindowProc must get the message then: it validates the update region, without which
        // WM_PAINT would keep coming.
        if (GetGroup3dInfo(hWnd) == nullptr)
            break;
        Paint(hWnd);
        return 0;
    case WM_SETFONT:
        if (GROUP3DINFO* pInfo = GetGroup3dInfo(hWnd)) {
            // Only the handle is kept. The font stays with the sender, as WM_DESTROY does not
            // delete it.
            pInfo->hFont = static_cast<HFONT>(wParam);
            return 0;
        }
        break;
    case WM_GETFONT:
        if (GROUP3DINFO* pInfo = GetGroup3dInfo(hWnd))
            return pInfo->hFont;
        break;
    case WM_DESTROY: {
        const HGLOBAL hBlock = GetProp(hWnd, kPropSelector);
        if (hBlock == 0)
            break;
        // With the properties gone first, GetGroup3dInfo returns null for later messages instead
        // of reaching into a freed block. The unlock pairs with the lock of WM_NCCREATE.
        RemoveProp(hWnd, kPropOffset);
        RemoveProp(hWnd, kPropSelector);
        GlobalUnlock(hBlock);
        GlobalFree(hBlock);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

BOOL RegisterGroup3d(HINSTANCE hInstance) {
    WNDCLASS wc{};
    // The frame is drawn from the client size, so a resize in either direction has to repaint all
    // of it.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = Group3dWndProc;
    wc.cbWndExtra = 4;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = kGroup3dClass;
    return RegisterClass(&wc) != 0 ? TRUE : FALSE;
}
