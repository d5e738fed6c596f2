// WinHelp: finds and reads a help file, and shows its contents in the help window, a
// top-level window of its own that pages through the text with the arrow and page keys
// and closes with Escape.
#include <help.h>

#include <algorithm>
#include <memory>
#include <string>

#include "helpfile.h"
#include "host/host.h"

namespace help {
namespace {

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
        if (n == 0 || n == static_cast<UINT>(-1))
            break;
        out->append(buffer, n);
    }
    _lclose(hf);
    return true;
}

std::string directory_of(const std::string& path) {
    size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file as given when it names a directory or drive; otherwise the Windows
// directory, then the module's directory, then the current directory.
bool load_help_file(LPCSTR lpszHelp, std::string* text) {
    std::string name = lpszHelp;
    if (name.find_first_of(":\\") != std::string::npos)
        return read_file(name, text);
    char dir[260];
    GetWindowsDirectory(dir, sizeof dir);
    std::string windows = dir;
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

// Draws the document from y = top - scroll; returns the height it takes.
INT layout(HDC hdc, const RECT& client, INT scroll, bool draw) {
    INT y = static_cast<INT>(kMargin - scroll);
    const INT width = static_cast<INT>(client.right - client.left - 2 * kMargin);
    for (const Block& b : g_help.doc.blocks) {
        RECT r{kMargin, y, static_cast<INT>(kMargin + width), y};
        INT indent = b.kind == Block::Kind::Bullet ? 14 : 0;
        r.left = static_cast<INT>(r.left + indent);
        std::string text = b.text;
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
    return static_cast<INT>(y + scroll);
}

void scroll_by(HWND hWnd, INT delta) {
    RECT rc;
    GetClientRect(hWnd, &rc);
    HDC hdc = GetDC(hWnd);
    const INT total = layout(hdc, rc, 0, false);
    ReleaseDC(hWnd, hdc);
    const INT maxScroll = static_cast<INT>(std::max<int>(0, total - (rc.bottom - rc.top)));
    INT next = static_cast<INT>(std::clamp<int>(g_help.scroll + delta, 0, maxScroll));
    if (next != g_help.scroll) {
        g_help.scroll = next;
        InvalidateRect(hWnd, nullptr, TRUE);
    }
}

LRESULT HelpWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hWnd, &ps);
        RECT rc;
        GetClientRect(hWnd, &rc);
        SetBkMode(hdc, TRANSPARENT);
        layout(hdc, rc, g_help.scroll, true);
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_KEYDOWN: {
        RECT rc;
        GetClientRect(hWnd, &rc);
        const INT page = static_cast<INT>(rc.bottom - rc.top - kLineStep);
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
            scroll_by(hWnd, page);
            return 0;
        case VK_HOME:
            scroll_by(hWnd, static_cast<INT>(-0x7FFF));
            return 0;
        case VK_END:
            scroll_by(hWnd, 0x7FFF);
            return 0;
        default:
            break;
        }
        break;
    }
    case WM_NCDESTROY:
        if (g_help.hWnd == hWnd)
            g_help = HelpWindow{};
        break;
    default:
        break;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

bool register_class() {
    WNDCLASS wc{};
    if (GetClassInfo(0, kHelpClass, &wc))
        return true;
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
    if (g_help.hWnd && IsWindow(g_help.hWnd)) {
        g_help.doc = std::move(doc);
        g_help.file = file;
        g_help.scroll = 0;
        SetWindowText(g_help.hWnd, title.c_str());
        InvalidateRect(g_help.hWnd, nullptr, TRUE);
        BringWindowToTop(g_help.hWnd);
        SetActiveWindow(g_help.hWnd);
        return true;
    }
    g_help.doc = std::move(doc);
    g_help.file = file;
    g_help.scroll = 0;
    const INT x = static_cast<INT>((GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2);
    const INT y = static_cast<INT>((GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2);
    g_help.hWnd = CreateWindow(kHelpClass, title.c_str(),
                               WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE,
                               x, y, kWidth, kHeight, 0, 0, 0, nullptr);
    return g_help.hWnd != 0;
}

} // namespace

HWND help_window() {
    return g_help.hWnd;
}

} // namespace help

BOOL WinHelp(HWND, LPCSTR lpszHelp, UINT uCommand, DWORD) {
    host::TraceLine("winhelp").str("file", lpszHelp ? lpszHelp : "").num("command", uCommand);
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
    std::optional<help::Document> doc = help::parse_help(text);
    if (!doc)
        return FALSE;
    return help::show(lpszHelp, std::move(*doc)) ? TRUE : FALSE;
}
