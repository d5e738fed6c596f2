// A headless window system for the dialog manager's tests: the host on the virtual clock
// with a trace file, a fresh window system per test, a builder of dialog templates in the
// classic binary layout, and helpers that feed input through the real queue.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "user/dialog/dialog.h"
#include "user/user.h"
#include "windows.h"

namespace dialog_test {

// Writes a dialog template: header, optional font, then items.
class TemplateBuilder {
public:
    TemplateBuilder(DWORD style, int x, int y, int cx, int cy, const std::string& caption,
                    const std::string& cls = "");
    TemplateBuilder& font(WORD points, const std::string& face);
    // cls: "BUTTON", "EDIT", "STATIC", "COMBOBOX" are written as their predefined codes.
    TemplateBuilder& item(const std::string& cls, const std::string& text, WORD id, DWORD style,
                          int x, int y, int cx, int cy);
    std::vector<uint8_t> bytes() const;

private:
    DWORD style_;
    int x_, y_, cx_, cy_;
    std::string caption_, cls_;
    bool has_font_ = false;
    WORD points_ = 0;
    std::string face_;
    std::vector<std::vector<uint8_t>> items_;
};

struct Command {
    HWND dlg;
    WORD id;
    WORD code;
    HWND ctl;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;

public:
    static std::string trace_path();
    // The trace lines written so far that contain `ev`.
    static std::vector<std::string> trace_lines(const std::string& ev);

    // The commands and notifications the test dialog procedure received.
    static std::vector<Command> commands;
    // End the modal dialog on this command id (0: never).
    static std::vector<WORD> end_on;
    static BOOL CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);

    // Runs the queue through IsDialogMessage for a modeless dialog; never waits.
    void pump(HWND dlg);
    void key(uint16_t vk, uint8_t ch = 0, bool down = true);
    void press(uint16_t vk, uint8_t ch = 0) {
        key(vk, ch, true);
        key(vk, ch, false);
    }
    void type(const std::string& text);
    void mouse(host::InputKind kind, int x, int y);
    void click_on(HWND hwnd, int dx = 3, int dy = 3);

    static std::vector<WORD> ids(WORD code);
    static uint32_t px(int x, int y);
};

} // namespace dialog_test
