// Painting: visible regions, update regions, WM_PAINT and WM_NCPAINT, device contexts,
// saved screen bits (CS_SAVEBITS) and scrolling.
//
// Windows have no backing store. A window's update region is kept in screen coordinates
// and covers its whole window rectangle: the part outside the client asks for WM_NCPAINT,
// the client part for WM_PAINT.
#include <algorithm>
#include <map>

#include "gdi/dc.h"
#include "internal.h"
#include "user/user.h"

namespace user::detail {

namespace {

// make_dc adds the entries, with window 0 for a screen DC. A DC has to leave this table when it is
// released, since ReleaseDC and WindowFromDC go by it.
std::map<HDC, HWND> g_dcs; // DCs handed out by GetDC, GetWindowDC, GetDCEx, BeginPaint
// 0 means no lock. The geometry callback in make_dc reads this, so changing it has no effect on
// existing DCs until geometry_changed is called.
HWND g_locked = 0;         // LockWindowUpdate

// Smaller means higher in the stack. A window missing from its parent's list gets the list's size,
// which ranks it under the listed ones.
int index_in_parent(const Window* w) {
    Window* p = win(w->parent);
    if (p == nullptr) {
        return 0;
    }
    auto it = std::find(p->children.begin(), p->children.end(), w->hwnd);
    return static_cast<int>(it - p->children.begin());
}

// True when a is stacked below b (comparing the top-level windows that hold them).
bool below(const Window* a, const Window* b) {
    Window* ta = top_level_of(const_cast<Window*>(a));
    Window* tb = top_level_of(const_cast<Window*>(b));
    if (ta == nullptr || tb == nullptr) {
        return false;
    }
    // The desktop lies below everything but itself. Windows within the same top-level window count
    // as not below one another, so the comparison further down only sees two different children of
    // the desktop.
    if (ta->hwnd == desktop()) {
        return tb->hwnd != desktop();
    }
    if (ta == tb || tb->hwnd == desktop()) {
        return false;
    }
    return index_in_parent(ta) > index_in_parent(tb);
}

} // namespace

// Works in screen coordinates: start from the window or client rectangle on the screen, cut it to
// the client areas of the ancestors, take away what lies above, then the children if asked. An
// invisible window or ancestor gives an empty region.
gdi::Region vis_region(const Window* w, bool client, bool clip_children) {
    if (w == nullptr || !is_visible(w)) {
        return {};
    }
    gdi::Region v((client ? w->cr : w->wr).intersect(screen_rect()));
    for (Window* p = win(w->parent); p != nullptr; p = win(p->parent)) {
        v.intersect(p->cr);
    }
    const Window* c = w;
    while (c->parent != 0 && !v.empty()) {
        Window* p = win(c->parent);
        if (p == nullptr) {
            break;
        }
        // Top-level windows give way to those above them whatever their style; deeper down only a
        // window with WS_CLIPSIBLINGS does. The test is repeated for each ancestor, since
        // something covering the parent covers the child too.
        bool clip = p->hwnd == desktop() || (c->style & WS_CLIPSIBLINGS);
        if (clip) {
            for (HWND s : p->children) {
                // The list runs top first, so stopping at the window itself leaves out the
                // siblings below it. With A above B, B loses A's rectangle and A loses nothing.
                if (s == c->hwnd) {
                    break;
                }
                Window* sw = win(s);
                if (sw != nullptr && (sw->style & WS_VISIBLE)) {
                    v.subtract(sw->wr);
                }
            }
        }
        c = p;
    }
    if (clip_children) {
        for (HWND ch : w->children) {
            Window* cw = win(ch);
            if (cw != nullptr && (cw->style & WS_VISIBLE)) {
                v.subtract(cw->wr);
            }
        }
    }
    return v;
}

// Saved bits show what was under a window when it appeared, so a change below makes them stale.
// Once they are dropped, restore_bits returns its whole region for repainting.
void discard_bits_over(const gdi::Rect& area, const Window* except) {
    if (area.empty()) {
        return;
    }
    for_each_window([&](Window* s) {
        if (!s->has_bits || s == except || !s->bits_rect.intersects(area)) {
            return;
        }
        // A change inside the saving window itself, or in a window that is not below it, does not
        // alter the pixels underneath, so the bits stay. With except null no such test applies and
        // overlap alone is enough.
        if (except != nullptr && (is_descendant(s->hwnd, except->hwnd) || !below(except, s))) {
            return;
        }
        s->has_bits = false;
        s->bits.clear();
    });
}

void invalidate_screen(Window* w, const gdi::Region& rgn, bool erase, bool frame, bool children) {
    if (w == nullptr || !is_visible(w)) {
        return;
    }
    gdi::Region area = rgn;
    // Without frame only the client area is taken, so no WM_NCPAINT results from it. The erase
    // flag set below belongs to the whole update region: once set, it also covers parts
    // invalidated earlier without erase.
    area.intersect(frame ? w->wr : w->cr);
    if (!area.empty()) {
        w->update.unite(area);
        if (erase) {
            w->erase = true;
        }
        // The bounding box is used, so bits may be dropped for an area between the parts of the
        // region. That costs a repaint but cannot leave stale pixels.
        discard_bits_over(area.bounds(), w);
    }
    bool recurse = children;
    if (recurse) {
        gdi::Region inner = rgn;
        // Children can show only inside the parent's client area, so the region is cut to it
        // before it goes down.
        inner.intersect(w->cr);
        if (inner.empty()) {
            return;
        }
        std::vector<HWND> kids = w->children;
        for (HWND c : kids) {
            invalidate_screen(win(c), inner, erase, frame, children);
        }
    }
}

// Children follow when asked, or by default when the parent does not clip them.
static void invalidate_default(Window* w, const gdi::Region& rgn, bool erase, bool frame) {
    if (w == nullptr || !is_visible(w)) {
        return;
    }
    invalidate_screen(w, rgn, erase, frame, false);
    // WS_CLIPCHILDREN is checked afresh at each level, so the region stops at the first window
    // that clips its children and its descendants are left alone.
    if (!(w->style & WS_CLIPCHILDREN)) {
        gdi::Region inner = rgn;
        inner.intersect(w->cr);
        if (!inner.empty()) {
            std::vector<HWND> kids = w->children;
            for (HWND c : kids) {
                invalidate_default(win(c), inner, erase, frame);
            }
        }
    }
}

// internal_paint is not touched, so a window with that flag still gets WM_PAINT after its region
// is emptied. The erase flag goes only when nothing is left, because the remaining area may still
// need it.
void validate_screen(Window* w, const gdi::Region& rgn, bool children) {
    if (w == nullptr) {
        return;
    }
    w->update.subtract(rgn);
    if (w->update.empty()) {
        w->erase = false;
    }
    if (children) {
        for (HWND c : w->children) {
            validate_screen(win(c), rgn, children);
        }
    }
}

void reinvalidate_children(Window* w, const gdi::Region& rgn) {
    for (HWND c : w->children) {
        Window* cw = win(c);
        if (cw == nullptr || !is_visible(cw)) {
            continue;
        }
        // The part is cut to the child's whole window, frame included, as the parent's painting
        // may have covered that as well. The child is marked for erasing for the same reason.
        gdi::Region part = rgn;
        part.intersect(cw->wr);
        if (part.empty()) {
            continue;
        }
        cw->update.unite(part);
        cw->erase = true;
        if (!(cw->style & WS_CLIPCHILDREN)) {
            reinvalidate_children(cw, part);
        }
    }
}

void expose(const gdi::Region& rgn) {
    if (rgn.empty()) {
        return;
    }
    for_each_window([&](Window* w) {
        if (!is_visible(w)) {
            return;
        }
        // Taking the visible region first keeps covered parts out. Where windows do not clip their
        // children, parent and child both receive the shared area and are painted in turn.
        gdi::Region part = vis_region(w, false, (w->style & WS_CLIPCHILDREN) != 0);
        part.intersect(rgn);
        if (!part.empty()) {
            w->update.unite(part);
            w->erase = true;
        }
    });
}

// Copies whatever the screen shows at this moment, so it has to run before the window draws
// itself. State from an earlier save is cleared first, and a window wholly off the screen is left
// without bits.
void save_bits(Window* w) {
    w->bits_rect = w->wr.intersect(screen_rect());
    w->bits.clear();
    w->has_bits = false;
    if (w->bits_rect.empty()) {
        return;
    }
    gdi::save_screen(w->bits_rect, &w->bits);
    w->has_bits = true;
}

// Writes the saved pixels back and returns the rest of rgn, which the caller still has to get
// painted. The bits serve once: they are dropped afterwards even if rgn covered only a part of
// them.
gdi::Region restore_bits(Window* w, const gdi::Region& rgn) {
    if (!w->has_bits) {
        return rgn;
    }
    gdi::Region done = rgn;
    done.intersect(w->bits_rect);
    const gdi::Rect& br = w->bits_rect;
    for (const gdi::Rect& r : done) {
        // Row by row from the saved block into this rectangle.
        std::vector<uint32_t> part(static_cast<size_t>(r.width()) * r.height());
        for (int y = r.top; y < r.bottom; ++y) {
            // Rows in the saved block are as wide as bits_rect. With bits_rect starting at (100,
            // 50) and 40 wide, the pixel at x = 110, y = 52 is entry 2 * 40 + 10 = 90.
            const uint32_t* src =
                w->bits.data() + static_cast<size_t>(y - br.top) * br.width() + (r.left - br.left);
            std::copy(src, src + r.width(),
                      part.data() + static_cast<size_t>(y - r.top) * r.width());
        }
        gdi::restore_screen(r, part.data());
    }
    w->has_bits = false;
    w->bits.clear();
    return rgn - done;
}

void geometry_changed() {
    // Needed after windows move, change order or are locked; otherwise DCs already handed out
    // would go on drawing with their old origin and visible region.
    gdi::invalidate_geometry();
}

void forget_window_dcs(HWND hwnd) {
    for (auto it = g_dcs.begin(); it != g_dcs.end();) {
        if (it->second == hwnd) {
            gdi::release_dc(it->first);
            // erase returns the following entry, which keeps the walk valid while entries are
            // removed.
            it = g_dcs.erase(it);
        } else {
            ++it;
        }
    }
    // A lock left on a vanished window would make LockWindowUpdate refuse other windows.
    if (g_locked == hwnd) {
        g_locked = 0;
    }
}

static HDC make_dc(HWND hwnd, bool window_area, bool clip_children, const gdi::Region* clip,
                   bool exclude) {
    HDC dc;
    if (hwnd == 0) {
        // The screen DC has a fixed region: no window clips it and no callback is needed.
        dc = gdi::create_screen_dc(0, 0, gdi::Region(screen_rect()));
    } else {
        // The callback can run long after this call, so it copies the clip region, which callers
        // keep in local variables. It also keeps the handle, not the Window pointer, and gives an
        // empty geometry once the window is gone.
        dc = gdi::create_screen_dc([hwnd, window_area, clip_children, has_clip = clip != nullptr,
                                    c = clip ? *clip : gdi::Region(), exclude]() {
            gdi::DcGeometry g;
            Window* w = win(hwnd);
            if (w == nullptr) {
                return g;
            }
            g.origin_x = window_area ? w->wr.left : w->cr.left;
            g.origin_y = window_area ? w->wr.top : w->cr.top;
            g.visible = vis_region(w, !window_area, clip_children);
            if (has_clip) {
                if (exclude) {
                    g.visible.subtract(c);
                } else {
                    g.visible.intersect(c);
                }
            }
            // Under a lock the DC stays valid but has nothing visible, so drawing through it is
            // lost. LockWindowUpdate makes up for this by invalidating the window when it unlocks.
            if (g_locked != 0 && is_descendant(g_locked, hwnd)) {
                g.visible.clear();
            }
            return g;
        });
    }
    if (dc != 0) {
        g_dcs[dc] = hwnd;
        gdi::set_dc_tag(dc, hwnd);
    }
    return dc;
}

// Drawing through a DC of a window below a CS_SAVEBITS window spoils its saved bits.
static void note_drawing(HWND hwnd) {
    Window* w = win(hwnd);
    if (w == nullptr) {
        return;
    }
    // Runs when a DC is handed out, whether or not anything is drawn with it, since later drawing
    // is not reported here. The area is cut to the ancestors' client areas but not to siblings, so
    // it may be larger than what really shows.
    gdi::Rect r = w->wr;
    for (Window* p = win(w->parent); p != nullptr; p = win(p->parent)) {
        r = r.intersect(p->cr);
    }
    discard_bits_over(r, w);
}

bool any_paint_pending() {
    bool found = false;
    for_each_window([&](Window* w) {
        // An update that touches only the frame counts too, although find_paint_window may settle
        // it with WM_NCPAINT and then return 0.
        if (!found && is_visible(w) && (!w->update.empty() || w->internal_paint)) {
            found = true;
        }
    });
    return found;
}

static void send_ncpaint(Window* w) {
    // Splits off the part outside the client. For a window (0, 0, 100, 100) with client (4, 24,
    // 96, 96) that is wholly invalid, nc is the ring around the client and the update region
    // shrinks to the client rectangle.
    gdi::Region nc = w->update - gdi::Region(w->cr);
    if (nc.empty()) {
        return;
    }
    // The frame part is removed before the send, so a nested call does not send it again. The
    // handler can destroy the window, so callers must look w up again afterwards.
    w->update.intersect(w->cr);
    HWND h = w->hwnd;
    HRGN rgn = gdi::create_region(nc);
    // The value 1 stands for the whole frame and is used when no region could be made. The region
    // is in screen coordinates and stays owned by this function, which deletes it after the send.
    send(h, WM_NCPAINT, rgn ? rgn : 1, 0);
    if (rgn) {
        DeleteObject(rgn);
    }
}

HWND find_paint_window(HWND filter) {
    HWND found = 0;
    for_each_window([&](Window* w) {
        if (found != 0 || !is_visible(w)) {
            return;
        }
        if (w->update.empty() && !w->internal_paint) {
            return;
        }
        // A filter limits the search to one window's tree, but the walk order stays the same:
        // parents before their children and higher windows first.
        if (filter != 0 && !is_descendant(filter, w->hwnd)) {
            return;
        }
        // BeginPaint sets this flag while WM_ERASEBKGND is handled. A handler that fetches
        // messages at that time must not be given WM_PAINT for the same window.
        if (w->painting) {
            return;
        }
        HWND h = w->hwnd;
        send_ncpaint(w);
        if ((w = win(h)) == nullptr) {
            return;
        }
        w->update.intersect(w->cr);
        // Only the frame was due, and it has been painted, so the search goes on. A window that is
        // found keeps its update region: WM_PAINT stays due until BeginPaint or a validation
        // removes it.
        if (w->update.empty() && !w->internal_paint) {
            w->erase = false;
            return;
        }
        found = h;
    });
    return found;
}

void paint_now(Window* w) {
    if (w == nullptr || !is_visible(w) || w->painting) {
        return;
    }
    HWND h = w->hwnd;
    send_ncpaint(w);
    if ((w = win(h)) == nullptr) {
        return;
    }
    // Sent straight to the window procedure without the queue, and only once. If the handler does
    // not validate, the region stays pending. internal_paint brings the message even with an empty
    // region.
    if (!w->update.empty() || w->internal_paint) {
        send(h, WM_PAINT, 0, 0);
    }
}

static void update_tree(Window* w) {
    if (w == nullptr) {
        return;
    }
    HWND h = w->hwnd;
    paint_now(w);
    if ((w = win(h)) == nullptr) {
        return;
    }
    // The parent is painted first so that it cannot cover finished children. Paint handlers may
    // create or destroy windows, so the list is copied and each handle looked up when its turn
    // comes.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
        update_tree(win(c));
    }
}

