// A headless window system for the USER tests: the host on the virtual clock, a fresh
// desktop for every test, a logging window class and helpers to feed input.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/host.h"
#include "user/user.h"
#include "windows.h"

namespace user_test {

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class UserTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Messages seen by windows of the logging classes, in order.
    static std::vector<Logged> log;
    // Colour each logging window paints its client with (no entry: does not paint).
    static std::map<HWND, COLORREF> paint_color;
    static std::map<HWND, LRESULT> hit_answer; // WM_NCHITTEST answers

    // "Logger" (no CS_DBLCLKS) and "DblLogger" (CS_DBLCLKS) and "SaveBits" (CS_SAVEBITS).
    static LRESULT CALLBACK LogProc(HWND, UINT, WPARAM, LPARAM);

    HWND make(LPCSTR cls, DWORD style, int x, int y, int cx, int cy, HWND parent = 0, WORD id = 0,
              DWORD ex = 0);
    // Dispatches everything the queue holds now, paints included; never waits.
    void pump();
    // The messages of one window, from the log (only those in `filter` if given).
    std::vector<UINT> messages(HWND h, const std::vector<UINT>& filter = {}) const;
    std::vector<UINT> all_messages(const std::vector<UINT>& filter) const;

    void mouse(host::InputKind kind, int x, int y, uint32_t time = 0,
               host::MouseButton b = host::MouseButton::Left);
    void click(int x, int y, uint32_t time = 0);
    void key(bool down, uint16_t vk, uint16_t scan = 0, uint8_t ch = 0, bool repeat = false);

    static uint32_t px(int x, int y);
    // The trace file of the run (written line by line).
    static std::string trace_path();
    static std::string trace_text();
    static void fill_screen(uint32_t xrgb);
};

} // namespace user_test
