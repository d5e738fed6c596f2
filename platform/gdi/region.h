// gdi::Region: a set of pixels described as non-overlapping rectangles in int coordinates.
//
// The rectangles are kept in bands: sorted by top, each band a run of rectangles with the
// same top and bottom, sorted by left, never touching one another, and adjacent bands with
// identical spans merged. Two regions covering the same pixels therefore hold the same
// rectangles, so equality is a plain comparison. Every rectangle is right/bottom
// exclusive. Used by the window manager for visible and update regions and by GDI for
// clipping and for HRGN objects.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace gdi {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    constexpr bool empty() const { return left >= right || top >= bottom; }
    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool contains(int x, int y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
    // The common part; an empty Rect (all zero) when they do not overlap.
    constexpr Rect intersect(const Rect& o) const {
        Rect r(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
               std::min(bottom, o.bottom));
        return r.empty() ? Rect() : r;
    }
    constexpr bool intersects(const Rect& o) const { return !intersect(o).empty(); }
    constexpr Rect offset(int dx, int dy) const {
        return Rect(left + dx, top + dy, right + dx, bottom + dy);
    }
    constexpr bool operator==(const Rect&) const = default;
};

class Region {
public:
    Region() = default;
    explicit Region(const Rect& r) { set_rect(r); }
    Region(int left, int top, int right, int bottom) { set_rect(Rect(left, top, right, bottom)); }

    void clear() { rects_.clear(); }
    void set_rect(const Rect& r);

    bool empty() const { return rects_.empty(); }
    // One rectangle (or none): the classic SIMPLEREGION / NULLREGION distinction.
    bool is_rect() const { return rects_.size() <= 1; }
    Rect bounds() const;
    bool contains(int x, int y) const;
    // True when any pixel of `r` lies in the region.
    bool intersects(const Rect& r) const;
    // True when every pixel of `r` lies in the region (an empty `r` is contained).
    bool contains_rect(const Rect& r) const;
    long long area() const;

    // In-place set operations.
    Region& unite(const Rect& r) { return unite(Region(r)); }
    Region& unite(const Region& o);
    Region& intersect(const Rect& r);
    Region& intersect(const Region& o);
    Region& subtract(const Rect& r) { return subtract(Region(r)); }
    Region& subtract(const Region& o);
    Region& exclusive_or(const Region& o);
    Region& offset(int dx, int dy);

    // Value forms.
    friend Region operator|(Region a, const Region& b) { return a.unite(b); }
    friend Region operator&(Region a, const Region& b) { return a.intersect(b); }
    friend Region operator-(Region a, const Region& b) { return a.subtract(b); }
    friend Region operator^(Region a, const Region& b) { return a.exclusive_or(b); }

    bool operator==(const Region& o) const { return rects_ == o.rects_; }

    // The rectangles, in band order (top to bottom, left to right within a band).
    const std::vector<Rect>& rects() const { return rects_; }
    std::vector<Rect>::const_iterator begin() const { return rects_.begin(); }
    std::vector<Rect>::const_iterator end() const { return rects_.end(); }
    size_t size() const { return rects_.size(); }

private:
    enum class Op { Union, Intersect, Subtract, Xor };
    static Region combine(const Region& a, const Region& b, Op op);

    std::vector<Rect> rects_;
};

} // namespace gdi
