// GDI of the classic desktop API: device contexts, pens, brushes, fonts, regions,
// bitmaps, device-independent bitmaps and palettes, with the 16-bit widths of
// win/types.h. The screen is true colour (24 bits per pixel, no palette device), so
// palettes only translate PALETTEINDEX colours and DIB_PAL_COLORS tables.
//
// FillRect, FrameRect, InvertRect, DrawFocusRect and DrawText belong to USER in the
// classic API; they are declared and built here, next to the drawing they need.
#pragma once

#include "win/types.h"

// ---- Structures ---------------------------------------------------------------------------

constexpr int LF_FACESIZE = 32;

struct LOGFONT {
    INT lfHeight; // < 0: character height in pixels; > 0: cell height; 0: default
    INT lfWidth;
    INT lfEscapement;
    INT lfOrientation;
    INT lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
using LPLOGFONT = LOGFONT*;
using NPLOGFONT = LOGFONT*;

struct TEXTMETRIC {
    INT tmHeight;
    INT tmAscent;
    INT tmDescent;
    INT tmInternalLeading;
    INT tmExternalLeading;
    INT tmAveCharWidth;
    INT tmMaxCharWidth;
    INT tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    INT tmOverhang;
    INT tmDigitizedAspectX;
    INT tmDigitizedAspectY;
};
using LPTEXTMETRIC = TEXTMETRIC*;

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};
using LPLOGPEN = LOGPEN*;

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    INT lbHatch;
};
using LPLOGBRUSH = LOGBRUSH*;

struct BITMAP {
    INT bmType;
    INT bmWidth;
    INT bmHeight;
    INT bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void* bmBits;
};
using LPBITMAP = BITMAP*;

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType; // 0x4D42, "BM"
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);
using LPBITMAPFILEHEADER = BITMAPFILEHEADER*;

