// CScreenSaverWnd: base class of the saver window objects. It binds itself at
// construction to the screen-saver library's window (hMainWindow), sends default
// processing to the library's DefScreenSaverProc, and shuts the class library down after
// the window's last message.
#pragma once

#include <classlib/classlib.h>

class CScreenSaverWnd : public CWnd {
    DECLARE_DYNAMIC(CScreenSaverWnd)

public:
    // Attaches to hMainWindow; with no window recorded, beeps and ends the program with
    // FatalAppExit(0, "Pellora failed to attach").
    CScreenSaverWnd();
    ~CScreenSaverWnd() override;

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
};
