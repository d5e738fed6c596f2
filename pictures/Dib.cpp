// CDib: loading with header completion and size checks, palettes, drawing, copying.
#include "pictures/Dib.h"

#include <cstdlib>
#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CDib, CObject)

namespace {

constexpr WORD kBitmapMagic = 0x4D42; // "BM"
constexpr DWORD kFileHeaderSize = 14;
constexpr DWORD kInfoHeaderSize = 40;
constexpr DWORD kColorTableOffset = kFileHeaderSize + kInfoHeaderSize; // 54
constexpr DWORD kMaxColors = 256;
constexpr LONG kMaxDimension = 0x7FFF;      // drawing takes the low 16 bits
constexpr DWORD kBitFieldMasks = 3;         // BI_BITFIELDS: three DWORD masks after the header
constexpr LONG kMaxPictureFile = 256 << 20; // bytes; larger PNG or JPEG files are not read

// A locked, zero-initialised moveable block, or null.
void* alloc_locked(DWORD size) {
    const HGLOBAL h = GlobalAlloc(GHND, size);
    if (h == 0) {
        return nullptr;
    }
    void* p = GlobalLock(h);
    if (p == nullptr) {
        GlobalFree(h);
    }
    return p;
}

void free_locked(void* p) {
    if (p == nullptr) {
        return;
    }
    const HGLOBAL h = GlobalHandle(p);
    if (h != 0) {
        GlobalUnlock(h);
        GlobalFree(h);
    }
}

// Grows a locked block, keeping its contents; returns the (possibly moved) address or
// null, in which case the old block is still valid.
void* grow_locked(void* p, DWORD size) {
    const HGLOBAL h = GlobalHandle(p);
    if (h == 0 || GlobalReAlloc(h, size, GMEM_MOVEABLE | GMEM_ZEROINIT) == 0) {
        return nullptr;
    }
    // The block stays locked once, as before; this only learns its new address.
    void* moved = GlobalLock(h);
    GlobalUnlock(h);
    return moved;
}

// Bytes of the uncompressed bits that width, height and depth imply (rows padded to
// 32-bit words), in 64 bits so that no header can make it wrap.
uint64_t implied_size(const BITMAPINFOHEADER& bi) {
    const int64_t height = bi.biHeight < 0 ? -static_cast<int64_t>(bi.biHeight) : bi.biHeight;
    const uint64_t row =
        (static_cast<uint64_t>(bi.biBitCount) * static_cast<uint64_t>(bi.biWidth) + 31) / 32 * 4;
    return row * static_cast<uint64_t>(height);
}

// Fills in biClrUsed and biSizeImage where the header leaves them 0.
void complete_header(BITMAPINFOHEADER& bi) {
    if (bi.biClrUsed == 0) {
        // 16-bit shift, widened with sign: 2, 16 and 256 colours for 1, 4 and 8 bits
        // per pixel, none for 16 and 24.
        // Depths of 16 bits and more shift the bit out of the word: no colours.
        const INT colors =
            bi.biBitCount < 16 ? static_cast<INT>(static_cast<WORD>(1u << bi.biBitCount)) : 0;
        bi.biClrUsed = static_cast<DWORD>(static_cast<LONG>(colors));
    }
    if (bi.biSizeImage == 0) {
        bi.biSizeImage = static_cast<DWORD>(implied_size(bi));
    }
}

// Number of colour-table entries to keep in the header block: the colours, or the three
// masks of a BI_BITFIELDS bitmap when it has fewer entries.
DWORD table_entries(const BITMAPINFOHEADER& bi) {
    if (bi.biCompression == BI_BITFIELDS && bi.biClrUsed < kBitFieldMasks) {
        return kBitFieldMasks;
    }
    return bi.biClrUsed;
}

// Whether a completed header describes a bitmap that fits in `total` bytes of file or
// resource with its bits at `offBits`. Every later read and every draw relies on this.
bool header_fits(const BITMAPINFOHEADER& bi, uint64_t offBits, uint64_t total) {
    if (bi.biWidth < 0 || bi.biWidth > kMaxDimension || bi.biHeight < -kMaxDimension ||
        bi.biHeight > kMaxDimension) {
        return false;
    }
    if (bi.biClrUsed > kMaxColors) {
        return false;
    }
    switch (bi.biCompression) {
    case BI_RGB:
        if (bi.biBitCount != 1 && bi.biBitCount != 4 && bi.biBitCount != 8 && bi.biBitCount != 16 &&
            bi.biBitCount != 24 && bi.biBitCount != 32) {
            return false;
        }
        break;
    case BI_RLE8:
        if (bi.biBitCount != 8 || bi.biHeight < 0) {
            return false;
        }
        break;
    case BI_RLE4:
        if (bi.biBitCount != 4 || bi.biHeight < 0) {
            return false;
        }
        break;
    case BI_BITFIELDS:
        if (bi.biBitCount != 16 && bi.biBitCount != 32) {
            return false;
        }
        break;
    default:
        return false;
    }
    // Uncompressed bits must hold every row the drawing will read.
    if ((bi.biCompression == BI_RGB || bi.biCompression == BI_BITFIELDS) &&
        bi.biSizeImage < implied_size(bi)) {
        return false;
    }
    const uint64_t tableEnd = kColorTableOffset + uint64_t{table_entries(bi)} * sizeof(RGBQUAD);
    return tableEnd <= total && offBits <= total && offBits + bi.biSizeImage <= total;
}

} // namespace

