// Windows: the handle table, creation and destruction, the parent/child/owner tree,
// stacking order, position and size, visibility, text, window data and properties.
#include <algorithm>
#include <cstring>
#include <map>

#include "internal.h"
#include "user/user.h"

namespace user::detail {

namespace {

// Keeps the live windows in a map from handle to owned Window object, with the tree and stacking
// order held in each parent's child list, front being the top. Creation, moving, showing and
// destruction change those objects and send messages as they go. A message handler can destroy any
// window, so code looks a pointer up again through win after sending and stops if it is gone.
// Window and client rectangles are kept in screen coordinates, while callers and messages use
// coordinates relative to the parent's client area. The desktop is the root of the tree and must
// exist before CreateWindowEx can succeed.
constexpr HWND kFirstHandle = 0x0020; // handles never collide with HWND_BOTTOM (1)
constexpr HWND kLastHandle = 0xFF00;  // nor with HWND_TOPMOST / HWND_NOTOPMOST

// Sole owner of the Window objects: erasing an entry frees the window, so every raw Window pointer
// is borrowed and ends with its entry.
std::map<HWND, std::unique_ptr<Window>> g_windows;
HWND g_next_handle = kFirstHandle;
HWND g_desktop = 0;
int g_cascade = 0; // next CW_USEDEFAULT position

// Handles are given out in rising order and wrap from 0xFF00 to 0x0020, so a freed handle is not
// reused until the counter comes round again. Returns 0 if no free one turns up.
HWND allocate_handle() {
    for (int tries = 0; tries < kLastHandle - kFirstHandle; ++tries) {
        HWND h = g_next_handle;
        g_next_handle = g_next_handle >= kLastHandle ? kFirstHandle : g_next_handle + 1;
        if (g_windows.find(h) == g_windows.end()) {
            return h;
        }
    }
    return 0;
}

} // namespace

// The lookup the rest of the code relies on: null for 0, unknown and dead handles alike. Keep the
// handle across a call that can run a window procedure, and call this again afterwards.
Window* win(HWND hwnd) {
    auto it = g_windows.find(hwnd);
    if (it == g_windows.end() || it->second->dead) {
        return nullptr;
    }
    return it->second.get();
}

HWND desktop() {
    return g_desktop;
}

gdi::Rect screen_rect() {
    const host::Screen& s = host::screen();
    return gdi::Rect(0, 0, s.width, s.height);
}

gdi::Rect to_rect(const RECT& r) {
    return gdi::Rect(r.left, r.top, r.right, r.bottom);
}

RECT to_RECT(const gdi::Rect& r) {
    return RECT{static_cast<INT>(r.left), static_cast<INT>(r.top), static_cast<INT>(r.right),
                static_cast<INT>(r.bottom)};
}

bool is_top_level(const Window* w) {
    // The second test matters before the desktop exists: g_desktop is then 0, and a parent of 0
    // would otherwise match it.
    return w != nullptr && w->parent == g_desktop && w->parent;
}

Window* top_level_of(Window* w) {
    // Stops at the window just below the desktop. The desktop itself comes back unchanged, and a
    // broken parent chain gives null.
    while (w != nullptr && w->parent != 0 && w->parent != g_desktop) {
        w = win(w->parent);
    }
    return w;
}

// A window counts as visible only if it and each ancestor up to the root have WS_VISIBLE. Being
// covered by other windows makes no difference.
bool is_visible(const Window* w) {
    while (w != nullptr) {
        if (!(w->style & WS_VISIBLE)) {
            return false;
        }
        if (w->parent == 0) {
            return true;
        }
        w = win(w->parent);
    }
    return false;
}

// A window counts as its own descendant, which lets the focus, capture and SetParent checks cover
// the window and its subtree with one call.
bool is_descendant(HWND ancestor, HWND hwnd) {
    Window* w = win(hwnd);
    while (w != nullptr) {
        if (w->hwnd == ancestor) {
            return true;
        }
        w = win(w->parent);
    }
    return false;
}

bool read_extra(const std::vector<uint8_t>& extra, INT off, int n, uint32_t* value) {
    // An access that would run past the end is refused whole, and *value is left untouched. With 4
    // extra bytes, a 4-byte read works at offset 0 only.
    if (off < 0 || off + n > static_cast<INT>(extra.size())) {
        return false;
    }
    uint32_t v = 0;
    // Little-endian, so the last byte goes in first: bytes 34 12 (hex) read as a word give 0x12,
    // then 0x1234. write_extra stores in the same order, so word and long accesses can be mixed.
    for (int i = n - 1; i >= 0; --i) {
        v = (v << 8) | extra[off + i];
    }
    *value = v;
    return true;
}

bool write_extra(std::vector<uint8_t>& extra, INT off, int n, uint32_t value) {
    if (off < 0 || off + n > static_cast<INT>(extra.size())) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        extra[off + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    return true;
}

static void walk(Window* w, const std::function<void(Window*)>& fn) {
    HWND h = w->hwnd;
    fn(w);
    // fn may send messages: the window may be gone afterwards.
    if ((w = win(h)) == nullptr) {
        return;
    }
    // Iterates over a copy because fn can create, destroy or restack children, which would
    // invalidate iterators into the live list. Children that vanish meanwhile are skipped.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
        if (Window* cw = win(c)) {
            walk(cw, fn);
        }
    }
}

void for_each_window(const std::function<void(Window*)>& fn) {
    if (Window* d = win(g_desktop)) {
        walk(d, fn);
    }
}

void move_subtree(Window* w, int dx, int dy) {
    // Children hold screen coordinates of their own, so the whole subtree shifts by the same
    // amount. Owned windows are not in the child list and stay where they are.
    w->wr = w->wr.offset(dx, dy);
    w->cr = w->cr.offset(dx, dy);
    w->update.offset(dx, dy);
    if (w->has_bits) {
        // Saved bits belong to a place on the screen; a moved window cannot restore them.
        w->has_bits = false;
        w->bits.clear();
    }
    for (HWND c : w->children) {
        if (Window* cw = win(c)) {
            move_subtree(cw, dx, dy);
        }
    }
}

// Frame widths on the four sides, shared by hit areas, client size and AdjustWindowRectEx so that
// they agree. The first matching style wins: a window with WS_THICKFRAME and a caption has 4 on
// each side, and the caption makes the top 4 + 20 - 1 = 23.
void frame_sizes(DWORD style, DWORD exstyle, bool, int* l, int* t, int* r, int* b) {
    int f = 0;
    if (exstyle & WS_EX_DLGMODALFRAME) {
        f = GetSystemMetrics(SM_CXDLGFRAME);
    } else if (style & WS_THICKFRAME) {
        // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the next test is true only for a
        // dialog frame without a caption. A plain captioned window falls through to the 1-pixel
        // border.
        f = GetSystemMetrics(SM_CXFRAME);
    } else if ((style & WS_CAPTION) == WS_DLGFRAME) {
        f = GetSystemMetrics(SM_CXDLGFRAME);
    } else if (style & WS_BORDER) {
        f = GetSystemMetrics(SM_CXBORDER);
    }
    *l = *r = *b = *t = f;
    if ((style & WS_CAPTION) == WS_CAPTION) {
        // The caption bar and the line under it; with a 1-pixel border the client starts
        // SM_CYCAPTION below the window's top.
        *t += GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER);
    }
}

