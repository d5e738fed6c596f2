// A headless window system for the Setup and Choose Backdrop dialog tests: the host on
// the virtual clock (800 x 600 screen), the class library bound to the program's own
// resources, the settings buffers of the screen-saver library, and helpers that feed
// input, read settings and write small pictures onto drive C:.
#pragma once

#include <gtest/gtest.h>

#include <classlib/classlib.h>

#include <functional>
#include <string>

#include "controls/Controls.h"
#include "headless.h"
#include "host/host.h"

namespace setup_test {

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("Setup Test") {}
};

class SetupTest : public ::testing::Test, public vtest::HostInput {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

public:
    TestApp app;
    HINSTANCE hInstance = 0;

    static std::string data_dir();
    static int beeps(); // beeps traced so far
    // Lines of the trace so far that contain the text.
    static int traced(const std::string& text);

    // Clicks the middle of a dialog item and runs the queue.
    static void click_item(HWND hDlg, int nID);

    // The program's section of control.ini: a value, or "<none>" when missing.
    static std::string setting(const char* key);
    static void set(const char* key, const char* value); // null value deletes
    static void clear_settings();
    // Writes a W x H 24-bit picture of one colour (0xRRGGBB) at C:\<name>; returns the
    // DOS path.
    static std::string write_bmp(const std::string& name, int w, int h, uint32_t rgb);
    // Runs fn on the next pass of whatever message loop runs (a nested modal one).
    static void later(std::function<void()> fn);
};

} // namespace setup_test
