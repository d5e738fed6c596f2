// mciSendCommand: the device table, opening by type or by file extension, the yield
// procedures, notification and the "mci" trace lines.
#include "media/device.h"
#include "media/mci_internal.h"

#include "host/host.h"
#include "kernel/drives.h"
#include "win/kernel.h"
#include "win/user.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <vector>

namespace media {

namespace {

constexpr int kProfileBuffer = 256; // characters of a profile value read here

// One open device, and at the same time the site its driver talks back through. The device table
// holds one reference and a running command holds another, so an entry taken out of the table
// during its own wait stays alive until that command returns.
struct Entry : DeviceSite {
    UINT wid = 0;
    std::string type;
    std::string alias;
    std::string element;
    std::shared_ptr<Device> device;
    YIELDPROC yield_proc = nullptr;
    DWORD_PTR yield_data = 0;
    bool closed = false; // closed from inside one of its own waits

    UINT id() const override { return wid; }
    bool has_yield() const override { return yield_proc != nullptr; }
    bool yield() override {
        // Once closed, each further yield reports an abort without calling the procedure, so a
        // waiting device that polls here is told to stop.
        if (closed) {
            return true;
        }
        if (!yield_proc) {
            return false;
        }
        // The procedure is free to call back into MCI and change or remove itself, so the call
        // works on local copies. The closed flag is read again afterwards: a procedure that
        // returns 0 but closed the device still yields true.
        YIELDPROC proc = yield_proc;
        DWORD_PTR data = yield_data;
        UINT r = proc(wid, data);
        return r != 0 || closed;
    }
};

struct Driver {
    std::string name; // lower case
    DriverFactory factory;
};

struct State {
    std::map<UINT, std::shared_ptr<Entry>> devices;
    std::vector<Driver> drivers;
    UINT next_id = 1;
    bool builtins = false;
};

// Registers the built-in drivers on first use. A driver registered by other code therefore comes
// after them and can replace one of the same name.
State& state() {
    static State s;
    if (!s.builtins) {
        // Set before the registration, because register_driver calls state() again; with the flag
        // still false that call would recurse without end.
        s.builtins = true;
        register_builtin_drivers();
    }
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        // The cast through unsigned char keeps bytes above 0x7F in tolower's valid range, since a
        // negative char is undefined there.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool same(std::string_view a, std::string_view b) {
    return lower(a) == lower(b);
}

// The result points into the driver list, so it holds only until a driver is registered or
// removed.
const Driver* find_driver(std::string_view name) {
    std::string n = lower(name);
    for (const Driver& d : state().drivers) {
        if (d.name == n) {
            return &d;
        }
    }
    return nullptr;
}

// Reads the named file, or WIN.INI when file is null. A missing key and an empty value both come
// back as "", and a value of more than 255 characters is cut to fit the buffer.
std::string profile(const char* section, const char* key, const char* file) {
    char buf[kProfileBuffer] = {};
    if (file) {
        GetPrivateProfileString(section, key, "", buf, sizeof buf, file);
    } else {
        GetProfileString(section, key, "", buf, sizeof buf);
    }
    return buf;
}

// The driver of an installed device type, or an MCIERR_ code.
DWORD driver_for(const std::string& type, const Driver** out) {
    std::string value = profile("mci", type.c_str(), "SYSTEM.INI");
    if (value.empty()) {
        return MCIERR_DEVICE_NOT_INSTALLED;
    }
    // The value is a driver file, possibly with a directory and options after a blank.
    std::string file = value.substr(0, value.find_first_of(" \t"));
    // Drops the directory: "C:\WINDOWS\mciavi.drv /x" was cut at the blank above and becomes
    // "mciavi.drv" here.
    size_t slash = file.find_last_of("\\/:");
    if (slash != std::string::npos) {
        file = file.substr(slash + 1);
    }
    const Driver* d = find_driver(file);
    if (!d) {
        d = find_driver(type);
    }
    if (!d) {
        return MCIERR_CANNOT_LOAD_DRIVER;
    }
    *out = d;
    return 0;
}

// Returns the text after the last dot, without the dot. A dot before the last separator belongs to
// a directory, so "C:\CLIPS.OLD\INTRO" (dot at 8, separator at 12) has no extension, while
// "A.B.AVI" gives "AVI".
std::string extension_of(std::string_view path) {
    size_t dot = path.find_last_of('.');
    size_t sep = path.find_last_of("\\/:");
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) {
        return "";
    }
    return std::string(path.substr(dot + 1));
}

// Hands out ids from 1 to 0xFFFE, trying each at most once; 0 means none was free. The search goes
// on from the last id given, so a closed device's id is not reused until the counter wraps, and a
// program holding a stale id does not soon reach another device.
UINT allocate_id() {
    State& s = state();
    for (int tries = 0; tries < 0xFFFE; ++tries) {
        UINT id = s.next_id;
        s.next_id = s.next_id >= 0xFFFE ? 1 : s.next_id + 1;
        if (!s.devices.count(id)) {
            return id;
        }
    }
    return 0;
}

// Treats a closed entry as absent even while it is still in the table, as it is during the
// interrupt() call of do_close. The caller should keep the returned reference for as long as it
// uses the device.
std::shared_ptr<Entry> entry_of(UINT id) {
    auto& devices = state().devices;
    auto it = devices.find(id);
    if (it == devices.end() || it->second->closed) {
        return nullptr;
    }
    return it->second;
}

// The window handle is the low 16 bits of the callback value. The message is posted, not sent, so
// the window sees it only when it next takes messages; a window that is gone gets nothing.
void notify(DWORD callback, UINT code, UINT id) {
    HWND hwnd = static_cast<HWND>(callback & 0xFFFF);
    if (hwnd && IsWindow(hwnd)) {
        PostMessage(hwnd, MM_MCINOTIFY, static_cast<WPARAM>(code), static_cast<LPARAM>(id));
    }
}

// Every MCI parameter block begins with dwCallback, so the generic layout fits whichever command
// this is. 0 means no notification.
DWORD callback_of(DWORD flags, DWORD_PTR parms) {
    if (!(flags & MCI_NOTIFY) || !parms) {
        return 0;
    }
    return reinterpret_cast<const MCI_GENERIC_PARMS*>(parms)->dwCallback;
}

// Fills type_out and arg_out as soon as they are known, so that a failed open can still be traced
// with what was asked for. id_out and the caller's wDeviceID are written only on success.
DWORD do_open(DWORD flags, DWORD_PTR parms, std::string* type_out, std::string* arg_out,
              UINT* id_out) {
    auto* p = reinterpret_cast<MCI_OPEN_PARMS*>(parms);
    if (!p) {
        return MCIERR_NULL_PARAMETER_BLOCK;
    }
    // With these flags the string fields carry numbers instead of pointers, so the request must be
    // turned down before they are read as text.
    if (flags & (MCI_OPEN_TYPE_ID | MCI_OPEN_ELEMENT_ID)) {
        return MCIERR_UNSUPPORTED_FUNCTION;
    }
    std::string type = (flags & MCI_OPEN_TYPE) && p->lpstrDeviceType ? p->lpstrDeviceType : "";
    std::string element =
        (flags & MCI_OPEN_ELEMENT) && p->lpstrElementName ? p->lpstrElementName : "";
    std::string alias = (flags & MCI_OPEN_ALIAS) && p->lpstrAlias ? p->lpstrAlias : "";
    *arg_out = element;
    if (type.empty() && element.empty()) {
        *type_out = "";
        return (flags & MCI_OPEN_TYPE) ? MCIERR_MISSING_DEVICE_NAME : MCIERR_MISSING_PARAMETER;
    }
    if (type.empty()) {
        // By the file alone: WIN.INI [mci extensions] names the device type.
        std::string ext = extension_of(element);
        type = ext.empty() ? "" : profile("mci extensions", ext.c_str(), nullptr);
        *type_out = type;
        if (type.empty()) {
            return MCIERR_EXTENSION_NOT_FOUND;
        }
    }
    *type_out = type;
    if (flags & MCI_OPEN_ALIAS) {
        if (alias.empty()) {
            return MCIERR_MISSING_STRING_ARGUMENT;
        }
        for (auto& [id, e] : state().devices) {
            if (!e->closed && same(e->alias, alias)) {
                return MCIERR_DUPLICATE_ALIAS;
            }
        }
    }
    const Driver* driver = nullptr;
    if (DWORD rc = driver_for(type, &driver)) {
        return rc;
    }
    // The request lives only as long as this call. A device that opens the file again later has to
    // copy request.file.hold, or the descriptor behind the path closes on return.
    OpenRequest request;
    request.type = type;
    request.element = element;
    request.flags = flags;
    if (!element.empty() && !resolve_media_file(element, &request.file)) {
        return MCIERR_FILE_NOT_FOUND;
    }
    UINT id = allocate_id();
    if (!id) {
        return MCIERR_OUT_OF_MEMORY;
    }
    auto entry = std::make_shared<Entry>();
    entry->wid = id;
    entry->type = type;
    entry->alias = alias;
    entry->element = element;
    // The device is made before the entry goes into the table, so a factory that returns null
    // leaves nothing to undo.
    std::unique_ptr<Device> device = driver->factory();
    if (!device) {
        return MCIERR_CANNOT_LOAD_DRIVER;
    }
    entry->device = std::move(device);
    // The entry exists while the device opens, so a device may yield while it works.
    state().devices[id] = entry;
    DWORD rc = entry->device->open(request, entry.get());
    if (rc != 0) {
        state().devices.erase(id);
        return rc;
    }
    p->wDeviceID = id;
    *id_out = id;
    return 0;
}

// The device gets MCI_CLOSE while it is still listed. Only then is the entry marked closed, which
// makes yield() report an abort, and the device interrupted. A failure code from the device is
// returned but does not keep it open.
DWORD do_close(const std::shared_ptr<Entry>& e, DWORD flags, DWORD_PTR parms, UINT* code) {
    DWORD rc = e->device->command(MCI_CLOSE, flags, parms, code);
    e->closed = true;
    e->device->interrupt();
    // A device closed from inside its own wait is destroyed when that wait returns:
    // the waiting call holds the entry.
    state().devices.erase(e->wid);
    return rc;
}

} // namespace

