// The VANTLE module: its identity for the platform, the entry points it exports by
// ordinal, and the application object.
#include <scrnsave.h>

#include "app/SaverApp.h"

namespace {

template <class F> FARPROC as_proc(F f) {
    return reinterpret_cast<FARPROC>(f);
}

const SCRNSAVE_EXPORT kExports[] = {
    {1, "SCREENSAVERPROC", as_proc(SCREENSAVERPROC)},
    {2, "DLGCHANGEPASSWORD", as_proc(DLGCHANGEPASSWORD)},
    {3, "DLGGETPASSWORD", as_proc(DLGGETPASSWORD)},
    {4, "DLGINVALIDPASSWORD", as_proc(DLGINVALIDPASSWORD)},
    {5, "HELPMESSAGEFILTERHOOKFUNCTION", as_proc(HELPMESSAGEFILTERHOOKFUNCTION)},
    {6, "ARROWCONTROLPROC", as_proc(ARROWCONTROLPROC)},
    {7, "SCREENSAVERCONFIGUREDIALOG", as_proc(SCREENSAVERCONFIGUREDIALOG)},
};

} // namespace

const SCRNSAVE_MODULE ScreenSaverModule = {"VANTLE", "SCRNSAVE :Vantle", kExports,
                                           static_cast<int>(sizeof kExports / sizeof kExports[0]),
                                           ConfigureHook};

CSaverApp theApp;
