// CBackdrop: the picture the saver paints behind its clips (one of the supplied
// pictures, the desktop wallpaper or the user's own bitmap), centred or tiled, and the
// frame: the corner of the place where a clip plays when it is not placed at random.
//
// Frame positions are given relative to a 640 x 480 area centred on the saver window,
// so for a 640 x 480 picture drawn centred they are picture coordinates.
#pragma once

#include <windows.h>

#include "classlib/dc.h"
#include "classlib/object.h"
#include "pictures/Dib.h"

class CBackdrop : public CObject {
    DECLARE_DYNAMIC(CBackdrop)

public:
    // The kinds, the value of the Background setting.
    enum { kTheater = 0, kTelevision = 1, kNewspaper = 2, kWallpaper = 3, kUserDefined = 4 };

    // Loads the picture of the kind; the frame starts at (0, 0).
    explicit CBackdrop(INT nKind);
    CBackdrop(const CBackdrop&) = delete;
    CBackdrop& operator=(const CBackdrop&) = delete;
    ~CBackdrop() override;

    // Drops the current picture and loads the one of the kind, with its tiling and the
    // frame offsets. A kind that names no file leaves no picture object; a file that
    // cannot be read leaves an invalid one.
    void Load(INT nKind);
    // Computes m_ptFrame for a window whose client rectangle is *lpRect.
    void UpdatePosition(LPCRECT lpRect);
    // A picture object exists and holds a bitmap.
    BOOL HasPicture() const { return m_pPicture != nullptr && m_pPicture->IsValid(); }
    // Paints the picture during WM_PAINT: lpClient is the client rectangle, lpPaint the
    // rectangle being repainted. Draws nothing without a picture.
    void Paint(HDC hdc, LPCRECT lpClient, LPCRECT lpPaint);
    void Paint(CDC* pDC, LPCRECT lpClient, LPCRECT lpPaint) {
        Paint(pDC ? pDC->GetSafeHdc() : HDC(0), lpClient, lpPaint);
    }

    BOOL m_bTiled = FALSE;
    CDib* m_pPicture = nullptr; // owned
    POINT m_ptFrame{0, 0};
    POINT m_ptOffset{0, 0}; // BackgroundX, BackgroundY
};