// Runs one command in four steps: find the target (a new device, all devices or one by id), run
// it, write the trace line, post the notification. The callback is read from the parameter block
// before the command runs.
DWORD send_command(UINT wDeviceID, UINT uMessage, DWORD dwParam1, DWORD_PTR dwParam2, bool trace) {
    std::string type;
    std::string arg;
    bool has_arg = false;
    bool arg_is_number = false;
    long long arg_number = 0;
    UINT id = wDeviceID;
    UINT code = MCI_NOTIFY_SUCCESSFUL;
    DWORD callback = callback_of(dwParam1, dwParam2);
    DWORD rc = 0;

    if (uMessage == MCI_OPEN) {
        // An open ignores the id passed in; the id stays 0 in the trace and the notification
        // unless the open succeeds.
        id = 0;
        rc = do_open(dwParam1, dwParam2, &type, &arg, &id);
        has_arg = !arg.empty(); // a device opened without a file has no argument
    } else if (wDeviceID == MCI_ALL_DEVICE_ID && (uMessage == MCI_CLOSE || uMessage == MCI_STOP)) {
        type = "all";
        // The entries are copied out first because do_close erases from the table, which would
        // break a loop over it.
        std::vector<std::shared_ptr<Entry>> all;
        for (auto& [i, e] : state().devices) {
            if (!e->closed) {
                all.push_back(e);
            }
        }
        for (auto& e : all) {
            UINT c = MCI_NOTIFY_SUCCESSFUL;
            if (uMessage == MCI_CLOSE) {
                // MCI_NOTIFY is removed for the single devices, so the caller gets one message for
                // the whole command, sent below with the all-devices id. Their own results are
                // dropped and rc stays 0.
                do_close(e, dwParam1 & ~MCI_NOTIFY, 0, &c);
            } else {
                e->device->command(MCI_STOP, dwParam1 & ~MCI_NOTIFY, 0, &c);
            }
        }
    } else {
        // This reference keeps the device alive if a yield procedure closes it while the command
        // below is waiting.
        std::shared_ptr<Entry> e = entry_of(wDeviceID);
        if (!e) {
            rc = MCIERR_INVALID_DEVICE_ID;
        } else {
            type = e->type;
            if (uMessage == MCI_LOAD && dwParam2 && (dwParam1 & MCI_LOAD_FILE)) {
                auto* p = reinterpret_cast<const MCI_LOAD_PARMS*>(dwParam2);
                has_arg = true;
                arg = p->lpfilename ? p->lpfilename : "";
            } else if (uMessage == MCI_WINDOW && dwParam2 && (dwParam1 & MCI_ANIM_WINDOW_HWND)) {
                has_arg = true;
                arg_is_number = true;
                arg_number = reinterpret_cast<const MCI_ANIM_WINDOW_PARMS*>(dwParam2)->hWnd;
            }
            if (uMessage == MCI_CLOSE) {
                rc = do_close(e, dwParam1, dwParam2, &code);
            } else {
                rc = e->device->command(uMessage, dwParam1, dwParam2, &code);
                // Only a load that worked renames the device; find_device then knows it by the new
                // file.
                if (rc == 0 && uMessage == MCI_LOAD && has_arg) {
                    e->element = arg;
                }
            }
        }
    }
    // Any error overrides the code the device left, even 0. An unknown id with MCI_NOTIFY thus
    // still posts MCI_NOTIFY_FAILURE.
    if (rc != 0) {
        code = MCI_NOTIFY_FAILURE;
    }
    if (trace && host::tracing()) {
        host::TraceLine line("mci");
        line.str("device", type).num("id", id).num("command", uMessage).num("flags", dwParam1);
        if (has_arg) {
            if (arg_is_number) {
                line.num("arg", arg_number);
            } else {
                line.str("arg", arg);
            }
        }
        // Where a play or a seek goes, in the device's time format.
        if (uMessage == MCI_PLAY && dwParam2) {
            const auto* p = reinterpret_cast<const MCI_PLAY_PARMS*>(dwParam2);
            // The positions count only when their flag is set; without it the field may hold
            // anything.
            if (dwParam1 & MCI_FROM) {
                line.num("from", p->dwFrom);
            }
            if (dwParam1 & MCI_TO) {
                line.num("to", p->dwTo);
            }
        } else if (uMessage == MCI_SEEK && dwParam2 && (dwParam1 & MCI_TO)) {
            line.num("to", reinterpret_cast<const MCI_SEEK_PARMS*>(dwParam2)->dwTo);
        }
        line.num("result", rc);
    }
    if (callback && code) { // 0: the device notifies later itself (a background play)
        notify(callback, code, id);
    }
    return rc;
}