struct BITMAPINFOHEADER {
    DWORD biSize; // 40
    LONG biWidth;
    LONG biHeight; // > 0: rows bottom-up; < 0: top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;

struct BITMAPCOREHEADER {
    DWORD bcSize; // 12
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
using LPRGBQUAD = RGBQUAD*;

struct RGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
using LPBITMAPINFO = BITMAPINFO*;

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
using LPPALETTEENTRY = PALETTEENTRY*;

struct LOGPALETTE {
    WORD palVersion; // 0x300
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
using LPLOGPALETTE = LOGPALETTE*;
using NPLOGPALETTE = LOGPALETTE*;

// ---- Constants ----------------------------------------------------------------------------

// Stock objects.
constexpr INT WHITE_BRUSH = 0;
constexpr INT LTGRAY_BRUSH = 1;
constexpr INT GRAY_BRUSH = 2;
constexpr INT DKGRAY_BRUSH = 3;
constexpr INT BLACK_BRUSH = 4;
constexpr INT NULL_BRUSH = 5;
constexpr INT HOLLOW_BRUSH = NULL_BRUSH;
constexpr INT WHITE_PEN = 6;
constexpr INT BLACK_PEN = 7;
constexpr INT NULL_PEN = 8;
constexpr INT OEM_FIXED_FONT = 10;
constexpr INT ANSI_FIXED_FONT = 11;
constexpr INT ANSI_VAR_FONT = 12;
constexpr INT SYSTEM_FONT = 13;
constexpr INT DEVICE_DEFAULT_FONT = 14;
constexpr INT DEFAULT_PALETTE = 15;
constexpr INT SYSTEM_FIXED_FONT = 16;

// Raster operations (ternary, for BitBlt, PatBlt, StretchBlt, StretchDIBits).
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Binary raster operations (SetROP2) for pens and brushes.
constexpr INT R2_BLACK = 1;
constexpr INT R2_NOTMERGEPEN = 2;
constexpr INT R2_MASKNOTPEN = 3;
constexpr INT R2_NOTCOPYPEN = 4;
constexpr INT R2_MASKPENNOT = 5;
constexpr INT R2_NOT = 6;
constexpr INT R2_XORPEN = 7;
constexpr INT R2_NOTMASKPEN = 8;
constexpr INT R2_MASKPEN = 9;
constexpr INT R2_NOTXORPEN = 10;
constexpr INT R2_NOP = 11;
constexpr INT R2_MERGENOTPEN = 12;
constexpr INT R2_COPYPEN = 13;
constexpr INT R2_MERGEPENNOT = 14;
constexpr INT R2_MERGEPEN = 15;
constexpr INT R2_WHITE = 16;

// Pens and brushes.
constexpr INT PS_SOLID = 0;
constexpr INT PS_DASH = 1;
constexpr INT PS_DOT = 2;
constexpr INT PS_DASHDOT = 3;
constexpr INT PS_DASHDOTDOT = 4;
constexpr INT PS_NULL = 5;
constexpr INT PS_INSIDEFRAME = 6;

constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;

constexpr INT HS_HORIZONTAL = 0;
constexpr INT HS_VERTICAL = 1;
constexpr INT HS_FDIAGONAL = 2;
constexpr INT HS_BDIAGONAL = 3;
constexpr INT HS_CROSS = 4;
constexpr INT HS_DIAGCROSS = 5;

// Background modes, mapping modes, stretching modes.
constexpr INT TRANSPARENT = 1;
constexpr INT OPAQUE = 2;
constexpr INT MM_TEXT = 1;
constexpr INT BLACKONWHITE = 1;
constexpr INT WHITEONBLACK = 2;
constexpr INT COLORONCOLOR = 3;
constexpr INT STRETCH_ANDSCANS = BLACKONWHITE;
constexpr INT STRETCH_ORSCANS = WHITEONBLACK;
constexpr INT STRETCH_DELETESCANS = COLORONCOLOR;

// Text alignment and ExtTextOut options.
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT ETO_GRAYED = 1;
constexpr UINT ETO_OPAQUE = 2;
constexpr UINT ETO_CLIPPED = 4;

// DrawText formats.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_TABSTOP = 0x0080;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_EXTERNALLEADING = 0x0200;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_INTERNAL = 0x1000;

// Fonts.
constexpr INT FW_DONTCARE = 0;
constexpr INT FW_THIN = 100;
constexpr INT FW_EXTRALIGHT = 200;
constexpr INT FW_LIGHT = 300;
constexpr INT FW_NORMAL = 400;
constexpr INT FW_REGULAR = 400;
constexpr INT FW_MEDIUM = 500;
constexpr INT FW_SEMIBOLD = 600;
constexpr INT FW_BOLD = 700;
constexpr INT FW_EXTRABOLD = 800;
constexpr INT FW_HEAVY = 900;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE OEM_CHARSET = 255;

constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_STRING_PRECIS = 1;
constexpr BYTE OUT_CHARACTER_PRECIS = 2;
constexpr BYTE OUT_STROKE_PRECIS = 3;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE OUT_DEVICE_PRECIS = 5;
constexpr BYTE OUT_RASTER_PRECIS = 6;
constexpr BYTE OUT_TT_ONLY_PRECIS = 7;

constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_CHARACTER_PRECIS = 1;
constexpr BYTE CLIP_STROKE_PRECIS = 2;

constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;

constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;

constexpr BYTE TMPF_FIXED_PITCH = 0x01; // set for a variable-pitch font, as the classic API has it
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;

// Regions.
constexpr INT ERROR = 0;
constexpr INT NULLREGION = 1;
constexpr INT SIMPLEREGION = 2;
constexpr INT COMPLEXREGION = 3;
constexpr INT RGN_AND = 1;
constexpr INT RGN_OR = 2;
constexpr INT RGN_XOR = 3;
constexpr INT RGN_DIFF = 4;
constexpr INT RGN_COPY = 5;

// Device-independent bitmaps.
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD CBM_INIT = 4;

// Palette entry flags.
constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

// GetDeviceCaps indices and answers.
constexpr INT DRIVERVERSION = 0;
constexpr INT TECHNOLOGY = 2;
constexpr INT HORZSIZE = 4;
constexpr INT VERTSIZE = 6;
constexpr INT HORZRES = 8;
constexpr INT VERTRES = 10;
constexpr INT BITSPIXEL = 12;
constexpr INT PLANES = 14;
constexpr INT NUMBRUSHES = 16;
constexpr INT NUMPENS = 18;
constexpr INT NUMMARKERS = 20;
constexpr INT NUMFONTS = 22;
constexpr INT NUMCOLORS = 24;
constexpr INT PDEVICESIZE = 26;
constexpr INT CURVECAPS = 28;
constexpr INT LINECAPS = 30;
constexpr INT POLYGONALCAPS = 32;
constexpr INT TEXTCAPS = 34;
constexpr INT CLIPCAPS = 36;
constexpr INT RASTERCAPS = 38;
constexpr INT ASPECTX = 40;
constexpr INT ASPECTY = 42;
constexpr INT ASPECTXY = 44;
constexpr INT LOGPIXELSX = 88;
constexpr INT LOGPIXELSY = 90;
constexpr INT SIZEPALETTE = 104;
constexpr INT NUMRESERVED = 106;
constexpr INT COLORRES = 108;

constexpr INT DT_PLOTTER = 0;
constexpr INT DT_RASDISPLAY = 1;
constexpr INT DT_RASPRINTER = 2;

constexpr INT RC_BITBLT = 0x0001;
constexpr INT RC_BANDING = 0x0002;
constexpr INT RC_SCALING = 0x0004;
constexpr INT RC_BITMAP64 = 0x0008;
constexpr INT RC_GDI20_OUTPUT = 0x0010;
constexpr INT RC_DI_BITMAP = 0x0080;
constexpr INT RC_PALETTE = 0x0100;
constexpr INT RC_DIBTODEV = 0x0200;
constexpr INT RC_BIGFONT = 0x0400;
constexpr INT RC_STRETCHBLT = 0x0800;
constexpr INT RC_FLOODFILL = 0x1000;
constexpr INT RC_STRETCHDIB = 0x2000;

constexpr INT CP_NONE = 0;
constexpr INT CP_RECTANGLE = 1;

// ---- Device contexts ----------------------------------------------------------------------
// Screen DCs come from USER (GetDC, BeginPaint); memory DCs from CreateCompatibleDC.

HDC CreateCompatibleDC(HDC hdc);
// "DISPLAY" only: a DC on the whole screen (an information context draws nowhere). Other
// drivers (printers) do not exist here and give 0.
HDC CreateDC(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszOutput, const void* lpvInitData);
HDC CreateIC(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszOutput, const void* lpvInitData);
DWORD GetDCOrg(HDC hdc); // screen position of device point (0, 0), MAKELONG(x, y)
BOOL DeleteDC(HDC hdc);
INT SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, INT nSavedDC); // -1: the most recent
INT GetDeviceCaps(HDC hdc, INT nIndex);
// Sends what has been drawn to the display now, even while the host holds its own
// presentations back (a saver screen waiting for its first picture). TRUE.
BOOL GdiFlush();

INT SetMapMode(HDC hdc, INT nMapMode); // MM_TEXT only
INT GetMapMode(HDC hdc);
DWORD SetViewportOrg(HDC hdc, INT x, INT y); // returns the old origin, MAKELONG(x, y)
DWORD SetWindowOrg(HDC hdc, INT x, INT y);
DWORD GetViewportOrg(HDC hdc);
DWORD GetWindowOrg(HDC hdc);
DWORD OffsetViewportOrg(HDC hdc, INT dx, INT dy);
DWORD OffsetWindowOrg(HDC hdc, INT dx, INT dy);
BOOL SetViewportOrgEx(HDC hdc, INT x, INT y, POINT* lpPoint);
BOOL SetWindowOrgEx(HDC hdc, INT x, INT y, POINT* lpPoint);
BOOL LPtoDP(HDC hdc, POINT* lpPoints, INT nCount);
BOOL DPtoLP(HDC hdc, POINT* lpPoints, INT nCount);

// ---- Objects ------------------------------------------------------------------------------

HGDIOBJ GetStockObject(INT nIndex);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject); // the previous object of that kind, or 0
BOOL DeleteObject(HGDIOBJ hObject);             // fails for a stock or a selected object
INT GetObject(HGDIOBJ hObject, INT cbBuffer, void* lpvObject);
BOOL UnrealizeObject(HGDIOBJ hObject);

HPEN CreatePen(INT fnPenStyle, INT nWidth, COLORREF crColor);
HPEN CreatePenIndirect(const LOGPEN* lplgpn);
HBRUSH CreateSolidBrush(COLORREF crColor);
HBRUSH CreateHatchBrush(INT fnStyle, COLORREF crColor);
HBRUSH CreatePatternBrush(HBITMAP hbmp);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lplb);
DWORD SetBrushOrg(HDC hdc, INT x, INT y);
DWORD GetBrushOrg(HDC hdc);
HFONT CreateFont(INT nHeight, INT nWidth, INT nEscapement, INT nOrientation, INT fnWeight,
                 BYTE fbItalic, BYTE fbUnderline, BYTE fbStrikeOut, BYTE fbCharSet,
                 BYTE fbOutputPrecision, BYTE fbClipPrecision, BYTE fbQuality,
                 BYTE fbPitchAndFamily, LPCSTR lpszFace);
