// Dialog boxes: creation from templates, the modal loop, EndDialog and DefDlgProc.
#include "user/dialog/internal.h"

#include <climits>
#include <map>
#include <string>

#include "host/host.h"
#include "kernel/resources.h"
#include "user/user.h"

namespace dialog::detail {

const char* const kDialogClass = "#32770";

namespace {

// Records are shared so that a function holding one, such as run_modal, can still read the result
// after the window is gone and its map entry erased.
std::map<HWND, std::shared_ptr<DialogRecord>>& records() {
    static std::map<HWND, std::shared_ptr<DialogRecord>> map;
    return map;
}

// The record of the dialog being created: bound to the first window that reaches
// DefDlgProc without a record of its own (the new dialog's WM_NCCREATE or earlier).
std::shared_ptr<DialogRecord> g_pending;

// Each record is also named by a property of its window, so a record left behind by a
// window that died without WM_NCDESTROY reaching DefDlgProc never passes for the record
// of a new window that got the same handle.
constexpr const char* kRecordProp = "VantleDialogRecord";

// Ties record and window together in three places: the record's handle, the map and the window
// property. The property's value is just compared with the record's address, as find_dialog does.
void bind(HWND hwnd, const std::shared_ptr<DialogRecord>& rec) {
    rec->hwnd = hwnd;
    records()[hwnd] = rec;
    user::set_prop_value(hwnd, kRecordProp, reinterpret_cast<uintptr_t>(rec.get()));
}

std::shared_ptr<DialogRecord> bind_pending(HWND hwnd) {
    if (!g_pending)
        return nullptr;
    // Taken out of g_pending before binding, so a second window that reaches DefDlgProc meanwhile
    // cannot claim the same record.
    auto rec = g_pending;
    g_pending.reset();
    bind(hwnd, rec);
    return rec;
}

HWND top_level(HWND hwnd) {
    while (hwnd && (window_style(hwnd) & WS_CHILD))
        hwnd = GetParent(hwnd);
    return hwnd;
}

bool equal_ignoring_case(const std::string& a, const char* b) {
    return lstrcmpi(a.c_str(), b) == 0;
}

// The font of a template and the base units it gives.
void choose_font(const Template& t, DialogRecord* rec) {
    // The system's base units apply until a template font has been created and measured, so each
    // early return leaves usable values.
    DWORD units = GetDialogBaseUnits();
    rec->cx_base = static_cast<INT>(LOWORD(units));
    rec->cy_base = static_cast<INT>(HIWORD(units));
    if (!t.has_font)
        return;
    if (equal_ignoring_case(t.face, "System")) {
        // A stock font is not ours to delete, so own_font keeps its default here; the system base
        // units already fit this font.
        rec->font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
        return;
    }
    // Point size at the display's 96 pixels per inch; dialog fonts are bold.
    INT height = static_cast<INT>(-((t.point_size * 96 + 36) / 72));
    // The negative height asks for character height without internal leading. For 8 points it is
    // (768 + 36) / 72 = 11, so -11; the 36 rounds to the nearest pixel.
    HFONT font =
        CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, t.face.c_str());
    if (!font)
        return;
    rec->font = font;
    rec->own_font = true;
    HDC hdc = GetDC(0);
    HGDIOBJ old = SelectObject(hdc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE sz{};
    GetTextExtentPoint(hdc, kLetters, 52, &sz);
    SelectObject(hdc, old);
    ReleaseDC(0, hdc);
    // The average width of the 52 letters, rounded: dividing by 26 gives twice the average, and
    // adding 1 before halving rounds up. An extent of 338 gives 13, then 14 / 2 = 7.
    INT cx = static_cast<INT>((sz.cx / 26 + 1) / 2);
    if (cx > 0)
        rec->cx_base = cx;
    if (tm.tmHeight > 0)
        rec->cy_base = tm.tmHeight;
}

// Horizontal dialog units are quarters of the base width: with cx_base 6, 50 units are 300 / 4 =
// 75 pixels.
INT to_px_x(INT du, const DialogRecord& rec) {
    return static_cast<INT>(du * rec.cx_base / 4);
}
// Vertical units are eighths of the base height, and the division drops the fraction: with cy_base
// 13, 14 units are 182 / 8 = 22 pixels.
INT to_px_y(INT du, const DialogRecord& rec) {
    return static_cast<INT>(du * rec.cy_base / 8);
}

// The pointer leads into the resource's own memory, so callers do not free it. `size` is written
// only once the resource has been loaded.
const uint8_t* load_template(HINSTANCE instance, LPCSTR name, size_t* size) {
    HRSRC res = FindResource(instance, name, RT_DIALOG);
    if (!res)
        return nullptr;
    HGLOBAL mem = LoadResource(instance, res);
    if (!mem)
        return nullptr;
    *size = SizeofResource(instance, res);
    return static_cast<const uint8_t*>(LockResource(mem));
}

bool parse_resource(HINSTANCE instance, LPCSTR name, Template* t) {
    size_t size = 0;
    const uint8_t* data = load_template(instance, name, &size);
    return data && parse_template(data, size, t);
}

} // namespace

std::shared_ptr<DialogRecord> find_dialog(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    auto it = records().find(hwnd);
    if (it == records().end())
        return nullptr;
    // A handle can be reused, so being in the map is not enough: the window must exist and carry
    // this record's address. A stale entry is removed on the spot.
    if (!IsWindow(hwnd) ||
        user::get_prop_value(hwnd, kRecordProp) != reinterpret_cast<uintptr_t>(it->second.get())) {
        records().erase(it);
        return nullptr;
    }
    return it->second;
}

// Climbs from a control to the nearest dialog around it, without considering hwnd itself. A window
// that is not a child gives 0, and so does a chain that ends without a dialog.
HWND parent_dialog(HWND hwnd) {
    while (hwnd && (window_style(hwnd) & WS_CHILD)) {
        hwnd = GetParent(hwnd);
        if (find_dialog(hwnd))
            return hwnd;
    }
    return 0;
}

LRESULT dialog_class_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefDlgProc(hwnd, msg, wParam, lParam);
}