// Searches aliases through the whole table first. A device with an alias answers to that alone:
// one opened as "A.AVI" with alias "clip" is found by "clip" but not by "A.AVI". Among equal
// matches the lowest id wins, as the table is ordered by id.
UINT find_device(std::string_view name) {
    for (auto& [id, e] : state().devices) {
        if (!e->closed && !e->alias.empty() && same(e->alias, name)) {
            return id;
        }
    }
    for (auto& [id, e] : state().devices) {
        if (!e->closed && e->alias.empty() &&
            (same(e->element, name) || (e->element.empty() && same(e->type, name)))) {
            return id;
        }
    }
    return 0;
}

// Returns a copy in ascending order, so the caller may close devices while going through it.
std::vector<UINT> open_devices() {
    std::vector<UINT> ids;
    for (auto& [id, e] : state().devices) {
        if (!e->closed) {
            ids.push_back(id);
        }
    }
    return ids;
}

// Uses the same lookup as an open but creates no device, so an open can still fail afterwards.
bool installed(std::string_view type) {
    const Driver* d = nullptr;
    return driver_for(std::string(type), &d) == 0;
}

// Replacing a factory affects later opens only; devices already open keep the object they have.
void register_driver(std::string_view name, DriverFactory factory) {
    std::string n = lower(name);
    auto& drivers = state().drivers;
    for (Driver& d : drivers) {
        if (d.name == n) {
            d.factory = std::move(factory);
            return;
        }
    }
    drivers.push_back({n, std::move(factory)});
}

