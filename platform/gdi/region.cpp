// Region set operations by sweeping horizontal bands: the y boundaries of both operands
// cut the plane into bands, each band's x spans are combined, and equal neighbouring
// bands are merged so every region has exactly one representation.
#include "gdi/region.h"

#include <algorithm>

namespace gdi {

namespace {

// Half-open: left belongs to the span, right does not, so spans that touch share an edge value but
// no pixel.
struct Span {
    int left, right;
    bool operator==(const Span&) const = default;
};

struct Band {
    int top, bottom;
    std::vector<Span> spans;
};

// Relies on the rectangles being ordered by top and then left, with equal bottoms inside a band,
// since only the top is compared. Two rectangles with top 0 and x ranges 0-5 and 8-9 become one
// band with two spans.
std::vector<Band> bands_of(const std::vector<Rect>& rects) {
    std::vector<Band> out;
    for (const Rect& r : rects) {
        if (out.empty() || out.back().top != r.top) {
            out.push_back(Band{r.top, r.bottom, {}});
        }
        out.back().spans.push_back(Span{r.left, r.right});
    }
    return out;
}

// The spans of `bands` that cover row y, advancing `index` (bands are visited in order).
const std::vector<Span>* spans_at(const std::vector<Band>& bands, size_t& index, int y) {
    // The index never moves back, so y must not decrease between calls that share it; a whole
    // sweep then passes each band once. Rows between bands give null.
    while (index < bands.size() && bands[index].bottom <= y) {
        ++index;
    }
    if (index < bands.size() && bands[index].top <= y) {
        return &bands[index].spans;
    }
    return nullptr;
}

// Cuts the x axis at every edge of both lists. Membership cannot change between neighbouring
// edges, so testing the left end decides the whole piece. Subtracting 4-6 from 0-10 gives edges 0,
// 4, 6, 10 and leaves 0-4 and 6-10.
template <class F>
void combine_spans(const std::vector<Span>* a, const std::vector<Span>* b, F keep,
                   std::vector<Span>& out) {
    out.clear();
    static const std::vector<Span> none;
    const std::vector<Span>& sa = a ? *a : none;
    const std::vector<Span>& sb = b ? *b : none;
    std::vector<int> xs;
    xs.reserve((sa.size() + sb.size()) * 2);
    for (const Span& s : sa) {
        xs.push_back(s.left);
        xs.push_back(s.right);
    }
    for (const Span& s : sb) {
        xs.push_back(s.left);
        xs.push_back(s.right);
    }
    std::sort(xs.begin(), xs.end());
    // Shared edges would otherwise produce pieces of zero width.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    size_t ia = 0, ib = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        int x0 = xs[i], x1 = xs[i + 1];
        while (ia < sa.size() && sa[ia].right <= x0) {
            ++ia;
        }
        while (ib < sb.size() && sb[ib].right <= x0) {
            ++ib;
        }
        // The loops above dropped spans ending at or before x0, so a left edge at or before x0 is
        // enough to prove coverage.
        bool in_a = ia < sa.size() && sa[ia].left <= x0;
        bool in_b = ib < sb.size() && sb[ib].left <= x0;
        if (keep(in_a, in_b)) {
            // Joins pieces that touch, so 0-5 united with 5-9 is stored as 0-9. Without this,
            // equal bands could differ in their spans and would not merge in combine.
            if (!out.empty() && out.back().right == x0) {
                out.back().right = x1;
            } else {
                out.push_back(Span{x0, x1});
            }
        }
    }
}

} // namespace

// An empty rectangle is not stored, so an empty region is always an empty list.
void Region::set_rect(const Rect& r) {
    rects_.clear();
    if (!r.empty()) {
        rects_.push_back(r);
    }
}