std::string g_framed_template; // see frame_dialog
bool g_frame_next = false;     // the dialog being made is that one

// Called with the template's name just before its dialog is made.
void note_template(LPCSTR name) {
    if (g_framed_template.empty() || !name)
        return;
    // Numeric names are compared in the form "#101", the same form frame_dialog stores. String
    // names are compared without regard to case.
    g_frame_next =
        IS_INTRESOURCE(name)
            ? g_framed_template == "#" + std::to_string(reinterpret_cast<uintptr_t>(name))
            : lstrcmpi(g_framed_template.c_str(), name) == 0;
}

// Builds a dialog in a fixed order: font and units, style, position, window, controls,
// WM_INITDIALOG, focus. The units must come first because the positions and sizes depend on them.
// Returns 0 on failure, and also when the dialog is destroyed during WM_INITDIALOG.
HWND create_dialog(HINSTANCE instance, const Template& t, HWND owner, DLGPROC proc, LPARAM param,
                   bool modal) {
    ensure_classes();
    auto rec = std::make_shared<DialogRecord>();
    rec->proc = proc;
    rec->modal = modal;
    choose_font(t, rec.get());

    DWORD style = t.style;
    DWORD exstyle = 0;
    if (style & DS_MODALFRAME)
        exstyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_SYSMODAL)
        exstyle |= WS_EX_TOPMOST;

    // Read and cleared at once, so a dialog created from within this one's WM_INITDIALOG does not
    // inherit the flag.
    const bool framed = g_frame_next;
    g_frame_next = false;
    // WS_CAPTION consists of two bits, so it is compared as a whole; a plain border alone would
    // pass a simple bit test. The caption then goes to the host's window title and the dialog
    // keeps just a frame.
    if (framed && !(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION &&
        host::framed_window()) {
        host::set_window_title(t.caption);
        style = (style & ~(WS_CAPTION | WS_SYSMENU)) | WS_DLGFRAME;
    }

    RECT rc{to_px_x(t.x, *rec), to_px_y(t.y, *rec), 0, 0};
    rc.right = static_cast<INT>(rc.left + to_px_x(t.cx, *rec));
    rc.bottom = static_cast<INT>(rc.top + to_px_y(t.cy, *rec));
    // The template gives the size of the client area. The frame is added after the style is
    // settled, since a dialog without a caption needs less height.
    AdjustWindowRectEx(&rc, style, !t.menu.empty(), exstyle);

    HWND parent = owner;
    if (!(style & WS_CHILD)) {
        // A pop-up is owned by a top-level window, but its position is measured from the client
        // area of the owner actually passed in, unless DS_ABSALIGN makes it a screen position.
        parent = top_level(owner);
        if (owner && !(style & DS_ABSALIGN)) {
            POINT origin{0, 0};
            ClientToScreen(owner, &origin);
            OffsetRect(&rc, origin.x, origin.y);
        }
        // Keep the whole dialog on the screen.
        INT cxScreen = static_cast<INT>(GetSystemMetrics(SM_CXSCREEN));
        INT cyScreen = static_cast<INT>(GetSystemMetrics(SM_CYSCREEN));
        // Moves the dialog by the difference between the wanted and the present corner: on a
        // screen 800 wide, a 300-pixel dialog ends up at 250 whatever its template says.
        if (style & DS_CENTER)
            OffsetRect(&rc, static_cast<INT>((cxScreen - (rc.right - rc.left)) / 2 - rc.left),
                       static_cast<INT>((cyScreen - (rc.bottom - rc.top)) / 2 - rc.top));
        // Right and bottom are corrected before left and top, so a dialog larger than the screen
        // keeps its upper left corner visible. On a 640 screen a width of 700 shifts left by 60
        // and then back to 0.
        if (rc.right > cxScreen)
            OffsetRect(&rc, static_cast<INT>(cxScreen - rc.right), 0);
        if (rc.left < 0)
            OffsetRect(&rc, static_cast<INT>(-rc.left), 0);
        if (rc.bottom > cyScreen)
            OffsetRect(&rc, 0, static_cast<INT>(cyScreen - rc.bottom));
        if (rc.top < 0)
            OffsetRect(&rc, 0, static_cast<INT>(-rc.top));
    }

    HMENU menu = 0;
    if (!t.menu.empty()) {
        // Dialog menus are not part of this platform's window system; the dialog is
        // made without one.
        menu = 0;
    }
    const char* cls = t.class_name.empty() ? kDialogClass : t.class_name.c_str();
    // Must be set before CreateWindowEx, which sends messages to the new window before it returns
    // its handle; DefDlgProc then binds the record to it. The window starts without WS_VISIBLE, so
    // it is not seen while its controls are being made.
    g_pending = rec;
    HWND hDlg =
        CreateWindowEx(exstyle, cls, t.caption.c_str(), style & ~WS_VISIBLE, rc.left, rc.top,
                       static_cast<INT>(rc.right - rc.left), static_cast<INT>(rc.bottom - rc.top),
                       parent, menu, instance, nullptr);
    // If no window claimed the record, it is withdrawn here so a later one cannot pick it up.
    if (g_pending == rec)
        g_pending.reset();
    if (!hDlg) {
        records().erase(rec->hwnd);
        if (rec->own_font)
            DeleteObject(rec->font);
        return 0;
    }
    if (rec->hwnd != hDlg) {
        // The class never called DefDlgProc during creation.
        records().erase(rec->hwnd);
        bind(hDlg, rec);
    }
    if (rec->font)
        SendMessage(hDlg, WM_SETFONT, rec->font, 0);

    for (const TemplateItem& it : t.items) {
        HWND ctl = CreateWindowEx(0, it.class_name.c_str(), it.text.c_str(), it.style | WS_CHILD,
                                  to_px_x(it.x, *rec), to_px_y(it.y, *rec), to_px_x(it.cx, *rec),
                                  to_px_y(it.cy, *rec), hDlg, it.id, instance,
                                  it.data.empty() ? nullptr : const_cast<uint8_t*>(it.data.data()));
        // One control that cannot be made fails the whole dialog. DestroyWindow leads to
        // WM_NCDESTROY, which frees the font and the record.
        if (!ctl) {
            DestroyWindow(hDlg);
            return 0;
        }
        if (rec->font)
            SendMessage(ctl, WM_SETFONT, rec->font, 0);
        // The first control that reports itself as a default push button gives the dialog its
        // default id; later ones do not replace it.
        if (!rec->def_id && (SendMessage(ctl, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            rec->def_id = it.id;
    }

    HWND first = GetNextDlgTabItem(hDlg, 0, FALSE);
    LRESULT init = SendMessage(hDlg, WM_INITDIALOG, first, param);
    if (!IsWindow(hDlg))
        return 0;
    // A nonzero answer asks for the default focus. The first tab stop is looked up again because
    // the handler may have hidden, disabled or added controls.
    if (init) {
        first = GetNextDlgTabItem(hDlg, 0, FALSE);
        if (first)
            set_dialog_focus(hDlg, first, false);
    }
    // A modal dialog is shown by its loop, once the owner is disabled.
    if ((style & WS_VISIBLE) && !rec->ended && !modal) {
        ShowWindow(hDlg, SW_SHOWNORMAL);
        UpdateWindow(hDlg);
    }
    return hDlg;
}

// Runs the modal loop until the record is marked ended or the window is gone, then destroys the
// dialog. Holding `rec` keeps the result readable afterwards.
INT run_modal(HWND hDlg) {
    auto rec = find_dialog(hDlg);
    if (!rec)
        return -1;
    HWND owner = top_level(GetParent(hDlg));
    // An owner that was already disabled, for example by an outer modal dialog, is not recorded
    // and so is not enabled by this one on closing.
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        rec->owner_disabled = owner;
    }
    if (window_style(hDlg) & DS_SYSMODAL)
        SetSysModalWindow(hDlg);
    // A dialog that called EndDialog during WM_INITDIALOG is never shown.
    if (!rec->ended && !IsWindowVisible(hDlg)) {
        ShowWindow(hDlg, SW_SHOWNORMAL);
        UpdateWindow(hDlg);
    }
    bool idle_messages = !(window_style(hDlg) & DS_NOIDLEMSG);
    MSG msg{};
    bool quit = false;
    while (!rec->ended && IsWindow(hDlg)) {
        // An empty queue gives the owner one WM_ENTERIDLE before the loop blocks in GetMessage.
        // Its handler may end the dialog, so that is checked first, or the loop would wait for a
        // message that may not come.
        if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (idle_messages && owner)
                SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, hDlg);
            if (rec->ended || !IsWindow(hDlg))
                break;
            if (!GetMessage(&msg, 0, 0, 0)) {
                quit = true;
                break;
            }
        } else if (msg.message == WM_QUIT) {
            quit = true;
            break;
        }
        // Hooks see a message first, then the dialog's keyboard handling, and what neither
        // consumes is dispatched normally. Messages for other windows pass through here too, so
        // they keep working.
        if (!CallMsgFilter(&msg, MSGF_DIALOGBOX) && !dialog_message(hDlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // The loop has consumed WM_QUIT, so it is posted again with its exit code for the program's
    // outer loop.
    if (quit)
        PostQuitMessage(static_cast<INT>(msg.wParam));
    // An ended record gives its stored result, also when WM_NCDESTROY marked it ended. Otherwise
    // WM_QUIT gives 0, and a window that vanished without either gives -1.
    INT result = rec->ended ? rec->result : (quit ? 0 : -1);
    // The owner is enabled before the dialog is destroyed, so activation can return to it and not
    // to another program's window.
    if (rec->owner_disabled) {
        EnableWindow(rec->owner_disabled, TRUE);
        rec->owner_disabled = 0;
    }
    if (GetSysModalWindow() == hDlg)
        SetSysModalWindow(0);
    if (IsWindow(hDlg))
        DestroyWindow(hDlg);
    return result;
}

// Sets text and background colours in the DC and returns a matching system brush, which the caller
// must not delete.
HBRUSH default_ctlcolor(HDC hdc, WORD type) {
    if (type == CTLCOLOR_SCROLLBAR) {
        SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        return GetSysColorBrush(COLOR_SCROLLBAR);
    }
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    return GetSysColorBrush(COLOR_WINDOW);
}

namespace {

// Handles what the dialog procedure declined. `rec` is null for a window without a record, so the
// cases that use it test it first.
LRESULT default_dialog(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam, DialogRecord* rec) {
    switch (msg) {
    case WM_ERASEBKGND: {
        HDC hdc = static_cast<HDC>(wParam);
        // Asked through a message to the dialog itself, so its procedure can choose the
        // background; otherwise the WM_CTLCOLOR case below supplies it.
        HBRUSH brush = static_cast<HBRUSH>(
            SendMessage(hDlg, WM_CTLCOLOR, hdc, MAKELPARAM(hDlg, CTLCOLOR_DLG)));
        if (!brush)
            brush = default_ctlcolor(hdc, CTLCOLOR_DLG);
        RECT rc;
        GetClientRect(hDlg, &rc);
        FillRect(hdc, &rc, brush);
        return 1;
    }
    case WM_CTLCOLOR:
        return default_ctlcolor(static_cast<HDC>(wParam), HIWORD(lParam));
    case WM_ACTIVATE:
        if (!rec)
            break;
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            // Remembers the focused control when the dialog is deactivated, so the user returns to
            // it. It may be gone by then, so it is checked before use and the first tab stop takes
            // its place.
            if (focus && IsChild(hDlg, focus))
                rec->focus_save = focus;
        } else {
            // A focus the dialog already holds (set during WM_INITDIALOG, say) stays.
            HWND focus = GetFocus();
            if (focus && IsChild(hDlg, focus))
                return 0;
            HWND target = rec->focus_save;
            if (!target || !IsWindow(target) || !IsChild(hDlg, target))
                target = GetNextDlgTabItem(hDlg, 0, FALSE);
            if (target && IsWindowEnabled(target) && IsWindowVisible(target))
                SetFocus(target);
        }
        return 0;
    case WM_SETFOCUS: {
        HWND target = rec ? rec->focus_save : 0;
        if (!target || !IsWindow(target) || !IsChild(hDlg, target))
            target = GetNextDlgTabItem(hDlg, 0, FALSE);
        if (target)
            set_dialog_focus(hDlg, target, false);
        return 0;
    }
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hDlg, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel))
            MessageBeep(0);
        else
            PostMessage(hDlg, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
        return 0;
    }
    case WM_NCDESTROY:
        if (rec) {
            // Covers a dialog destroyed without EndDialog: its owner would otherwise stay
            // disabled. Marking the record ended also stops a run_modal loop that still holds it.
            if (rec->owner_disabled) {
                EnableWindow(rec->owner_disabled, TRUE);
                rec->owner_disabled = 0;
            }
            if (rec->own_font && rec->font)
                DeleteObject(rec->font);
            rec->font = 0;
            rec->ended = true;
            records().erase(hDlg);
        }
        break;
    case DM_GETDEFID:
        // The id is in the low word and DC_HASDEFID in the high word, so 0 clearly means there is
        // no default button.
        if (rec && rec->def_id)
            return MAKELONG(rec->def_id, DC_HASDEFID);
        return 0;
    case DM_SETDEFID:
        if (rec) {
            rec->def_id = wParam;
            HWND focus = GetFocus();
            update_default_look(hDlg, focus && IsChild(hDlg, focus) ? focus : 0);
        }
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND target;
        // A nonzero low word of lParam means wParam is the control's handle. Otherwise wParam is a
        // direction: 0 for the next tab stop, nonzero for the previous one.
        if (LOWORD(lParam))
            target = static_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0);
        if (target)
            set_dialog_focus(hDlg, target, false);
        return 0;
    }
    case WM_GETFONT:
        if (rec)
            return rec->font;
        break;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        // -1 tells the list box to carry out its own default action for the key.
        return -1;
    case WM_COMPAREITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
        // With a dialog procedure, reaching this point means it answered FALSE, so WM_INITDIALOG
        // returns 0 and the focus is left alone. Without one, 1 makes create_dialog set the
        // default focus.
        return rec && rec->proc ? 0 : 1;
    default:
        break;
    }
    return DefWindowProc(hDlg, msg, wParam, lParam);
}

} // namespace

} // namespace dialog::detail