gdi::Rect caption_rect(const Window* w) {
    if ((w->style & WS_CAPTION) != WS_CAPTION) {
        return {};
    }
    int l, t, r, b;
    frame_sizes(w->style, w->exstyle, false, &l, &t, &r, &b);
    // The bar is 18 rows high and leaves the line below it out. For a thick frame with wr.top =
    // 100, t is 23, so it runs from 100 + 23 - 19 = 104 up to, not including, 122.
    int top = w->wr.top + t - (GetSystemMetrics(SM_CYCAPTION) - 1);
    return gdi::Rect(w->wr.left + l, top, w->wr.right - r, w->wr.top + t - 1);
}

// The left 18 pixels of the caption bar. Without WS_SYSMENU or a caption the result is empty, so a
// hit test against it finds nothing.
gdi::Rect sysmenu_rect(const Window* w) {
    if (!(w->style & WS_SYSMENU)) {
        return {};
    }
    gdi::Rect c = caption_rect(w);
    if (c.empty()) {
        return {};
    }
    return gdi::Rect(c.left, c.top, c.left + GetSystemMetrics(SM_CXSIZE), c.bottom);
}

// The client rectangle from WM_NCCALCSIZE (DefWindowProc: the frame sizes).
void recalc_client(Window* w) {
    Window* p = win(w->parent);
    int ox = p ? p->cr.left : 0, oy = p ? p->cr.top : 0;
    // WM_NCCALCSIZE works in the parent's client coordinates, so the rectangle is converted on the
    // way out and its answer converted back below.
    RECT rc = to_RECT(w->wr.offset(-ox, -oy));
    NCCALCSIZE_PARAMS params{};
    params.rgrc[0] = rc;
    send(w->hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&params.rgrc[0]));
    // The window procedure ran, so w may be freed; callers must make the same check after this
    // function returns.
    if (!win(w->hwnd)) {
        return;
    }
    gdi::Rect c = to_rect(params.rgrc[0]).offset(ox, oy);
    // The client never lies outside the window, and is empty rather than inverted.
    c = gdi::Rect(std::clamp(c.left, w->wr.left, w->wr.right),
                  std::clamp(c.top, w->wr.top, w->wr.bottom),
                  std::clamp(c.right, w->wr.left, w->wr.right),
                  std::clamp(c.bottom, w->wr.top, w->wr.bottom));
    // A handler may return a right edge left of the left edge, for instance when the frame is
    // wider than the window; the size then becomes 0.
    if (c.right < c.left) {
        c.right = c.left;
    }
    if (c.bottom < c.top) {
        c.bottom = c.top;
    }
    w->cr = c;
}

// ---- Stacking ----------------------------------------------------------------------------

void unlink_window(Window* w) {
    // Does nothing if the parent is gone or w is not listed, so link_window can call it for a new
    // window as well.
    if (Window* p = win(w->parent)) {
        auto& v = p->children;
        v.erase(std::remove(v.begin(), v.end(), w->hwnd), v.end());
    }
}

// Puts w into its parent's list: HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST or
// after a sibling. Among top-level windows the top-most band stays above the others.
void link_window(Window* w, HWND after) {
    Window* p = win(w->parent);
    if (p == nullptr) {
        return;
    }
    // Removed first so that the positions computed below refer to the list without w.
    unlink_window(w);
    auto& v = p->children;
    bool banded = p->hwnd == g_desktop;
    if (banded) {
        // The flag outlives this call: later restacking with HWND_TOP or HWND_BOTTOM stays inside
        // the band chosen here. Below other parents there are no bands, and both values mean
        // HWND_TOP.
        if (after == HWND_TOPMOST) {
            w->exstyle |= WS_EX_TOPMOST;
            after = HWND_TOP;
        } else if (after == HWND_NOTOPMOST) {
            w->exstyle &= ~WS_EX_TOPMOST;
            after = HWND_TOP;
        }
    } else if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        after = HWND_TOP;
    }
    auto is_topmost = [&](HWND h) {
        Window* x = win(h);
        return x != nullptr && (x->exstyle & WS_EX_TOPMOST);
    };
    size_t band_start = 0, band_end = v.size();
    if (banded) {
        size_t first_normal = 0;
        // Top-most windows form an unbroken run at the front of the list, so the first ordinary
        // one marks the border between the bands.
        while (first_normal < v.size() && is_topmost(v[first_normal])) {
            ++first_normal;
        }
        if (w->exstyle & WS_EX_TOPMOST) {
            band_end = first_normal;
        } else {
            band_start = first_normal;
        }
    }
    size_t pos;
    if (after == HWND_TOP) {
        pos = band_start;
    } else if (after == HWND_BOTTOM) {
        pos = band_end;
    } else {
        auto it = std::find(v.begin(), v.end(), after);
        pos = it == v.end() ? band_start : static_cast<size_t>(it - v.begin()) + 1;
        // With top-most T1, T2 followed by A, B, an ordinary window placed after T1 would get
        // position 1; its band is 2 to 4, so it goes to 2, directly above A.
        pos = std::clamp(pos, band_start, band_end);
    }
    v.insert(v.begin() + static_cast<long>(pos), w->hwnd);
}

// Owned windows stay above their owner.
static void raise_owned(Window* owner) {
    Window* d = win(g_desktop);
    if (d == nullptr || !is_top_level(owner)) {
        return;
    }
    std::vector<HWND> owned;
    for (HWND h : d->children) {
        Window* x = win(h);
        if (x != nullptr && x->owner == owner->hwnd) {
            owned.push_back(h);
        }
    }
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        Window* x = win(*it);
        auto& v = d->children;
        auto me = std::find(v.begin(), v.end(), owner->hwnd);
        auto him = std::find(v.begin(), v.end(), x->hwnd);
        // Moves only an owned window that is below its owner. An ordinary window is not lifted
        // over a top-most owner, since it would then sit inside the top-most band.
        if (him > me && ((x->exstyle & WS_EX_TOPMOST) || !(owner->exstyle & WS_EX_TOPMOST))) {
            v.erase(him);
            me = std::find(v.begin(), v.end(), owner->hwnd);
            v.insert(me, x->hwnd);
        }
    }
}

// Chooses who becomes active when leaving goes away: its owner if that is visible, enabled and not
// being destroyed, otherwise the highest window in the stacking order that qualifies. Returns 0 if
// none does.
HWND pick_next_active(HWND leaving) {
    Window* l = win(leaving);
    if (l != nullptr && l->owner != 0) {
        Window* o = win(l->owner);
        if (o != nullptr && is_visible(o) && !(o->style & WS_DISABLED) && !o->destroying) {
            return o->hwnd;
        }
    }
    Window* d = win(g_desktop);
    if (d == nullptr) {
        return 0;
    }
    for (HWND h : d->children) {
        Window* x = win(h);
        if (x == nullptr || h == leaving || x->destroying || !is_visible(x) ||
            (x->style & WS_DISABLED)) {
            continue;
        }
        // Windows owned by the leaving one are passed over, since destroying an owner destroys
        // them too.
        if (l != nullptr && x->owner == leaving) {
            continue;
        }
        return h;
    }
    return 0;
}