HFONT CreateFontIndirect(const LOGFONT* lplf);

INT SetROP2(HDC hdc, INT fnDrawMode);
INT GetROP2(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF crColor);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF crColor);
COLORREF GetBkColor(HDC hdc);
INT SetBkMode(HDC hdc, INT fnBkMode);
INT GetBkMode(HDC hdc);
INT SetStretchBltMode(HDC hdc, INT fnStretchMode);
INT GetStretchBltMode(HDC hdc);
COLORREF GetNearestColor(HDC hdc, COLORREF crColor);

// ---- Bitmaps and blits --------------------------------------------------------------------

HBITMAP CreateBitmap(INT nWidth, INT nHeight, UINT cPlanes, UINT cBitsPerPel, const void* lpvBits);
HBITMAP CreateBitmapIndirect(const BITMAP* lpbm);
HBITMAP CreateCompatibleBitmap(HDC hdc, INT nWidth, INT nHeight);
LONG GetBitmapBits(HBITMAP hbm, LONG cbBuffer, void* lpvBits);
LONG SetBitmapBits(HBITMAP hbm, DWORD cBits, const void* lpvBits);

BOOL BitBlt(HDC hdcDest, INT nXDest, INT nYDest, INT nWidth, INT nHeight, HDC hdcSrc, INT nXSrc,
            INT nYSrc, DWORD dwRop);