CDib::CDib() = default;

CDib::CDib(LPCSTR lpszPath) {
    LoadFromFile(lpszPath);
}

CDib::CDib(HINSTANCE hInstance, LPCSTR lpszName) {
    LoadFromResource(hInstance, lpszName);
}

CDib::~CDib() {
    Free();
}

void CDib::Free() {
    free_locked(m_lpbi);
    free_locked(m_lpBits);
    m_lpbi = nullptr;
    m_lpBits = nullptr;
    m_nWidth = 0;
    m_nHeight = 0;
}

BOOL CDib::LoadFromFile(LPCSTR lpszPath) {
    Free();
    OFSTRUCT of{};
    const HFILE hf = lpszPath ? OpenFile(lpszPath, &of, OF_READ) : HFILE_ERROR;
    if (hf != HFILE_ERROR) {
        bool ok = false;
        const LONG fileSize = _llseek(hf, 0, 2);
        BITMAPFILEHEADER bfh{};
        const bool headed = fileSize >= 0 && _llseek(hf, 0, 0) == 0 &&
                            _lread(hf, &bfh, kFileHeaderSize) == kFileHeaderSize;
        if (headed && bfh.bfType != kBitmapMagic) {
            // Not a Windows bitmap: a PNG or JPEG picture, decoded into the same blocks.
            const BOOL loaded = LoadPicture(hf, fileSize);
            _lclose(hf);
            return loaded;
        }
        if (headed) {
            m_lpbi = static_cast<LPBITMAPINFO>(alloc_locked(kInfoHeaderSize));
            if (m_lpbi != nullptr && _lread(hf, m_lpbi, kInfoHeaderSize) == kInfoHeaderSize &&
                m_lpbi->bmiHeader.biSize == kInfoHeaderSize) {
                BITMAPINFOHEADER& bi = m_lpbi->bmiHeader;
                complete_header(bi);
                if (!header_fits(bi, bfh.bfOffBits, static_cast<uint64_t>(fileSize))) {
                    Free(); // a damaged or hostile file does not load at all
                } else if (void* grown = grow_locked(m_lpbi, (table_entries(bi) + 10) * 4)) {
                    m_lpbi = static_cast<LPBITMAPINFO>(grown);
                    const UINT tableBytes = static_cast<UINT>(table_entries(m_lpbi->bmiHeader) * 4);
                    ok =
                        _llseek(hf, kColorTableOffset, 0) == static_cast<LONG>(kColorTableOffset) &&
                        _lread(hf, m_lpbi->bmiColors, tableBytes) == tableBytes;
                    if (!ok) {
                        Free();
                    }
                }
            }
        }
        if (ok) {
            const DWORD size = m_lpbi->bmiHeader.biSizeImage;
            if (_llseek(hf, static_cast<LONG>(bfh.bfOffBits), 0) ==
                static_cast<LONG>(bfh.bfOffBits)) {
                m_lpBits = static_cast<LPBYTE>(alloc_locked(size));
                if (m_lpBits != nullptr &&
                    _hread(hf, m_lpBits, static_cast<LONG>(size)) != static_cast<LONG>(size)) {
                    // The file changed under us: no bits rather than half of them.
                    free_locked(m_lpBits);
                    m_lpBits = nullptr;
                }
            }
        }
        _lclose(hf);
        if (!ok) {
            m_nWidth = m_nHeight = 0;
            return FALSE;
        }
    }
    if (m_lpbi != nullptr) {
        m_nWidth = m_lpbi->bmiHeader.biWidth;
        m_nHeight = m_lpbi->bmiHeader.biHeight;
        return TRUE;
    }
    m_nWidth = m_nHeight = 0;
    return FALSE;
}

