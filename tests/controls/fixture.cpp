/*
 * Starts one headless screen for the whole process, brings the class library up afresh for each
 * test, and reads back what was drawn. SetUpTestSuite gives the host its input script and trace
 * file; SetUp then registers the dialog classes, the module and the frame class, and TearDown
 * shuts the library down again. Notifications are collected as they pass through the OnCommand
 * overrides, while beeps are counted from the trace. Picture checks compare screen pixels with
 * colours decoded from the picture's own bits.
 */
#include "fixture.h"

#include <sstream>

#include "headless.h"
#include "kernel/drives.h"
#include "kernel/resources.h"
#include "trace.h"
#include "user/dialog/dialog.h"
#include "user/user.h"

extern const kernel::ResourceTable controls_test_resources;

namespace controls_test {

int CRecordingDialog::Clicks(UINT nID) const {
    int n = 0;
    for (const Command& c : commands)
        n += c.nID == nID && c.nCode == BN_CLICKED;
    return n;
}

BOOL CRecordingDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Follows the 16-bit packing of WM_COMMAND: the id fills wParam and the notification code is
    // the high word of lParam, not of wParam as in Win32.
    commands.push_back(Command{wParam, HIWORD(lParam)});
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CHostWnd::CreateHost(int x, int y, int cx, int cy) {
    return CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, x, y, cx, cy, 0, 0);
}

BOOL CHostWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(lParam) == BN_CLICKED) {
        // The object must survive the callback, since the id is appended to it afterwards.
        if (pfnOnClick)
            pfnOnClick(this, wParam);
        clicks.push_back(wParam);
    } else if (HIWORD(lParam) == BN_DOUBLECLICKED) {
        doubleClicks.push_back(wParam);
    }
    return TRUE;
}

std::string ControlsTest::trace_path() {
    static std::string path = vtest::trace_path("controls");
    return path;
}

int ControlsTest::beeps() {
    return vtest::trace_count(trace_path(), "\"ev\":\"beep\"");
}

void ControlsTest::SetUpTestSuite() {
    // Runs once for each suite built on this fixture, but the host is started once per process. A
    // failed start leaves the flag false, so the next suite tries again.
    static bool started = false;
    if (started)
        return;
    const int x = kScriptButtonX + 5;
    vtest::HeadlessSetup setup;
    setup.name = "controls";
    setup.width = 800; // room for the gallery
    setup.height = 600;
    std::ostringstream script;
    // Each wait counts from the event before it, so the second gap is 1000 - 200 = 800 ms.
    script << "wait " << kScriptStart << "\n"
           << "down " << x << " " << kScriptButtonY << "\n"
           << "wait " << kScriptHoldMs << "\n"
           << "up " << x << " " << kScriptButtonY << "\n"
           << "wait " << (kScriptStart2 - kScriptStart - kScriptHoldMs) << "\n"
           << "down " << x << " " << kScriptButtonY + 10 << "\n"
           << "wait " << kScriptHoldMs << "\n"
           << "up " << x << " " << kScriptButtonY + 10 << "\n";
    setup.script_head = script.str();
    setup.trace_file = trace_path();
    ASSERT_NE(vtest::start_headless(setup), "");
    started = true;
}

void ControlsTest::SetUp() {
    user::reset_for_tests();
    dialog::register_classes();
    hInstance = kernel::register_module(&controls_test_resources);
    ASSERT_TRUE(AfxWinInit(hInstance, 0, "", SW_SHOW));
    ASSERT_TRUE(RegisterGroup3d(hInstance));
}

void ControlsTest::TearDown() {
    CDibCaptionButton::DeleteSharedFonts();
    AfxWinTerm();
}

uint32_t ControlsTest::px(int x, int y) {
    return vtest::screen_px(x, y);
}

uint32_t ControlsTest::dib_px(const CDib& dib, int x, int y) {
    const BITMAPINFOHEADER& h = dib.m_lpbi->bmiHeader;
    const int bpp = h.biBitCount;
    // Rows are padded to 32 bits: 31 pixels at 4 bits are 124 bits, and (124 + 31) / 32 * 4 gives
    // 16 bytes.
    const int stride = ((h.biWidth * bpp + 31) / 32) * 4;
    // A positive height means the bottom row is stored first, so y = 0 of a 26-row picture reads
    // row 25.
    const int row = h.biHeight > 0 ? h.biHeight - 1 - y : y;
    const BYTE* p = dib.m_lpBits + static_cast<size_t>(row) * stride;
    // The leftmost pixel sits in the high bits of its byte. Another depth fails the test and goes
    // on with colour 0.
    int index = 0;
    if (bpp == 8)
        index = p[x];
    else if (bpp == 4)
        index = (p[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
    else if (bpp == 1)
        index = (p[x / 8] >> (7 - x % 8)) & 1;
    else
        ADD_FAILURE() << "depth " << bpp;
    const RGBQUAD& q = dib.m_lpbi->bmiColors[index];
    return (static_cast<uint32_t>(q.rgbRed) << 16) | (static_cast<uint32_t>(q.rgbGreen) << 8) |
           q.rgbBlue;
}

bool ControlsTest::shows(HWND hWnd, int x, int y, const CDib& dib) {
    if (!dib.IsValid())
        return false;
    for (int j = 0; j < dib.m_nHeight; ++j)
        for (int i = 0; i < dib.m_nWidth; ++i)
            if (client_px(hWnd, x + i, y + j) != dib_px(dib, i, j))
                return false;
    return true;
}

int ControlsTest::count(HWND hWnd, const RECT& rc, uint32_t rgb) {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            n += client_px(hWnd, x, y) == rgb;
    return n;
}

} // namespace controls_test
