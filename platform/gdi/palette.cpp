// Logical palettes. The screen is true colour, so realising a palette maps nothing into
// a system palette; a palette only gives PALETTEINDEX colours and DIB_PAL_COLORS tables
// their RGB values.
#include <algorithm>
#include <climits>
#include <cstring>

#include "gdi/objects.h"

using namespace gdi;

HPALETTE CreatePalette(const LOGPALETTE* lp) {
    if (!lp || lp->palNumEntries == 0) {
        return 0;
    }
    auto pal = std::make_unique<PaletteObj>();
    pal->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return add_object(std::move(pal));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE hpal, BOOL force_background) {
    DcObj* dc = dc_of(hdc);
    if (!dc || !palette_of(hpal)) {
        return 0;
    }
    return static_cast<HPALETTE>(SelectObject(hdc, hpal));
}

UINT RealizePalette(HDC hdc) {
    // No entries of the system palette change on a true-colour display.
    return 0;
}

UINT GetPaletteEntries(HPALETTE hpal, UINT start, UINT n, PALETTEENTRY* out) {
    PaletteObj* pal = palette_of(hpal);
    if (!pal) {
        return 0;
    }
    if (!out) {
        return static_cast<UINT>(pal->entries.size());
    }
    if (start >= pal->entries.size()) {
        return 0;
    }
    UINT count = std::min<UINT>(n, static_cast<UINT>(pal->entries.size() - start));
    std::copy_n(pal->entries.begin() + start, count, out);
    return count;
}

UINT SetPaletteEntries(HPALETTE hpal, UINT start, UINT n, const PALETTEENTRY* in) {
    PaletteObj* pal = palette_of(hpal);
    if (!pal || !in || pal->stock || start >= pal->entries.size()) {
        return 0;
    }
    UINT count = std::min<UINT>(n, static_cast<UINT>(pal->entries.size() - start));
    std::copy_n(in, count, pal->entries.begin() + start);
    return count;
}

UINT GetNearestPaletteIndex(HPALETTE hpal, COLORREF c) {
    PaletteObj* pal = palette_of(hpal);
    if (!pal || pal->entries.empty()) {
        return 0;
    }
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    UINT best = 0;
    long best_d = LONG_MAX;
    for (size_t i = 0; i < pal->entries.size(); ++i) {
        const PALETTEENTRY& e = pal->entries[i];
        long d = long(e.peRed - r) * (e.peRed - r) + long(e.peGreen - g) * (e.peGreen - g) +
                 long(e.peBlue - b) * (e.peBlue - b);
        if (d < best_d) {
            best_d = d;
            best = static_cast<UINT>(i);
        }
    }
    return best;
}

void AnimatePalette(HPALETTE hpal, UINT start, UINT n, const PALETTEENTRY* in) {
    // Only entries made with PC_RESERVED may be animated; the new colours apply to what
    // is drawn afterwards (the screen keeps no palette to change what is already there).
    PaletteObj* pal = palette_of(hpal);
    if (!pal || !in || pal->stock) {
        return;
    }
    for (UINT i = 0; i < n && start + i < pal->entries.size(); ++i) {
        if (pal->entries[start + i].peFlags & PC_RESERVED) {
            pal->entries[start + i] = in[i];
            pal->entries[start + i].peFlags |= PC_RESERVED;
        }
    }
}

BOOL ResizePalette(HPALETTE hpal, UINT n) {
    PaletteObj* pal = palette_of(hpal);
    if (!pal || pal->stock || n == 0) {
        return FALSE;
    }
    pal->entries.resize(n, PALETTEENTRY{0, 0, 0, 0});
    return TRUE;
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT n, PALETTEENTRY* out) {
    // A true-colour display has no system palette.
    return 0;
}

INT UpdateColors(HDC hdc) {
    return dc_of(hdc) ? 1 : 0;
}
