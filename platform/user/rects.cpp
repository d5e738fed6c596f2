// The rectangle helpers. Rectangles exclude their right and bottom edges.
#include <algorithm>

#include "win/user.h"

// Plain arithmetic on caller-owned rectangles, with null pointers tolerated throughout.
// IsRectEmpty defines emptiness for the combining functions, which store all zeros and return
// FALSE when nothing is left; SubtractRect builds on IntersectRect.
void SetRect(RECT* r, INT l, INT t, INT rt, INT b) {
    if (r != nullptr) {
        *r = RECT{l, t, rt, b};
    }
}

void SetRectEmpty(RECT* r) {
    if (r != nullptr) {
        *r = RECT{0, 0, 0, 0};
    }
}

void CopyRect(RECT* dst, const RECT* src) {
    if (dst != nullptr && src != nullptr) {
        *dst = *src;
    }
}

// Negative amounts shrink, with no clamping: 0 to 10 shrunk by 6 becomes 6 to 4, which counts as
// empty.
void InflateRect(RECT* r, INT dx, INT dy) {
    if (r != nullptr) {
        r->left = static_cast<INT>(r->left - dx);
        r->top = static_cast<INT>(r->top - dy);
        r->right = static_cast<INT>(r->right + dx);
        r->bottom = static_cast<INT>(r->bottom + dy);
    }
}

void OffsetRect(RECT* r, INT dx, INT dy) {
    if (r != nullptr) {
        r->left = static_cast<INT>(r->left + dx);
        r->top = static_cast<INT>(r->top + dy);
        r->right = static_cast<INT>(r->right + dx);
        r->bottom = static_cast<INT>(r->bottom + dy);
    }
}

BOOL IsRectEmpty(const RECT* r) {
    return r == nullptr || r->left >= r->right || r->top >= r->bottom;
}

// Computed in a local first, so dst may be the same object as a or b. Rectangles that only touch,
// such as 0 to 10 and 10 to 20, give 10 to 10 and so do not intersect.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
    if (dst == nullptr || a == nullptr || b == nullptr) {
        return FALSE;
    }
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
    if (dst == nullptr || a == nullptr || b == nullptr) {
        return FALSE;
    }
    bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        SetRectEmpty(dst);
        return FALSE;
    }
    // An empty input is ignored, not merged; otherwise a zeroed rectangle would stretch the result
    // to the origin.
    if (ea) {
        *dst = *b;
    } else if (eb) {
        *dst = *a;
    } else {
        *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                    std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return TRUE;
}

// The part of a left after taking b away, when that is still a rectangle (b covers a
// whole side of a); otherwise a itself.
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b) {
    if (dst == nullptr || a == nullptr || b == nullptr) {
        return FALSE;
    }
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        // The overlap spans the full height of a, so a left or right strip can go: a = 0,0,10,10
        // and b = 6,-5,20,20 overlap in 6,0,10,10, leaving 0,0,6,10. A band through the middle
        // touches neither side and leaves a whole. If b covers all of a, left moves to 10 and the
        // result is empty.
        if (i.top == r.top && i.bottom == r.bottom) {
            if (i.left == r.left) {
                r.left = i.right;
            } else if (i.right == r.right) {
                r.right = i.left;
            }
        } else if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top) {
                r.top = i.bottom;
            } else if (i.bottom == r.bottom) {
                r.bottom = i.top;
            }
        }
    }
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

// Compares the edges only, so two empty rectangles with different coordinates are not equal.
BOOL EqualRect(const RECT* a, const RECT* b) {
    if (a == nullptr || b == nullptr) {
        return FALSE;
    }
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* r, POINT p) {
    return r != nullptr && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
