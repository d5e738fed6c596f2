// CDropButton: a bitmap push button that accepts a clip dropped from a film strip. A drop
// shows the pressed picture, runs the button's command exactly as a click would, and shows
// the normal picture again 100 ms later. A button may take drops from one strip only.
#pragma once

#include "controls/DibButton.h"

class CDropButton : public CDibButton {
    DECLARE_DYNAMIC(CDropButton)

public:
    CDropButton(LPCSTR lpszBaseName, int nLayout, BOOL bDefault);

    // Takes drops only from the strip with this control id (0, the default: from any).
    // Delete acts on the reel, so a library clip dropped on it must not run it against
    // the reel's selection; such a drop beeps and does nothing.
    void SetDropSource(UINT nStripId) { m_nDropSource = nStripId; }

protected:
    LRESULT OnStripCanDrop(WPARAM wParam, LPARAM lParam); // 1
    LRESULT OnStripDrop(WPARAM wParam, LPARAM lParam);    // takes and frees the record; 0

    UINT m_nDropSource = 0;

    DECLARE_MESSAGE_MAP()
};
