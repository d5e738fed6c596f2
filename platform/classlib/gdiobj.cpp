// GDI object wrappers and their temporary map.
#include "classlib/gdiobj.h"

#include "classlib/dc.h"
#include "state.h"

// Wraps GDI object handles in owning classes: the Create methods make an object and hand it to
// Attach, and the base destructor deletes whatever handle is still held. The FromHandle functions
// go through one shared map of temporary wrappers, meant for handles that belong to someone else.
// Because those wrappers have the same deleting destructor, one must be detached before it is
// destroyed, or the GDI object goes with it.
IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {

// The temporary wrapper of a handle, of class T. A wrapper of another class for the same
// handle (the handle was freed and reused) is retired and replaced.
template <class T> T* temporary(HGDIOBJ h, const CRuntimeClass* pClass) {
    if (!h)
        return nullptr;
    auto& st = classlib::state();
    auto& temps = st.tempObjects;
    auto it = temps.find(h);
    if (it != temps.end()) {
        // The class must match exactly, which is what makes the static_cast valid. A handle first
        // requested as CGdiObject and then as CPen therefore gets a new wrapper, and the earlier
        // one holds handle 0 from then on.
        if (it->second->GetRuntimeClass() == pClass)
            return static_cast<T*>(it->second.get());
        // Emptied first, so that destroying the retired wrapper later does not delete the object
        // now behind the handle.
        it->second->Detach();
        // Kept alive instead of destroyed, as a caller may still hold a pointer to it.
        st.retired.push_back(std::move(it->second));
        // The entry must go, or emplace below would keep it and drop the new wrapper, whose
        // destructor would delete the object.
        temps.erase(it);
    }
    auto p = std::make_unique<T>();
    p->m_hObject = h;
    T* raw = p.get();
    temps.emplace(h, std::move(p));
    return raw;
}

} // namespace

CGdiObject::~CGdiObject() {
    DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
    return temporary<CGdiObject>(hObject, RUNTIME_CLASS(CGdiObject));
}

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    if (!hObject || m_hObject)
        return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = 0;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    // Detach empties the wrapper first, so the handle is passed to GDI once, whatever the result.
    // The object must not be selected into a DC at this point.
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const {
    return ::GetObject(m_hObject, static_cast<INT>(nCount), lpObject);
}

BOOL CGdiObject::CreateStockObject(int nIndex) {
    // Deleting a stock object is refused by GDI, so owning one is harmless.
    return Attach(::GetStockObject(static_cast<INT>(nIndex)));
}

BOOL CGdiObject::UnrealizeObject() {
    return ::UnrealizeObject(m_hObject);
}

// A constructor returns nothing, so a failed creation shows only as a zero m_hObject.
CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) {
    CreatePen(nPenStyle, nWidth, crColor);
}
// The pen is created before Attach checks the wrapper, so call this on an empty one; the other
// Create methods follow the same order.
BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    return Attach(::CreatePen(static_cast<INT>(nPenStyle), static_cast<INT>(nWidth), crColor));
}
BOOL CPen::CreatePenIndirect(const LOGPEN* lpLogPen) {
    return Attach(::CreatePenIndirect(lpLogPen));
}
CPen* CPen::FromHandle(HPEN hPen) {
    return temporary<CPen>(hPen, RUNTIME_CLASS(CPen));
}

CBrush::CBrush(COLORREF crColor) {
    CreateSolidBrush(crColor);
}
CBrush::CBrush(int nIndex, COLORREF crColor) {
    CreateHatchBrush(nIndex, crColor);
}
BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
    return Attach(::CreateSolidBrush(crColor));
}
BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor) {
    return Attach(::CreateHatchBrush(static_cast<INT>(nIndex), crColor));
}
BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
    return pBitmap && Attach(::CreatePatternBrush(pBitmap->m_hObject));
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush) {
    return Attach(::CreateBrushIndirect(lpLogBrush));
}
CBrush* CBrush::FromHandle(HBRUSH hBrush) {
    return temporary<CBrush>(hBrush, RUNTIME_CLASS(CBrush));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) {
    return Attach(::CreateFontIndirect(lpLogFont));
}
// GDI picks the closest available font on selection, so success does not mean the named face
// exists. A negative nHeight asks for character height, a positive one for cell height.
BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                       BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                       BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                       LPCSTR lpszFacename) {
    return Attach(::CreateFont(
        static_cast<INT>(nHeight), static_cast<INT>(nWidth), static_cast<INT>(nEscapement),
        static_cast<INT>(nOrientation), static_cast<INT>(nWeight), bItalic, bUnderline, cStrikeOut,
        nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}
CFont* CFont::FromHandle(HFONT hFont) {
    return temporary<CFont>(hFont, RUNTIME_CLASS(CFont));
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount,
                           const void* lpBits) {
    return Attach(::CreateBitmap(static_cast<INT>(nWidth), static_cast<INT>(nHeight), nPlanes,
                                 nBitcount, lpBits));
}
// A memory DC that still holds its initial bitmap yields a monochrome result; pass a screen or
// window DC for colour.
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
    return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : 0, static_cast<INT>(nWidth),
                                           static_cast<INT>(nHeight)));
}
CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) {
    return temporary<CBitmap>(hBitmap, RUNTIME_CLASS(CBitmap));
}

