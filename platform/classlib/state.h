// The class library's process-wide state: the handle maps, the temporary wrappers, the
// object being created and the message being handled. Internal to classlib/.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "classlib/dc.h"
#include "classlib/gdiobj.h"
#include "classlib/wnd.h"

namespace classlib {

// The message a bound object is handling, for CWnd::Default.
struct CurrentMessage {
    CWnd* pWnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

struct State {
    std::unordered_map<HWND, CWnd*> windows; // permanent objects
    std::unordered_map<HWND, std::unique_ptr<CWnd>> tempWindows;
    std::unordered_map<HDC, std::unique_ptr<CDC>> tempDCs;
    std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> tempObjects;
    // Temporaries released by a shut-down. Shut-down can run inside a message (the
    // saver window's last one) while callers further up still hold temporaries, so the
    // objects themselves live on until the next start-up or the end of the process.
    std::vector<std::unique_ptr<CObject>> retired;

    CWnd* pWndInit = nullptr; // the object whose window is being created
    CurrentMessage current;
    HHOOK hCbtHook = 0;
    bool initialized = false;
    bool defaultClassRegistered = false;
};

State& state();

// Binds the object being created (pWndInit) to a new window; the window procedure is
// replaced with AfxWndProc unless it already is AfxWndProc.
void bind_window_being_created(HWND hWnd);

// Registers the default child window class if it is not registered yet.
bool register_default_class(HINSTANCE hInstance);

// Moves every temporary wrapper to the retired list (shut-down).
void retire_temporaries();

} // namespace classlib
