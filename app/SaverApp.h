// CSaverApp: the program's application class; its one instance, theApp, is constructed
// when the program loads with the display name "Vantle Screen Saver".
#pragma once

#include "framework/ScreenSaverApp.h"

class CSaverApp : public CScreenSaverApp {
    DECLARE_DYNAMIC(CSaverApp)

public:
    CSaverApp();
    ~CSaverApp() override;

    // Fills ErrorMessages, checks for enhanced mode (string 506 otherwise, and FALSE),
    // then creates the mode's window or dialog object.
    BOOL InitInstance() override;
};

extern CSaverApp theApp;
