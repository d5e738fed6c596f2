// A headless window system for the control toolkit's tests: the host on the virtual
// clock (with an events script that keeps the run alive and holds one scripted press
// for the arrow tests), the class library bound to a module that holds the test dialogs
// and the program's pictures, and helpers that feed input and read the screen.
#pragma once

#include <gtest/gtest.h>

#include <classlib/classlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/Controls.h"
#include "headless.h"
#include "host/host.h"

namespace controls_test {

// The scripted presses: at kScriptStart the left button goes down on the top pixel row of
// a button placed at kScriptButton and comes up kScriptHoldMs later; at kScriptStart2 the
// same happens strictly inside it.
constexpr uint32_t kScriptStart = 3600000;
constexpr uint32_t kScriptStart2 = kScriptStart + 1000;
constexpr uint32_t kScriptHoldMs = 200;
constexpr int kScriptButtonX = 110;
constexpr int kScriptButtonY = 110;

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("Controls Test") {}
};

// A dialog that records its commands.
class CRecordingDialog : public CDialog {
public:
    explicit CRecordingDialog(LPCSTR lpszTemplate) : CDialog(lpszTemplate) {}
    struct Command {
        UINT nID;
        UINT nCode;
    };
    std::vector<Command> commands;
    int nOK = 0;
    int nCancel = 0;
    // Counts of BN_CLICKED from one control.
    int Clicks(UINT nID) const;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override { ++nOK; }
    void OnCancel() override { ++nCancel; }
};

// A plain top-level window (the class library's own class) that records commands.
class CHostWnd : public CWnd {
public:
    BOOL CreateHost(int x, int y, int cx, int cy);
    std::vector<UINT> clicks; // ids of BN_CLICKED
    std::vector<UINT> doubleClicks;
    // Called for each BN_CLICKED, before it is recorded.
    void (*pfnOnClick)(CHostWnd* pWnd, UINT nID) = nullptr;
    void* pContext = nullptr;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class ControlsTest : public ::testing::Test, public vtest::HostInput {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

public:
    TestApp app;
    HINSTANCE hInstance = 0;

    static std::string trace_path();
    static int beeps(); // beeps traced so far

    static uint32_t px(int x, int y); // the screen, 0xRRGGBB
    // True when the picture lies on the screen at the window's client point (x, y).
    static bool shows(HWND hWnd, int x, int y, const CDib& dib);
    // The colour of a picture's pixel, 0xRRGGBB.
    static uint32_t dib_px(const CDib& dib, int x, int y);
    // How many pixels of a client rectangle have the colour.
    static int count(HWND hWnd, const RECT& rc, uint32_t rgb);
};

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kFace = 0xC0C0C0;

} // namespace controls_test
