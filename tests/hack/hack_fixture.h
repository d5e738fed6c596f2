// Runs of the real vantle program on data folders it installed itself: waiting for a
// trace to show something, and the folder's files before and after.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "process.h"
#include "test_util.h"
#include "trace.h"

namespace hack_test {

// A data folder installed by a first run of the program (the sample disc mapped), in a
// fresh temporary folder; `trace` is a trace file beside it.
struct Installed {
    Installed();
    host_test::TempDir dir;
    std::string data;
    std::string trace;
    // Turns password protection on, with a stored password.
    void protect() const;
    // Sets a key of a profile under DATA/c/WINDOWS ("WIN.INI", "CONTROL.INI").
    void set(const std::string& file, const std::string& section, const std::string& key,
             const std::string& value) const;
    std::string win_ini() const;
};

// Every file under `folder`, path to contents (the lock files left out).
std::map<std::string, std::string> snapshot(const std::string& folder);

// The text of a file ("" when it cannot be read).
std::string read(const std::string& path);

// Waits until the file holds `text`; false when `limit` passed first.
bool wait_for(const std::string& path, const std::string& text, std::chrono::milliseconds limit);

} // namespace hack_test
