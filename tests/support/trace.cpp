/*
 * Searches a trace file by reading it afresh from the start on each call; counting and waiting
 * both go through trace_lines, and no position is kept in between.
 */
#include "trace.h"

#include <unistd.h>

#include <fstream>
#include <thread>

namespace vtest {

std::string trace_path(const std::string& name) {
    return "/tmp/vantle_" + name + "_trace_" + std::to_string(getpid()) + ".jsonl";
}

std::vector<std::string> trace_lines(const std::string& path, const std::string& text) {
    // A file that cannot be opened, such as one not created yet, gives no lines rather than an
    // error, so a wait may start before the trace exists.
    std::ifstream in(path);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line))
        if (line.find(text) != std::string::npos)
            out.push_back(line);
    return out;
}

int trace_count(const std::string& path, const std::string& text) {
    return static_cast<int>(trace_lines(path, text).size());
}

bool wait_for_trace(const std::string& path, const std::string& text,
                    std::chrono::milliseconds limit) {
    for (auto until = std::chrono::steady_clock::now() + limit;;) {
        if (trace_count(path, text) > 0)
            return true;
        // Checked only after a read, so even a zero limit looks once; with 120 ms the reads fall
        // at about 0, 50, 100 and 150 ms.
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace vtest
