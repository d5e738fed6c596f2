// Window classes and the procedure-id registry that lets a window procedure travel in a
// LONG (GWL_WNDPROC, GCL_WNDPROC).
#include <cstring>
#include <map>

#include "internal.h"
#include "win/kernel.h"

namespace user::detail {

// Keeps the table of window classes and turns window procedures into numbers and back.
// RegisterClass adds to g_classes, and find_class looks a class up by upper-case name or by atom.
// Windows point straight at their Class; the unique_ptr keeps that address fixed while the vector
// grows, and UnregisterClass refuses to erase a class that still has windows. The class word and
// long calls send an index of 0 or more to the class's extra bytes and a negative one to
// class_value or set_class_value, where a procedure appears as its ProcToLong id.
std::vector<std::unique_ptr<Class>> g_classes;
ATOM g_next_atom = 0xC000;

// Folds ASCII letters only; other bytes, such as accented letters, are kept, so names differing in
// their case count as different.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// Gives names and integer atoms one text form: "Edit" becomes "EDIT" and MAKEINTRESOURCE(0xC000)
// becomes "#49152". A null name gives an empty key, which matches no class.
static std::string class_key(LPCSTR name) {
    if (name == nullptr) {
        return {};
    }
    if (IS_INTRESOURCE(name)) {
        return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    }
    return upper(name);
}

// Classes of the given instance first, then global ones (and instance 0 matches any).
Class* find_class(LPCSTR name, HINSTANCE inst) {
    std::string key = class_key(name);
    if (key.empty()) {
        return nullptr;
    }
    Class* global = nullptr;
    for (auto& c : g_classes) {
        // The second test lets the atom returned by RegisterClass stand for the name.
        bool match = upper(c->name) == key || ("#" + std::to_string(c->atom)) == key;
        if (!match) {
            continue;
        }
        if (c->instance == inst) {
            return c.get();
        }
        // This is a fallback, so the search goes on: a later class of the exact instance still
        // wins, and among several fallbacks the last one registered is taken.
        if ((c->style & CS_GLOBALCLASS) || inst == 0 || c->instance == 0) {
            global = c.get();
        }
    }
    return global;
}

// Frees the Class objects, so windows that point at them must be gone first. The procedure ids are
// left alone and stay valid.
void reset_classes() {
    g_classes.clear();
    g_next_atom = 0xC000;
}

// ---- Procedure ids ------------------------------------------------------------------------

static std::vector<WNDPROC>& procs() {
    // An id is an index into this list plus 0x10000. Entries are not removed or reordered, since
    // that would make ids already handed out name other procedures.
    static std::vector<WNDPROC> v;
    return v;
}

} // namespace user::detail

using namespace user::detail;

// The first procedure gets 0x10000, the next 0x10001, and a known one gets its earlier id again.
// Null gives 0, which LongToProc turns back into null.
LONG ProcToLong(WNDPROC proc) {
    if (proc == nullptr) {
        return 0;
    }
    auto& v = procs();
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == proc) {
            return static_cast<LONG>(0x10000 + i);
        }
    }
    v.push_back(proc);
    return static_cast<LONG>(0x10000 + v.size() - 1);
}

WNDPROC LongToProc(LONG id) {
    auto& v = procs();
    // The lower bound is tested first, so the subtraction cannot go negative and turn into a huge
    // index.
    if (id < 0x10000 || static_cast<size_t>(id - 0x10000) >= v.size()) {
        return nullptr;
    }
    return v[static_cast<size_t>(id - 0x10000)];
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (proc == nullptr) {
        return 0;
    }
    return proc(hwnd, msg, wParam, lParam);
}

// An unknown id becomes a null procedure, and the call then returns 0.
LRESULT CallWindowProc(LONG procId, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProc(LongToProc(procId), hwnd, msg, wParam, lParam);
}

// Replaces the procedure of this one window and leaves its class as it was. The caller keeps the
// returned procedure and passes on messages through CallWindowProc; null means nothing was
// changed.
WNDPROC SubclassWindow(HWND hwnd, WNDPROC proc) {
    Window* w = win(hwnd);
    if (w == nullptr || proc == nullptr) {
        return nullptr;
    }
    WNDPROC old = w->proc;
    w->proc = proc;
    return old;
}

// ---- Classes ------------------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc) {
    // Negative extra sizes are refused because the cast to size_t below would turn them into huge
    // allocations.
    if (wc == nullptr || wc->lpfnWndProc == nullptr || wc->lpszClassName == nullptr ||
        wc->cbClsExtra < 0 || wc->cbWndExtra < 0) {
        return 0;
    }
    if (!IS_INTRESOURCE(wc->lpszClassName) && wc->lpszClassName[0] == '\0') {
        return 0;
    }
    // The same name twice for one instance (or clashing with a global class) fails.
    std::string key = class_key(wc->lpszClassName);
    for (auto& c : g_classes) {
        if (upper(c->name) == key &&
            (c->instance == wc->hInstance || (c->style & CS_GLOBALCLASS))) {
            return 0;
        }
    }
    auto c = std::make_unique<Class>();
    // An integer name is stored as its "#" key so that find_class can match it; a text name keeps
    // its spelling for GetClassName.
    c->name = IS_INTRESOURCE(wc->lpszClassName) ? key : std::string(wc->lpszClassName);
    if (wc->lpszMenuName != nullptr) {
        if (IS_INTRESOURCE(wc->lpszMenuName)) {
            c->menu_is_id = true;
            // A numeric menu id is kept as decimal text, with menu_is_id telling it from a name;
            // GetClassInfo converts it back.
            c->menu_name = std::to_string(reinterpret_cast<uintptr_t>(wc->lpszMenuName));
        } else {
            c->menu_name = wc->lpszMenuName;
        }
    }
    c->atom = g_next_atom++;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->cls_extra = wc->cbClsExtra;
    c->wnd_extra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    c->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
    // Read before the move, after which c is null.
    ATOM atom = c->atom;
    g_classes.push_back(std::move(c));
    return atom;
}

