// The library's entry: the shared buffers, the command-line rule, saver mode and
// configuration mode.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "host/host.h"
#include "internal.h"
#include "kernel/drives.h"
#include "kernel/resources.h"
#include "user/dialog/dialog.h"
#include "user/user.h"

HINSTANCE hMainInstance = 0;
HWND hMainWindow = 0;
char szName[TITLEBARNAMELEN];
char szAppName[APPNAMEBUFFERLEN];
char szIsPassword[PWPROTECTEDLEN];
char szIniFile[MAXFILELEN];
char szScreenSaver[SCREENSAVERLEN];
char szPassword[PASSWORDKEYLEN];
char szDifferentPW[BUFFLEN];
char szChangePW[CHANGEPWLEN];
char szBadOldPW[BUFFLEN];
char szHelpFile[MAXFILELEN];
char szNoHelpMemory[BUFFLEN];
UINT MyHelpMessage = 0;
BOOL fConfigOwnedByActive = FALSE;

FARPROC ScreenSaverExport(LPCSTR lpszName) {
    for (int i = 0; i < ScreenSaverModule.nExports; ++i) {
        const SCRNSAVE_EXPORT& e = ScreenSaverModule.lpExports[i];
        if (lstrcmpi(e.lpszName, lpszName) == 0)
            return e.lpfn;
    }
    return nullptr;
}

namespace scrnsave {
namespace {

constexpr const char* kSaverClass = "WindowsScreenSaverClass";
// Longest time the saver's screen waits for its first picture before it shows as it is
// (a password dialog or input shows at once): the first tick with a password (1 s),
// then the opening of a large clip.
constexpr uint32_t kFirstPictureWaitMs = 3000;

// One saver per data folder: the lock is held for as long as the saver runs and is
// released by the system when the process ends, however it ends.
class SaverLock {
public:
    SaverLock() {
        const std::string& dir = kernel::data_dir();
        if (dir.empty())
            return;
        fd_ = ::open((dir + "/saver.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            held_ = true;
    }
    ~SaverLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SaverLock(const SaverLock&) = delete;
    SaverLock& operator=(const SaverLock&) = delete;
    // False when another saver holds the lock (a folder without locks counts as free).
    bool acquired() const { return held_ || fd_ < 0; }

private:
    int fd_ = -1;
    bool held_ = false;
};

int run_saver() {
    enter_saver_mode();
    // A daemon runs one saver per monitor, each on its own screen and window: neither
    // the lock nor the window check applies to them.
    std::optional<SaverLock> lock;
    if (!hack_mode()) {
        lock.emplace();
        if (!lock->acquired() || FindWindow(kSaverClass, nullptr))
            return 0;
    }

    auto proc = reinterpret_cast<WNDPROC>(ScreenSaverExport(kScreenSaverProcExport));
    if (!proc)
        return 1;
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = proc;
    wc.hInstance = hMainInstance;
    wc.hIcon = LoadIcon(hMainInstance, MAKEINTRESOURCE(ID_APP));
    wc.hCursor = 0;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kSaverClass;
    if (!RegisterClass(&wc))
        return 1;

    POINT pt;
    GetCursorPos(&pt);
    reset_saver_state(pt);
    // The screen the module builds for its first clip (black, or a backdrop) shows when
    // that clip's first frame does, not a moment before it on its own.
    host::hold_presentation(kFirstPictureWaitMs);
    HWND hWnd = CreateWindowEx(WS_EX_TOPMOST, kSaverClass, "", WS_POPUP | WS_VISIBLE, 0, 0,
                               GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0,
                               hMainInstance, nullptr);
    if (!hWnd)
        return 1;
    hMainWindow = hWnd;
    hold_saver_input();

    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    hMainWindow = 0;
    return static_cast<INT>(msg.wParam);
}

int run_configuration(bool bOwned) {
    fConfigOwnedByActive = bOwned;
    if (host::framed_window()) {
        // The desktop window shows the saver's icon in its frame and task list.
        const uint32_t* argb = nullptr;
        int w = 0, h = 0;
        if (user::icon_pixels(LoadIcon(hMainInstance, MAKEINTRESOURCE(ID_APP)), &argb, &w, &h,
                              nullptr, nullptr))
            host::set_window_icon(argb, w, h);
    }
    // The configuration dialog is the editor's main window, made by the hook or below.
    dialog::frame_dialog(MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE));
    LONG lRun = ScreenSaverModule.lpfnConfigureHook
                    ? ScreenSaverModule.lpfnConfigureHook(hMainInstance)
                    : 1;
    if (lRun) {
        auto proc = reinterpret_cast<DLGPROC>(ScreenSaverExport(kConfigureDialogExport));
        if (proc) {
            DialogBox(hMainInstance, MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE),
                      bOwned ? GetActiveWindow() : 0, proc);
        }
    }
    return 0;
}

} // namespace

Mode parse_mode(const char* command_line) {
    const char* s = command_line ? command_line : "";
    for (const char* w : {"/s", "-s", "s"})
        if (lstrcmpi(s, w) == 0)
            return Mode::Saver;
    for (const char* w : {"/c", "-c", "c"})
        if (lstrcmpi(s, w) == 0)
            return Mode::ConfigureOwned;
    return Mode::ConfigureUnowned;
}

int run_module(const char* command_line) {
    hMainInstance = kernel::module_instance();
    LoadString(hMainInstance, IDS_APPNAME, szAppName, sizeof szAppName);
    MyHelpMessage = szAppName[0] ? RegisterWindowMessage(szAppName) : 0;
    g_hHelpHook = SetWindowsHookEx(WH_MSGFILTER, HELPMESSAGEFILTERHOOKFUNCTION, hMainInstance,
                                   GetCurrentTask());

    const Mode mode = parse_mode(command_line);
    const int status =
        mode == Mode::Saver ? run_saver() : run_configuration(mode == Mode::ConfigureOwned);

    if (g_hHelpHook) {
        UnhookWindowsHookEx(g_hHelpHook);
        g_hHelpHook = 0;
    }
    return status;
}

} // namespace scrnsave
