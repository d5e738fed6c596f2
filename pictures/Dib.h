// CDib: one device-independent bitmap in memory (header, colour table and bits, each in
// locked global memory owned by the object), loaded from a .bmp file or a "DIB"
// resource, drawn at its own size or stretched, optionally through a palette made from
// its colour table, and copied.
//
// Loading checks every size the header claims against the real size of the file or
// resource and against the size that the width, height and depth imply; a bitmap that
// fails is not loaded (empty, not valid), so drawing can never read outside its blocks.
#pragma once

#include <windows.h>

#include "classlib/dc.h"
#include "classlib/object.h"

class CDib : public CObject {
    DECLARE_DYNAMIC(CDib)
public:
    CDib();
    explicit CDib(LPCSTR lpszPath);
    CDib(HINSTANCE hInstance, LPCSTR lpszName);
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;
    ~CDib() override;

    // Loads a .bmp file, or a PNG or JPEG picture (as a 24-bit bitmap). Returns nonzero
    // when a header was kept (callers test IsValid).
    BOOL LoadFromFile(LPCSTR lpszPath);
    // Loads the resource of type "DIB" with that name. Returns nonzero on success.
    BOOL LoadFromResource(HINSTANCE hInstance, LPCSTR lpszName);
    void Free();
    BOOL IsValid() const { return m_lpbi != nullptr && m_lpBits != nullptr; }

    // A logical palette (version 0x300, one entry per colour-table entry) in a new
    // locked global block that the caller unlocks and frees; null without a header.
    LPLOGPALETTE GetLogPalette() const;
    // Puts a palette made from the colour table into the DC as a foreground palette and
    // realises it; RestoreDibPalette puts the previous one back and deletes it.
    void SelectDibPalette(HDC hdc);
    void RestoreDibPalette(HDC hdc);

    void Draw(HDC hdc, int x, int y, BOOL bPalette);
    // cx or cy 0 stands for the bitmap's own width or height.
    void StretchDraw(HDC hdc, int x, int y, int cx, int cy, BOOL bPalette);

    void SelectDibPalette(CDC* pDC) { SelectDibPalette(pDC ? pDC->GetSafeHdc() : HDC(0)); }
    void RestoreDibPalette(CDC* pDC) { RestoreDibPalette(pDC ? pDC->GetSafeHdc() : HDC(0)); }
    void Draw(CDC* pDC, int x, int y, BOOL bPalette) {
        Draw(pDC ? pDC->GetSafeHdc() : HDC(0), x, y, bPalette);
    }
    void StretchDraw(CDC* pDC, int x, int y, int cx, int cy, BOOL bPalette) {
        StretchDraw(pDC ? pDC->GetSafeHdc() : HDC(0), x, y, cx, cy, bPalette);
    }

    // Makes this (empty) object a copy of src: header, colour table and bits.
    void CopyFrom(const CDib& src);

    LPBITMAPINFO m_lpbi = nullptr; // BITMAPINFOHEADER + biClrUsed RGBQUADs
    LPBYTE m_lpBits = nullptr;     // biSizeImage bytes
    // The palette made for one palette-drawing call and the one it replaced.
    HPALETTE m_hPalette = 0;
    HPALETTE m_hOldPalette = 0;
    LONG m_nWidth = 0;
    LONG m_nHeight = 0; // as the header says: negative for a top-down bitmap

    // The number of rows, however they are stored: what to place, tile and scale by.
    LONG Rows() const { return m_nHeight < 0 ? -m_nHeight : m_nHeight; }

private:
    // Decodes the open file of fileSize bytes as a PNG or JPEG picture: both blocks, or
    // nothing.
    BOOL LoadPicture(HFILE hf, LONG fileSize);
};