BOOL StretchBlt(HDC hdcDest, INT nXDest, INT nYDest, INT nWidthDest, INT nHeightDest, HDC hdcSrc,
                INT nXSrc, INT nYSrc, INT nWidthSrc, INT nHeightSrc, DWORD dwRop);
BOOL PatBlt(HDC hdc, INT nXLeft, INT nYLeft, INT nWidth, INT nHeight, DWORD dwRop);
COLORREF SetPixel(HDC hdc, INT x, INT y, COLORREF crColor); // the colour set, or -1
COLORREF GetPixel(HDC hdc, INT x, INT y); // CLR_INVALID (0xFFFFFFFF) outside the clip

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---- Device-independent bitmaps -----------------------------------------------------------

// Source coordinates are in DIB pixels counted from the bottom-left corner for bottom-up
// DIBs (positive biHeight) and from the top-left for top-down ones. Returns the number of
// scan lines drawn (0 on failure).
INT StretchDIBits(HDC hdc, INT XDest, INT YDest, INT nDestWidth, INT nDestHeight, INT XSrc,
                  INT YSrc, INT nSrcWidth, INT nSrcHeight, const void* lpBits,
                  const BITMAPINFO* lpBitsInfo, UINT iUsage, DWORD dwRop);
// This platform's own: decodes a PNG or JPEG file image held in memory (cbData bytes at
// lpData) into a device-independent bitmap. *lpbi receives its header: 24 bits, BI_RGB,
// bottom-up, no colour table, biSizeImage the bits' size (rows padded to 32 bits). With
// lpBits not null the picture is decoded into that buffer of biSizeImage bytes too
// (transparent parts over black); with null only the header is read, which is quick.
// FALSE when the bytes are no picture of those kinds, damaged, or more than 32,767
// pixels or 64 million pixels in all.
BOOL DecodePicture(const void* lpData, DWORD cbData, BITMAPINFOHEADER* lpbi, void* lpBits);
INT SetDIBitsToDevice(HDC hdc, INT XDest, INT YDest, INT nWidth, INT nHeight, INT XSrc, INT YSrc,
                      UINT uStartScan, UINT cScanLines, const void* lpvBits,
                      const BITMAPINFO* lpbmi, UINT fuColorUse);
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* lpbmih, DWORD fdwInit, const void* lpbInit,
                       const BITMAPINFO* lpbmi, UINT fuUsage);
INT SetDIBits(HDC hdc, HBITMAP hbmp, UINT uStartScan, UINT cScanLines, const void* lpvBits,
              const BITMAPINFO* lpbmi, UINT fuColorUse);
INT GetDIBits(HDC hdc, HBITMAP hbmp, UINT uStartScan, UINT cScanLines, void* lpvBits,
              BITMAPINFO* lpbi, UINT uUsage);

// ---- Lines and shapes ---------------------------------------------------------------------

DWORD MoveTo(HDC hdc, INT x, INT y); // the previous position, MAKELONG(x, y)
BOOL MoveToEx(HDC hdc, INT x, INT y, POINT* lpPoint);
DWORD GetCurrentPosition(HDC hdc);
BOOL LineTo(HDC hdc, INT x, INT y); // the end point is not drawn
BOOL Polyline(HDC hdc, const POINT* lppt, INT cPoints);
BOOL Polygon(HDC hdc, const POINT* lppt, INT cPoints);
BOOL Rectangle(HDC hdc, INT nLeftRect, INT nTopRect, INT nRightRect, INT nBottomRect);
BOOL Ellipse(HDC hdc, INT nLeftRect, INT nTopRect, INT nRightRect, INT nBottomRect);

