// Shared inside media/: the command dispatcher and the built-in drivers.
#pragma once

#include "mmsystem.h"

#include <string_view>
#include <vector>

namespace media {

// mciSendCommand with or without its trace line (command strings trace once, as strings).
DWORD send_command(UINT wDeviceID, UINT uMessage, DWORD dwParam1, DWORD_PTR dwParam2, bool trace);
// The open device with this alias, else the one opened with this element, else the
// one opened by this type without a file; 0 when none.
UINT find_device(std::string_view name);
std::vector<UINT> open_devices();
// True when SYSTEM.INI [mci] installs this type and its driver exists.
bool installed(std::string_view type);
// Registers "avivideo", "ReelMagic", "waveaudio" (and their driver files).
void register_builtin_drivers();

} // namespace media
