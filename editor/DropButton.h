// CDropButton: a bitmap push button that accepts a clip dropped from a film strip. A drop
// shows the pressed picture, runs the button's command exactly as a click would, and shows
// the normal picture again 100 ms later.
#pragma once

#include "controls/DibButton.h"

class CDropButton : public CDibButton {
    DECLARE_DYNAMIC(CDropButton)

public:
    CDropButton(LPCSTR lpszBaseName, int nLayout, BOOL bDefault);

protected:
    LRESULT OnStripCanDrop(WPARAM wParam, LPARAM lParam); // 1
    LRESULT OnStripDrop(WPARAM wParam, LPARAM lParam);    // takes and frees the record; 0

    DECLARE_MESSAGE_MAP()
};
