// CDC and the window DCs.
#include "classlib/dc.h"

#include <cstring>

#include "classlib/wnd.h"
#include "state.h"

// Wraps a device context handle in an object whose methods forward m_hDC and their arguments to
// GDI. Objects passed in are reduced to their handles, and objects handed back come from the
// FromHandle maps, so the caller does not own them. A CDC deletes its handle on destruction only
// when m_bOwned is set, which CreateCompatibleDC does on success; Attach and FromHandle do not set
// it. The three window DCs acquire their handle in the constructor and give it back in the
// destructor, so they should live no longer than the drawing.
IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::~CDC() {
    if (m_bOwned)
        DeleteDC();
}

// Looks the handle up in the temporary map and adds a wrapper on a miss, so repeated calls with
// one handle return the same object until the map drops it. The map keeps ownership: callers must
// not delete the result.
CDC* CDC::FromHandle(HDC hDC) {
    if (!hDC)
        return nullptr;
    auto& temps = classlib::state().tempDCs;
    auto it = temps.find(hDC);
    if (it != temps.end())
        return it->second.get();
    auto p = std::make_unique<CDC>();
    p->m_hDC = hDC;
    CDC* raw = p.get();
    temps.emplace(hDC, std::move(p));
    return raw;
}

BOOL CDC::Attach(HDC hDC) {
    // An occupied wrapper refuses a second handle, since overwriting m_hDC would lose the first.
    // m_bOwned stays as it is, so attaching alone does not make the wrapper the owner.
    if (!hDC || m_hDC)
        return FALSE;
    m_hDC = hDC;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = 0;
    m_bOwned = false;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    if (m_hDC)
        return FALSE;
    // A null pDC passes handle 0, for which GDI makes a memory DC compatible with the screen.
    m_hDC = ::CreateCompatibleDC(pDC ? pDC->m_hDC : 0);
    m_bOwned = m_hDC != 0;
    return m_hDC != 0;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    // Detach runs first, so the wrapper is empty even if GDI refuses the deletion, and the
    // destructor cannot delete the handle a second time. m_bOwned is not consulted: an explicit
    // call deletes a borrowed handle too.
    return ::DeleteDC(Detach());
}

int CDC::SaveDC() {
    return ::SaveDC(m_hDC);
}
BOOL CDC::RestoreDC(int nSavedDC) {
    return ::RestoreDC(m_hDC, static_cast<INT>(nSavedDC));
}
int CDC::GetDeviceCaps(int nIndex) const {
    return ::GetDeviceCaps(m_hDC, static_cast<INT>(nIndex));
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
    return CGdiObject::FromHandle(
        ::SelectObject(m_hDC, ::GetStockObject(static_cast<INT>(nIndex))));
}
// The result is the pen selected before, in a temporary wrapper; callers keep it to select it
// back, because a pen must not be deleted while a DC uses it. A null pPen passes handle 0, which
// selects nothing, and the null handle returned becomes a null pointer.
CPen* CDC::SelectObject(CPen* pPen) {
    return CPen::FromHandle(::SelectObject(m_hDC, pPen ? pPen->m_hObject : 0));
}
CBrush* CDC::SelectObject(CBrush* pBrush) {
    return CBrush::FromHandle(::SelectObject(m_hDC, pBrush ? pBrush->m_hObject : 0));
}
CFont* CDC::SelectObject(CFont* pFont) {
    return CFont::FromHandle(::SelectObject(m_hDC, pFont ? pFont->m_hObject : 0));
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    return CBitmap::FromHandle(::SelectObject(m_hDC, pBitmap ? pBitmap->m_hObject : 0));
}
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, pObject ? pObject->m_hObject : 0));
}
// Regions differ from the other overloads: GDI copies the region into the DC, so the result is a
// region type code and not a previous object, and pRgn may be deleted afterwards.
int CDC::SelectObject(CRgn* pRgn) {
    return SelectClipRgn(pRgn);
}
CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground) {
    return CPalette::FromHandle(
        ::SelectPalette(m_hDC, pPalette ? pPalette->m_hObject : 0, bForceBackground));
}
UINT CDC::RealizePalette() {
    return ::RealizePalette(m_hDC);
}

