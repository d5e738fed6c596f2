// CPoint, CSize and CRect: the classic geometry wrappers over POINT, SIZE and RECT.
// Members stay 16-bit; arithmetic wraps like the 16-bit platform's did.
#pragma once

#include "win/types.h"

// Thin value types that add constructors, comparison and arithmetic to the plain structs but no
// fields, so each still works where its struct is expected. Sums are computed in int and narrowed
// to INT at the end, by the int constructors or by Offset. The inline rectangle changes go through
// SetRect, which builds a new CRect from int edges.
class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int x, int y) : SIZE{static_cast<INT>(x), static_cast<INT>(y)} {}
    CSize(SIZE s) : SIZE(s) {}
    // The casts to INT restore the sign of each word: 0xFFFF0005 gives cx 5 and cy -1.
    explicit CSize(DWORD dw) : SIZE{static_cast<INT>(LOWORD(dw)), static_cast<INT>(HIWORD(dw))} {}
    bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const SIZE& o) const { return !(*this == o); }
};

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{static_cast<INT>(x0), static_cast<INT>(y0)} {}
    CPoint(POINT p) : POINT(p) {}
    // A point packed in a message's lParam or a DWORD: x low word, y high word, signed.
    explicit CPoint(DWORD dw) : POINT{static_cast<INT>(LOWORD(dw)), static_cast<INT>(HIWORD(dw))} {}
    void Offset(int dx, int dy) {
        x = static_cast<INT>(x + dx);
        y = static_cast<INT>(y + dy);
    }
    bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
    bool operator!=(const POINT& o) const { return !(*this == o); }
    CPoint operator+(SIZE s) const { return {x + s.cx, y + s.cy}; }
    CPoint operator-(SIZE s) const { return {x - s.cx, y - s.cy}; }
    // The gap between far points wraps: x 30000 minus x -30000 is 60000, stored as -5536.
    CSize operator-(POINT p) const { return {x - p.x, y - p.y}; }
    CPoint& operator+=(SIZE s) {
        Offset(s.cx, s.cy);
        return *this;
    }
    CPoint& operator-=(SIZE s) {
        Offset(-s.cx, -s.cy);
        return *this;
    }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b)
        : RECT{static_cast<INT>(l), static_cast<INT>(t), static_cast<INT>(r), static_cast<INT>(b)} {
    }
    CRect(const RECT& r) : RECT(r) {}
    // The far corner can wrap: left 32000 with width 1000 gives right -32536, an empty rectangle.
    CRect(POINT topLeft, SIZE size)
        : CRect(topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy) {}

    // Returned as int, so it does not wrap as the cx of Size() does; negative when the edges are
    // reversed.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return {Width(), Height()}; }
    CPoint TopLeft() const { return {left, top}; }
    CPoint BottomRight() const { return {right, bottom}; }
    // The sum is an int and cannot overflow; halves round toward zero, so edges -3 and 0 give -1.
    CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    // Also true for reversed edges; 5,5,5,5 is empty but not null.
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Right and bottom edges are outside, so adjoining rectangles never share a point.
    BOOL PtInRect(POINT p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }

    void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) { SetRect(left + dx, top + dy, right + dx, bottom + dy); }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void InflateRect(int dx, int dy) { SetRect(left - dx, top - dy, right + dx, bottom + dy); }
    // Nothing stops the edges crossing: 0..10 deflated by 6 becomes 6..4, which IsRectEmpty
    // reports as empty.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    // Intersection / union of two rectangles; an empty result is set to all zeros.
    BOOL IntersectRect(const RECT& a, const RECT& b);
    BOOL UnionRect(const RECT& a, const RECT& b);

    // Points at this object itself, so a function given it writes straight into the rectangle.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    bool operator==(const RECT& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const RECT& o) const { return !(*this == o); }
};
