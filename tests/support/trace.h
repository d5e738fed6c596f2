// Trace files of in-process test runs.
#pragma once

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

} // namespace vtest
