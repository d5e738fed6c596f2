// Region objects (HRGN) and the clip region of a DC.
#include <algorithm>

#include "gdi/objects.h"

using namespace gdi;

namespace {

// Stands for "no clip region" when a clip operation needs something to cut from.
const Rect kEverything(-32768, -32768, 32768, 32768);

// Emptiness is tested first, so is_rect only has to tell one rectangle from several.
INT complexity(const Region& r) {
    return r.empty() ? NULLREGION : (r.is_rect() ? SIMPLEREGION : COMPLEXREGION);
}

// Measures the region dc_clip returns instead of state.clip, so there is an answer even when no
// clip region is selected.
INT clip_result(DcObj* dc) {
    return complexity(dc_clip(dc));
}

// Logical rectangle -> device coordinates (the clip region's coordinates).
Rect to_device(DcObj* dc, int l, int t, int r, int b) {
    // Device = logical - window origin + viewport origin: with origins 10 and 3, logical 15
    // becomes 8. Corners may come in either order.
    int dx = dc->state.vp_org_x - dc->state.win_org_x;
    int dy = dc->state.vp_org_y - dc->state.win_org_y;
    Rect q(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
    return q.offset(dx, dy);
}

// Works on a copy because offset moves a region in place and the caller's region object must keep
// its coordinates.
Region logical_region(DcObj* dc, const Region& r) {
    Region out = r;
    out.offset(dc_off_x(dc), dc_off_y(dc));
    return out;
}

// The rectangles reach fill_brush already shifted by the DC's offsets, so callers pass regions in
// logical coordinates.
void fill_region(DcObj* dc, const Region& r, HBRUSH brush, uint8_t rop) {
    for (const Rect& q : logical_region(dc, r)) {
        fill_brush(dc, q, brush, rop);
    }
}

} // namespace

namespace gdi {

// The pointer leads into the region object itself: writes through it change what the handle means,
// and it must not be kept past the object's deletion.
Region* region_of(HRGN h) {
    RegionObj* r = region_obj(h);
    return r ? &r->region : nullptr;
}

// Stores a copy of r in a new object and hands ownership to the object table.
HRGN create_region(const Region& r) {
    auto o = std::make_unique<RegionObj>();
    o->region = r;
    return add_object(std::move(o));
}

} // namespace gdi

HRGN CreateRectRgn(INT l, INT t, INT r, INT b) {
    return create_region(Region(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)));
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
    return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : 0;
}

// The destination must be an existing region, since its contents are replaced and no handle is
// created. src2 is required unless the mode is RGN_COPY.
INT CombineRgn(HRGN dest, HRGN src1, HRGN src2, INT mode) {
    Region* d = region_of(dest);
    Region* a = region_of(src1);
    Region* b = region_of(src2);
    if (!d || !a || (mode != RGN_COPY && !b)) {
        return ERROR;
    }
    switch (mode) {
    case RGN_AND:
        *d = *a & *b;
        break;
    case RGN_OR:
        *d = *a | *b;
        break;
    case RGN_XOR:
        *d = *a ^ *b;
        break;
    case RGN_DIFF:
        *d = *a - *b;
        break;
    case RGN_COPY:
        *d = *a;
        break;
    default:
        // An unknown mode leaves the destination as it was.
        return ERROR;
    }
    return complexity(*d);
}

// Reuses the region object, so the handle stays valid; a handle that is not a region is ignored.
void SetRectRgn(HRGN h, INT l, INT t, INT r, INT b) {
    if (Region* rg = region_of(h)) {
        rg->set_rect(Rect(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)));
    }
}

INT OffsetRgn(HRGN h, INT dx, INT dy) {
    Region* rg = region_of(h);
    if (!rg) {
        return ERROR;
    }
    rg->offset(dx, dy);
    return complexity(*rg);
}

BOOL PtInRegion(HRGN h, INT x, INT y) {
    Region* rg = region_of(h);
    return rg && rg->contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN h, const RECT* rc) {
    Region* rg = region_of(h);
    if (!rg || !rc) {
        return FALSE;
    }
    return rg->intersects(Rect(rc->left, rc->top, rc->right, rc->bottom)) ? TRUE : FALSE;
}

INT GetRgnBox(HRGN h, RECT* rc) {
    Region* rg = region_of(h);
    if (!rg || !rc) {
        return ERROR;
    }
    Rect b = rg->bounds();
    *rc = RECT{static_cast<INT>(b.left), static_cast<INT>(b.top), static_cast<INT>(b.right),
               static_cast<INT>(b.bottom)};
    return complexity(*rg);
}

// Both handles must resolve, so two bad handles are not equal.
BOOL EqualRgn(HRGN h1, HRGN h2) {
    Region* a = region_of(h1);
    Region* b = region_of(h2);
    return a && b && *a == *b ? TRUE : FALSE;
}

