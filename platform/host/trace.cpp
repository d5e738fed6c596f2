// The --trace file: one JSON object a line, flushed as it is written so that the lines
// before an abrupt end are all there.
#include "host/internal.h"

#include <cstdio>
#include <mutex>

namespace host {

namespace {

// Builds each trace line in a TraceLine's own string, without the lock, and writes it in one piece
// when that object is destroyed. The mutex guards the shared file pointer and is held across the
// write, so lines from different threads do not mix.
std::mutex g_trace_mutex;
std::FILE* g_trace = nullptr;

} // namespace

bool trace_open(const std::string& path) {
    std::lock_guard lock(g_trace_mutex);
    g_trace = std::fopen(path.c_str(), "w");
    return g_trace != nullptr;
}

void trace_close() {
    std::lock_guard lock(g_trace_mutex);
    // fclose must not be given null, so closing twice, or with no trace open, does nothing.
    if (g_trace)
        std::fclose(g_trace);
    g_trace = nullptr;
}

bool tracing() {
    std::lock_guard lock(g_trace_mutex);
    return g_trace != nullptr;
}

// Activity is decided once, here: a line begun before trace_open stays silent. The object is left
// unclosed for the fields; with run_ms() at 12, TraceLine("display").num("width", 640) ends as
// {"t":12,"ev":"display","width":640}.
TraceLine::TraceLine(std::string_view ev) : active_(tracing()) {
    if (!active_)
        return;
    text_ = "{\"t\":" + std::to_string(run_ms()) + ",\"ev\":" + json_quote_cp1252(ev);
}

TraceLine::~TraceLine() {
    if (!active_)
        return;
    text_ += "}\n";
    std::lock_guard lock(g_trace_mutex);
    // The trace may have closed since the constructor looked; the line is then dropped. Calling
    // tracing() here would lock the non-recursive mutex twice.
    if (g_trace) {
        std::fwrite(text_.data(), 1, text_.size(), g_trace);
        std::fflush(g_trace);
    }
}

TraceLine& TraceLine::str(std::string_view key, std::string_view cp1252_value) {
    if (active_)
        text_ += "," + json_quote_cp1252(key) + ":" + json_quote_cp1252(cp1252_value);
    return *this;
}

TraceLine& TraceLine::null(std::string_view key) {
    if (active_)
        text_ += "," + json_quote_cp1252(key) + ":null";
    return *this;
}

TraceLine& TraceLine::num(std::string_view key, long long value) {
    if (active_)
        text_ += "," + json_quote_cp1252(key) + ":" + std::to_string(value);
    return *this;
}

TraceLine& TraceLine::rect(std::string_view key, int left, int top, int right, int bottom) {
    if (active_)
        text_ += "," + json_quote_cp1252(key) + ":[" + std::to_string(left) + "," +
                 std::to_string(top) + "," + std::to_string(right) + "," + std::to_string(bottom) +
                 "]";
    return *this;
}

} // namespace host