BOOL CDib::LoadPicture(HFILE hf, LONG fileSize) {
    if (fileSize <= 0 || fileSize > kMaxPictureFile || _llseek(hf, 0, 0) != 0) {
        return FALSE;
    }
    std::vector<BYTE> data(static_cast<size_t>(fileSize));
    BITMAPINFOHEADER bi{};
    if (_hread(hf, data.data(), fileSize) != fileSize ||
        !DecodePicture(data.data(), static_cast<DWORD>(fileSize), &bi, nullptr)) {
        return FALSE;
    }
    // The header block has the room of a table of 0 colours, as the bitmap loaders give.
    m_lpbi = static_cast<LPBITMAPINFO>(alloc_locked(10 * 4));
    m_lpBits = m_lpbi ? static_cast<LPBYTE>(alloc_locked(bi.biSizeImage)) : nullptr;
    if (m_lpBits == nullptr ||
        !DecodePicture(data.data(), static_cast<DWORD>(fileSize), &m_lpbi->bmiHeader, m_lpBits)) {
        Free();
        return FALSE;
    }
    m_nWidth = m_lpbi->bmiHeader.biWidth;
    m_nHeight = m_lpbi->bmiHeader.biHeight;
    return TRUE;
}

BOOL CDib::LoadFromResource(HINSTANCE hInstance, LPCSTR lpszName) {
    Free();
    const HRSRC hrsrc = FindResource(hInstance, lpszName, "DIB");
    const HGLOBAL hres = hrsrc ? LoadResource(hInstance, hrsrc) : HGLOBAL(0);
    const auto* data = hres ? static_cast<const BYTE*>(LockResource(hres)) : nullptr;
    bool ok = false;
    if (data != nullptr) {
        const DWORD total = SizeofResource(hInstance, hrsrc);
        BITMAPFILEHEADER bfh{};
        if (total >= kColorTableOffset) {
            std::memcpy(&bfh, data, kFileHeaderSize);
        }
        if (total >= kColorTableOffset && bfh.bfType == kBitmapMagic) {
            m_lpbi = static_cast<LPBITMAPINFO>(alloc_locked(kInfoHeaderSize));
            if (m_lpbi != nullptr) {
                std::memcpy(m_lpbi, data + kFileHeaderSize, kInfoHeaderSize);
            }
            const DWORD offBits = LOWORD(bfh.bfOffBits);
            if (m_lpbi != nullptr && m_lpbi->bmiHeader.biSize == kInfoHeaderSize) {
                complete_header(m_lpbi->bmiHeader);
                if (header_fits(m_lpbi->bmiHeader, offBits, total)) {
                    const DWORD entries = table_entries(m_lpbi->bmiHeader);
                    if (void* grown = grow_locked(m_lpbi, (entries + 10) * 4)) {
                        m_lpbi = static_cast<LPBITMAPINFO>(grown);
                        std::memcpy(m_lpbi->bmiColors, data + kColorTableOffset, entries * 4);
                        const DWORD size = m_lpbi->bmiHeader.biSizeImage;
                        m_lpBits = static_cast<LPBYTE>(alloc_locked(size));
                        if (m_lpBits != nullptr) {
                            hmemcpy(m_lpBits, data + offBits, static_cast<LONG>(size));
                            ok = true;
                        }
                    }
                }
            }
        }
        UnlockResource(hres);
    }
    if (hres != 0) {
        FreeResource(hres);
    }
    if (!ok) {
        Free();
        return FALSE;
    }
    m_nWidth = m_lpbi->bmiHeader.biWidth;
    m_nHeight = m_lpbi->bmiHeader.biHeight;
    return TRUE;
}