// ---- SetWindowPos ---------------------------------------------------------------------------

static void trace_shown(Window* w) {
    // Limited to top-level windows, and skipped early when tracing is off so that no line is
    // built.
    if (!is_top_level(w) || !host::tracing()) {
        return;
    }
    host::TraceLine line("window");
    line.str("class", w->cls->name);
    line.str("title", w->text);
    line.rect("rect", w->wr.left, w->wr.top, w->wr.right, w->wr.bottom);
}

// The path that position, size, stacking and visibility changes share. It asks with
// WM_WINDOWPOSCHANGING, applies the result, repairs the screen, then reports it. Positions are
// relative to the parent's client area. It returns FALSE if the window dies before the change is
// complete, but TRUE if it dies in a later notification. The caller must look w up again.
BOOL set_window_pos(Window* w, HWND after, int x, int y, int cx, int cy, UINT flags) {
    HWND h = w->hwnd;
    Window* p = win(w->parent);
    int ox = p ? p->cr.left : 0, oy = p ? p->cr.top : 0;
    // Filled with the current values even though they are not wanted, so that the WINDOWPOS a
    // handler sees describes the real geometry.
    if (flags & SWP_NOMOVE) {
        x = w->wr.left - ox;
        y = w->wr.top - oy;
    }
    if (flags & SWP_NOSIZE) {
        cx = w->wr.width();
        cy = w->wr.height();
    }
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);
    // Drops a request that would change nothing, so a remaining show or hide flag means that the
    // state really switches; the code below depends on this.
    if (w->style & WS_VISIBLE) {
        flags &= ~SWP_SHOWWINDOW;
    } else {
        flags &= ~SWP_HIDEWINDOW;
    }

    WINDOWPOS pos{h,
                  after,
                  static_cast<INT>(x),
                  static_cast<INT>(y),
                  static_cast<INT>(cx),
                  static_cast<INT>(cy),
                  flags};
    send(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if ((w = win(h)) == nullptr) {
        return FALSE;
    }
    // The handler's version is what counts from here on: it may have changed the place, the size,
    // the order or the flags.
    if (!(pos.flags & SWP_NOMOVE)) {
        x = pos.x;
        y = pos.y;
    }
    if (!(pos.flags & SWP_NOSIZE)) {
        cx = std::max<int>(pos.cx, 0);
        cy = std::max<int>(pos.cy, 0);
    }
    after = pos.hwndInsertAfter;
    flags = pos.flags;

    bool was_visible = is_visible(w);
    // What the window covers before the change; set against the cover afterwards, it tells which
    // parts of the screen need repair.
    gdi::Region old_cover = was_visible ? vis_region(w, false, false) : gdi::Region();
    gdi::Rect old_wr = w->wr, old_cr = w->cr;

    // Apply.
    gdi::Rect nr(ox + x, oy + y, ox + x + cx, oy + y + cy);
    bool moved = nr.left != old_wr.left || nr.top != old_wr.top;
    bool sized = nr.width() != old_wr.width() || nr.height() != old_wr.height();
    if (moved) {
        // Done before the client area is recomputed, so the children keep their place relative to
        // this window when it is moved and sized in one call.
        move_subtree(w, nr.left - old_wr.left, nr.top - old_wr.top);
    }
    if (sized || (flags & SWP_FRAMECHANGED)) {
        w->wr = nr;
        recalc_client(w);
        if ((w = win(h)) == nullptr) {
            return FALSE;
        }
        // Bits saved for the old size no longer match what the window covers.
        if (w->has_bits) {
            w->has_bits = false;
            w->bits.clear();
        }
    }
    if (!(flags & SWP_NOZORDER)) {
        link_window(w, after);
        raise_owned(w);
    }
    if (flags & SWP_SHOWWINDOW) {
        // WS_VISIBLE is changed here, between the two cover calculations, so that the old cover
        // sees the old state and the new cover the new one.
        w->style |= WS_VISIBLE;
        w->style &= ~WS_MINIMIZE;
    }
    if (flags & SWP_HIDEWINDOW) {
        w->style &= ~WS_VISIBLE;
    }
    geometry_changed();

    bool now_visible = is_visible(w);
    gdi::Region new_cover = now_visible ? vis_region(w, false, false) : gdi::Region();

    // Comes before the invalidation further down, while the screen can still hold what was there
    // before this window.
    if ((flags & SWP_SHOWWINDOW) && now_visible && (w->cls->style & CS_SAVEBITS)) {
        save_bits(w);
    }
    if (now_visible && (moved || sized || (flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED)))) {
        discard_bits_over(old_wr, w);
        discard_bits_over(w->wr, w);
    } else if (was_visible && !now_visible) {
        // What a saved-bits window above held of this one is gone with it.
        discard_bits_over(old_wr, w);
    }

    if (!(flags & SWP_NOREDRAW)) {
        // Moving a 100-pixel-wide window 30 pixels right leaves a strip 30 wide on its left, and
        // only that strip is repaired for the windows behind.
        gdi::Region uncovered = old_cover - new_cover;
        if (!uncovered.empty()) {
            if ((flags & SWP_HIDEWINDOW) && w->has_bits) {
                // The returned region is what the saved bits could not supply; an empty one means
                // nothing behind has to repaint.
                uncovered = restore_bits(w, uncovered);
            }
            if (!uncovered.empty()) {
                expose(uncovered);
            }
        }
        if (now_visible) {
            // A moved window is repainted in full. When only the stacking changed, just the part
            // that came into view is invalidated.
            bool redraw_all = !was_visible || sized || moved || (flags & SWP_FRAMECHANGED);
            if (redraw_all) {
                invalidate_screen(w, gdi::Region(w->wr), true, true, true);
            } else {
                gdi::Region gained = new_cover - old_cover;
                if (!gained.empty()) {
                    invalidate_screen(w, gained, true, true, true);
                }
            }
        }
    } else if (flags & SWP_HIDEWINDOW) {
        w->has_bits = false;
        w->bits.clear();
    }
    // Saved bits serve one hiding only; the next showing takes new ones.
    if ((flags & SWP_HIDEWINDOW) && w->has_bits) {
        w->has_bits = false;
        w->bits.clear();
    }

    if ((flags & SWP_SHOWWINDOW) && now_visible) {
        trace_shown(w);
    }

    // Refreshed so that WM_WINDOWPOSCHANGED carries the geometry in force rather than the one
    // asked for.
    pos.x = static_cast<INT>(w->wr.left - ox);
    pos.y = static_cast<INT>(w->wr.top - oy);
    pos.cx = static_cast<INT>(w->wr.width());
    pos.cy = static_cast<INT>(w->wr.height());
    send(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if ((w = win(h)) == nullptr) {
        return TRUE;
    }
    // WM_MOVE reports the client area's origin, so it is also due when only the frame changed: a
    // top frame growing from 4 to 23 shifts the client by 19 while the window stays put.
    if (moved || (old_cr.left - old_wr.left) != (w->cr.left - w->wr.left) ||
        (old_cr.top - old_wr.top) != (w->cr.top - w->wr.top)) {
        send(h, WM_MOVE, 0,
             MAKELPARAM(static_cast<WORD>(w->cr.left - ox), static_cast<WORD>(w->cr.top - oy)));
        if ((w = win(h)) == nullptr) {
            return TRUE;
        }
    }
    if (sized || old_cr.width() != w->cr.width() || old_cr.height() != w->cr.height()) {
        WPARAM kind = (w->style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                      : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                 : SIZE_RESTORED;
        send(h, WM_SIZE, kind,
             MAKELPARAM(static_cast<WORD>(w->cr.width()), static_cast<WORD>(w->cr.height())));
        if ((w = win(h)) == nullptr) {
            return TRUE;
        }
    }

    // Activation follows showing and hiding of top-level windows.
    if (is_top_level(w)) {
        // SWP_NOACTIVATE stops only the activation on showing. Hiding the active window passes the
        // activation on regardless, which DestroyWindow relies on.
        if ((flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE) && !(w->style & WS_DISABLED)) {
            activate(h, WA_ACTIVE);
        } else if ((flags & SWP_HIDEWINDOW) && g_active == h) {
            activate(pick_next_active(h), WA_ACTIVE);
        }
    }
    return TRUE;
}

// ---- Destruction ----------------------------------------------------------------------------

static void send_destroy(HWND h) {
    send(h, WM_DESTROY, 0, 0);
    Window* w = win(h);
    if (w == nullptr) {
        return;
    }
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
        Window* cw = win(c);
        if (cw != nullptr) {
            // Set before the message so that a DestroyWindow call for this child from a handler
            // returns at once and does not start a second teardown.
            cw->destroying = true;
            send_destroy(c);
        }
    }
}