Rect Region::bounds() const {
    if (rects_.empty()) {
        return Rect();
    }
    // The first rectangle already has the smallest top because of the ordering; the other three
    // sides need the scan.
    Rect b = rects_.front();
    for (const Rect& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool Region::contains(int x, int y) const {
    for (const Rect& r : rects_) {
        // Later rectangles start at the same row or lower, so none of them can reach y.
        if (r.top > y) {
            break;
        }
        if (r.contains(x, y)) {
            return true;
        }
    }
    return false;
}

bool Region::intersects(const Rect& q) const {
    if (q.empty()) {
        return false;
    }
    for (const Rect& r : rects_) {
        if (r.top >= q.bottom) {
            break;
        }
        if (r.intersects(q)) {
            return true;
        }
    }
    return false;
}

// Several rectangles may cover q only together, so q is tested by subtracting the region and
// checking that nothing remains. An empty q counts as contained.
bool Region::contains_rect(const Rect& q) const {
    if (q.empty()) {
        return true;
    }
    Region rest(q);
    rest.subtract(*this);
    return rest.empty();
}

// The rectangles do not overlap, so the plain sum counts no pixel twice. The cast makes the
// multiplication itself 64-bit.
long long Region::area() const {
    long long a = 0;
    for (const Rect& r : rects_) {
        a += static_cast<long long>(r.width()) * r.height();
    }
    return a;
}

Region& Region::unite(const Region& o) {
    if (o.empty()) {
        return *this;
    }
    if (empty()) {
        rects_ = o.rects_;
        return *this;
    }
    *this = combine(*this, o, Op::Union);
    return *this;
}

Region& Region::intersect(const Rect& r) {
    if (r.empty() || empty()) {
        rects_.clear();
        return *this;
    }
    // Fast path: clipping to a rectangle keeps the band structure except where bands
    // become equal after cutting, so rebuild through combine only when needed.
    if (rects_.size() == 1) {
        set_rect(rects_.front().intersect(r));
        return *this;
    }
    return intersect(Region(r));
}

// The result of combine is built apart and assigned afterwards, so o may be this same region.
Region& Region::intersect(const Region& o) {
    if (o.empty() || empty()) {
        rects_.clear();
        return *this;
    }
    if (rects_.size() == 1 && o.rects_.size() == 1) {
        set_rect(rects_.front().intersect(o.rects_.front()));
        return *this;
    }
    *this = combine(*this, o, Op::Intersect);
    return *this;
}

Region& Region::subtract(const Region& o) {
    if (o.empty() || empty()) {
        return *this;
    }
    *this = combine(*this, o, Op::Subtract);
    return *this;
}

// Needs no shortcut for empty operands: combine gives back the other one, or an empty region when
// both are empty.
Region& Region::exclusive_or(const Region& o) {
    *this = combine(*this, o, Op::Xor);
    return *this;
}

// Moving every rectangle by the same amount keeps order and bands intact, so nothing is rebuilt.
Region& Region::offset(int dx, int dy) {
    for (Rect& r : rects_) {
        r = r.offset(dx, dy);
    }
    return *this;
}

// Between two neighbouring y edges neither operand changes, so one span combination serves the
// whole strip. Uniting rows 0-10 with rows 5-15 of equal width gives strips 0-5, 5-10 and 10-15,
// which merge into one band 0-15.
Region Region::combine(const Region& a, const Region& b, Op op) {
    std::vector<Band> ba = bands_of(a.rects_);
    std::vector<Band> bb = bands_of(b.rects_);
    std::vector<int> ys;
    ys.reserve((ba.size() + bb.size()) * 2);
    for (const Band& x : ba) {
        ys.push_back(x.top);
        ys.push_back(x.bottom);
    }
    for (const Band& x : bb) {
        ys.push_back(x.top);
        ys.push_back(x.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    auto keep = [op](bool in_a, bool in_b) {
        switch (op) {
        case Op::Union:
            return in_a || in_b;
        case Op::Intersect:
            return in_a && in_b;
        case Op::Subtract:
            return in_a && !in_b;
        case Op::Xor:
            return in_a != in_b;
        }
        return false;
    };

    std::vector<Band> out;
    std::vector<Span> spans;
    size_t ia = 0, ib = 0;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        int y0 = ys[i], y1 = ys[i + 1];
        const std::vector<Span>* sa = spans_at(ba, ia, y0);
        const std::vector<Span>* sb = spans_at(bb, ib, y0);
        // None of the four operations keeps points outside both operands.
        if (!sa && !sb) {
            continue;
        }
        combine_spans(sa, sb, keep, spans);
        if (spans.empty()) {
            continue;
        }
        // The strips must touch as well as match; joining equal spans across a gap would fill the
        // rows between them.
        if (!out.empty() && out.back().bottom == y0 && out.back().spans == spans) {
            out.back().bottom = y1;
        } else {
            out.push_back(Band{y0, y1, spans});
        }
    }

    // Writes the bands top to bottom and their spans left to right, the order that bands_of and
    // the early exits in contains and intersects depend on.
    Region r;
    for (const Band& band : out) {
        for (const Span& s : band.spans) {
            r.rects_.push_back(Rect(s.left, band.top, s.right, band.bottom));
        }
    }
    return r;
}

} // namespace gdi
