/*
 * Builds dialog templates as raw bytes and drives a headless window system with injected input.
 * TemplateBuilder turns each control into a finished byte record at once, and bytes() later puts
 * the header in front of them. For the tests, the host starts once per process while the window
 * system is reset for each test. Input helpers only queue events; pump() lets the dialog handle
 * them, and Proc records the resulting WM_COMMAND messages for ids() to filter. Those lists are
 * static because Proc is a plain callback without an object.
 */
#include "fixture.h"

#include <cstdio>

#include "headless.h"
#include "trace.h"

namespace dialog_test {

namespace {

// Low byte first, so 0x1234 is stored as 34 12; put32 keeps the same order by writing the low word
// first.
void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v & 0xFFFF));
    put16(b, static_cast<uint16_t>(v >> 16));
}
void putsz(std::vector<uint8_t>& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

} // namespace

TemplateBuilder::TemplateBuilder(DWORD style, int x, int y, int cx, int cy,
                                 const std::string& caption, const std::string& cls)
    : style_(style), x_(x), y_(y), cx_(cx), cy_(cy), caption_(caption), cls_(cls) {}

TemplateBuilder& TemplateBuilder::font(WORD points, const std::string& face) {
    has_font_ = true;
    points_ = points;
    face_ = face;
    return *this;
}

TemplateBuilder& TemplateBuilder::item(const std::string& cls, const std::string& text, WORD id,
                                       DWORD style, int x, int y, int cx, int cy) {
    std::vector<uint8_t> b;
    put16(b, static_cast<uint16_t>(x));
    put16(b, static_cast<uint16_t>(y));
    put16(b, static_cast<uint16_t>(cx));
    put16(b, static_cast<uint16_t>(cy));
    put16(b, id);
    put32(b, style | WS_CHILD);
    // The position in this table is the class code: BUTTON is 0x80, EDIT 0x81, up to COMBOBOX
    // 0x85. Reordering the names would create the wrong controls.
    static const char* kNames[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
    bool predefined = false;
    for (int i = 0; i < 6; ++i)
        if (cls == kNames[i]) {
            b.push_back(static_cast<uint8_t>(0x80 + i));
            predefined = true;
        }
    if (!predefined)
        putsz(b, cls);
    // A text such as "#32" becomes the byte 0xFF and the number 32, a resource id instead of a
    // string. Without digits after the sign std::stoi throws.
    if (!text.empty() && text[0] == '#') {
        b.push_back(0xFF);
        put16(b, static_cast<uint16_t>(std::stoi(text.substr(1))));
    } else {
        putsz(b, text);
    }
    b.push_back(0); // no creation data
    items_.push_back(b);
    return *this;
}

std::vector<uint8_t> TemplateBuilder::bytes() const {
    std::vector<uint8_t> b;
    // DS_SETFONT tells the reader that a point size and face name follow the caption, so flag and
    // data must appear together.
    put32(b, style_ | (has_font_ ? DS_SETFONT : 0));
    // The count is a single byte, so a template holds at most 255 controls.
    b.push_back(static_cast<uint8_t>(items_.size()));
    put16(b, static_cast<uint16_t>(x_));
    put16(b, static_cast<uint16_t>(y_));
    put16(b, static_cast<uint16_t>(cx_));
    put16(b, static_cast<uint16_t>(cy_));
    b.push_back(0); // no menu
    putsz(b, cls_);
    putsz(b, caption_);
    if (has_font_) {
        put16(b, points_);
        putsz(b, face_);
    }
    for (const auto& it : items_)
        b.insert(b.end(), it.begin(), it.end());
    return b;
}

std::vector<Command> DialogTest::commands;
std::vector<WORD> DialogTest::end_on;

std::string DialogTest::trace_path() {
    static std::string path = vtest::trace_path("dialog");
    return path;
}

std::vector<std::string> DialogTest::trace_lines(const std::string& ev) {
    return vtest::trace_lines(trace_path(), "\"ev\":\"" + ev + "\"");
}

BOOL CALLBACK DialogTest::Proc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        // A safety net: a modal test never waits for ever.
        SetTimer(hDlg, 99, 60000, nullptr);
        return TRUE;
    case WM_TIMER:
        if (wParam == 99)
            EndDialog(hDlg, -2);
        return TRUE;
    case WM_COMMAND:
        // The 16-bit message layout: the id is in wParam, the control in the low word of lParam
        // and the notification code in the high word.
        commands.push_back(
            Command{hDlg, wParam, HIWORD(lParam), static_cast<HWND>(LOWORD(lParam))});
        for (WORD id : end_on)
            if (id == wParam)
                EndDialog(hDlg, wParam);
        return TRUE;
    default:
        return FALSE;
    }
}

void DialogTest::SetUp() {
    static bool started = false;
    if (!started) {
        // The old trace has to go before the host opens the file, or lines of an earlier run could
        // be counted.
        std::remove(trace_path().c_str());
        host::Options o;
        o.headless = true;
        o.trace_file = trace_path();
        ASSERT_TRUE(host::start(o));
        user::boot();
        started = true;
    }
    user::reset_for_tests();
    dialog::register_classes();
    commands.clear();
    end_on.clear();
}

void DialogTest::pump(HWND dlg) {
    vtest::pump(dlg);
}

void DialogTest::key(uint16_t vk, uint8_t ch, bool down) {
    user::inject_input(vtest::key_event(vk, ch, down));
}

void DialogTest::type(const std::string& text) {
    for (char c : text) {
        // The key code is the capital letter while ch keeps the character as written: "x" sends
        // key X with the character x.
        uint16_t vk = static_cast<uint16_t>(toupper(static_cast<unsigned char>(c)));
        press(vk, static_cast<uint8_t>(c));
    }
}

void DialogTest::mouse(host::InputKind kind, int x, int y) {
    user::inject_input(vtest::mouse_event(kind, x, y));
}

void DialogTest::click_on(HWND hwnd, int dx, int dy) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    mouse(host::InputKind::MouseMove, rc.left + dx, rc.top + dy);
    mouse(host::InputKind::ButtonDown, rc.left + dx, rc.top + dy);
    mouse(host::InputKind::ButtonUp, rc.left + dx, rc.top + dy);
}

std::vector<WORD> DialogTest::ids(WORD code) {
    std::vector<WORD> out;
    for (const Command& c : commands)
        if (c.code == code)
            out.push_back(c.id);
    return out;
}

uint32_t DialogTest::px(int x, int y) {
    return vtest::screen_px(x, y);
}

} // namespace dialog_test