// Works from the leaves up: the children are freed before this window gets WM_NCDESTROY, the last
// message it receives here.
static void free_window(HWND h) {
    Window* w = win(h);
    if (w == nullptr) {
        return;
    }
    w->destroying = true;
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
        free_window(c);
    }
    if ((w = win(h)) == nullptr) {
        return;
    }
    send(h, WM_NCDESTROY, 0, 0);
    // Looked up again because the handler of WM_NCDESTROY ran in between.
    auto it = g_windows.find(h);
    if (it == g_windows.end()) {
        return;
    }
    w = it->second.get();
    // The other parts drop the timers, queued messages, caret and DCs tied to this handle before
    // the entry goes, because the handle can later be given to a new window.
    window_gone(h);
    caret_window_gone(h);
    kill_window_timers(h);
    remove_window_messages(h);
    forget_window_dcs(h);
    unlink_window(w);
    w->cls->windows--;
    w->dead = true;
    // Frees the Window; w must not be used after this line.
    g_windows.erase(it);
}

} // namespace user::detail

using namespace user::detail;

// ---- Creation -------------------------------------------------------------------------------

HWND CreateWindow(LPCSTR cls, LPCSTR name, DWORD style, INT x, INT y, INT cx, INT cy, HWND parent,
                  HMENU menu, HINSTANCE inst, void* param) {
    return CreateWindowEx(0, cls, name, style, x, y, cx, cy, parent, menu, inst, param);
}

