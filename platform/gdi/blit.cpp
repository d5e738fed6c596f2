// The stretching engine (see blit.h).
#include "gdi/blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/host.h"

namespace gdi {

// Gathers what stretch_blit needs to draw on a DC. The clip is held as a pointer to the region
// dc_clip returns, not as a copy, so use the Target before anything changes the DC's clip.
Target dc_target(DcObj* dc) {
    Target t;
    t.surface = dc_surface(dc);
    t.clip = &dc_clip(dc);
    t.screen = dc->screen;
    t.mono = dc_is_mono(dc);
    return t;
}

// The returned function keeps just the pointer and the stride, so the pixels must outlive it.
// Whole 32-bit values are copied, which lets an ARGB source keep its alpha.
RowFetch surface_fetch(const uint32_t* pixels, int stride) {
    return [pixels, stride](int row, int x0, int x1, uint32_t* out) {
        std::memcpy(out, pixels + static_cast<size_t>(row) * stride + x0,
                    static_cast<size_t>(x1 - x0) * 4);
    };
}

namespace {

// Straight-alpha mix per channel; the 127 makes the division round to nearest. With a = 128, s =
// 255 and d = 0 a channel becomes (32640 + 127) / 255 = 128.
inline uint32_t blend(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24;
    if (a == 255) {
        return s & 0xFFFFFF;
    }
    if (a == 0) {
        return d;
    }
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        int v = (sc * static_cast<int>(a) + dc * (255 - static_cast<int>(a)) + 127) / 255;
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

// Works in place, so a row may pass through here once per fetch. Any non-zero colour counts as
// white for MonoToColor; c.bk must have a zero top byte, because the pixel is masked before the
// comparison and c.bk is not.
void convert_row(uint32_t* p, int n, const ColorConvert& c) {
    if (c.kind == ColorConvert::MonoToColor) {
        for (int i = 0; i < n; ++i) {
            p[i] = (p[i] & 0xFFFFFF) ? c.bg : c.fg;
        }
    } else if (c.kind == ColorConvert::ColorToMono) {
        for (int i = 0; i < n; ++i) {
            p[i] = (p[i] & 0xFFFFFF) == c.bk ? 0xFFFFFF : 0;
        }
    }
}

// Applies one source row (already mapped to destination columns) to a destination row.
void apply_row(uint32_t* d, const uint32_t* s, int n, uint8_t rop, bool alpha, bool mono,
               const BrushPaint* pat, int x0, int y) {
    switch (rop) {
    case 0xCC: // SRCCOPY
        // Alpha matters for SRCCOPY alone; the other operations treat an ARGB source as plain
        // colour.
        if (alpha) {
            for (int i = 0; i < n; ++i) {
                d[i] = blend(s[i], d[i]);
            }
        } else {
            for (int i = 0; i < n; ++i) {
                d[i] = s[i] & 0xFFFFFF;
            }
        }
        break;
    case 0x66: // SRCINVERT
        for (int i = 0; i < n; ++i) {
            d[i] = (d[i] ^ s[i]) & 0xFFFFFF;
        }
        break;
    case 0x88: // SRCAND
        for (int i = 0; i < n; ++i) {
            d[i] = d[i] & s[i] & 0xFFFFFF;
        }
        break;
    case 0xEE: // SRCPAINT
        for (int i = 0; i < n; ++i) {
            d[i] = (d[i] | s[i]) & 0xFFFFFF;
        }
        break;
    case 0x33: // NOTSRCCOPY
        for (int i = 0; i < n; ++i) {
            d[i] = ~s[i] & 0xFFFFFF;
        }
        break;
    default:
        for (int i = 0; i < n; ++i) {
            // The brush is sampled at destination coordinates, so its pattern does not depend on
            // where the source starts. Without a usable brush the pattern operand is 0.
            uint32_t p = pat && !pat->null ? pat->at(x0 + i, y) : 0;
            d[i] = rop3(rop, p, s[i] & 0xFFFFFF, d[i]);
        }
        break;
    }
    // Reduction to black or white comes after the raster operation, which therefore works on full
    // colour values.
    if (mono) {
        for (int i = 0; i < n; ++i) {
            d[i] = to_mono(d[i]);
        }
    }
}

} // namespace

void stretch_blit(const Target& t, int dx, int dy, int dw, int dh, const BlitSource& src, int sx,
                  int sy, int sw, int sh, uint8_t rop, const BrushPaint* pattern,
                  const ColorConvert& convert) {
    // A zero extent names no area, and past this point aw and ah can be used as divisors.
    if (!t.surface.pixels || !t.clip || dw == 0 || dh == 0 || sw == 0 || sh == 0 ||
        src.width <= 0 || src.height <= 0) {
        return;
    }
    // Negative extents run left or up from the start point: dx = 10 with dw = -4 covers columns 6
    // to 9.
    Rect D(std::min(dx, dx + dw), std::min(dy, dy + dh), std::max(dx, dx + dw),
           std::max(dy, dy + dh));
    const int aw = D.width(), ah = D.height();
    const int asw = std::abs(sw), ash = std::abs(sh);
    const int sl = std::min(sx, sx + sw), st = std::min(sy, sy + sh);
    // Mirroring on both sides cancels out, so only differing signs flip.
    const bool flip_x = (dw < 0) != (sw < 0);
    const bool flip_y = (dh < 0) != (sh < 0);
    const bool identity_x = !flip_x && asw == aw;
    // Plain blits never read the destination and change no colours, which is what permits the row
    // copies below.
    const bool plain = rop == 0xCC && !src.alpha && !t.mono && convert.kind == ColorConvert::None;

    auto map_x = [&](int i) -> int { // destination column offset -> source column
        // Mirroring happens before scaling: the last destination column takes offset 0. Stretching
        // 3 source columns over 5 then gives source offsets 0, 0, 1, 1, 2 from left to right when
        // not flipped. The product is 64-bit so that large extents do not overflow.
        int j = flip_x ? aw - 1 - i : i;
        return sl + static_cast<int>(static_cast<int64_t>(j) * asw / aw);
    };
    auto map_y = [&](int i) -> int {
        int j = flip_y ? ah - 1 - i : i;
        return st + static_cast<int>(static_cast<int64_t>(j) * ash / ah);
    };

    std::vector<uint32_t> row_buf, mapped;
    std::vector<int> xmap;
    Rect touched;
    for (const Rect& c : *t.clip) {
        Rect q = c.intersect(D);
        if (q.empty()) {
            continue;
        }
        // Columns whose source lies inside the image.
        int qx0 = q.left, qx1 = q.right;
        // The table is indexed from q.left and stays so after qx0 is narrowed, hence the qx0 -
        // q.left in later lookups.
        xmap.resize(q.width());
        int first = -1, last = -1, smin = INT32_MAX, smax = INT32_MIN;
        for (int x = qx0; x < qx1; ++x) {
            int s = map_x(x - D.left);
            xmap[x - qx0] = s;
            if (s >= 0 && s < src.width) {
                if (first < 0) {
                    first = x;
                }
                last = x;
                smin = std::min(smin, s);
                smax = std::max(smax, s);
            }
        }
        if (first < 0) {
            continue;
        }
        // Source columns are monotonic in x, so the valid columns are one run.
        qx0 = first;
        qx1 = last + 1;
        const int n = qx1 - qx0;
        // Holds source columns smin to smax only; column s is found at index s - smin.
        row_buf.resize(smax - smin + 1);
        mapped.resize(n);
        // INT32_MIN means "no row yet" and cannot equal a valid source row. These restart for each
        // clip rectangle because its columns differ from the last one's.
        int cached_row = INT32_MIN;
        int prev_y = INT32_MIN, prev_sr = INT32_MIN;
        bool wrote = false;
        for (int y = q.top; y < q.bottom; ++y) {
            int sr = map_y(y - D.top);
            // Rows that map outside the image leave the destination as it was.
            if (sr < 0 || sr >= src.height) {
                continue;
            }
            uint32_t* drow = t.surface.pixels + static_cast<size_t>(y) * t.surface.stride + qx0;
            // The row above must have been written in this same clip rectangle, or its columns
            // would not hold the wanted pixels. Stretching 2 rows to 6 fetches two rows and copies
            // four.
            if (plain && sr == prev_sr && prev_y == y - 1) {
                // Same source row as the row above (vertical stretch): copy it.
                std::memcpy(drow, drow - t.surface.stride, static_cast<size_t>(n) * 4);
            } else if (plain && identity_x) {
                // Unscaled copy: convert the source row straight into the destination.
                src.fetch(sr, xmap[qx0 - q.left], xmap[qx0 - q.left] + n, drow);
            } else {
                // Rows that repeat under a non-plain operation reuse the fetched and converted
                // pixels, though the operation itself must run again on each destination row.
                if (cached_row != sr) {
                    src.fetch(sr, smin, smax + 1, row_buf.data());
                    convert_row(row_buf.data(), smax - smin + 1, convert);
                    cached_row = sr;
                }
                const uint32_t* rb = row_buf.data();
                const int* xm = xmap.data() + (qx0 - q.left);
                if (plain && !flip_x && aw == 2 * asw) {
                    // 2:1 enlargement: each source pixel twice, no column table.
                    const int j0 = qx0 - D.left;
                    // At this scale map_x comes down to sl + (j >> 1), so sp is placed to make
                    // index 0 mean source column sl; destination offset 5 reads column sl + 2.
                    const uint32_t* sp = rb + (sl - smin);
                    for (int i = 0; i < n; ++i) {
                        drow[i] = sp[(j0 + i) >> 1] & 0xFFFFFF;
                    }
                } else if (plain) {
                    for (int i = 0; i < n; ++i) {
                        drow[i] = rb[xm[i] - smin] & 0xFFFFFF;
                    }
                } else {
                    for (int i = 0; i < n; ++i) {
                        mapped[i] = rb[xm[i] - smin];
                    }
                    apply_row(drow, mapped.data(), n, rop, src.alpha, t.mono, pattern, qx0, y);
                }
            }
            prev_y = y;
            prev_sr = sr;
            wrote = true;
        }
        if (wrote) {
            // Uses the full height of the clip rectangle, including rows that were skipped.
            Rect r(qx0, q.top, qx1, q.bottom);
            touched =
                touched.empty()
                    ? r
                    : Rect(std::min(touched.left, r.left), std::min(touched.top, r.top),
                           std::max(touched.right, r.right), std::max(touched.bottom, r.bottom));
        }
    }
    // The screen gets one bounding box for the whole blit, which can cover pixels between clip
    // rectangles that were not written.
    if (t.screen && !touched.empty()) {
        host::mark_dirty(touched.left, touched.top, touched.right, touched.bottom);
    }
}

} // namespace gdi
