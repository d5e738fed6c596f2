// MessageBox: a dialog built in memory (icon, word-wrapped text, the style's buttons),
// centred on the screen and run by the dialog manager's modal loop.
#include "user/dialog/internal.h"

#include <algorithm>
#include <map>

#include "host/host.h"

namespace dialog::detail {

namespace {

// Shows a message box by measuring its text, laying out a dialog template in memory and running it
// modally. MessageBox fills a BoxInfo with the style, the button ids and the default id, and
// passes its address to create_dialog. box_proc copies it into the boxes() map on WM_INITDIALOG,
// uses it to judge WM_COMMAND, and drops it on WM_NCDESTROY. The id given to EndDialog comes back
// through run_modal as the result.
struct BoxInfo {
    UINT style = 0;
    std::vector<WORD> buttons;
    WORD def = 0;
};

constexpr WORD kTextId = 0xFFFF;
// The template item and the STM_SETICON message in box_proc must use the same id, or the icon
// stays blank.
constexpr WORD kIconId = 0x0014;

// Sizes in pixels; the box is laid out on the 2 x 2 pixel grid of one dialog unit.
constexpr int kMargin = 12;
// These sizes are even, so halving them into dialog units loses nothing: 28 pixels become 14
// units.
constexpr int kGap = 12;
constexpr int kButtonHeight = 28;
constexpr int kMinButtonWidth = 64;
constexpr int kIcon = 32;

// Keyed by window, so a box opened while another is up has its own entry.
std::map<HWND, BoxInfo>& boxes() {
    static std::map<HWND, BoxInfo> map;
    return map;
}

const char* button_text(WORD id) {
    switch (id) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDABORT:
        return "&Abort";
    case IDRETRY:
        return "&Retry";
    case IDIGNORE:
        return "&Ignore";
    case IDYES:
        return "&Yes";
    case IDNO:
        return "&No";
    default:
        return "";
    }
}

// The order matters: it is the left-to-right order on screen and what the default-button index
// counts. An unknown type gets OK alone.
std::vector<WORD> buttons_of(UINT style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

LPCSTR icon_of(UINT style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
        return IDI_ASTERISK;
    default:
        return nullptr;
    }
}

int even(int v) {
    // Rounds up to an even number: 37 becomes 38, and 38 stays 38.
    return (v + 1) & ~1;
}

BOOL box_proc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        const auto* info = reinterpret_cast<const BoxInfo*>(lParam);
        // A copy is kept because lParam points at a local variable of MessageBox.
        boxes()[hDlg] = *info;
        if (LPCSTR icon = icon_of(info->style))
            SendDlgItemMessage(hDlg, kIconId, STM_SETICON, LoadIcon(0, icon), 0);
        SendMessage(hDlg, DM_SETDEFID, info->def, 0);
        if (!(info->style & MB_NOFOCUS)) {
            HWND def = GetDlgItem(hDlg, info->def);
            if (def)
                set_dialog_focus(hDlg, def, false);
        }
        // FALSE tells the dialog manager not to set the focus itself, which would undo the choice
        // made above or ignore MB_NOFOCUS.
        return FALSE;
    }
    case WM_COMMAND: {
        auto it = boxes().find(hDlg);
        if (it == boxes().end())
            return FALSE;
        const BoxInfo& info = it->second;
        WORD id = wParam;
        // Only an id the box offers may end it. Escape in a Yes/No box arrives as IDCANCEL, is not
        // found, and the box stays open.
        bool has = std::find(info.buttons.begin(), info.buttons.end(), id) != info.buttons.end();
        if (!has && id == IDCANCEL && info.buttons.size() == 1 && info.buttons[0] == IDOK) {
            id = IDOK; // Escape and Close answer OK in a box with OK alone
            has = true;
        }
        if (has)
            EndDialog(hDlg, id);
        return TRUE;
    }
    case WM_NCDESTROY:
        boxes().erase(hDlg);
        return FALSE;
    default:
        return FALSE;
    }
}

BOOL collect_enabled(HWND hwnd, LPARAM lParam) {
    auto* list = reinterpret_cast<std::vector<HWND>*>(lParam);
    // Windows already disabled are left out, so that MessageBox does not enable them afterwards.
    if (IsWindowEnabled(hwnd) && IsWindowVisible(hwnd))
        list->push_back(hwnd);
    return TRUE;
}

} // namespace

} // namespace dialog::detail

using namespace dialog::detail;

