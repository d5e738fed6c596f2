// Profile access for platform code that works on std::string rather than buffers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kernel {

// The DOS path a profile file name stands for: a name without a drive or directory lives
// in C:\WINDOWS. nullopt for an invalid name.
std::optional<std::string> profile_dos_path(std::string_view file);

// The value of a key (trimmed, quotes removed) or nullopt when the file, section or key
// is missing. `file` as for GetPrivateProfileString ("WIN.INI" for the main file).
std::optional<std::string> read_profile(std::string_view section, std::string_view key,
                                        std::string_view file);

// WritePrivateProfileString with the name to trace given apart (null section, key or
// value as there). True on success. The installation writes without a trace line.
bool write_profile(const char* section, const char* key, const char* value, const char* file,
                   std::string_view traced_name, bool traced = true);

// Writes every profile change still waiting in the cache; true when all reached the disk
// and no write was refused since the last flush (a folder that cannot be written). Runs
// by itself whenever the program waits for input and when the run ends.
bool flush_profiles();

} // namespace kernel