using namespace dialog::detail;

// The dialog procedure gets each message first, and default_dialog runs only if it answers FALSE.
// The local `rec` keeps the record alive even if the procedure destroys the dialog.
LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto rec = find_dialog(hDlg);
    if (!rec)
        rec = bind_pending(hDlg);
    if (rec && rec->proc) {
        BOOL answered = rec->proc(hDlg, msg, wParam, lParam);
        // A destroyed dialog has no extra bytes to read and needs no default handling.
        if (!IsWindow(hDlg))
            return answered;
        if (answered) {
            switch (msg) {
            case WM_CTLCOLOR:
            case WM_QUERYDRAGICON:
                // These messages answer with the value itself, here a handle; going through UINT
                // keeps a set top bit from being taken as a sign. For most others TRUE just means
                // handled, and the real result is in DWL_MSGRESULT.
                return static_cast<LRESULT>(static_cast<UINT>(answered));
            case WM_INITDIALOG:
            case WM_COMPAREITEM:
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
                return answered;
            default:
                return static_cast<LRESULT>(GetWindowLong(hDlg, DWL_MSGRESULT));
            }
        }
    }
    return default_dialog(hDlg, msg, wParam, lParam, rec.get());
}

// Ends the dialog without destroying it, so it can be called from inside the dialog procedure.
// run_modal sees the flag once the current message is done. The owner is enabled before the dialog
// is hidden, so it can take the activation.
void EndDialog(HWND hDlg, INT nResult) {
    auto rec = find_dialog(hDlg);
    if (!rec)
        return;
    rec->ended = true;
    rec->result = nResult;
    if (rec->owner_disabled) {
        EnableWindow(rec->owner_disabled, TRUE);
        rec->owner_disabled = 0;
    }
    if (IsWindowVisible(hDlg))
        ShowWindow(hDlg, SW_HIDE);
}