// Erases the client part of the update region now (WM_ERASEBKGND through a DC clipped to it).
static void erase_now(Window* w) {
    if (!w->erase) {
        return;
    }
    gdi::Region u = w->update;
    u.intersect(w->cr);
    // Cleared before the send, so BeginPaint will not erase the same area again. The update region
    // itself stays, and WM_PAINT still follows.
    w->erase = false;
    if (u.empty()) {
        return;
    }
    HWND h = w->hwnd;
    HDC dc = make_dc(h, false, (w->style & WS_CLIPCHILDREN) != 0, &u, false);
    if (dc == 0) {
        return;
    }
    send(h, WM_ERASEBKGND, dc, 0);
    g_dcs.erase(dc);
    gdi::release_dc(dc);
}

// A region handle takes precedence over a rectangle, and with neither the whole client area is
// meant. A handle that names no region gives an empty result, not the whole client. With the
// client at (104, 124), the rectangle (0, 0, 10, 10) becomes (104, 124, 114, 134).
static gdi::Region client_to_screen_region(Window* w, const RECT* rc, HRGN rgn) {
    gdi::Region r;
    if (rgn != 0) {
        if (gdi::Region* src = gdi::region_of(rgn)) {
            r = *src;
            r.offset(w->cr.left, w->cr.top);
        }
    } else if (rc != nullptr) {
        r = gdi::Region(to_rect(*rc).offset(w->cr.left, w->cr.top));
    } else {
        r = gdi::Region(w->cr);
    }
    return r;
}