// Builds the window hidden, links it into the tree and runs the creation messages, with visibility
// last. Each message can destroy the window, hence a lookup and a return of 0 after each. Without
// a known class or a desktop nothing is created.
HWND CreateWindowEx(DWORD exstyle, LPCSTR cls_name, LPCSTR name, DWORD style, INT x, INT y, INT cx,
                    INT cy, HWND parent, HMENU menu, HINSTANCE inst, void* param) {
    Class* cls = find_class(cls_name, inst);
    if (cls == nullptr || g_desktop == 0) {
        return 0;
    }
    HWND owner = 0;
    Window* pw = nullptr;
    // For WS_CHILD the parent argument is a real parent and must exist. Otherwise it names an
    // owner, and the new window hangs below the desktop.
    if (style & WS_CHILD) {
        pw = win(parent);
        if (pw == nullptr) {
            return 0;
        }
    } else {
        if (parent != 0) {
            Window* o = top_level_of(win(parent));
            if (o == nullptr) {
                return 0;
            }
            // An owner must be top-level, so a child window passed here is replaced by its
            // top-level ancestor. Naming the desktop means no owner.
            owner = o->hwnd == g_desktop ? 0 : o->hwnd;
        }
        pw = win(g_desktop);
        // Overlapped windows always have a caption and clip their siblings.
        if (!(style & WS_POPUP)) {
            style |= WS_CAPTION | WS_CLIPSIBLINGS;
        }
    }
    gdi::Rect scr = screen_rect();
    bool overlapped = !(style & (WS_CHILD | WS_POPUP));
    if (x == CW_USEDEFAULT) {
        if (overlapped) {
            // The step is 20 + 4 = 24, so windows open at 0, 24 and so on up to 168, and the ninth
            // starts at 0 again. A given y is ignored when x is CW_USEDEFAULT.
            int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
            x = static_cast<INT>((g_cascade % 8) * step);
            y = static_cast<INT>((g_cascade % 8) * step);
            ++g_cascade;
        } else {
            x = 0;
            y = 0;
        }
    }
    if (cx == CW_USEDEFAULT) {
        if (overlapped) {
            // Three quarters of the screen: 480 x 360 on a 640 x 480 display. A given cy is
            // ignored too.
            cx = static_cast<INT>(scr.width() * 3 / 4);
            cy = static_cast<INT>(scr.height() * 3 / 4);
        } else {
            cx = 0;
            cy = 0;
        }
    }

    HWND h = allocate_handle();
    if (h == 0) {
        return 0;
    }
    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    w->hwnd = h;
    w->cls = cls;
    w->proc = cls->proc;
    // WS_VISIBLE is held back until ShowWindow at the end, so the window is not shown before
    // WM_CREATE has succeeded.
    w->style = style & ~WS_VISIBLE;
    w->exstyle = exstyle;
    w->parent = pw->hwnd;
    w->owner = owner;
    w->instance = inst;
    // For a child the menu argument carries the control id.
    w->id = (style & WS_CHILD) ? menu : 0;
    w->extra.assign(static_cast<size_t>(cls->wnd_extra), 0);
    w->wr = gdi::Rect(pw->cr.left + x, pw->cr.top + y, pw->cr.left + x + std::max<int>(cx, 0),
                      pw->cr.top + y + std::max<int>(cy, 0));
    // Provisional: the real client area needs WM_NCCALCSIZE, which is sent after WM_NCCREATE has
    // been accepted.
    w->cr = w->wr;
    // Entered before the first message, because window procedures and hooks find the window by its
    // handle.
    g_windows[h] = std::move(owned);
    cls->windows++;
    // New top-level windows go on top; new children at the bottom, so that the order of
    // creation is the order of GetWindow(GW_CHILD) / GW_HWNDNEXT (the tab order).
    link_window(w, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);

    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = inst;
    cs.hMenu = menu;
    cs.hwndParent = (style & WS_CHILD) ? parent : owner;
    cs.cx = static_cast<INT>(w->wr.width());
    cs.cy = static_cast<INT>(w->wr.height());
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = name;
    cs.lpszClass = cls_name;
    cs.dwExStyle = exstyle;

    // Undoes a creation that was refused. Before WM_NCCREATE is accepted the entry is just
    // unlinked and erased; after that DestroyWindow does it, so the window procedure gets its
    // destruction messages. Either way the caller gets 0.
    auto fail = [&](bool nc_sent) {
        if (win(h) != nullptr) {
            if (nc_sent) {
                DestroyWindow(h);
            } else {
                Window* x2 = win(h);
                unlink_window(x2);
                x2->cls->windows--;
                g_windows.erase(h);
            }
        }
        return static_cast<HWND>(0);
    };

    if (has_hooks(WH_CBT)) {
        CBT_CREATEWND cbt{&cs, HWND_TOP};
        // A nonzero answer from a hook vetoes the window before any message has reached it.
        if (call_hooks(WH_CBT, HCBT_CREATEWND, h, reinterpret_cast<LPARAM>(&cbt)) != 0) {
            return fail(false);
        }
        if ((w = win(h)) == nullptr) {
            return 0;
        }
    }
    if (send(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0) {
        if (win(h) != nullptr) {
            // Lets a procedure that allocated something in WM_NCCREATE release it, since the quick
            // removal in fail sends nothing.
            send(h, WM_NCDESTROY, 0, 0);
        }
        return fail(false);
    }
    if ((w = win(h)) == nullptr) {
        return 0;
    }
    w->created = true;
    recalc_client(w);
    if ((w = win(h)) == nullptr) {
        return 0;
    }
    // -1 refuses the window; other results, 0 among them, let creation go on.
    if (send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        return fail(true);
    }
    if ((w = win(h)) == nullptr) {
        return 0;
    }
    Window* p = win(w->parent);
    send(h, WM_SIZE, SIZE_RESTORED,
         MAKELPARAM(static_cast<WORD>(w->cr.width()), static_cast<WORD>(w->cr.height())));
    if ((w = win(h)) == nullptr) {
        return 0;
    }
    send(h, WM_MOVE, 0,
         MAKELPARAM(static_cast<WORD>(w->cr.left - p->cr.left),
                    static_cast<WORD>(w->cr.top - p->cr.top)));
    if ((w = win(h)) == nullptr) {
        return 0;
    }
    if ((w->style & WS_CHILD) && !(w->exstyle & WS_EX_NOPARENTNOTIFY)) {
        // Climbs through the ancestors as long as each is itself a child without
        // WS_EX_NOPARENTNOTIFY. The new window is tested first: an ancestor destroyed by its
        // handler takes its children along, and a may then no longer be read.
        for (Window* a = win(w->parent); a != nullptr && a->hwnd != g_desktop; a = win(a->parent)) {
            send(a->hwnd, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(h, w->id));
            if (win(h) == nullptr || (a->exstyle & WS_EX_NOPARENTNOTIFY) ||
                !(a->style & WS_CHILD)) {
                break;
            }
        }
        if ((w = win(h)) == nullptr) {
            return 0;
        }
    }
    if (style & WS_VISIBLE) {
        // Goes through ShowWindow so that WM_SHOWWINDOW, painting and activation happen as for any
        // later showing.
        ShowWindow(h, SW_SHOW);
    }
    return win(h) ? h : 0;
}

// Takes the window apart in a fixed order: owned windows, parent notification, hiding, then
// capture, activation and focus, and last the destruction messages and the freeing. The desktop
// and unknown handles give FALSE.
BOOL DestroyWindow(HWND h) {
    Window* w = win(h);
    if (w == nullptr || h == g_desktop) {
        return FALSE;
    }
    // Reached when a handler destroys the window again while it is already going; TRUE without
    // doing the work twice.
    if (w->destroying) {
        return TRUE;
    }
    w->destroying = true;
    if (has_hooks(WH_CBT)) {
        call_hooks(WH_CBT, HCBT_DESTROYWND, h, 0);
    }
    // Owned windows go first.
    if (is_top_level(w)) {
        // Collected first because each DestroyWindow call below changes the desktop's child list.
        std::vector<HWND> owned;
        for (HWND c : win(g_desktop)->children) {
            Window* x = win(c);
            if (x != nullptr && x->owner == h) {
                owned.push_back(c);
            }
        }
        for (HWND o : owned) {
            DestroyWindow(o);
        }
    }
    if ((w = win(h)) == nullptr) {
        return TRUE;
    }
    if ((w->style & WS_CHILD) && !(w->exstyle & WS_EX_NOPARENTNOTIFY)) {
        for (Window* a = win(w->parent); a != nullptr && a->hwnd != g_desktop; a = win(a->parent)) {
            send(a->hwnd, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(h, w->id));
            if (win(h) == nullptr || (a->exstyle & WS_EX_NOPARENTNOTIFY) ||
                !(a->style & WS_CHILD)) {
                break;
            }
        }
        if ((w = win(h)) == nullptr) {
            return TRUE;
        }
    }
    // Hidden first (hiding the active window activates the next one, and restores what a
    // CS_SAVEBITS window covered), then focus, capture and activation leave it.
    if (w->style & WS_VISIBLE) {
        set_window_pos(w, 0, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if ((w = win(h)) == nullptr) {
        return TRUE;
    }
    // Capture may sit on a child, so the whole subtree is checked.
    if (g_capture != 0 && is_descendant(h, g_capture)) {
        g_capture = 0;
    }
    if (g_active == h) {
        activate(pick_next_active(h), WA_ACTIVE);
    }
    if ((w = win(h)) == nullptr) {
        return TRUE;
    }
    if (g_focus != 0 && is_descendant(h, g_focus)) {
        // A dying child hands the focus to its parent; a top-level window leaves it with nobody.
        SetFocus((w->style & WS_CHILD) ? w->parent : 0);
    }
    if (win(h) == nullptr) {
        return TRUE;
    }
    // The whole subtree hears WM_DESTROY before any part of it is freed, so a handler can still
    // reach its child windows.
    send_destroy(h);
    free_window(h);
    geometry_changed();
    return TRUE;
}

// ---- Queries --------------------------------------------------------------------------------

BOOL IsWindow(HWND h) {
    return win(h) != nullptr;
}
BOOL IsWindowVisible(HWND h) {
    return is_visible(win(h));
}
BOOL IsWindowEnabled(HWND h) {
    Window* w = win(h);
    return w != nullptr && !(w->style & WS_DISABLED);
}
BOOL IsIconic(HWND h) {
    Window* w = win(h);
    return w != nullptr && (w->style & WS_MINIMIZE);
}
BOOL IsZoomed(HWND h) {
    Window* w = win(h);
    return w != nullptr && (w->style & WS_MAXIMIZE);
}
BOOL IsChild(HWND parent, HWND h) {
    Window* w = win(h);
    if (w == nullptr || h == parent) {
        // A window is not its own child here, unlike in is_descendant. The climb also ends at the
        // first window without WS_CHILD, so ownership does not count.
        return FALSE;
    }
    while (w != nullptr && (w->style & WS_CHILD)) {
        if (w->parent == parent) {
            return TRUE;
        }
        w = win(w->parent);
    }
    return FALSE;
}

// Returns whether the window was disabled before, not whether the call worked. WM_ENABLE is sent
// only when the state changes.
BOOL EnableWindow(HWND h, BOOL enable) {
    Window* w = win(h);
    if (w == nullptr) {
        return FALSE;
    }
    BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && was_disabled) {
        w->style &= ~WS_DISABLED;
        send(h, WM_ENABLE, TRUE, 0);
    } else if (!enable && !was_disabled) {
        w->style |= WS_DISABLED;
        // Focus leaves the window or any descendant that holds it, so keys no longer reach a
        // disabled window.
        if (g_focus != 0 && is_descendant(h, g_focus)) {
            SetFocus(0);
        }
        if (g_capture == h) {
            g_capture = 0;
        }
        send(h, WM_ENABLE, FALSE, 0);
    }
    return was_disabled;
}

BOOL ShowWindow(HWND h, INT cmd) {
    Window* w = win(h);
    if (w == nullptr) {
        return FALSE;
    }
    // The return value in every branch is the window's own WS_VISIBLE bit from before the call; a
    // hidden ancestor does not affect it.
    BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    UINT flags = SWP_NOMOVE | SWP_NOSIZE;
    switch (cmd) {
    case SW_HIDE:
        if (!was) {
            return FALSE;
        }
        send(h, WM_SHOWWINDOW, FALSE, 0);
        if ((w = win(h)) == nullptr) {
            return was;
        }
        set_window_pos(w, 0, 0, 0, 0, 0, flags | SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
        return was;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        // No icons on this desktop: a minimised window is hidden until restored.
        if (was) {
            send(h, WM_SHOWWINDOW, FALSE, 0);
            if ((w = win(h)) == nullptr) {
                return was;
            }
            set_window_pos(w, 0, 0, 0, 0, 0,
                           flags | SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if ((w = win(h)) != nullptr) {
            // Set after hiding, and kept while the window is hidden; showing it through
            // set_window_pos clears it.
            w->style |= WS_MINIMIZE;
        }
        return was;
    case SW_SHOWMAXIMIZED: {
        if (!(w->style & WS_MAXIMIZE)) {
            w->style |= WS_MAXIMIZE;
            gdi::Rect s = screen_rect();
            int l, t, r, b;
            frame_sizes(w->style, w->exstyle, false, &l, &t, &r, &b);
            if (!was) {
                send(h, WM_SHOWWINDOW, TRUE, 0);
                if ((w = win(h)) == nullptr) {
                    return was;
                }
            }
            // Pushes the frame off the screen so that the caption starts at row 0. A thick-framed
            // window (l = 4, t = 23) on 640 x 480 goes to (-4, -4) with size 648 x 488, which puts
            // the client's bottom edge at 480.
            set_window_pos(w, HWND_TOP, -l, -(t - GetSystemMetrics(SM_CYCAPTION) + 1),
                           s.width() + l + r,
                           s.height() + t - GetSystemMetrics(SM_CYCAPTION) + 1 + b,
                           SWP_SHOWWINDOW | SWP_FRAMECHANGED);
            return was;
        }
        break;
    }
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        flags |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        break;
    default:
        break;
    }
    // Showing keeps the stacking place (children keep the tab order); a top-level window
    // comes to the top by its activation.
    flags |= SWP_NOZORDER;
    if (!was) {
        send(h, WM_SHOWWINDOW, TRUE, 0);
        if ((w = win(h)) == nullptr) {
            return was;
        }
        set_window_pos(w, HWND_TOP, 0, 0, 0, 0, flags | SWP_SHOWWINDOW);
    } else if (!(flags & SWP_NOACTIVATE) && is_top_level(w) && g_active != h) {
        activate(h, WA_ACTIVE);
    }
    return was;
}

BOOL SetWindowPos(HWND h, HWND after, INT x, INT y, INT cx, INT cy, UINT flags) {
    Window* w = win(h);
    if (w == nullptr || h == g_desktop) {
        return FALSE;
    }
    // A window cannot be placed behind itself, so this is treated as a request to keep the order.
    if (after == h) {
        flags |= SWP_NOZORDER;
    }
    if (!(flags & SWP_NOZORDER) && after != HWND_TOP && after != HWND_BOTTOM &&
        after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
        Window* a = win(after);
        // The reference window must share the parent, because the stacking order exists only among
        // siblings.
        if (a == nullptr || a->parent != w->parent) {
            return FALSE;
        }
    }
    return set_window_pos(w, after, x, y, cx, cy, flags);
}

BOOL MoveWindow(HWND h, INT x, INT y, INT cx, INT cy, BOOL repaint) {
    return SetWindowPos(h, 0, x, y, cx, cy,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

void BringWindowToTop(HWND h) {
    Window* w = win(h);
    if (w == nullptr) {
        return;
    }
    // Activation is limited to visible, enabled top-level windows; the restacking below applies to
    // children and hidden windows as well.
    if (is_top_level(w) && !(w->style & WS_DISABLED) && is_visible(w)) {
        activate(h, WA_ACTIVE);
    }
    if ((w = win(h)) != nullptr) {
        set_window_pos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

BOOL CloseWindow(HWND h) {
    // Minimises and does not destroy. TRUE comes back whatever ShowWindow returned.
    return ShowWindow(h, SW_MINIMIZE), TRUE;
}

HWND GetParent(HWND h) {
    Window* w = win(h);
    if (w == nullptr) {
        return 0;
    }
    if (w->style & WS_CHILD) {
        return w->parent;
    }
    // For a window without WS_CHILD the answer is its owner, or 0, even though its internal parent
    // is the desktop.
    return w->owner;
}

HWND SetParent(HWND child, HWND new_parent) {
    Window* w = win(child);
    if (w == nullptr || child == g_desktop) {
        return 0;
    }
    Window* np = new_parent ? win(new_parent) : win(g_desktop);
    // Refuses a new parent inside the child's own subtree, itself included, since the tree would
    // then contain a loop.
    if (np == nullptr || is_descendant(child, np->hwnd)) {
        return 0;
    }
    HWND old = w->parent;
    bool vis = (w->style & WS_VISIBLE) != 0;
    if (vis) {
        // Hidden for the change, so the old place is repaired by the normal hiding path and the
        // new one painted by the normal showing path.
        ShowWindow(child, SW_HIDE);
    }
    if ((w = win(child)) == nullptr) {
        return 0;
    }
    Window* op = win(old);
    // Keeps the position relative to the parent: going from a client origin of (100, 100) to (300,
    // 150) shifts the subtree by (200, 50).
    int dx = np->cr.left - (op ? op->cr.left : 0), dy = np->cr.top - (op ? op->cr.top : 0);
    unlink_window(w);
    w->parent = np->hwnd;
    move_subtree(w, dx, dy);
    link_window(w, HWND_TOP);
    geometry_changed();
    if (vis) {
        ShowWindow(child, SW_SHOWNA);
    }
    return old;
}

HWND GetDesktopWindow() {
    return g_desktop;
}

HWND GetWindow(HWND h, UINT rel) {
    Window* w = win(h);
    if (w == nullptr) {
        return 0;
    }
    // Child lists run from top to bottom, so front is the highest child and GW_HWNDNEXT goes
    // downwards.
    if (rel == GW_CHILD) {
        return w->children.empty() ? 0 : w->children.front();
    }
    if (rel == GW_OWNER) {
        return (w->style & WS_CHILD) ? 0 : w->owner;
    }
    Window* p = win(w->parent);
    // The desktop has no parent, so the sibling relations give 0 for it.
    if (p == nullptr) {
        return 0;
    }
    const auto& v = p->children;
    auto it = std::find(v.begin(), v.end(), h);
    switch (rel) {
    case GW_HWNDFIRST:
        return v.empty() ? 0 : v.front();
    case GW_HWNDLAST:
        return v.empty() ? 0 : v.back();
    case GW_HWNDNEXT:
        return (it == v.end() || it + 1 == v.end()) ? 0 : *(it + 1);
    case GW_HWNDPREV:
        return (it == v.end() || it == v.begin()) ? 0 : *(it - 1);
    default:
        return 0;
    }
}

HWND GetTopWindow(HWND h) {
    return GetWindow(h ? h : g_desktop, GW_CHILD);
}
HWND GetNextWindow(HWND h, UINT flag) {
    return GetWindow(h, flag);
}

HWND FindWindow(LPCSTR cls, LPCSTR title) {
    Window* d = win(g_desktop);
    if (d == nullptr) {
        return 0;
    }
    std::string key;
    if (cls != nullptr) {
        // A class given as an atom becomes text, for example 32770 becomes "#32770", and is
        // compared with both the class name and its atom. Names are compared in upper case.
        key = IS_INTRESOURCE(cls) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(cls))
                                  : upper(cls);
    }
    for (HWND h : d->children) {
        Window* w = win(h);
        if (w == nullptr) {
            continue;
        }
        if (cls != nullptr && upper(w->cls->name) != key &&
            ("#" + std::to_string(w->cls->atom)) != key) {
            continue;
        }
        // The title must match exactly, case included; a null title or class matches anything. The
        // highest match in the stacking order is returned.
        if (title != nullptr && w->text != title) {
            continue;
        }
        return h;
    }
    return 0;
}

static bool enum_children(Window* w, WNDENUMPROC fn, LPARAM lp) {
    // A snapshot, because the callback may create or destroy windows; each handle is checked again
    // before use.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
        Window* cw = win(c);
        if (cw == nullptr) {
            continue;
        }
        // A zero from the callback ends the whole enumeration, not just this branch. Otherwise a
        // child is reported before its own children.
        if (!fn(c, lp)) {
            return false;
        }
        if ((cw = win(c)) != nullptr && !enum_children(cw, fn, lp)) {
            return false;
        }
    }
    return true;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lp) {
    Window* w = win(parent);
    if (w == nullptr || fn == nullptr) {
        return FALSE;
    }
    return enum_children(w, fn, lp) ? TRUE : FALSE;
}

BOOL EnumWindows(WNDENUMPROC fn, LPARAM lp) {
    Window* d = win(g_desktop);
    if (d == nullptr || fn == nullptr) {
        return FALSE;
    }
    std::vector<HWND> tops = d->children;
    for (HWND h : tops) {
        if (win(h) != nullptr && !fn(h, lp)) {
            return FALSE;
        }
    }
    return TRUE;
}

void GetWindowRect(HWND h, RECT* rc) {
    Window* w = win(h);
    // With an unknown handle the caller's rectangle stays as it was.
    if (w != nullptr && rc != nullptr) {
        *rc = to_RECT(w->wr);
    }
}

void GetClientRect(HWND h, RECT* rc) {
    Window* w = win(h);
    if (w != nullptr && rc != nullptr) {
        *rc = RECT{0, 0, static_cast<INT>(w->cr.width()), static_cast<INT>(w->cr.height())};
    }
}

void AdjustWindowRectEx(RECT* rc, DWORD style, BOOL, DWORD exstyle) {
    if (rc == nullptr) {
        return;
    }
    int l, t, r, b;
    // Goes the opposite way to the default client calculation: a 200 x 100 client at 0,0 with
    // WS_CAPTION and WS_THICKFRAME becomes (-4, -23, 204, 104). The menu argument has no effect.
    frame_sizes(style, exstyle, false, &l, &t, &r, &b);
    rc->left = static_cast<INT>(rc->left - l);
    rc->top = static_cast<INT>(rc->top - t);
    rc->right = static_cast<INT>(rc->right + r);
    rc->bottom = static_cast<INT>(rc->bottom + b);
}

void AdjustWindowRect(RECT* rc, DWORD style, BOOL menu) {
    AdjustWindowRectEx(rc, style, menu, 0);
}

// ---- Text -----------------------------------------------------------------------------------

void SetWindowText(HWND h, LPCSTR s) {
    // Sent as a message so that a window procedure can handle its text itself; window_text reads
    // the stored text directly instead.
    send(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s));
}

INT GetWindowText(HWND h, LPSTR buf, INT cch) {
    if (buf == nullptr || cch <= 0) {
        return 0;
    }
    // Ends the buffer first, so it holds an empty string if the window does not answer.
    buf[0] = '\0';
    return static_cast<INT>(
        send(h, WM_GETTEXT, static_cast<WPARAM>(cch), reinterpret_cast<LPARAM>(buf)));
}

INT GetWindowTextLength(HWND h) {
    return static_cast<INT>(send(h, WM_GETTEXTLENGTH, 0, 0));
}

// ---- Window data ----------------------------------------------------------------------------

LONG GetWindowLong(HWND h, INT off) {
    Window* w = win(h);
    if (w == nullptr) {
        return 0;
    }
    // Offsets from 0 up address the class's extra bytes; negative ones name built-in fields. 0 is
    // also the answer on failure, so it cannot be told from a stored 0.
    if (off >= 0) {
        uint32_t v = 0;
        return read_extra(w->extra, off, 4, &v) ? static_cast<LONG>(v) : 0;
    }
    switch (off) {
    case GWL_WNDPROC:
        return ProcToLong(w->proc);
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->exstyle);
    case GWL_ID:
        return w->id;
    case GWW_HINSTANCE:
        return w->instance;
    case GWW_HWNDPARENT:
        return GetParent(h);
    default:
        return 0;
    }
}

LONG SetWindowLong(HWND h, INT off, LONG v) {
    Window* w = win(h);
    if (w == nullptr) {
        return 0;
    }
    // Read before the change, since the old value is the result.
    LONG old = GetWindowLong(h, off);
    if (off >= 0) {
        return write_extra(w->extra, off, 4, static_cast<uint32_t>(v)) ? old : 0;
    }
    switch (off) {
    case GWL_WNDPROC:
        // A value that does not convert to a procedure is refused and the current one stays, so
        // proc is not set to null.
        if (WNDPROC p = LongToProc(v)) {
            w->proc = p;
        } else {
            return 0;
        }
        break;
    case GWL_STYLE: {
        // Visibility changes through ShowWindow only; the frame follows SWP_FRAMECHANGED.
        DWORD keep = w->style & WS_VISIBLE;
        w->style = (static_cast<DWORD>(v) & ~WS_VISIBLE) | keep;
        geometry_changed();
        break;
    }
    case GWL_EXSTYLE:
        w->exstyle = static_cast<DWORD>(v);
        break;
    case GWL_ID:
        w->id = static_cast<WORD>(v);
        break;
    case GWW_HINSTANCE:
        w->instance = static_cast<HINSTANCE>(v);
        break;
    default:
        return 0;
    }
    return old;
}

WORD GetWindowWord(HWND h, INT off) {
    Window* w = win(h);
    if (w == nullptr) {
        return 0;
    }
    if (off >= 0) {
        uint32_t v = 0;
        return read_extra(w->extra, off, 2, &v) ? static_cast<WORD>(v) : 0;
    }
    return static_cast<WORD>(GetWindowLong(h, off));
}

WORD SetWindowWord(HWND h, INT off, WORD v) {
    Window* w = win(h);
    if (w == nullptr) {
        return 0;
    }
    if (off >= 0) {
        WORD old = GetWindowWord(h, off);
        return write_extra(w->extra, off, 2, v) ? old : 0;
    }
    // Handled here because SetWindowLong has no case for it. A child is really moved to the new
    // parent; for other windows only the owner field changes.
    if (off == GWW_HWNDPARENT) {
        WORD old = GetParent(h);
        if (w->style & WS_CHILD) {
            SetParent(h, v);
        } else {
            w->owner = v;
        }
        return old;
    }
    return static_cast<WORD>(SetWindowLong(h, off, v));
}

HINSTANCE GetWindowInstance(HWND h) {
    Window* w = win(h);
    return w ? w->instance : 0;
}

INT GetDlgCtrlID(HWND h) {
    Window* w = win(h);
    return w ? static_cast<INT>(w->id) : 0;
}

// ---- Properties -----------------------------------------------------------------------------

static std::string prop_key(LPCSTR s) {
    if (s == nullptr) {
        return {};
    }
    if (IS_INTRESOURCE(s)) {
        // An atom gets a "#" number form and a name is upper-cased, so lookups ignore case. Null
        // gives an empty key, which the setters refuse.
        return "#" + std::to_string(reinterpret_cast<uintptr_t>(s));
    }
    return upper(s);
}

static Prop* find_prop(Window* w, const std::string& key) {
    for (Prop& p : w->props) {
        if (p.name == key) {
            return &p;
        }
    }
    return nullptr;
}

static void drop_empty_props(Window* w) {
    // One record holds both the HANDLE and the wide value of a name, so it may go only when
    // neither is left.
    w->props.erase(std::remove_if(w->props.begin(), w->props.end(),
                                  [](const Prop& p) { return !p.has_handle && !p.has_value; }),
                   w->props.end());
}

BOOL SetProp(HWND h, LPCSTR name, HANDLE data) {
    Window* w = win(h);
    std::string key = prop_key(name);
    if (w == nullptr || key.empty()) {
        return FALSE;
    }
    Prop* p = find_prop(w, key);
    if (p == nullptr) {
        w->props.push_back(Prop{key, 0, false, 0, false});
        // Taken after push_back, which can move the vector's elements; pointers to props from
        // before it are invalid.
        p = &w->props.back();
    }
    p->handle = data;
    p->has_handle = true;
    return TRUE;
}

HANDLE GetProp(HWND h, LPCSTR name) {
    Window* w = win(h);
    if (w == nullptr) {
        return 0;
    }
    Prop* p = find_prop(w, prop_key(name));
    return (p != nullptr && p->has_handle) ? p->handle : 0;
}

HANDLE RemoveProp(HWND h, LPCSTR name) {
    Window* w = win(h);
    if (w == nullptr) {
        return 0;
    }
    Prop* p = find_prop(w, prop_key(name));
    if (p == nullptr || !p->has_handle) {
        return 0;
    }
    HANDLE v = p->handle;
    // Only the handle half is cleared; a value stored under the same name by set_prop_value
    // survives.
    p->has_handle = false;
    p->handle = 0;
    drop_empty_props(w);
    return v;
}

INT EnumProps(HWND h, PROPENUMPROC fn) {
    Window* w = win(h);
    if (w == nullptr || fn == nullptr) {
        return -1;
    }
    // Copied so that the callback can remove properties, even the one it is being shown.
    std::vector<Prop> copy = w->props;
    // Stays -1 if no HANDLE property exists; otherwise the result is the callback's last answer,
    // and 0 stops the loop.
    INT last = -1;
    for (const Prop& p : copy) {
        if (!p.has_handle) {
            continue;
        }
        last = fn(h, p.name.c_str(), p.handle);
        if (!last) {
            break;
        }
    }
    return last;
}

namespace user {

void set_prop_value(HWND h, const char* name, uintptr_t value) {
    Window* w = win(h);
    std::string key = prop_key(name);
    if (w == nullptr || key.empty()) {
        return;
    }
    Prop* p = find_prop(w, key);
    if (p == nullptr) {
        w->props.push_back(Prop{key, 0, false, 0, false});
        p = &w->props.back();
    }
    // Leaves a handle of the same name alone, as SetProp does with this value.
    p->value = value;
    p->has_value = true;
}

uintptr_t get_prop_value(HWND h, const char* name) {
    Window* w = win(h);
    if (w == nullptr) {
        return 0;
    }
    Prop* p = find_prop(w, prop_key(name));
    return (p != nullptr && p->has_value) ? p->value : 0;
}

uintptr_t remove_prop_value(HWND h, const char* name) {
    Window* w = win(h);
    if (w == nullptr) {
        return 0;
    }
    Prop* p = find_prop(w, prop_key(name));
    if (p == nullptr || !p->has_value) {
        return 0;
    }
    uintptr_t v = p->value;
    p->has_value = false;
    p->value = 0;
    drop_empty_props(w);
    return v;
}

gdi::Rect window_rect(HWND h) {
    Window* w = win(h);
    return w ? w->wr : gdi::Rect();
}

gdi::Rect client_rect_screen(HWND h) {
    Window* w = win(h);
    return w ? w->cr : gdi::Rect();
}

std::string window_text(HWND h) {
    Window* w = win(h);
    return w ? w->text : std::string();
}

} // namespace user

// ---- The desktop ----------------------------------------------------------------------------

namespace user::detail {

static LRESULT desktop_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProc(h, msg, wp, lp);
}

// Builds the root window by hand, because CreateWindowEx needs an existing desktop. Its parent
// stays 0, which is what ends the upward walks in is_visible and is_descendant.
void create_desktop() {
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = desktop_proc;
    // A colour index plus one stands for a system-colour brush, so the background follows
    // COLOR_BACKGROUND.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BACKGROUND + 1);
    wc.lpszClassName = "#32769";
    RegisterClass(&wc);
    Class* cls = find_class("#32769", 0);
    HWND h = allocate_handle();
    auto w = std::make_unique<Window>();
    w->hwnd = h;
    w->cls = cls;
    w->proc = desktop_proc;
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    w->wr = screen_rect();
    w->cr = w->wr;
    w->created = true;
    cls->windows++;
    // Set before the invalidation, so that code reached from there already finds the desktop.
    g_desktop = h;
    g_windows[h] = std::move(w);
    Window* d = win(h);
    invalidate_screen(d, gdi::Region(d->wr), true, true, false);
}

// Drops the windows without sending any message. Handles and cascade start over, so the next
// desktop gets 0x0020 again; create_desktop must run before windows can be created.
void reset_windows() {
    for (auto& [h, w] : g_windows) {
        w->dead = true;
    }
    g_windows.clear();
    g_desktop = 0;
    g_next_handle = kFirstHandle;
    g_cascade = 0;
}

} // namespace user::detail