INT MessageBox(HWND hwndOwner, LPCSTR lpszText, LPCSTR lpszTitle, UINT fuStyle) {
    ensure_classes();
    std::string text = lpszText ? lpszText : "";
    std::string caption = lpszTitle ? lpszTitle : "Error";
    BoxInfo info;
    info.style = fuStyle;
    info.buttons = buttons_of(fuStyle);
    // The default button is a number in bits 8 and up: MB_DEFBUTTON2 gives index 1. An index past
    // the end, such as the third button of a Yes/No box, falls back to the first.
    size_t def_index = ((fuStyle & MB_DEFMASK) >> 8);
    if (def_index >= info.buttons.size())
        def_index = 0;
    info.def = info.buttons[def_index];
    LPCSTR icon = icon_of(fuStyle);

    // Measure with the system font, as the box draws.
    HDC hdc = GetDC(0);
    HGDIOBJ old = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    int screen_w = GetSystemMetrics(SM_CXSCREEN);
    int screen_h = GetSystemMetrics(SM_CYSCREEN);
    int max_text = screen_w * 5 / 8;
    RECT tr{0, 0, static_cast<INT>(max_text), 0};
    // DT_CALCRECT draws nothing and writes the wrapped size into tr. DT_NOPREFIX matches the
    // label's SS_NOPREFIX, so an '&' is measured as it is drawn.
    DrawText(hdc, text.c_str(), static_cast<INT>(text.size()), &tr,
             DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    int text_w = even(tr.right - tr.left);
    int text_h = even(tr.bottom - tr.top);
    int button_w = kMinButtonWidth;
    for (WORD id : info.buttons) {
        SIZE sz{};
        std::string label = button_text(id);
        // The mnemonic marks are not drawn as characters, so they must not add to the width.
        label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
        GetTextExtentPoint(hdc, label.c_str(), static_cast<INT>(label.size()), &sz);
        button_w = std::max(button_w, sz.cx + 24);
    }
    SIZE cap{};
    GetTextExtentPoint(hdc, caption.c_str(), static_cast<INT>(caption.size()), &cap);
    SelectObject(hdc, old);
    ReleaseDC(0, hdc);
    button_w = even(button_w);

    int nb = static_cast<int>(info.buttons.size());
    // With an icon the text starts at 12 + 32 + 12 + 4 = 60 pixels, without one at 16.
    int text_x = icon ? kMargin + kIcon + kMargin + 4 : kMargin + 4;
    int top_h = std::max(text_h, icon ? kIcon : 0);
    // Centres text shorter than the icon, on an even pixel: a height of 16 beside an icon of 32
    // gives 12 + 8 = 20.
    int text_y = kMargin + (top_h - text_h) / 2 / 2 * 2;
    int buttons_w = nb * button_w + (nb - 1) * kGap;
    int client_w =
        std::max({text_x + text_w + kMargin + 4, buttons_w + 2 * kMargin, even(cap.cx + 64)});
    client_w = std::min(even(client_w), even(screen_w - 16));
    int buttons_y = kMargin + top_h + kMargin + 4;
    int client_h = even(buttons_y + kButtonHeight + kMargin);

    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_ABSALIGN;
    if ((fuStyle & MB_MODEMASK) == MB_SYSTEMMODAL)
        style |= DS_SYSMODAL;
    RECT wr{0, 0, static_cast<INT>(client_w), static_cast<INT>(client_h)};
    AdjustWindowRectEx(&wr, style, FALSE, WS_EX_DLGMODALFRAME);
    int win_w = wr.right - wr.left, win_h = wr.bottom - wr.top;
    // The window is centred, but the template holds the position of the client area. wr.left and
    // wr.top are negative by the frame's thickness, so subtracting them moves the origin inside
    // the frame.
    int client_x = (screen_w - win_w) / 2 - wr.left;
    int client_y = (screen_h - win_h) / 2 - wr.top;

    Template t;
    t.style = style;
    // No font is set in the template, so the 8 x 16 base applies and a dialog unit is 2 pixels
    // both ways.
    t.x = static_cast<INT>(client_x / 2);
    t.y = static_cast<INT>(client_y / 2);
    t.cx = static_cast<INT>(client_w / 2);
    t.cy = static_cast<INT>(client_h / 2);
    t.caption = caption;
    if (icon) {
        TemplateItem it;
        it.x = kMargin / 2;
        it.y = kMargin / 2;
        it.cx = kIcon / 2;
        it.cy = kIcon / 2;
        it.id = kIconId;
        it.style = WS_CHILD | WS_VISIBLE | SS_ICON;
        it.class_name = "STATIC";
        t.items.push_back(it);
    }
    TemplateItem label;
    label.x = static_cast<INT>(text_x / 2);
    label.y = static_cast<INT>(text_y / 2);
    // One unit more than measured leaves two pixels to spare before a line would wrap differently.
    label.cx = static_cast<INT>(text_w / 2 + 1);
    label.cy = static_cast<INT>(text_h / 2);
    label.id = kTextId;
    label.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | WS_GROUP;
    label.class_name = "STATIC";
    label.text = text;
    t.items.push_back(label);
    int bx = (client_w - buttons_w) / 2 / 2 * 2;
    for (int i = 0; i < nb; ++i) {
        TemplateItem b;
        b.x = static_cast<INT>((bx + i * (button_w + kGap)) / 2);
        b.y = static_cast<INT>(buttons_y / 2);
        b.cx = static_cast<INT>(button_w / 2);
        b.cy = static_cast<INT>(kButtonHeight / 2);
        b.id = info.buttons[static_cast<size_t>(i)];
        // WS_GROUP on the first button separates the buttons from the label, so arrow keys move
        // among the buttons only.
        b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                  (b.id == info.def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        b.class_name = "BUTTON";
        b.text = button_text(b.id);
        t.items.push_back(b);
    }

    // A task-modal box without an owner disables every top-level window of the task.
    std::vector<HWND> disabled;
    if (!hwndOwner && (fuStyle & MB_MODEMASK) == MB_TASKMODAL) {
        EnumWindows(collect_enabled, reinterpret_cast<LPARAM>(&disabled));
        for (HWND w : disabled)
            EnableWindow(w, FALSE);
    }
    if (icon)
        MessageBeep(fuStyle & MB_ICONMASK);
    INT result = 0;
    // info must outlive this call, since box_proc reads it through the pointer during creation.
    HWND hDlg = create_dialog(0, t, hwndOwner, box_proc, reinterpret_cast<LPARAM>(&info), true);
    if (hDlg)
        result = run_modal(hDlg);
    // A box that cannot be created and a negative result from the loop both answer 0.
    if (result < 0)
        result = 0;
    // Some of these windows may have been destroyed while the box was up.
    for (HWND w : disabled)
        if (IsWindow(w))
            EnableWindow(w, TRUE);
    host::TraceLine("msgbox")
        .str("caption", caption)
        .str("text", text)
        .num("style", fuStyle)
        .num("result", result);
    return result;
}