COLORREF CDC::SetTextColor(COLORREF crColor) {
    return ::SetTextColor(m_hDC, crColor);
}
COLORREF CDC::GetTextColor() const {
    return ::GetTextColor(m_hDC);
}
COLORREF CDC::SetBkColor(COLORREF crColor) {
    return ::SetBkColor(m_hDC, crColor);
}
COLORREF CDC::GetBkColor() const {
    return ::GetBkColor(m_hDC);
}
int CDC::SetBkMode(int nBkMode) {
    return ::SetBkMode(m_hDC, static_cast<INT>(nBkMode));
}
int CDC::GetBkMode() const {
    return ::GetBkMode(m_hDC);
}
int CDC::SetROP2(int nDrawMode) {
    return ::SetROP2(m_hDC, static_cast<INT>(nDrawMode));
}
int CDC::SetStretchBltMode(int nStretchMode) {
    return ::SetStretchBltMode(m_hDC, static_cast<INT>(nStretchMode));
}
UINT CDC::SetTextAlign(UINT nFlags) {
    return ::SetTextAlign(m_hDC, nFlags);
}
CPoint CDC::SetViewportOrg(int x, int y) {
    return CPoint(::SetViewportOrg(m_hDC, static_cast<INT>(x), static_cast<INT>(y)));
}
CPoint CDC::SetWindowOrg(int x, int y) {
    return CPoint(::SetWindowOrg(m_hDC, static_cast<INT>(x), static_cast<INT>(y)));
}
CPoint CDC::GetViewportOrg() const {
    return CPoint(::GetViewportOrg(m_hDC));
}
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
    return CPoint(::OffsetViewportOrg(m_hDC, static_cast<INT>(dx), static_cast<INT>(dy)));
}
CPoint CDC::SetBrushOrg(int x, int y) {
    return CPoint(::SetBrushOrg(m_hDC, static_cast<INT>(x), static_cast<INT>(y)));
}
void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const {
    ::LPtoDP(m_hDC, lpPoints, static_cast<INT>(nCount));
}
void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const {
    ::DPtoLP(m_hDC, lpPoints, static_cast<INT>(nCount));
}

// A null pRgn passes handle 0, which removes the clip region set earlier.
int CDC::SelectClipRgn(CRgn* pRgn) {
    return ::SelectClipRgn(m_hDC, pRgn ? pRgn->m_hObject : 0);
}
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
    return ::IntersectClipRect(m_hDC, static_cast<INT>(x1), static_cast<INT>(y1),
                               static_cast<INT>(x2), static_cast<INT>(y2));
}
int CDC::IntersectClipRect(LPCRECT r) {
    return IntersectClipRect(r->left, r->top, r->right, r->bottom);
}
int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) {
    return ::ExcludeClipRect(m_hDC, static_cast<INT>(x1), static_cast<INT>(y1),
                             static_cast<INT>(x2), static_cast<INT>(y2));
}
int CDC::ExcludeClipRect(LPCRECT r) {
    return ExcludeClipRect(r->left, r->top, r->right, r->bottom);
}
int CDC::GetClipBox(LPRECT lpRect) const {
    return ::GetClipBox(m_hDC, lpRect);
}
BOOL CDC::PtVisible(int x, int y) const {
    return ::PtVisible(m_hDC, static_cast<INT>(x), static_cast<INT>(y));
}
BOOL CDC::RectVisible(LPCRECT lpRect) const {
    return ::RectVisible(m_hDC, lpRect);
}

