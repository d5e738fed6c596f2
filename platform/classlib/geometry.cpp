// CRect's set operations.
#include "classlib/geometry.h"

#include <algorithm>

// Computes the intersection or the bounding union of two rectangles into the CRect it is called
// on; (0, 0, 10, 10) and (5, 5, 20, 20) intersect in (5, 5, 10, 10).
BOOL CRect::IntersectRect(const RECT& a, const RECT& b) {
    CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
    if (r.IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    *this = r;
    return TRUE;
}

BOOL CRect::UnionRect(const RECT& a, const RECT& b) {
    const CRect ra(a), rb(b);
    if (ra.IsRectEmpty() && rb.IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    // An empty operand is ignored, or its corner would stretch the result: (0, 0, 0, 0) with (5,
    // 5, 9, 9) gives (5, 5, 9, 9).
    if (ra.IsRectEmpty()) {
        *this = rb;
        return TRUE;
    }
    if (rb.IsRectEmpty()) {
        *this = ra;
        return TRUE;
    }
    SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom));
    return TRUE;
}
