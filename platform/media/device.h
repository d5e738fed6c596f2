// The media layer's driver interface: what mciSendCommand hands to a device, and the
// registry of drivers that SYSTEM.INI [mci] names.
//
// SYSTEM.INI [mci] lists the installed device types, one key each, with the driver file
// as its value:
//     [mci]
//     avivideo=mciavi.drv
//     waveaudio=mciwave.drv
//     ReelMagic=rmagic.drv
// A type that has no key there fails to open with MCIERR_DEVICE_NOT_INSTALLED. The
// driver is found by the file name of the value (without regard to case, any directory
// dropped); when no driver has that name, by the type name itself; when neither exists
// the open fails with MCIERR_CANNOT_LOAD_DRIVER. The platform's own drivers register
// under both their file and type names. Tests and other platform code may register
// their own (a recording device, say).
#pragma once

#include "mmsystem.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace media {

// What the MCI layer offers a device while it works.
class DeviceSite {
public:
    virtual ~DeviceSite() = default;
    // The id of the device.
    virtual UINT id() const = 0;
    // Calls the device's yield procedure, if one is installed; true when it asks to abort
    // the wait. Also true once the device was closed from inside a yield.
    virtual bool yield() = 0;
    // True when a yield procedure is installed.
    virtual bool has_yield() const = 0;
};

// A clip file opened below its drive's folder. Decoders read it by `path`
// (/proc/self/fd/N: the opened file itself, whatever becomes of the names that led to
// it, and short however deep it lies), and `hold` keeps the descriptor open for as long
// as a copy of it lives.
struct MediaFile {
    std::string path;
    std::shared_ptr<void> hold;
};

struct OpenRequest {
    std::string type;    // the device type as opened ("avivideo")
    std::string element; // the DOS path given with MCI_OPEN_ELEMENT, or ""
    MediaFile file;      // that file, opened (path "" without an element)
    DWORD flags = 0;     // the MCI_OPEN flags
};

class Device {
public:
    virtual ~Device() = default;
    // Opens the device, with its file when request.element is not empty. 0 or MCIERR_.
    virtual DWORD open(const OpenRequest& request, DeviceSite* site) = 0;
    // Every command after a successful open, MCI_CLOSE included (sent once, before the
    // device is destroyed). `parms` may be 0. *notify receives the MCI_NOTIFY_ code to
    // post when the caller asked for notification (preset to SUCCESSFUL, or FAILURE
    // when the result is not 0); a device that will post it later itself sets 0.
    virtual DWORD command(UINT message, DWORD flags, DWORD_PTR parms, UINT* notify) = 0;
    // Asked to end a waiting command now (the device is being closed from a yield).
    virtual void interrupt() = 0;
};

using DriverFactory = std::function<std::unique_ptr<Device>()>;

// Registers (or replaces) a driver under a name: a driver file ("mciavi.drv") or a
// device type ("avivideo"); names match without regard to case.
void register_driver(std::string_view name, DriverFactory factory);
void unregister_driver(std::string_view name);

// Closes every open device (tests; the program closes its own).
void close_all_devices();

// Opens the existing file a DOS path names, below its drive's folder, for a device
// (MCI_OPEN, MCI_LOAD). False when the path is invalid or names no file that can be read.
bool resolve_media_file(std::string_view dos_path, MediaFile* file);

} // namespace media