// Converts in place with the dialog's own units: with bases 6 and 13, right 100 becomes 150 and
// bottom 40 becomes 65. Without a record the default units of DialogRecord apply.
void MapDialogRect(HWND hDlg, RECT* lprc) {
    if (!lprc)
        return;
    auto rec = find_dialog(hDlg);
    DialogRecord units;
    if (rec)
        units = *rec;
    lprc->left = to_px_x(lprc->left, units);
    lprc->right = to_px_x(lprc->right, units);
    lprc->top = to_px_y(lprc->top, units);
    lprc->bottom = to_px_y(lprc->bottom, units);
}

HWND CreateDialogIndirectParam(HINSTANCE hInstance, const void* lpvTemplate, HWND hwndOwner,
                               DLGPROC dlgprc, LPARAM lParamInit) {
    Template t;
    // The caller passes no length for a template in memory, so SIZE_MAX stands for no limit and
    // the template must be complete.
    if (!parse_template(static_cast<const uint8_t*>(lpvTemplate), SIZE_MAX, &t))
        return 0;
    return create_dialog(hInstance, t, hwndOwner, dlgprc, lParamInit, false);
}

HWND CreateDialogIndirect(HINSTANCE hInstance, const void* lpvTemplate, HWND hwndOwner,
                          DLGPROC dlgprc) {
    return CreateDialogIndirectParam(hInstance, lpvTemplate, hwndOwner, dlgprc, 0);
}

HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc,
                       LPARAM lParamInit) {
    Template t;
    if (!parse_resource(hInstance, lpszTemplate, &t))
        return 0;
    // Noted only after the template has been read, so a failed load leaves no framing flag behind
    // for the next dialog.
    note_template(lpszTemplate);
    return create_dialog(hInstance, t, hwndOwner, dlgprc, lParamInit, false);
}

HWND CreateDialog(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc) {
    return CreateDialogParam(hInstance, lpszTemplate, hwndOwner, dlgprc, 0);
}

INT DialogBoxIndirectParam(HINSTANCE hInstance, const void* lpvTemplate, HWND hwndOwner,
                           DLGPROC dlgprc, LPARAM lParamInit) {
    Template t;
    if (!parse_template(static_cast<const uint8_t*>(lpvTemplate), SIZE_MAX, &t))
        return -1;
    HWND hDlg = create_dialog(hInstance, t, hwndOwner, dlgprc, lParamInit, true);
    // -1 also covers a dialog destroyed during WM_INITDIALOG, because create_dialog returns 0 for
    // it.
    return hDlg ? run_modal(hDlg) : -1;
}

INT DialogBoxIndirect(HINSTANCE hInstance, const void* lpvTemplate, HWND hwndOwner,
                      DLGPROC dlgprc) {
    return DialogBoxIndirectParam(hInstance, lpvTemplate, hwndOwner, dlgprc, 0);
}

INT DialogBoxParam(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc,
                   LPARAM lParamInit) {
    Template t;
    if (!parse_resource(hInstance, lpszTemplate, &t))
        return -1;
    note_template(lpszTemplate);
    HWND hDlg = create_dialog(hInstance, t, hwndOwner, dlgprc, lParamInit, true);
    return hDlg ? run_modal(hDlg) : -1;
}

INT DialogBox(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc) {
    return DialogBoxParam(hInstance, lpszTemplate, hwndOwner, dlgprc, 0);
}

namespace dialog {

// Reads the template without making a window. -1 means it was not found or could not be parsed,
// which differs from 0 for a dialog without controls.
int template_item_count(HINSTANCE instance, LPCSTR name) {
    Template t;
    if (!parse_resource(instance, name, &t))
        return -1;
    return static_cast<int>(t.items.size());
}

// Remembers one template at a time; a later call replaces the earlier name. The number 101 is
// stored as "#101", and the name stays in force for later dialogs made from that template.
void frame_dialog(LPCSTR template_name) {
    detail::g_framed_template =
        IS_INTRESOURCE(template_name)
            ? "#" + std::to_string(reinterpret_cast<uintptr_t>(template_name))
            : std::string(template_name);
}

} // namespace dialog
