// A headless window system for in-process tests: the host on the virtual clock, the
// input events the tests feed it, the message queue run without waiting, and pixels read
// back from the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "screen.h"
#include "windows.h"

namespace vtest {

struct HeadlessSetup {
    std::string name;              // the data folder is /tmp/vantle-<name>-XXXXXX
    int width = 0, height = 0;     // the screen; 0 keeps the host's own size
    std::string script_head;       // events before the long wait that keeps the run alive
    std::vector<std::string> dirs; // made under the data folder before the host starts
    std::string trace_file;        // removed first; "" traces nothing
};

// Starts the host headless on a fresh data folder and boots the kernel and the window
// system on it. The events script ends in a wait long enough that the run never ends
// while the tests let time pass. Returns the data folder, or "" when it failed.
std::string start_headless(const HeadlessSetup& setup);

// A key going down (with its character) or up, at the host's time.
host::InputEvent key_event(uint16_t vk, uint8_t ch, bool down);
// A left-button mouse event at a screen point, at the host's time.
host::InputEvent mouse_event(host::InputKind kind, int x, int y);

// Moves the mouse to a point of the window's client area and clicks the left button
// there, through the host, so that the cursor position follows (GetCursorPos).
void click_client(HWND hWnd, int x, int y);

// Runs the queue (through IsDialogMessage for dlg, when given) until it is empty; never
// waits. A WM_QUIT is put back for the loop that owns it.
void pump(HWND dlg = 0);

uint32_t client_px(HWND hWnd, int x, int y); // a window's client pixel, 0xRRGGBB

// The input and queue helpers of fixtures whose tests feed input through the host, so
// that the cursor position follows (GetCursorPos); a fixture derives from it.
struct HostInput {
    // Runs the queue (through IsDialogMessage for dlg, when given); never waits.
    static void pump(HWND dlg = 0) { vtest::pump(dlg); }
    static void key(uint16_t vk, uint8_t ch, bool down) {
        host::inject_input(key_event(vk, ch, down));
    }
    static void press(uint16_t vk, uint8_t ch = 0) {
        key(vk, ch, true);
        key(vk, ch, false);
    }
    static void mouse(host::InputKind kind, int x, int y) {
        host::inject_input(mouse_event(kind, x, y));
    }
    // Move, down and up at a point of the window (client coordinates).
    static void click(HWND hWnd, int x, int y) { click_client(hWnd, x, y); }
    static uint32_t client_px(HWND hWnd, int x, int y) { return vtest::client_px(hWnd, x, y); }
};

} // namespace vtest