void draw_nonclient(Window* w);

} // namespace user::detail

using namespace user::detail;

// ---- Update regions -------------------------------------------------------------------------

BOOL RedrawWindow(HWND h, const RECT* rc, HRGN rgn, UINT flags) {
    // A zero handle stands for the desktop. The flags are handled in a fixed order: invalidate,
    // validate, then update, so one call can mark an area and have it painted at once.
    Window* w = win(h ? h : desktop());
    if (w == nullptr) {
        return FALSE;
    }
    gdi::Region area = client_to_screen_region(w, rc, rgn);
    if (rc == nullptr && rgn == 0 && (flags & RDW_FRAME)) {
        // The default area is only the client, so it is widened to let RDW_FRAME reach the frame.
        area = gdi::Region(w->wr);
    }
    bool all = (flags & RDW_ALLCHILDREN) != 0;
    bool none = (flags & RDW_NOCHILDREN) != 0;
    if (flags & RDW_INVALIDATE) {
        bool erase = (flags & RDW_ERASE) != 0;
        bool frame = (flags & RDW_FRAME) != 0;
        if (all) {
            invalidate_screen(w, area, erase, frame, true);
        } else if (none) {
            invalidate_screen(w, area, erase, frame, false);
        } else {
            invalidate_default(w, area, erase, frame);
        }
    }
    if (flags & RDW_INTERNALPAINT) {
        w->internal_paint = true;
    }
    if (flags & RDW_VALIDATE) {
        // Validating without a rectangle or region clears the frame part too, unless RDW_NOFRAME
        // keeps it pending.
        if (!(flags & RDW_NOFRAME) && rc == nullptr && rgn == 0) {
            area = gdi::Region(w->wr);
        }
        // RDW_ALLCHILDREN reaches the children whatever the style; RDW_NOCHILDREN holds them back
        // unless both flags are given. With neither, WS_CLIPCHILDREN decides, as it does for
        // invalidating.
        validate_screen(w, area, all || (!none && !(w->style & WS_CLIPCHILDREN)));
    }
    if (flags & RDW_NOERASE) {
        w->erase = false;
    }
    if (flags & RDW_NOINTERNALPAINT) {
        w->internal_paint = false;
    }
    if (flags & RDW_UPDATENOW) {
        if (none) {
            paint_now(w);
        } else {
            update_tree(w);
        }
    } else if (flags & RDW_ERASENOW) {
        // Paints the frame and erases this one window, leaving WM_PAINT pending. The handle is
        // saved because WM_NCPAINT can destroy the window.
        HWND hw = w->hwnd;
        send_ncpaint(w);
        if ((w = win(hw)) != nullptr) {
            erase_now(w);
        }
    }
    return TRUE;
}