BOOL UnregisterClass(LPCSTR name, HINSTANCE inst) {
    std::string key = class_key(name);
    for (auto it = g_classes.begin(); it != g_classes.end(); ++it) {
        Class* c = it->get();
        bool match = upper(c->name) == key || ("#" + std::to_string(c->atom)) == key;
        if (match && (c->instance == inst || inst == 0)) {
            // Erasing the class now would leave those windows with a dangling pointer. The first
            // match decides; no later class is tried.
            if (c->windows > 0) {
                return FALSE;
            }
            g_classes.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL GetClassInfo(HINSTANCE inst, LPCSTR name, WNDCLASS* wc) {
    Class* c = find_class(name, inst);
    // On failure wc is not written, which ensure_dialog_class relies on.
    if (c == nullptr || wc == nullptr) {
        return FALSE;
    }
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->cls_extra;
    wc->cbWndExtra = c->wnd_extra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    // The menu and class names point into the Class itself, so they are valid until the class is
    // unregistered.
    wc->lpszMenuName =
        c->menu_name.empty()
            ? nullptr
            : (c->menu_is_id ? MAKEINTRESOURCE(static_cast<WORD>(std::stoul(c->menu_name)))
                             : c->menu_name.c_str());
    wc->lpszClassName = c->name.c_str();
    return TRUE;
}

INT GetClassName(HWND hwnd, LPSTR buf, INT cch) {
    Window* w = win(hwnd);
    if (w == nullptr || buf == nullptr || cch <= 0) {
        return 0;
    }
    // One byte of cch is for the terminator: with cch 10, "EnterPasswordClass" gives "EnterPass"
    // and the result 9.
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(cch - 1));
    std::memcpy(buf, w->cls->name.data(), n);
    buf[n] = '\0';
    return static_cast<INT>(n);
}

static LONG class_value(Class* c, INT index) {
    switch (index) {
    case GCW_HBRBACKGROUND:
        return c->background;
    case GCW_HCURSOR:
        return c->cursor;
    case GCW_HICON:
        return c->icon;
    case GCW_HMODULE:
        return c->instance;
    case GCW_CBWNDEXTRA:
        return c->wnd_extra;
    case GCW_CBCLSEXTRA:
        return c->cls_extra;
    case GCL_WNDPROC:
        return ProcToLong(c->proc);
    case GCW_STYLE:
        return c->style;
    case GCW_ATOM:
        return c->atom;
    default:
        return 0;
    }
}

WORD GetClassWord(HWND hwnd, INT index) {
    Window* w = win(hwnd);
    if (w == nullptr) {
        return 0;
    }
    if (index >= 0) {
        uint32_t v = 0;
        // When the extra bytes cannot be read at this index the result is 0, the same as a stored
        // 0.
        return read_extra(w->cls->extra, index, 2, &v) ? static_cast<WORD>(v) : 0;
    }
    return static_cast<WORD>(class_value(w->cls, index));
}

LONG GetClassLong(HWND hwnd, INT index) {
    Window* w = win(hwnd);
    if (w == nullptr) {
        return 0;
    }
    if (index >= 0) {
        uint32_t v = 0;
        return read_extra(w->cls->extra, index, 4, &v) ? static_cast<LONG>(v) : 0;
    }
    return class_value(w->cls, index);
}

// Returns the value from before the change. The module, the two extra sizes and the atom are
// read-only here and give 0.
static LONG set_class_value(Class* c, INT index, LONG v) {
    LONG old = class_value(c, index);
    switch (index) {
    case GCW_HBRBACKGROUND:
        c->background = static_cast<HBRUSH>(v);
        break;
    case GCW_HCURSOR:
        c->cursor = static_cast<HCURSOR>(v);
        break;
    case GCW_HICON:
        c->icon = static_cast<HICON>(v);
        break;
    case GCW_STYLE:
        c->style = static_cast<UINT>(v);
        break;
    case GCL_WNDPROC:
        // An id that names no procedure leaves the class as it is, so its procedure cannot become
        // null.
        if (LongToProc(v) != nullptr) {
            c->proc = LongToProc(v);
        }
        break;
    default:
        return 0;
    }
    return old;
}

WORD SetClassWord(HWND hwnd, INT index, WORD value) {
    Window* w = win(hwnd);
    if (w == nullptr) {
        return 0;
    }
    if (index >= 0) {
        // The old value has to be read before the write replaces it.
        WORD old = GetClassWord(hwnd, index);
        return write_extra(w->cls->extra, index, 2, value) ? old : 0;
    }
    return static_cast<WORD>(set_class_value(w->cls, index, value));
}

LONG SetClassLong(HWND hwnd, INT index, LONG value) {
    Window* w = win(hwnd);
    if (w == nullptr) {
        return 0;
    }
    if (index >= 0) {
        LONG old = GetClassLong(hwnd, index);
        // Same as SetClassWord, but with four bytes; a failed write returns 0.
        return write_extra(w->cls->extra, index, 4, static_cast<uint32_t>(value)) ? old : 0;
    }
    return set_class_value(w->cls, index, value);
}