BOOL CPalette::CreatePalette(const LOGPALETTE* lpLogPalette) {
    return Attach(::CreatePalette(lpLogPalette));
}
UINT CPalette::GetPaletteEntries(UINT nStartIndex, UINT nNumEntries,
                                 LPPALETTEENTRY lpPaletteColors) const {
    return ::GetPaletteEntries(m_hObject, nStartIndex, nNumEntries, lpPaletteColors);
}
UINT CPalette::SetPaletteEntries(UINT nStartIndex, UINT nNumEntries,
                                 const PALETTEENTRY* lpPaletteColors) {
    return ::SetPaletteEntries(m_hObject, nStartIndex, nNumEntries, lpPaletteColors);
}
UINT CPalette::GetNearestPaletteIndex(COLORREF crColor) const {
    return ::GetNearestPaletteIndex(m_hObject, crColor);
}
// Only entries flagged PC_RESERVED change, and they do so on screen at once, without a new
// RealizePalette.
void CPalette::AnimatePalette(UINT nStartIndex, UINT nNumEntries,
                              const PALETTEENTRY* lpPaletteColors) {
    ::AnimatePalette(m_hObject, nStartIndex, nNumEntries, lpPaletteColors);
}
BOOL CPalette::ResizePalette(UINT nNumEntries) {
    return ::ResizePalette(m_hObject, nNumEntries);
}
CPalette* CPalette::FromHandle(HPALETTE hPalette) {
    return temporary<CPalette>(hPalette, RUNTIME_CLASS(CPalette));
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) {
    return Attach(::CreateRectRgn(static_cast<INT>(x1), static_cast<INT>(y1), static_cast<INT>(x2),
                                  static_cast<INT>(y2)));
}
BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect) {
    return Attach(::CreateRectRgnIndirect(lpRect));
}
// Reshapes the existing region, so one must have been created first.
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) {
    ::SetRectRgn(m_hObject, static_cast<INT>(x1), static_cast<INT>(y1), static_cast<INT>(x2),
                 static_cast<INT>(y2));
}
void CRgn::SetRectRgn(LPCRECT r) {
    SetRectRgn(r->left, r->top, r->right, r->bottom);
}
// The result overwrites this object's region, which must already exist, for example from
// CreateRectRgn(0, 0, 0, 0). RGN_COPY reads only pRgn1, so pRgn2 may be null then.
int CRgn::CombineRgn(CRgn* pRgn1, CRgn* pRgn2, int nCombineMode) {
    return ::CombineRgn(m_hObject, pRgn1 ? pRgn1->m_hObject : 0, pRgn2 ? pRgn2->m_hObject : 0,
                        static_cast<INT>(nCombineMode));
}
int CRgn::OffsetRgn(int x, int y) {
    return ::OffsetRgn(m_hObject, static_cast<INT>(x), static_cast<INT>(y));
}
// The right and bottom edges of a rectangle lie outside its region: in (0, 0, 10, 10), the point
// (9, 9) is inside and (10, 10) is not.
BOOL CRgn::PtInRegion(int x, int y) const {
    return ::PtInRegion(m_hObject, static_cast<INT>(x), static_cast<INT>(y));
}
BOOL CRgn::RectInRegion(LPCRECT lpRect) const {
    return ::RectInRegion(m_hObject, lpRect);
}
int CRgn::GetRgnBox(LPRECT lpRect) const {
    return ::GetRgnBox(m_hObject, lpRect);
}
CRgn* CRgn::FromHandle(HRGN hRgn) {
    return temporary<CRgn>(hRgn, RUNTIME_CLASS(CRgn));
}
