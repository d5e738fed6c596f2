// The 3-D helpers of the control toolkit.
#include "controls/Draw3d.h"

#include <cstring>
#include <initializer_list>

namespace {

// Draws the boxes and frames of the controls from one-pixel GDI lines, then fills what they
// enclose. Each drawing function keeps the pen it found, lays its white, black and grey lines,
// fills the interior and puts the old pen back before it deletes the grey one. The fill takes the
// brush selected in the DC, so a caller selects that first. Right and bottom edges are exclusive,
// as in a RECT.
void Line(HDC hdc, HGDIOBJ hPen, std::initializer_list<POINT> points) {
    SelectObject(hdc, hPen);
    const POINT* p = points.begin();
    MoveTo(hdc, p->x, p->y);
    for (++p; p != points.end(); ++p)
        LineTo(hdc, p->x, p->y);
}

// The interior (left, top, right, bottom) in the selected brush.
void Fill(HDC hdc, int left, int top, int right, int bottom) {
    // Boxes too small to have an interior are skipped: a raised box 2 pixels wide gives left 1 and
    // right 0.
    if (right > left && bottom > top)
        PatBlt(hdc, left, top, right - left, bottom - top, PATCOPY);
}

POINT P(int x, int y) {
    return POINT{static_cast<INT>(x), static_cast<INT>(y)};
}

} // namespace

void DrawRaisedBox(HDC hdc, int L, int T, int R, int B) {
    const HPEN hGrey = CreatePen(PS_SOLID, 1, kDarkGrey);
    const HGDIOBJ hOld = SelectObject(hdc, GetStockObject(WHITE_PEN));
    Line(hdc, GetStockObject(WHITE_PEN), {P(L, B - 2), P(L, T), P(R - 1, T)});
    // LineTo leaves out its last point. In the box 0, 0, 10, 10 this line therefore runs on to y
    // -1 to paint the corner pixel (9, 0), which the white line ending at x 9 left out.
    Line(hdc, GetStockObject(BLACK_PEN), {P(L, B - 1), P(R - 1, B - 1), P(R - 1, T - 1)});
    Line(hdc, hGrey, {P(L + 1, B - 2), P(R - 2, B - 2), P(R - 2, T)});
    Fill(hdc, L + 1, T + 1, R - 2, B - 2);
    SelectObject(hdc, hOld);
    DeleteObject(hGrey);
}

void DrawSunkenBox(HDC hdc, int L, int T, int R, int B) {
    const HPEN hGrey = CreatePen(PS_SOLID, 1, kDarkGrey);
    const HGDIOBJ hOld = SelectObject(hdc, GetStockObject(WHITE_PEN));
    Line(hdc, GetStockObject(WHITE_PEN), {P(L + 1, B - 1), P(R - 1, B - 1), P(R - 1, T)});
    Line(hdc, GetStockObject(BLACK_PEN), {P(L, B - 1), P(L, T), P(R, T)});
    Line(hdc, hGrey, {P(L + 1, B - 2), P(L + 1, T + 1), P(R - 1, T + 1)});
    Fill(hdc, L + 2, T + 2, R - 1, B - 1);
    SelectObject(hdc, hOld);
    DeleteObject(hGrey);
}

void DrawDefaultBox(HDC hdc, int L, int T, int R, int B) {
    const HPEN hGrey = CreatePen(PS_SOLID, 1, kDarkGrey);
    const HGDIOBJ hOld = SelectObject(hdc, GetStockObject(WHITE_PEN));
    Line(hdc, GetStockObject(WHITE_PEN), {P(L + 1, B - 3), P(L + 1, T + 1), P(R - 2, T + 1)});
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    // Rectangle would fill its inside too; the null brush keeps it to the outline. The caller's
    // brush must be back before Fill, which paints with it.
    const HGDIOBJ hOldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    Rectangle(hdc, L, T, R, B);
    SelectObject(hdc, hOldBrush);
    Line(hdc, GetStockObject(BLACK_PEN), {P(L + 1, B - 2), P(R - 2, B - 2), P(R - 2, T)});
    Line(hdc, hGrey, {P(L + 2, B - 3), P(R - 3, B - 3), P(R - 3, T + 1)});
    Fill(hdc, L + 2, T + 2, R - 3, B - 3);
    // The pen goes back too: leaving the grey pen selected would leave a deleted object
    // in the DC.
    SelectObject(hdc, hOld);
    DeleteObject(hGrey);
}

void DrawEtchedFrame(HDC hdc, int L, int T, int R, int B) {
    const HPEN hGrey = CreatePen(PS_SOLID, 1, kDarkGrey);
    const HGDIOBJ hOld = SelectObject(hdc, GetStockObject(WHITE_PEN));
    const HGDIOBJ hOldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    // For 0, 0, 10, 10 this white outline lies on 1 and 9; the grey lines then take the outer edge
    // at 0 and the inner one at 8, and the fill covers 2 to 7.
    Rectangle(hdc, L + 1, T + 1, R, B);
    SelectObject(hdc, hOldBrush);
    Line(hdc, hGrey, {P(L, B - 1), P(L, T), P(R, T)});
    Line(hdc, hGrey, {P(R - 2, T + 2), P(R - 2, B - 2), P(L + 1, B - 2)});
    Fill(hdc, L + 2, T + 2, R - 2, B - 2);
    SelectObject(hdc, hOld);
    DeleteObject(hGrey);
}

CSize MeasureCaption(HDC hdc, LPCSTR lpszText, int nWidthLimit) {
    RECT rc{0, 0, static_cast<INT>(nWidthLimit), 0};
    // A null text is measured as an empty one.
    const char* text = lpszText ? lpszText : "";
    DrawText(hdc, text, static_cast<INT>(std::strlen(text)), &rc, DT_CALCRECT | DT_WORDBREAK);
    return CSize(rc.right - rc.left, rc.bottom - rc.top);
}

void WaitMilliseconds(DWORD nMilliseconds) {
    const DWORD dwEnd = GetTickCount() + nMilliseconds;
    while (GetTickCount() < dwEnd)
        LetClockMove();
}

void LetClockMove() {
    Yield();
}
