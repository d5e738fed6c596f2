// WinHelp: finds and reads a help file, and shows its contents in the help window, a
// top-level window of its own that takes the focus, scrolls with the arrow and page keys,
// the mouse wheel and its scroll bar, and closes with Escape.
#include <help.h>

#include <algorithm>
#include <memory>
#include <string>

#include "helpfile.h"
#include "host/host.h"

namespace help {
namespace {

// Keeps one help window and its state in g_help and g_press. WinHelp finds and parses a file, then
// show stores the document and creates or reuses the window. From then on HelpWndProc drives
// everything: input ends in scroll_to, which clamps the offset and invalidates, and painting runs
// layout with that offset. The same layout code also measures the document, so scroll range, bar
// and drawing agree. Bar geometry is computed afresh from the window size and offset at each use
// instead of being stored.
constexpr const char* kHelpClass = "WinHelpWindowClass";
constexpr INT kWidth = 440; // pixels
constexpr INT kHeight = 320;
constexpr INT kMargin = 8;
constexpr INT kLineStep = 16; // pixels per arrow-key step

struct HelpWindow {
    HWND hWnd = 0;
    Document doc;
    std::string file;
    INT scroll = 0; // pixels scrolled off the top
};

// The window procedure and layout read this directly, so there can be only one help window at a
// time. hWnd is 0 while none is open.
HelpWindow g_help;

// Reads a whole DOS file; false when it cannot be opened.
bool read_file(const std::string& path, std::string* out) {
    HFILE hf = _lopen(path.c_str(), OF_READ);
    if (hf == HFILE_ERROR)
        return false;
    out->clear();
    char buffer[4096];
    for (;;) {
        UINT n = _lread(hf, buffer, sizeof buffer);
        // _lread reports failure as -1, seen here as the largest UINT. Both end of file and
        // failure end the loop, and the bytes read so far are kept.
        if (n == 0 || n == static_cast<UINT>(-1))
            break;
        out->append(buffer, n);
    }
    _lclose(hf);
    return true;
}

// Keeps the trailing backslash so that a file name can be appended directly: "C:\APPS\X.EXE" gives
// "C:\APPS\". A path without one gives an empty string.
std::string directory_of(const std::string& path) {
    size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file as given when it names a directory or drive; otherwise the Windows
// directory, then the module's directory, then the current directory.
bool load_help_file(LPCSTR lpszHelp, std::string* text) {
    std::string name = lpszHelp;
    // A colon alone is enough, so "C:FOO.HLP" is opened as given and not searched for.
    if (name.find_first_of(":\\") != std::string::npos)
        return read_file(name, text);
    char dir[260];
    GetWindowsDirectory(dir, sizeof dir);
    std::string windows = dir;
    // A root directory such as "C:\" already ends in a backslash; others need one added.
    if (!windows.empty() && windows.back() != '\\')
        windows += '\\';
    if (read_file(windows + name, text))
        return true;
    char module[260];
    GetModuleFileName(0, module, sizeof module);
    if (read_file(directory_of(module) + name, text))
        return true;
    return read_file(name, text);
}

// The scroll bar along the right edge of the client area.
INT bar_width() {
    return static_cast<INT>(GetSystemMetrics(SM_CXVSCROLL));
}

// Draws the document from y = top - scroll, left of the scroll bar; returns the height it
// takes.
INT layout(HDC hdc, const RECT& client, INT scroll, bool draw) {
    INT y = static_cast<INT>(kMargin - scroll);
    // Kept to at least 1 so that a very narrow window still gives DrawText a usable width. A
    // client 430 wide with a 16 pixel bar leaves 430 - 16 - 16 = 398.
    const INT width =
        static_cast<INT>(std::max<int>(1, client.right - client.left - bar_width() - 2 * kMargin));
    for (const Block& b : g_help.doc.blocks) {
        RECT r{kMargin, y, static_cast<INT>(kMargin + width), y};
        INT indent = b.kind == Block::Kind::Bullet ? 14 : 0;
        r.left = static_cast<INT>(r.left + indent);
        std::string text = b.text;
        // Every block is measured, even when drawing, because its height sets where the next one
        // starts. The flags must match those of the drawing call below, or lines would wrap
        // differently from the space reserved.
        DrawText(hdc, text.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        if (draw) {
            if (b.kind == Block::Kind::Bullet)
                TextOut(hdc, kMargin, y, "\x95", 1);
            RECT out{static_cast<INT>(kMargin + indent), y, static_cast<INT>(kMargin + width),
                     r.bottom};
            SetTextColor(hdc, b.kind == Block::Kind::Heading ? RGB(0, 0, 128) : RGB(0, 0, 0));
            DrawText(hdc, text.c_str(), -1, &out, DT_WORDBREAK | DT_NOPREFIX);
        }
        y = static_cast<INT>(r.bottom + (b.kind == Block::Kind::Heading ? 4 : 8));
    }
    // Adding the offset back makes the result the full height from the top margin through the gap
    // after the last block, whatever the scroll position.
    return static_cast<INT>(y + scroll);
}

// How far the document can scroll in the window's client area.
INT max_scroll(HWND hWnd) {
    RECT rc;
    GetClientRect(hWnd, &rc);
    HDC hdc = GetDC(hWnd);
    // Measured at offset 0 without drawing. A document 500 high in a client area of 300 can scroll
    // 200; one that fits gives 0.
    const INT total = layout(hdc, rc, 0, false);
    ReleaseDC(hWnd, hdc);
    return static_cast<INT>(std::max<int>(0, total - (rc.bottom - rc.top)));
}

void scroll_to(HWND hWnd, int target) {
    // All scrolling passes through this clamp, so callers may ask for positions out of range. A
    // repaint is requested only if the offset really changed.
    INT next = static_cast<INT>(std::clamp<int>(target, 0, max_scroll(hWnd)));
    if (next != g_help.scroll) {
        g_help.scroll = next;
        InvalidateRect(hWnd, nullptr, TRUE);
    }
}

void scroll_by(HWND hWnd, INT delta) {
    scroll_to(hWnd, g_help.scroll + delta);
}

// A page is the client height less one line step, so a little of the old text stays in view: 300
// gives 284. It is never less than one step.
INT page_of(HWND hWnd) {
    RECT rc;
    GetClientRect(hWnd, &rc);
    return static_cast<INT>(std::max<int>(kLineStep, rc.bottom - rc.top - kLineStep));
}

// ---- The scroll bar ----

enum class Part { None, Up, Down, PageUp, PageDown, Thumb };

struct Bar {
    RECT up, down, track, thumb; // thumb empty when nothing scrolls
};

// Painting, hit testing and dragging all take their rectangles from here, so they cannot disagree.
Bar bar_of(HWND hWnd) {
    RECT rc;
    GetClientRect(hWnd, &rc);
    const INT w = bar_width();
    const INT left = static_cast<INT>(rc.right - w);
    // The arrow boxes are as tall as the bar is wide, but shrink to half the height in a short
    // window so that they do not overlap.
    const INT arrow = static_cast<INT>(std::min<int>(w, (rc.bottom - rc.top) / 2));
    Bar b;
    b.up = RECT{left, 0, rc.right, arrow};
    b.down = RECT{left, static_cast<INT>(rc.bottom - arrow), rc.right, rc.bottom};
    b.track = RECT{left, arrow, rc.right, static_cast<INT>(rc.bottom - arrow)};
    b.thumb = RECT{0, 0, 0, 0};
    const int maximum = max_scroll(hWnd);
    const int length = b.track.bottom - b.track.top;
    // The length test also keeps the clamp below valid, since its lower bound of 8 must not exceed
    // the track length.
    if (maximum > 0 && length > 8) {
        const int page = rc.bottom - rc.top;
        // The thumb takes the visible share of the track. With a page of 288, a maximum of 288 and
        // a track of 256 starting at 16, it is 128 long; at offset 144 its top is 16 + 128 * 144 /
        // 288 = 80.
        const int size = std::clamp(length * page / (page + maximum), 8, length);
        const int top = b.track.top + (length - size) * g_help.scroll / maximum;
        b.thumb = RECT{left, static_cast<INT>(top), rc.right, static_cast<INT>(top + size)};
    }
    return b;
}

Part part_at(HWND hWnd, POINT pt) {
    const Bar b = bar_of(hWnd);
    if (PtInRect(&b.up, pt))
        return Part::Up;
    if (PtInRect(&b.down, pt))
        return Part::Down;
    // An empty thumb means that the document fits, so a press on the track counts as no part at
    // all.
    if (!PtInRect(&b.track, pt) || IsRectEmpty(&b.thumb))
        return Part::None;
    if (pt.y < b.thumb.top)
        return Part::PageUp;
    if (pt.y >= b.thumb.bottom)
        return Part::PageDown;
    return Part::Thumb;
}

// Thumb and None fall to the default and do nothing; dragging is handled in the mouse move case.
void apply(HWND hWnd, Part part) {
    switch (part) {
    case Part::Up:
        scroll_by(hWnd, -kLineStep);
        break;
    case Part::Down:
        scroll_by(hWnd, kLineStep);
        break;
    case Part::PageUp:
        scroll_by(hWnd, static_cast<INT>(-page_of(hWnd)));
        break;
    case Part::PageDown:
        scroll_by(hWnd, page_of(hWnd));
        break;
    default:
        break;
    }
}

void fill(HDC hdc, INT l, INT t, INT r, INT b, INT colour) {
    RECT rc{l, t, r, b};
    FillRect(hdc, &rc, GetSysColorBrush(colour));
}

// A raised box: black outline, white top and left, grey bottom and right.
void raised(HDC hdc, const RECT& r) {
    // Each fill covers the inside of the one before, leaving thin edges visible. For a box from 0
    // to 16 the shadow ends at 15, the highlight at 14, and the face fills 2 to 14, so the order
    // cannot change.
    fill(hdc, r.left, r.top, r.right, r.bottom, COLOR_WINDOWFRAME);
    fill(hdc, static_cast<INT>(r.left + 1), static_cast<INT>(r.top + 1),
         static_cast<INT>(r.right - 1), static_cast<INT>(r.bottom - 1), COLOR_BTNSHADOW);
    fill(hdc, static_cast<INT>(r.left + 1), static_cast<INT>(r.top + 1),
         static_cast<INT>(r.right - 2), static_cast<INT>(r.bottom - 2), COLOR_BTNHIGHLIGHT);
    fill(hdc, static_cast<INT>(r.left + 2), static_cast<INT>(r.top + 2),
         static_cast<INT>(r.right - 2), static_cast<INT>(r.bottom - 2), COLOR_BTNFACE);
}

// An arrow box with its triangle pointing up or down.
void arrow_box(HDC hdc, const RECT& r, bool up, bool enabled) {
    raised(hdc, r);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Row i is 2 * i + 1 pixels wide, so a box 16 wide gets four rows of 1, 3, 5 and 7. For a down
    // arrow the same rows are laid from the bottom up.
    const int rows = std::max(1, (r.right - r.left) / 4);
    for (int i = 0; i < rows; ++i) {
        const int y = up ? cy - rows / 2 + i : cy + rows / 2 - i;
        fill(hdc, static_cast<INT>(cx - i), static_cast<INT>(y), static_cast<INT>(cx + i + 1),
             static_cast<INT>(y + 1), enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    }
}

void paint_bar(HWND hWnd, HDC hdc) {
    const Bar b = bar_of(hWnd);
    const bool enabled = !IsRectEmpty(&b.thumb);
    // The track goes down first, with its left border line, so that the boxes and the thumb lie on
    // top.
    fill(hdc, b.track.left, b.up.top, b.track.right, b.down.bottom, COLOR_SCROLLBAR);
    fill(hdc, b.track.left, b.up.top, static_cast<INT>(b.track.left + 1), b.down.bottom,
         COLOR_WINDOWFRAME);
    arrow_box(hdc, b.up, true, enabled);
    arrow_box(hdc, b.down, false, enabled);
    if (enabled)
        raised(hdc, b.thumb);
}

// The press held on the bar: its part, and for the thumb the grab offset.
struct Press {
    Part part = Part::None;
    int grab = 0;
};
// Set on button down and reset on button up or when the window is destroyed; mouse moves and timer
// ticks act according to it.
Press g_press;
constexpr UINT kRepeatTimer = 1;
constexpr UINT kRepeatFirstMs = 400; // a held arrow repeats after this, then every kRepeatMs
constexpr UINT kRepeatMs = 60;

LRESULT HelpWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hWnd, &ps);
        RECT rc;
        GetClientRect(hWnd, &rc);
        // The bar must be painted before the clip is narrowed, because the narrowed clip shuts out
        // the bar's strip and keeps text from running into it.
        paint_bar(hWnd, hdc);
        IntersectClipRect(hdc, 0, 0, static_cast<INT>(rc.right - bar_width()), rc.bottom);
        SetBkMode(hdc, TRANSPARENT);
        layout(hdc, rc, g_help.scroll, true);
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_SIZE:
        // Moving by 0 still runs the clamp, which pulls the offset back when the new size allows
        // less scrolling.
        scroll_by(hWnd, 0); // a taller window may scroll less
        InvalidateRect(hWnd, nullptr, TRUE);
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(hWnd);
        const POINT pt{static_cast<INT>(static_cast<int16_t>(LOWORD(lParam))),
                       static_cast<INT>(static_cast<int16_t>(HIWORD(lParam)))};
        g_press = Press{part_at(hWnd, pt), 0};
        if (g_press.part == Part::None)
            return 0;
        // Capture keeps the mouse messages coming while the button is held, even when the pointer
        // leaves the window.
        SetCapture(hWnd);
        if (g_press.part == Part::Thumb) {
            // Remembers where on the thumb it was grabbed, so that it does not jump to the pointer
            // at the first move.
            g_press.grab = pt.y - bar_of(hWnd).thumb.top;
        } else {
            // Acts once at the press; the timer then repeats the action after the longer first
            // delay.
            apply(hWnd, g_press.part);
            SetTimer(hWnd, kRepeatTimer, kRepeatFirstMs, nullptr);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (g_press.part == Part::Thumb && GetCapture() == hWnd) {
            const Bar b = bar_of(hWnd);
            const int room = (b.track.bottom - b.track.top) - (b.thumb.bottom - b.thumb.top);
            // The cast to a signed 16-bit value matters here: dragging above the window gives a
            // negative y, which would otherwise read as a huge one.
            const int y = static_cast<int16_t>(HIWORD(lParam)) - g_press.grab - b.track.top;
            // The reverse of the thumb position in bar_of: y 64 of 128 pixels of room with a
            // maximum of 288 gives 144. A thumb that fills the track leaves no room, and the test
            // avoids dividing by zero.
            if (room > 0)
                scroll_to(hWnd, y * max_scroll(hWnd) / room);
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hWnd)
            ReleaseCapture();
        KillTimer(hWnd, kRepeatTimer);
        g_press = Press{};
        return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer) {
            POINT pt;
            // Timer messages carry no pointer position, so it is asked for. Paging therefore stops
            // by itself once the thumb arrives under the pointer and the part changes.
            GetCursorPos(&pt);
            ScreenToClient(hWnd, &pt);
            // A held arrow or track repeats while the pointer stays on that part.
            if (g_press.part != Part::Thumb && part_at(hWnd, pt) == g_press.part)
                apply(hWnd, g_press.part);
            // Setting the same timer id again replaces the long first delay with the short repeat
            // interval.
            SetTimer(hWnd, kRepeatTimer, kRepeatMs, nullptr);
        }
        return 0;
    case WM_MOUSEWHEEL: {
        const int notches = static_cast<int16_t>(wParam) / WHEEL_DELTA;
        // A notch moves three line steps, 48 pixels; the minus sign makes a positive notch scroll
        // towards the top.
        scroll_by(hWnd, static_cast<INT>(-notches * 3 * kLineStep));
        return 0;
    }
    case WM_KEYDOWN: {
        const INT page = page_of(hWnd);
        switch (wParam) {
        case VK_ESCAPE:
            DestroyWindow(hWnd);
            return 0;
        case VK_UP:
            scroll_by(hWnd, -kLineStep);
            return 0;
        case VK_DOWN:
            scroll_by(hWnd, kLineStep);
            return 0;
        case VK_PRIOR:
            scroll_by(hWnd, static_cast<INT>(-page));
            return 0;
        case VK_NEXT:
        case VK_SPACE:
            scroll_by(hWnd, page);
            return 0;
        case VK_HOME:
            scroll_to(hWnd, 0);
            return 0;
        case VK_END:
            // Simply a large target; scroll_to cuts it to the real end of the document.
            scroll_to(hWnd, 0x7FFF);
            return 0;
        default:
            break;
        }
        break;
    }
    case WM_NCDESTROY:
        // Clears the state together with the window, which frees the document and lets the next
        // WinHelp call create a new one.
        if (g_help.hWnd == hWnd) {
            g_help = HelpWindow{};
            g_press = Press{};
        }
        break;
    default:
        break;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

bool register_class() {
    WNDCLASS wc{};
    // The class may exist from an earlier help window, and registering it twice would fail.
    if (GetClassInfo(0, kHelpClass, &wc))
        return true;
    // Both directions need a full redraw, since text wraps to the width and the bar depends on the
    // height.
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = HelpWndProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kHelpClass;
    return RegisterClass(&wc) != 0;
}

bool show(const std::string& file, Document doc) {
    if (!register_class())
        return false;
    std::string title = doc.title.empty() ? "Help" : doc.title;
    // An open window is reused: the new document replaces the old one, starts at the top, and the
    // window comes to the front.
    if (g_help.hWnd && IsWindow(g_help.hWnd)) {
        g_help.doc = std::move(doc);
        g_help.file = file;
        g_help.scroll = 0;
        SetWindowText(g_help.hWnd, title.c_str());
        InvalidateRect(g_help.hWnd, nullptr, TRUE);
        BringWindowToTop(g_help.hWnd);
        SetActiveWindow(g_help.hWnd);
        SetFocus(g_help.hWnd);
        return true;
    }
    // The document must be in place before CreateWindow, because the window can receive size and
    // paint messages during creation and its handlers read g_help.
    g_help.doc = std::move(doc);
    g_help.file = file;
    g_help.scroll = 0;
    // Centres the window: on a screen 640 wide, x is (640 - 440) / 2 = 100.
    const INT x = static_cast<INT>((GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2);
    const INT y = static_cast<INT>((GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2);
    g_help.hWnd = CreateWindow(kHelpClass, title.c_str(),
                               WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE,
                               x, y, kWidth, kHeight, 0, 0, 0, nullptr);
    if (g_help.hWnd == 0)
        return false;
    // The keys are the reader's: they scroll the help, not the window behind it.
    SetActiveWindow(g_help.hWnd);
    SetFocus(g_help.hWnd);
    return true;
}

} // namespace

HWND help_window() {
    return g_help.hWnd;
}

} // namespace help

BOOL WinHelp(HWND, LPCSTR lpszHelp, UINT uCommand, DWORD) {
    host::TraceLine("winhelp").str("file", lpszHelp ? lpszHelp : "").num("command", uCommand);
    // Handled before the name is checked, because quitting needs no file. It succeeds even when no
    // help window is open.
    if (uCommand == HELP_QUIT) {
        if (help::g_help.hWnd)
            DestroyWindow(help::g_help.hWnd);
        return TRUE;
    }
    if (!lpszHelp || !lpszHelp[0])
        return FALSE;
    std::string text;
    if (!help::load_help_file(lpszHelp, &text))
        return FALSE;
    // Parsed before the window is touched, so a missing or malformed file leaves an open help
    // window as it was.
    std::optional<help::Document> doc = help::parse_help(text);
    if (!doc)
        return FALSE;
    return help::show(lpszHelp, std::move(*doc)) ? TRUE : FALSE;
}
