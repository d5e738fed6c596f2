// Private links between the kernel's own source files.
#pragma once

#include "host/host.h"

#include <string>
#include <vector>

namespace kernel {

// Drops every cached profile file (boot).
void reset_profiles();
// Drops what the profile layer remembers of where its files are (a drive was mapped).
void forget_profile_paths();
// The --drive mappings boot was given (recorded into drives.ini by the installation).
const std::vector<host::DriveMapping>& command_line_drives();
// Whether boot was told to report standard mode.
bool standard_mode();
// Creates a host directory and its parents; false when it cannot.
bool make_host_dirs(const std::string& path);
// Replaces a host file with `bytes` atomically (kernel/replace.cpp). False (target
// untouched, nothing left behind) on any failure.
bool write_file_atomically(const std::string& host_path, const std::string& bytes);

} // namespace kernel
