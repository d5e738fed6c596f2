// Trace files of in-process test runs.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace vtest {

// "/tmp/vantle_<name>_trace_<pid>.jsonl": one trace per test program and process, so
// that test programs running side by side never share one.
std::string trace_path(const std::string& name);

// The lines of the trace file that contain the text.
std::vector<std::string> trace_lines(const std::string& path, const std::string& text);
// How many lines of the trace file contain the text.
int trace_count(const std::string& path, const std::string& text);
// Waits (reading the file every 50 ms) until the trace of a program running beside the
// test holds the text; false when it did not within `limit`.
bool wait_for_trace(const std::string& path, const std::string& text,
                    std::chrono::milliseconds limit = std::chrono::seconds(15));

} // namespace vtest
