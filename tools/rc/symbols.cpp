// The names resource scripts may use without defining them: window, dialog and control
// styles, dialog result ids and virtual-key codes, with their classic values.
#include "symbols.h"

#include <map>

namespace rc {
namespace {

// The # operator turns the name into the key text exactly as typed, without macro expansion, so an
// entry keeps its spelling even where a header defines a macro of that name. The cast gives each
// value one type: 0x80000000 is too big for a 32-bit int and is therefore an unsigned literal,
// while 0x01 is a plain int. The macro is undefined again after the table, since so short a name
// could clash with later code.
#define S(name, value)                                                                             \
    { #name, static_cast < uint32_t>(value) }

// Gives access to the single shared map. It is a local static, so it is built on the first call
// rather than at program start, and a lookup made while other globals are being constructed still
// finds it filled. Later calls cost no rebuild.
const std::map<std::string, uint32_t>& table() {
    // The lambda runs once, and the language guards that first run against concurrent callers. It
    // is needed because the finished map is const, while the numbered key names have to be added
    // by loops.
    static const std::map<std::string, uint32_t> t = [] {
        // Names must be unique: with a repeated key in this list, the first entry stays and the
        // later one is silently dropped. Values may repeat, as WS_GROUP and WS_MINIMIZEBOX are
        // both 0x00020000, so a value cannot be turned back into one name. Combined styles are
        // written out as numbers and do not follow a change to their parts: WS_POPUPWINDOW is
        // 0x80000000 + 0x00800000 + 0x00080000 = 0x80880000, and LBS_STANDARD mixes list box bits
        // (0x3) with the window bits 0x00800000 and 0x00200000.
        std::map<std::string, uint32_t> m = {
            // Window styles.
            S(WS_OVERLAPPED, 0x00000000),
            S(WS_TILED, 0x00000000),
            S(WS_POPUP, 0x80000000),
            S(WS_CHILD, 0x40000000),
            S(WS_CHILDWINDOW, 0x40000000),
            S(WS_MINIMIZE, 0x20000000),
            S(WS_ICONIC, 0x20000000),
            S(WS_VISIBLE, 0x10000000),
            S(WS_DISABLED, 0x08000000),
            S(WS_CLIPSIBLINGS, 0x04000000),
            S(WS_CLIPCHILDREN, 0x02000000),
            S(WS_MAXIMIZE, 0x01000000),
            S(WS_CAPTION, 0x00C00000),
            S(WS_BORDER, 0x00800000),
            S(WS_DLGFRAME, 0x00400000),
            S(WS_VSCROLL, 0x00200000),
            S(WS_HSCROLL, 0x00100000),
            S(WS_SYSMENU, 0x00080000),
            S(WS_THICKFRAME, 0x00040000),
            S(WS_SIZEBOX, 0x00040000),
            S(WS_GROUP, 0x00020000),
            S(WS_TABSTOP, 0x00010000),
            S(WS_MINIMIZEBOX, 0x00020000),
            S(WS_MAXIMIZEBOX, 0x00010000),
            S(WS_OVERLAPPEDWINDOW, 0x00CF0000),
            S(WS_TILEDWINDOW, 0x00CF0000),
            S(WS_POPUPWINDOW, 0x80880000),
            S(WS_EX_DLGMODALFRAME, 0x01),
            S(WS_EX_NOPARENTNOTIFY, 0x04),
            S(WS_EX_TOPMOST, 0x08),
            S(WS_EX_ACCEPTFILES, 0x10),
            S(WS_EX_TRANSPARENT, 0x20),
            // Dialog styles.
            S(DS_ABSALIGN, 0x01),
            S(DS_SYSMODAL, 0x02),
            S(DS_3DLOOK, 0x04),
            S(DS_FIXEDSYS, 0x08),
            S(DS_NOFAILCREATE, 0x10),
            S(DS_LOCALEDIT, 0x20),
            S(DS_SETFONT, 0x40),
            S(DS_MODALFRAME, 0x80),
            S(DS_NOIDLEMSG, 0x100),
            S(DS_SETFOREGROUND, 0x200),
            S(DS_CONTROL, 0x400),
            S(DS_CENTER, 0x800),
            S(DS_CENTERMOUSE, 0x1000),
            // Buttons.
            S(BS_PUSHBUTTON, 0x0),
            S(BS_DEFPUSHBUTTON, 0x1),
            S(BS_CHECKBOX, 0x2),
            S(BS_AUTOCHECKBOX, 0x3),
            S(BS_RADIOBUTTON, 0x4),
            S(BS_3STATE, 0x5),
            S(BS_AUTO3STATE, 0x6),
            S(BS_GROUPBOX, 0x7),
            S(BS_USERBUTTON, 0x8),
            S(BS_AUTORADIOBUTTON, 0x9),
            S(BS_PUSHBOX, 0xA),
            S(BS_OWNERDRAW, 0xB),
            S(BS_LEFTTEXT, 0x20),
            S(BS_RIGHTBUTTON, 0x20),
            S(BS_TEXT, 0x0),
            S(BS_ICON, 0x40),
            S(BS_BITMAP, 0x80),
            S(BS_LEFT, 0x100),
            S(BS_RIGHT, 0x200),
            S(BS_CENTER, 0x300),
            S(BS_TOP, 0x400),
            S(BS_BOTTOM, 0x800),
            S(BS_VCENTER, 0xC00),
            S(BS_PUSHLIKE, 0x1000),
            S(BS_MULTILINE, 0x2000),
            S(BS_NOTIFY, 0x4000),
            S(BS_FLAT, 0x8000),
            // Edit controls.
            S(ES_LEFT, 0x0),
            S(ES_CENTER, 0x1),
            S(ES_RIGHT, 0x2),
            S(ES_MULTILINE, 0x4),
            S(ES_UPPERCASE, 0x8),
            S(ES_LOWERCASE, 0x10),
            S(ES_PASSWORD, 0x20),
            S(ES_AUTOVSCROLL, 0x40),
            S(ES_AUTOHSCROLL, 0x80),
            S(ES_NOHIDESEL, 0x100),
            S(ES_OEMCONVERT, 0x400),
            S(ES_READONLY, 0x800),
            S(ES_WANTRETURN, 0x1000),
            S(ES_NUMBER, 0x2000),
            // Static controls.
            S(SS_LEFT, 0x0),
            S(SS_CENTER, 0x1),
            S(SS_RIGHT, 0x2),
            S(SS_ICON, 0x3),
            S(SS_BLACKRECT, 0x4),
            S(SS_GRAYRECT, 0x5),
            S(SS_WHITERECT, 0x6),
            S(SS_BLACKFRAME, 0x7),
            S(SS_GRAYFRAME, 0x8),
            S(SS_WHITEFRAME, 0x9),
            S(SS_USERITEM, 0xA),
            S(SS_SIMPLE, 0xB),
            S(SS_LEFTNOWORDWRAP, 0xC),
            S(SS_OWNERDRAW, 0xD),
            S(SS_BITMAP, 0xE),
            S(SS_ETCHEDHORZ, 0x10),
            S(SS_ETCHEDVERT, 0x11),
            S(SS_ETCHEDFRAME, 0x12),
            S(SS_NOPREFIX, 0x80),
            S(SS_NOTIFY, 0x100),
            S(SS_CENTERIMAGE, 0x200),
            S(SS_SUNKEN, 0x1000),
            // Combo boxes.
            S(CBS_SIMPLE, 0x1),
            S(CBS_DROPDOWN, 0x2),
            S(CBS_DROPDOWNLIST, 0x3),
            S(CBS_OWNERDRAWFIXED, 0x10),
            S(CBS_OWNERDRAWVARIABLE, 0x20),
            S(CBS_AUTOHSCROLL, 0x40),
            S(CBS_OEMCONVERT, 0x80),
            S(CBS_SORT, 0x100),
            S(CBS_HASSTRINGS, 0x200),
            S(CBS_NOINTEGRALHEIGHT, 0x400),
            S(CBS_DISABLENOSCROLL, 0x800),
            S(CBS_UPPERCASE, 0x2000),
            S(CBS_LOWERCASE, 0x4000),
            // List boxes and scroll bars.
            S(LBS_NOTIFY, 0x1),
            S(LBS_SORT, 0x2),
            S(LBS_NOREDRAW, 0x4),
            S(LBS_MULTIPLESEL, 0x8),
            S(LBS_OWNERDRAWFIXED, 0x10),
            S(LBS_OWNERDRAWVARIABLE, 0x20),
            S(LBS_HASSTRINGS, 0x40),
            S(LBS_USETABSTOPS, 0x80),
            S(LBS_NOINTEGRALHEIGHT, 0x100),
            S(LBS_MULTICOLUMN, 0x200),
            S(LBS_WANTKEYBOARDINPUT, 0x400),
            S(LBS_EXTENDEDSEL, 0x800),
            S(LBS_DISABLENOSCROLL, 0x1000),
            S(LBS_STANDARD, 0x00A00003),
            S(SBS_HORZ, 0x0),
            S(SBS_VERT, 0x1),
            S(SBS_TOPALIGN, 0x2),
            S(SBS_LEFTALIGN, 0x2),
            S(SBS_BOTTOMALIGN, 0x4),
            S(SBS_RIGHTALIGN, 0x4),
            S(SBS_SIZEBOX, 0x8),
            // Dialog results.
            S(IDOK, 1),
            S(IDCANCEL, 2),
            S(IDABORT, 3),
            S(IDRETRY, 4),
            S(IDIGNORE, 5),
            S(IDYES, 6),
            S(IDNO, 7),
            S(IDC_STATIC, 0xFFFFFFFF),
            // Virtual keys.
            S(VK_LBUTTON, 0x01),
            S(VK_RBUTTON, 0x02),
            S(VK_CANCEL, 0x03),
            S(VK_MBUTTON, 0x04),
            S(VK_BACK, 0x08),
            S(VK_TAB, 0x09),
            S(VK_CLEAR, 0x0C),
            S(VK_RETURN, 0x0D),
            S(VK_SHIFT, 0x10),
            S(VK_CONTROL, 0x11),
            S(VK_MENU, 0x12),
            S(VK_PAUSE, 0x13),
            S(VK_CAPITAL, 0x14),
            S(VK_ESCAPE, 0x1B),
            S(VK_SPACE, 0x20),
            S(VK_PRIOR, 0x21),
            S(VK_NEXT, 0x22),
            S(VK_END, 0x23),
            S(VK_HOME, 0x24),
            S(VK_LEFT, 0x25),
            S(VK_UP, 0x26),
            S(VK_RIGHT, 0x27),
            S(VK_DOWN, 0x28),
            S(VK_SELECT, 0x29),
            S(VK_PRINT, 0x2A),
            S(VK_EXECUTE, 0x2B),
            S(VK_SNAPSHOT, 0x2C),
            S(VK_INSERT, 0x2D),
            S(VK_DELETE, 0x2E),
            S(VK_HELP, 0x2F),
            S(VK_MULTIPLY, 0x6A),
            S(VK_ADD, 0x6B),
            S(VK_SEPARATOR, 0x6C),
            S(VK_SUBTRACT, 0x6D),
            S(VK_DECIMAL, 0x6E),
            S(VK_DIVIDE, 0x6F),
            S(VK_NUMLOCK, 0x90),
            S(VK_SCROLL, 0x91),
        };
        // Digits count from zero, so VK_NUMPAD0 is 0x60 and VK_NUMPAD9 is 0x69, ending just below
        // VK_MULTIPLY at 0x6A.
        for (int i = 0; i < 10; ++i) {
            m["VK_NUMPAD" + std::to_string(i)] = 0x60 + i;
        }
        // Function keys count from one, hence the base 0x6F, one less than the first code: VK_F1
        // is 0x70 and VK_F24 is 0x6F + 24 = 0x87. The number has no leading zero, so VK_F01 is not
        // a known name. Unlike the list above, an assignment through [] would overwrite an
        // existing entry.
        for (int i = 1; i <= 24; ++i) {
            m["VK_F" + std::to_string(i)] = 0x6F + i;
        }
        // The last point at which the map can change; from here it is held as const.
        return m;
    }();
    return t;
}

#undef S

} // namespace

// The match is exact and case-sensitive, so ws_child is not found. The caller must pass a valid
// pointer, as it is written through without a check whenever the name is known.
bool builtin_symbol(const std::string& name, uint32_t* value) {
    auto it = table().find(name);
    // Both calls to table() return the same map, which is what makes comparing its iterators
    // valid.
    if (it == table().end()) {
        // An unknown name leaves *value as the caller had it.
        return false;
    }
    *value = it->second;
    // Success is reported separately because zero is a proper value, for instance for
    // WS_OVERLAPPED or BS_PUSHBUTTON.
    return true;
}

} // namespace rc