CPoint CDC::MoveTo(int x, int y) {
    return CPoint(::MoveTo(m_hDC, static_cast<INT>(x), static_cast<INT>(y)));
}
// Draws from the current position up to but not including (x, y), then moves the position there:
// after MoveTo(0, 0), LineTo(10, 0) sets pixels 0 to 9 with a one-pixel pen and no scaling.
BOOL CDC::LineTo(int x, int y) {
    return ::LineTo(m_hDC, static_cast<INT>(x), static_cast<INT>(y));
}
BOOL CDC::Polyline(const POINT* lpPoints, int nCount) {
    return ::Polyline(m_hDC, lpPoints, static_cast<INT>(nCount));
}
BOOL CDC::Polygon(const POINT* lpPoints, int nCount) {
    return ::Polygon(m_hDC, lpPoints, static_cast<INT>(nCount));
}
// Outlines with the selected pen and fills with the selected brush. The right and bottom edges are
// excluded: unscaled, (0, 0, 10, 10) covers pixels 0 to 9 each way.
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
    return ::Rectangle(m_hDC, static_cast<INT>(x1), static_cast<INT>(y1), static_cast<INT>(x2),
                       static_cast<INT>(y2));
}
BOOL CDC::Rectangle(LPCRECT r) {
    return Rectangle(r->left, r->top, r->right, r->bottom);
}
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) {
    return ::Ellipse(m_hDC, static_cast<INT>(x1), static_cast<INT>(y1), static_cast<INT>(x2),
                     static_cast<INT>(y2));
}
void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
    ::FillRect(m_hDC, lpRect, pBrush ? pBrush->m_hObject : 0);
}
void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) {
    ::FrameRect(m_hDC, lpRect, pBrush ? pBrush->m_hObject : 0);
}
void CDC::InvertRect(LPCRECT lpRect) {
    ::InvertRect(m_hDC, lpRect);
}
// Drawn by XOR, so a second call with the same rectangle erases it.
void CDC::DrawFocusRect(LPCRECT lpRect) {
    ::DrawFocusRect(m_hDC, lpRect);
}
// Unlike FillRect, this reads both pointers without a test, so neither may be null.
BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush) {
    return ::FillRgn(m_hDC, pRgn->m_hObject, pBrush->m_hObject);
}
BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight) {
    return ::FrameRgn(m_hDC, pRgn->m_hObject, pBrush->m_hObject, static_cast<INT>(nWidth),
                      static_cast<INT>(nHeight));
}
BOOL CDC::PaintRgn(CRgn* pRgn) {
    return ::PaintRgn(m_hDC, pRgn->m_hObject);
}
COLORREF CDC::SetPixel(int x, int y, COLORREF crColor) {
    return ::SetPixel(m_hDC, static_cast<INT>(x), static_cast<INT>(y), crColor);
}
COLORREF CDC::GetPixel(int x, int y) const {
    return ::GetPixel(m_hDC, static_cast<INT>(x), static_cast<INT>(y));
}
BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) {
    return ::PatBlt(m_hDC, static_cast<INT>(x), static_cast<INT>(y), static_cast<INT>(nWidth),
                    static_cast<INT>(nHeight), dwRop);
}
BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                 DWORD dwRop) {
    return ::BitBlt(m_hDC, static_cast<INT>(x), static_cast<INT>(y), static_cast<INT>(nWidth),
                    static_cast<INT>(nHeight), pSrcDC ? pSrcDC->m_hDC : 0, static_cast<INT>(xSrc),
                    static_cast<INT>(ySrc), dwRop);
}
BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                     int nSrcWidth, int nSrcHeight, DWORD dwRop) {
    return ::StretchBlt(m_hDC, static_cast<INT>(x), static_cast<INT>(y), static_cast<INT>(nWidth),
                        static_cast<INT>(nHeight), pSrcDC ? pSrcDC->m_hDC : 0,
                        static_cast<INT>(xSrc), static_cast<INT>(ySrc), static_cast<INT>(nSrcWidth),
                        static_cast<INT>(nSrcHeight), dwRop);
}

BOOL CDC::TextOut(int x, int y, LPCSTR lpszString, int nCount) {
    return ::TextOut(m_hDC, static_cast<INT>(x), static_cast<INT>(y), lpszString,
                     static_cast<INT>(nCount));
}
// Measures with strlen, so lpszString must be non-null and zero-terminated; the counted overload
// takes part of a string.
BOOL CDC::TextOut(int x, int y, LPCSTR lpszString) {
    return TextOut(x, y, lpszString, static_cast<int>(std::strlen(lpszString)));
}
BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCSTR lpszString, UINT nCount,
                     const INT* lpDxWidths) {
    return ::ExtTextOut(m_hDC, static_cast<INT>(x), static_cast<INT>(y), nOptions, lpRect,
                        lpszString, nCount, lpDxWidths);
}
// With DT_CALCRECT nothing is drawn and lpRect is resized to fit the text.
int CDC::DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    return ::DrawText(m_hDC, lpszString, static_cast<INT>(nCount), lpRect, nFormat);
}
CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const {
    return CSize(::GetTextExtent(m_hDC, lpszString, static_cast<INT>(nCount)));
}
BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const {
    return ::GetTextMetrics(m_hDC, lpMetrics);
}
int CDC::GetTextFace(int nCount, LPSTR lpszFacename) const {
    return ::GetTextFace(m_hDC, static_cast<INT>(nCount), lpszFacename);
}

// Belongs in a WM_PAINT handler, as BeginPaint also validates the update region. The window handle
// itself is kept, so the destructor does not go back to the CWnd.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) {
    Attach(::BeginPaint(m_hWnd, &m_ps));
}
CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
    // EndPaint has already released the DC through m_ps, so this only empties the wrapper.
    Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(CWnd::SafeHwnd(pWnd)) {
    Attach(::GetDC(m_hWnd));
}
// Detach supplies the handle for ReleaseDC and empties the wrapper in one step, so the base
// destructor finds nothing left. A DC from GetDC must be released, not deleted.
CClientDC::~CClientDC() {
    ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(CWnd::SafeHwnd(pWnd)) {
    Attach(::GetWindowDC(m_hWnd));
}
CWindowDC::~CWindowDC() {
    ::ReleaseDC(m_hWnd, Detach());
}