INT FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr);
INT FrameRect(HDC hdc, const RECT* lprc, HBRUSH hbr);
void InvertRect(HDC hdc, const RECT* lprc);
void DrawFocusRect(HDC hdc, const RECT* lprc); // XOR dotted frame: twice restores

// ---- Text ---------------------------------------------------------------------------------
// Strings are cp1252.

BOOL TextOut(HDC hdc, INT nXStart, INT nYStart, LPCSTR lpString, INT cbString);
BOOL ExtTextOut(HDC hdc, INT X, INT Y, UINT fuOptions, const RECT* lprc, LPCSTR lpString,
                UINT cbCount, const INT* lpDx);
UINT SetTextAlign(HDC hdc, UINT fMode);
UINT GetTextAlign(HDC hdc);
DWORD GetTextExtent(HDC hdc, LPCSTR lpString, INT cbString); // MAKELONG(cx, cy)
BOOL GetTextExtentPoint(HDC hdc, LPCSTR lpString, INT cbString, SIZE* lpSize);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* lptm);
INT GetTextFace(HDC hdc, INT nCount, LPSTR lpFaceName);
BOOL GetCharWidth(HDC hdc, UINT iFirstChar, UINT iLastChar, INT* lpBuffer);
// Returns the height of the text; with DT_CALCRECT sets lprc's right and bottom instead
// of drawing. nCount -1: a zero-terminated string.
INT DrawText(HDC hdc, LPCSTR lpString, INT nCount, RECT* lprc, UINT uFormat);

// ---- Regions and clipping -----------------------------------------------------------------

HRGN CreateRectRgn(INT nLeftRect, INT nTopRect, INT nRightRect, INT nBottomRect);
HRGN CreateRectRgnIndirect(const RECT* lprc);
INT CombineRgn(HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, INT fnCombineMode);
void SetRectRgn(HRGN hrgn, INT nLeftRect, INT nTopRect, INT nRightRect, INT nBottomRect);
INT OffsetRgn(HRGN hrgn, INT nXOffset, INT nYOffset);
BOOL PtInRegion(HRGN hrgn, INT X, INT Y);
BOOL RectInRegion(HRGN hrgn, const RECT* lprc);
INT GetRgnBox(HRGN hrgn, RECT* lprc);
BOOL EqualRgn(HRGN hSrcRgn1, HRGN hSrcRgn2);
BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
BOOL PaintRgn(HDC hdc, HRGN hrgn);
BOOL InvertRgn(HDC hdc, HRGN hrgn);
BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, INT nWidth, INT nHeight);

// The clip region is in device coordinates; SelectClipRgn copies it (NULL: none, drawing
// is clipped to the visible region alone).
INT SelectClipRgn(HDC hdc, HRGN hrgn);
INT ExcludeClipRect(HDC hdc, INT nLeftRect, INT nTopRect, INT nRightRect, INT nBottomRect);
INT IntersectClipRect(HDC hdc, INT nLeftRect, INT nTopRect, INT nRightRect, INT nBottomRect);
INT OffsetClipRgn(HDC hdc, INT nXOffset, INT nYOffset);
INT GetClipBox(HDC hdc, RECT* lprc);
BOOL PtVisible(HDC hdc, INT X, INT Y);
BOOL RectVisible(HDC hdc, const RECT* lprc);

// ---- Palettes -----------------------------------------------------------------------------

HPALETTE CreatePalette(const LOGPALETTE* lplgpl);
HPALETTE SelectPalette(HDC hdc, HPALETTE hpal, BOOL bForceBackground);
UINT RealizePalette(HDC hdc); // entries mapped into the system palette: 0 in true colour
UINT GetPaletteEntries(HPALETTE hpal, UINT iStartIndex, UINT nEntries, PALETTEENTRY* lppe);
UINT SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, const PALETTEENTRY* lppe);
UINT GetNearestPaletteIndex(HPALETTE hpal, COLORREF crColor);
void AnimatePalette(HPALETTE hpal, UINT iStartIndex, UINT cEntries, const PALETTEENTRY* ppe);
BOOL ResizePalette(HPALETTE hpal, UINT nEntries);
UINT GetSystemPaletteEntries(HDC hdc, UINT iStartIndex, UINT nEntries, PALETTEENTRY* lppe);
INT UpdateColors(HDC hdc);