LPLOGPALETTE CDib::GetLogPalette() const {
    if (m_lpbi == nullptr) {
        return nullptr;
    }
    const DWORD n = m_lpbi->bmiHeader.biClrUsed;
    auto* pal = static_cast<LPLOGPALETTE>(alloc_locked((n + 2) * 4));
    if (pal == nullptr) {
        return nullptr;
    }
    pal->palVersion = 0x300;
    pal->palNumEntries = static_cast<WORD>(n);
    for (DWORD i = 0; i < n; ++i) {
        const RGBQUAD& q = m_lpbi->bmiColors[i];
        pal->palPalEntry[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    return pal;
}

void CDib::SelectDibPalette(HDC hdc) {
    LPLOGPALETTE pal = GetLogPalette();
    if (pal == nullptr) {
        return;
    }
    m_hPalette = CreatePalette(pal);
    if (m_hPalette != 0) {
        UnrealizeObject(m_hPalette);
        m_hOldPalette = SelectPalette(hdc, m_hPalette, FALSE);
        RealizePalette(hdc);
    }
    free_locked(pal);
}

void CDib::RestoreDibPalette(HDC hdc) {
    if (m_hPalette == 0) {
        return;
    }
    if (m_hOldPalette != 0) {
        SelectPalette(hdc, m_hOldPalette, FALSE);
    }
    DeleteObject(m_hPalette);
    m_hPalette = 0;
    m_hOldPalette = 0;
}

void CDib::Draw(HDC hdc, int x, int y, BOOL bPalette) {
    StretchDraw(hdc, x, y, 0, 0, bPalette);
}

void CDib::StretchDraw(HDC hdc, int x, int y, int cx, int cy, BOOL bPalette) {
    if (hdc == 0 || !IsValid()) {
        return;
    }
    const INT width = static_cast<INT>(LOWORD(m_nWidth));
    // A top-down bitmap says so by its negative height; the rows to draw are the same.
    const INT height = static_cast<INT>(std::abs(static_cast<INT>(LOWORD(m_nHeight))));
    if (bPalette) {
        SelectDibPalette(hdc);
    }
    StretchDIBits(hdc, static_cast<INT>(x), static_cast<INT>(y), static_cast<INT>(cx ? cx : width),
                  static_cast<INT>(cy ? cy : height), 0, 0, width, height, m_lpBits, m_lpbi,
                  DIB_RGB_COLORS, SRCCOPY);
    if (bPalette) {
        RestoreDibPalette(hdc);
    }
}

void CDib::CopyFrom(const CDib& src) {
    Free();
    if (src.m_lpbi != nullptr) {
        const DWORD bytes = (table_entries(src.m_lpbi->bmiHeader) + 10) * 4;
        m_lpbi = static_cast<LPBITMAPINFO>(alloc_locked(bytes));
        if (m_lpbi != nullptr) {
            std::memcpy(m_lpbi, src.m_lpbi, bytes);
            const DWORD size = m_lpbi->bmiHeader.biSizeImage;
            if (src.m_lpBits != nullptr && size != 0) {
                m_lpBits = static_cast<LPBYTE>(alloc_locked(size));
                if (m_lpBits != nullptr) {
                    hmemcpy(m_lpBits, src.m_lpBits, static_cast<LONG>(size));
                }
            }
        }
    }
    m_nWidth = src.m_nWidth;
    m_nHeight = src.m_nHeight;
}
