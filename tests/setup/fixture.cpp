/*
 * Starts one headless host for the whole test program, then sets up the window system, class
 * library and settings afresh for each test. SetUpTestSuite fills g_data_dir, which write_bmp
 * needs to place its pictures. SetUp fills szAppName and szIniFile, which the settings helpers
 * pass to the profile calls, so they work only after it. Beeps and other events are checked by
 * counting matching lines in the trace file.
 */
#include "fixture.h"

#include <scrnsave.h>

#include <vector>

#include "encoder.h"
#include "headless.h"
#include "kernel/drives.h"
#include "kernel/resources.h"
#include "trace.h"
#include "user/dialog/dialog.h"
#include "user/user.h"

extern const kernel::ResourceTable vantle_resources;

namespace setup_test {

namespace {

std::string g_data_dir;
std::string trace_path() {
    static std::string path = vtest::trace_path("setup");
    return path;
}
// One slot only: a second call of later before the timer fires replaces the first function.
std::function<void()> g_later;

void LaterProc(HWND, UINT, UINT idEvent, DWORD) {
    KillTimer(0, idEvent);
    // The slot is emptied before the call, so fn can pass itself to later again without the new
    // entry being wiped.
    std::function<void()> fn = std::move(g_later);
    g_later = nullptr;
    if (fn)
        fn();
}

} // namespace

std::string SetupTest::data_dir() {
    return g_data_dir;
}

int SetupTest::traced(const std::string& text) {
    return vtest::trace_count(trace_path(), text);
}

int SetupTest::beeps() {
    return traced("\"ev\":\"beep\"");
}

void SetupTest::SetUpTestSuite() {
    // Shared by all suites derived from SetupTest, so the host starts once; a failed start leaves
    // it false and the next suite tries again.
    static bool started = false;
    if (started)
        return;
    vtest::HeadlessSetup setup;
    setup.name = "setup";
    setup.width = 800;
    setup.height = 600;
    setup.dirs = {"c", "c/WINDOWS", "c/PICS"};
    setup.trace_file = trace_path();
    g_data_dir = vtest::start_headless(setup);
    ASSERT_NE(g_data_dir, "");
    started = true;
}

void SetupTest::SetUp() {
    user::reset_for_tests();
    dialog::register_classes();
    hInstance = kernel::register_module(&vantle_resources);
    ASSERT_TRUE(AfxWinInit(hInstance, 0, "", SW_SHOW));
    ASSERT_TRUE(RegisterGroup3d(hInstance));
    lstrcpy(szAppName, "Screen Saver.Vantle");
    lstrcpy(szIniFile, "control.ini");
    lstrcpy(szIsPassword, "PWProtected");
    // Must follow the copies above, which name the section and file it clears.
    clear_settings();
}

void SetupTest::TearDown() {
    CDibCaptionButton::DeleteSharedFonts();
    AfxWinTerm();
}

void SetupTest::click_item(HWND hDlg, int nID) {
    const HWND hItem = GetDlgItem(hDlg, static_cast<INT>(nID));
    ASSERT_NE(hItem, 0) << nID;
    RECT rc;
    GetClientRect(hItem, &rc);
    // Successive clicks land far apart, so that two of them never make a double click.
    static bool bLeft = false;
    bLeft = !bLeft;
    click(hItem, bLeft ? rc.right / 4 : rc.right * 3 / 4, rc.bottom / 2);
    pump(hDlg);
}

std::string SetupTest::setting(const char* key) {
    char buf[256];
    GetPrivateProfileString(szAppName, key, "<none>", buf, sizeof buf, szIniFile);
    return buf;
}

void SetupTest::set(const char* key, const char* value) {
    WritePrivateProfileString(szAppName, key, value, szIniFile);
}

void SetupTest::clear_settings() {
    // A null key deletes the whole section.
    WritePrivateProfileString(szAppName, nullptr, nullptr, szIniFile);
    WriteProfileString("Desktop", nullptr, nullptr);
}

std::string SetupTest::write_bmp(const std::string& name, int w, int h, uint32_t rgb) {
    const std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, rgb);
    sampledisc::write_bmp24(g_data_dir + "/c/" + name, w, h, pixels.data());
    // PICS/SKY.BMP is written under the c folder and returned as C:\PICS\SKY.BMP.
    std::string dos = "C:\\" + name;
    for (char& c : dos)
        if (c == '/')
            c = '\\';
    return dos;
}

void SetupTest::later(std::function<void()> fn) {
    g_later = std::move(fn);
    // A null fn still arms the timer; LaterProc then only kills it.
    SetTimer(0, 0, 1, LaterProc);
}

} // namespace setup_test

// The test program's module definition: the library's dialog procedures exported as
// the program exports them.
namespace {
const SCRNSAVE_EXPORT kExports[] = {
    {2, "DLGCHANGEPASSWORD", reinterpret_cast<FARPROC>(DLGCHANGEPASSWORD)},
    {3, "DLGGETPASSWORD", reinterpret_cast<FARPROC>(DLGGETPASSWORD)},
    {4, "DLGINVALIDPASSWORD", reinterpret_cast<FARPROC>(DLGINVALIDPASSWORD)},
};
} // namespace

const SCRNSAVE_MODULE ScreenSaverModule = {"SETUPTEST", "SCRNSAVE :Setup test", kExports, 3,
                                           nullptr};