void InvalidateRect(HWND h, const RECT* rc, BOOL erase) {
    if (h == 0) {
        // Every window.
        Window* d = win(desktop());
        if (d != nullptr) {
            // The caller's erase argument is not used here: the whole screen is invalidated with
            // erase, frames and children.
            invalidate_screen(d, gdi::Region(screen_rect()), true, true, true);
        }
        return;
    }
    RedrawWindow(h, rc, 0, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

void InvalidateRgn(HWND h, HRGN rgn, BOOL erase) {
    if (h == 0) {
        InvalidateRect(0, nullptr, erase);
        return;
    }
    if (rgn != 0 && gdi::region_of(rgn) == nullptr) {
        return;
    }
    RedrawWindow(h, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

void ValidateRect(HWND h, const RECT* rc) {
    // With no rectangle the frame part is validated as well, because RDW_NOFRAME is not passed.
    // Children keep their pending updates.
    RedrawWindow(h, rc, 0, RDW_VALIDATE | RDW_NOCHILDREN);
}

void ValidateRgn(HWND h, HRGN rgn) {
    if (rgn != 0 && gdi::region_of(rgn) == nullptr) {
        return;
    }
    RedrawWindow(h, nullptr, rgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

void UpdateWindow(HWND h) {
    Window* w = win(h);
    if (w != nullptr) {
        // Covers the window's whole tree, where paint_now handles a single window.
        update_tree(w);
    }
}

BOOL GetUpdateRect(HWND h, RECT* rc, BOOL erase) {
    Window* w = win(h);
    if (w == nullptr) {
        return FALSE;
    }
    // The answer comes from this copy, so an erase further down, whose handler may change the
    // region or destroy the window, does not affect what is returned. The update region is not
    // cleared by asking for it.
    gdi::Region u = w->update;
    u.intersect(w->cr);
    if (rc != nullptr) {
        *rc = u.empty() ? RECT{0, 0, 0, 0} : to_RECT(u.bounds().offset(-w->cr.left, -w->cr.top));
    }
    if (erase && !u.empty()) {
        erase_now(w);
    }
    return u.empty() ? FALSE : TRUE;
}

INT GetUpdateRgn(HWND h, HRGN rgn, BOOL erase) {
    Window* w = win(h);
    gdi::Region* out = gdi::region_of(rgn);
    if (w == nullptr || out == nullptr) {
        return ERROR;
    }
    gdi::Region u = w->update;
    u.intersect(w->cr);
    // The program gets client coordinates, while the update region itself stays in screen
    // coordinates.
    u.offset(-w->cr.left, -w->cr.top);
    *out = u;
    if (erase && !u.empty()) {
        erase_now(w);
    }
    return u.empty() ? NULLREGION : (u.is_rect() ? SIMPLEREGION : COMPLEXREGION);
}

INT ExcludeUpdateRgn(HDC hdc, HWND h) {
    Window* w = win(h);
    if (w == nullptr) {
        return ERROR;
    }
    gdi::Region u = w->update;
    u.intersect(w->cr);
    u.offset(-w->cr.left, -w->cr.top);
    // Stays as it is when no client update is pending, since the loop then does not run. Otherwise
    // the result of the last exclusion describes the clip after all rectangles are out.
    INT result = NULLREGION;
    for (const gdi::Rect& r : u) {
        result = ExcludeClipRect(hdc, static_cast<INT>(r.left), static_cast<INT>(r.top),
                                 static_cast<INT>(r.right), static_cast<INT>(r.bottom));
    }
    return result;
}

BOOL LockWindowUpdate(HWND h) {
    // One window can be locked at a time. Locking the same one again succeeds, and a different one
    // is refused until the lock is lifted with 0.
    if (h != 0 && g_locked != 0 && g_locked != h) {
        return FALSE;
    }
    HWND old = g_locked;
    g_locked = h;
    geometry_changed();
    if (h == 0 && old != 0) {
        if (Window* w = win(old)) {
            // Drawing done during the lock was clipped away, so the whole window is painted again
            // with its frame and children.
            invalidate_screen(w, gdi::Region(w->wr), true, true, true);
        }
    }
    return TRUE;
}

// ---- BeginPaint / EndPaint ------------------------------------------------------------------

HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
    Window* w = win(h);
    if (w == nullptr || ps == nullptr) {
        return 0;
    }
    *ps = PAINTSTRUCT{};
    // The caret comes off the screen before painting starts; EndPaint brings it back.
    caret_hide_for_paint(h);
    send_ncpaint(w);
    if ((w = win(h)) == nullptr) {
        return 0;
    }
    // The region and the erase flag are copied and then cleared before any background message goes
    // out. What is invalidated while the window erases or paints therefore counts as a new update
    // and is not lost.
    gdi::Region u = w->update;
    u.intersect(w->cr);
    bool erase = w->erase;
    w->update.clear();
    w->erase = false;
    w->internal_paint = false;
    if (!(w->style & WS_CLIPCHILDREN)) {
        // This paint covers the children under it; one that painted already (a focus change
        // can paint it at once, before its parent) must paint again on top.
        reinvalidate_children(w, u);
    }
    // The copied region becomes the DC's clip, so the program may draw its whole client area and
    // only the invalid part changes.
    HDC dc = make_dc(h, false, (w->style & WS_CLIPCHILDREN) != 0, &u, false);
    note_drawing(h);
    ps->hdc = dc;
    ps->rcPaint =
        u.empty() ? RECT{0, 0, 0, 0} : to_RECT(u.bounds().offset(-w->cr.left, -w->cr.top));
    ps->fErase = FALSE;
    if (erase && dc != 0 && !u.empty()) {
        // Keeps find_paint_window and paint_now away from this window while its handler runs. The
        // window may be gone when the send returns, so the flag is reset only after a fresh
        // lookup.
        w->painting = true;
        LRESULT erased = send(h, WM_ERASEBKGND, dc, 0);
        if ((w = win(h)) != nullptr) {
            w->painting = false;
        }
        // TRUE tells the program that the background was not erased and that it has to do so
        // itself.
        ps->fErase = erased ? FALSE : TRUE;
    }
    return dc;
}

void EndPaint(HWND h, const PAINTSTRUCT* ps) {
    if (ps != nullptr && ps->hdc != 0) {
        ReleaseDC(h, ps->hdc);
    }
    // Runs even when there is no DC to release, so the hiding in BeginPaint gets its counterpart.
    caret_show_after_paint(h);
}

// ---- Device contexts ------------------------------------------------------------------------

HDC GetDC(HWND h) {
    if (h == 0) {
        return make_dc(0, false, false, nullptr, false);
    }
    Window* w = win(h);
    if (w == nullptr) {
        return 0;
    }
    note_drawing(h);
    return make_dc(h, false, (w->style & WS_CLIPCHILDREN) != 0, nullptr, false);
}

HDC GetWindowDC(HWND h) {
    if (h == 0) {
        return GetDC(0);
    }
    Window* w = win(h);
    if (w == nullptr) {
        return 0;
    }
    note_drawing(h);
    return make_dc(h, true, (w->style & WS_CLIPCHILDREN) != 0, nullptr, false);
}

HDC GetDCEx(HWND h, HRGN clip, DWORD flags) {
    if (h == 0) {
        return GetDC(0);
    }
    Window* w = win(h);
    if (w == nullptr) {
        return 0;
    }
    bool window_area = (flags & DCX_WINDOW) != 0;
    // With DCX_USESTYLE the window's own style decides and the DCX_CLIPCHILDREN flag is not looked
    // at.
    bool clip_children = (flags & DCX_USESTYLE) ? (w->style & WS_CLIPCHILDREN) != 0
                                                : (flags & DCX_CLIPCHILDREN) != 0;
    gdi::Region r;
    const gdi::Region* rp = nullptr;
    bool exclude = false;
    if ((flags & (DCX_EXCLUDERGN | DCX_INTERSECTRGN)) && gdi::region_of(clip) != nullptr) {
        // The caller's region is copied and stays unchanged. It is relative to the DC's origin and
        // moves to the screen: for a window DC at (100, 50), (0, 0, 10, 10) becomes (100, 50, 110,
        // 60). If both region flags are given, the region is excluded.
        r = *gdi::region_of(clip);
        r.offset(window_area ? w->wr.left : w->cr.left, window_area ? w->wr.top : w->cr.top);
        rp = &r;
        exclude = (flags & DCX_EXCLUDERGN) != 0;
    }
    note_drawing(h);
    return make_dc(h, window_area, clip_children, rp, exclude);
}

INT ReleaseDC(HWND, HDC hdc) {
    // The table alone decides and the window argument is ignored. A DC that is not listed is left
    // alone and gives 0.
    auto it = g_dcs.find(hdc);
    if (it == g_dcs.end()) {
        return 0;
    }
    g_dcs.erase(it);
    gdi::release_dc(hdc);
    return 1;
}

HWND WindowFromDC(HDC hdc) {
    auto it = g_dcs.find(hdc);
    // A screen DC is listed with window 0, so it gives the same answer as an unknown one.
    return it == g_dcs.end() ? 0 : it->second;
}

// ---- Scrolling ------------------------------------------------------------------------------

INT ScrollWindowEx(HWND h, INT dx, INT dy, const RECT* prcScroll, const RECT* prcClip,
                   HRGN hrgnUpdate, RECT* prcUpdate, UINT flags) {
    Window* w = win(h);
    if (w == nullptr) {
        return ERROR;
    }
    // A copy in screen coordinates that stays usable after the sends below, when w may have to be
    // looked up again.
    gdi::Rect client = w->cr;
    gdi::Rect src =
        prcScroll ? to_rect(*prcScroll).offset(client.left, client.top).intersect(client) : client;
    gdi::Rect clip =
        prcClip ? to_rect(*prcClip).offset(client.left, client.top).intersect(client) : client;
    gdi::Region vis = vis_region(w, true, (w->style & WS_CLIPCHILDREN) != 0);
    caret_hide_for_paint(h);

    // Destination pixels that receive a visible source pixel.
    gdi::Region src_vis = vis;
    // A covered source pixel belongs to some other window, so only visible ones may be copied; the
    // rest of the destination is repainted. If the client has rows 0 to 99 and dy = -10, moved is
    // rows 0 to 89.
    src_vis.intersect(src);
    src_vis.intersect(clip);
    gdi::Region moved = src_vis;
    moved.offset(dx, dy);
    moved.intersect(vis);
    moved.intersect(clip);
    if (!moved.empty() && (dx != 0 || dy != 0)) {
        gdi::scroll_screen(src, dx, dy, moved);
    }
    note_drawing(h);

    // What is left to paint: the destination area that got nothing.
    gdi::Region dest_area(src.offset(dx, dy).intersect(clip));
    // The source area counts as well, because the strip the pixels have left must be filled. In
    // the example of rows 0 to 99 and dy = -10, this leaves rows 90 to 99 to paint.
    dest_area.unite(gdi::Region(src.intersect(clip)));
    dest_area.intersect(vis);
    gdi::Region update = dest_area - moved;

    // A pending update moves with the pixels.
    gdi::Region pending = w->update;
    pending.intersect(src);
    if (!pending.empty()) {
        w->update.subtract(pending);
        pending.offset(dx, dy);
        pending.intersect(clip);
        w->update.unite(pending);
    }

    if (flags & SW_SCROLLCHILDREN) {
        std::vector<HWND> kids = w->children;
        for (HWND c : kids) {
            Window* cw = win(c);
            // Without a scroll rectangle all children move; with one, only those that touch it.
            // The null test covers a child destroyed by an earlier WM_MOVE handler.
            if (cw == nullptr || (prcScroll != nullptr && !cw->wr.intersects(src))) {
                continue;
            }
            move_subtree(cw, dx, dy);
            send(c, WM_MOVE, 0,
                 MAKELPARAM(static_cast<WORD>(cw->cr.left - client.left),
                            static_cast<WORD>(cw->cr.top - client.top)));
            if ((cw = win(c)) != nullptr && is_visible(cw)) {
                invalidate_screen(cw, gdi::Region(cw->wr), true, true, true);
            }
        }
        // Called once the children have moved, so their DCs pick up the new origins. The handlers
        // may also have destroyed this window, hence the lookup that follows.
        geometry_changed();
        if ((w = win(h)) == nullptr) {
            return ERROR;
        }
    }

    if (flags & SW_INVALIDATE) {
        invalidate_screen(w, update, (flags & SW_ERASE) != 0, false, false);
        // Children that are not clipped away shared the scrolled pixels, so the uncovered area is
        // marked in them too. Without SW_INVALIDATE the area is only reported to the caller.
        if (!(w->style & WS_CLIPCHILDREN)) {
            for (HWND c : w->children) {
                invalidate_screen(win(c), update, (flags & SW_ERASE) != 0, false, true);
            }
        }
    }
    gdi::Region local = update;
    local.offset(-client.left, -client.top);
    if (gdi::Region* out = gdi::region_of(hrgnUpdate)) {
        *out = local;
    }
    if (prcUpdate != nullptr) {
        *prcUpdate = local.empty() ? RECT{0, 0, 0, 0} : to_RECT(local.bounds());
    }
    caret_show_after_paint(h);
    return local.empty() ? NULLREGION : (local.is_rect() ? SIMPLEREGION : COMPLEXREGION);
}

void ScrollWindow(HWND h, INT dx, INT dy, const RECT* lprcScroll, const RECT* lprcClip) {
    // The whole client takes its children along, while a given rectangle moves pixels only. The
    // uncovered area is marked for erasing in both cases.
    ScrollWindowEx(h, dx, dy, lprcScroll, lprcClip, 0, nullptr,
                   SW_INVALIDATE | SW_ERASE | (lprcScroll == nullptr ? SW_SCROLLCHILDREN : 0));
}

namespace user {

gdi::Region visible_region(HWND h, bool client, bool clip_children) {
    return vis_region(win(h), client, clip_children);
}

} // namespace user

namespace user::detail {
void reset_painting() {
    for (auto& [dc, h] : g_dcs) {
        // The table is emptied only after the loop, so the walk is not disturbed. Clearing the
        // lock as well keeps a handle from before the reset from affecting later windows.
        gdi::release_dc(dc);
    }
    g_dcs.clear();
    g_locked = 0;
}
} // namespace user::detail
