// CBackdrop: loading the saver's backdrop picture, its frame position and painting it.
#include "backdrops/Backdrop.h"

#include "settings/Settings.h"

#include <cstdio>
#include <cstring>
#include <new>

// Turns a backdrop kind into a bitmap, a tiling flag and a frame offset, all read from the
// settings. Load runs from the constructor and can run again to change the kind. It does not touch
// m_ptFrame, so UpdatePosition has to follow with the window's client rectangle before the frame
// is used. Paint depends on the picture and the tiling flag, not on the frame.
IMPLEMENT_DYNAMIC(CBackdrop, CObject)

namespace {

constexpr INT kAreaWidth = 640; // the area the frame offsets are measured in
constexpr INT kAreaHeight = 480;
constexpr INT kPathBuffer = 256;

} // namespace

CBackdrop::CBackdrop(INT nKind) {
    m_pPicture = nullptr;
    Load(nKind);
    m_ptFrame = POINT{0, 0};
}

CBackdrop::~CBackdrop() {
    delete m_pPicture;
}

void CBackdrop::Load(INT nKind) {
    delete m_pPicture;
    m_pPicture = nullptr;

    char szPath[kPathBuffer] = {};
    if (nKind == kWallpaper) {
        // The desktop's picture brings the desktop's own tiling with it, so the Tiled setting is
        // not read for this kind.
        GetProfileString("Desktop", "Wallpaper", "", szPath, sizeof szPath);
        if (szPath[0] != '\0') {
            m_pPicture = new (std::nothrow) CDib(szPath);
            m_bTiled = static_cast<BOOL>(GetProfileInt("Desktop", "TileWallPaper", 0));
        }
    } else {
        if (nKind == kUserDefined) {
            GetPrivateProfileString(SettingsSection(), "BackgroundPath", "", szPath, sizeof szPath,
                                    SettingsFile());
        } else {
            // Bitmap0..Bitmap2 hold the path and then the picture's own frame position;
            // only the path matters here.
            char szKey[16];
            std::snprintf(szKey, sizeof szKey, "Bitmap%d", static_cast<int>(nKind));
            char szValue[kPathBuffer] = {};
            GetPrivateProfileString(SettingsSection(), szKey, "", szValue, sizeof szValue,
                                    SettingsFile());
            // For "C:\VANTLE\THEATER.BMP,160,92" n is 21, the length of the path alone. szValue is
            // terminated within its buffer, so n stays below kPathBuffer and the terminator fits.
            const size_t n = std::strcspn(szValue, ";, \t");
            std::memcpy(szPath, szValue, n);
            szPath[n] = '\0';
        }
        if (szPath[0] != '\0') {
            m_bTiled = static_cast<BOOL>(GetSettingInt("Tiled", 0));
            m_pPicture = new (std::nothrow) CDib(szPath);
        }
    }

    // The object's existence decides here, not whether its file could be read. Without one, tiling
    // and offsets are cleared so that nothing of the previous kind remains.
    if (m_pPicture != nullptr) {
        m_ptOffset.x = GetSettingInt("BackgroundX", 0);
        m_ptOffset.y = GetSettingInt("BackgroundY", 0);
    } else {
        m_bTiled = FALSE;
        m_ptOffset = POINT{0, 0};
    }
}

void CBackdrop::UpdatePosition(LPCRECT lpRect) {
    const INT w = static_cast<INT>(lpRect->right - lpRect->left);
    const INT h = static_cast<INT>(lpRect->bottom - lpRect->top);
    // In an 800 x 600 window the offset (160, 92) gives (80 + 160, 60 + 92) = (240, 152).
    m_ptFrame.x = static_cast<INT>((w - kAreaWidth) / 2 + m_ptOffset.x);
    m_ptFrame.y = static_cast<INT>((h - kAreaHeight) / 2 + m_ptOffset.y);
}

void CBackdrop::Paint(HDC hdc, LPCRECT lpClient, LPCRECT lpPaint) {
    if (m_pPicture == nullptr || !m_pPicture->IsValid())
        return;
    const INT w = static_cast<INT>(m_pPicture->m_nWidth);
    const INT h = static_cast<INT>(m_pPicture->Rows());
    const INT cxClient = static_cast<INT>(lpClient->right - lpClient->left);
    const INT cyClient = static_cast<INT>(lpClient->bottom - lpClient->top);
    if (!m_bTiled) {
        // A picture larger than the client area gets a negative origin, so its middle is what
        // shows.
        m_pPicture->Draw(hdc, (cxClient - w) / 2, (cyClient - h) / 2, FALSE);
        return;
    }
    // A picture without width or height has no tiles to step by.
    if (w <= 0 || h <= 0)
        return;
    // The tile test compares as the 16-bit unsigned values the window system uses.
    const auto u = [](int v) { return static_cast<UINT>(v); };
    for (int y = 0; y < cyClient; y += h) {
        for (int x = 0; x < cxClient; x += w) {
            // The left and top tests include equality, so a tile that ends exactly where the
            // repainted rectangle begins is drawn too.
            if (u(x + w) >= u(lpPaint->left) && u(x) < u(lpPaint->right) &&
                u(y + h) >= u(lpPaint->top) && u(y) < u(lpPaint->bottom))
                m_pPicture->Draw(hdc, x, y, FALSE);
        }
    }
}