// An unknown name changes nothing. A built-in removed here is not registered again by state(),
// whose flag stays set.
void unregister_driver(std::string_view name) {
    std::string n = lower(name);
    auto& drivers = state().drivers;
    drivers.erase(std::remove_if(drivers.begin(), drivers.end(),
                                 [&](const Driver& d) { return d.name == n; }),
                  drivers.end());
}

void close_all_devices() {
    send_command(MCI_ALL_DEVICE_ID, MCI_CLOSE, MCI_WAIT, 0, false);
}

bool resolve_media_file(std::string_view dos_path, MediaFile* file) {
    if (dos_path.empty()) {
        return false;
    }
    auto r = kernel::resolve(dos_path);
    if (!r || !r->exists || r->is_dir) {
        return false;
    }
    // The decoder opens by path, and again when it starts over: it gets the descriptor's
    // own name, so no link turned and no folder swapped in meanwhile can lead it elsewhere.
    // Without /proc it gets the real path of the file as opened, with no link left in it.
    static const bool have_proc = ::access("/proc/self/fd", X_OK) == 0;
    // Here no descriptor is kept, so a hold left in the caller's struct from an earlier file is
    // released.
    if (!have_proc) {
        file->hold.reset();
        return kernel::real_host_path(*r, &file->path);
    }
    const int fd = kernel::open_resolved(*r, O_RDONLY);
    if (fd < 0) {
        return false;
    }
    file->path = "/proc/self/fd/" + std::to_string(fd);
    // The pointer is null but still owns its deleter, so the descriptor closes when the last copy
    // goes. Testing hold as a boolean gives false even while it keeps the file open.
    file->hold = std::shared_ptr<void>(nullptr, [fd](void*) { ::close(fd); });
    return true;
}

} // namespace media

DWORD mciSendCommand(UINT wDeviceID, UINT uMessage, DWORD dwParam1, DWORD_PTR dwParam2) {
    return media::send_command(wDeviceID, uMessage, dwParam1, dwParam2, true);
}

// A null procedure removes the installed one and clears its data. False means that no open device
// has this id.
BOOL mciSetYieldProc(UINT wDeviceID, YIELDPROC fpYieldProc, DWORD_PTR dwYieldData) {
    auto e = media::entry_of(wDeviceID);
    if (!e) {
        return FALSE;
    }
    e->yield_proc = fpYieldProc;
    e->yield_data = fpYieldProc ? dwYieldData : 0;
    return TRUE;
}

// Null means either an unknown device or no procedure installed; for an unknown device
// *lpdwYieldData is left as it was.
YIELDPROC mciGetYieldProc(UINT wDeviceID, DWORD_PTR* lpdwYieldData) {
    auto e = media::entry_of(wDeviceID);
    if (!e) {
        return nullptr;
    }
    if (lpdwYieldData) {
        *lpdwYieldData = e->yield_data;
    }
    return e->yield_proc;
}

UINT mciGetDeviceID(LPCSTR lpstrName) {
    return lpstrName ? media::find_device(lpstrName) : 0;
}