BOOL FillRgn(HDC hdc, HRGN h, HBRUSH hbr) {
    DcObj* dc = dc_of(hdc);
    Region* rg = region_of(h);
    if (!dc || !rg) {
        return FALSE;
    }
    // 0xF0 is PATCOPY: the result is the brush alone.
    fill_region(dc, *rg, hbr, 0xF0);
    return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN h) {
    DcObj* dc = dc_of(hdc);
    // FillRgn checks the region handle; this lookup is needed to reach the selected brush.
    return dc ? FillRgn(hdc, h, dc->state.brush) : FALSE;
}

BOOL InvertRgn(HDC hdc, HRGN h) {
    DcObj* dc = dc_of(hdc);
    Region* rg = region_of(h);
    if (!dc || !rg) {
        return FALSE;
    }
    // 0x55 is DSTINVERT, which uses no brush, hence the 0 handle.
    fill_region(dc, *rg, 0, 0x55);
    return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN h, HBRUSH hbr, INT w, INT hgt) {
    DcObj* dc = dc_of(hdc);
    Region* rg = region_of(h);
    if (!dc || !rg || w <= 0 || hgt <= 0) {
        return FALSE;
    }
    // The frame is what erosion by (w, hgt) removes.
    Region inner = *rg;
    // Each shifted copy cuts away one side. For columns 0 to 10 and w = 2, the copies 2 to 12 and
    // -2 to 8 leave 2 to 8, so the frame is two columns at either end. The copies come from the
    // original region, not from the shrinking one.
    inner.intersect(Region(*rg).offset(w, 0));
    inner.intersect(Region(*rg).offset(-w, 0));
    inner.intersect(Region(*rg).offset(0, hgt));
    inner.intersect(Region(*rg).offset(0, -hgt));
    // If the region is too thin for the frame, inner is empty and the whole region is filled.
    fill_region(dc, *rg - inner, hbr, 0xF0);
    return TRUE;
}

// The DC takes a copy, so later changes to the region object do not reach the clip. Coordinates
// are taken as device coordinates, without shifting. Handle 0 removes the clip region; a bad
// handle leaves the old one in place.
INT SelectClipRgn(HDC hdc, HRGN h) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return ERROR;
    }
    if (h == 0) {
        dc->state.clip.reset();
    } else {
        Region* rg = region_of(h);
        if (!rg) {
            return ERROR;
        }
        dc->state.clip = *rg;
    }
    // Must come before clip_result, which asks dc_clip for the region and should see the new
    // state.
    dc_clip_changed(dc);
    return clip_result(dc);
}

INT ExcludeClipRect(HDC hdc, INT l, INT t, INT r, INT b) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return ERROR;
    }
    // With no clip region there is nothing to subtract from, so start with one that covers the
    // coordinate range.
    if (!dc->state.clip) {
        dc->state.clip = Region(kEverything);
    }
    dc->state.clip->subtract(to_device(dc, l, t, r, b));
    dc_clip_changed(dc);
    return clip_result(dc);
}

INT IntersectClipRect(HDC hdc, INT l, INT t, INT r, INT b) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return ERROR;
    }
    if (!dc->state.clip) {
        dc->state.clip = Region(kEverything);
    }
    dc->state.clip->intersect(to_device(dc, l, t, r, b));
    dc_clip_changed(dc);
    return clip_result(dc);
}

INT OffsetClipRgn(HDC hdc, INT dx, INT dy) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return ERROR;
    }
    // Without a clip region there is nothing to move, but the current complexity is still
    // returned.
    if (dc->state.clip) {
        dc->state.clip->offset(dx, dy);
        dc_clip_changed(dc);
    }
    return clip_result(dc);
}

INT GetClipBox(HDC hdc, RECT* rc) {
    DcObj* dc = dc_of(hdc);
    if (!dc || !rc) {
        return ERROR;
    }
    const Region& clip = dc_clip(dc);
    // The clip is in device coordinates, so the DC's offsets are taken off to give the caller
    // logical ones.
    Rect b = clip.bounds().offset(-dc_off_x(dc), -dc_off_y(dc));
    // An empty clip reports all zeros instead of an empty rectangle moved by the offsets.
    if (clip.empty()) {
        b = Rect();
    }
    *rc = RECT{static_cast<INT>(b.left), static_cast<INT>(b.top), static_cast<INT>(b.right),
               static_cast<INT>(b.bottom)};
    return complexity(clip);
}

BOOL PtVisible(HDC hdc, INT x, INT y) {
    DcObj* dc = dc_of(hdc);
    return dc && dc_clip(dc).contains(x + dc_off_x(dc), y + dc_off_y(dc)) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rc) {
    DcObj* dc = dc_of(hdc);
    if (!dc || !rc) {
        return FALSE;
    }
    Rect q(rc->left, rc->top, rc->right, rc->bottom);
    // Goes the opposite way to GetClipBox: the logical rectangle is moved to the clip's
    // coordinates.
    return dc_clip(dc).intersects(q.offset(dc_off_x(dc), dc_off_y(dc))) ? TRUE : FALSE;
}
