// libFuzzer target: arbitrary bytes as an events script. A script either parses into
// commands in time order, each on a line of the file and none after the script's end,
// or fails with "FILE:LINE: reason" naming a line of the file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/script.h"
#include "support/check.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int lines = 0;
    for (size_t at = 0; at < text.size(); ++lines) {
        const size_t nl = text.find('\n', at);
        at = nl == std::string_view::npos ? text.size() : nl + 1;
    }

    host::Script script;
    std::string error;
    if (!host::parse_script(text, "FUZZ", &script, &error)) {
        check(error.rfind("FUZZ:", 0) == 0);
        const int line = std::atoi(error.c_str() + 5);
        check(line >= 1 && line <= lines);
        check(error.find(": ", 5) != std::string::npos);
        return 0;
    }
    using Op = host::ScriptCommand::Op;
    uint32_t time = 0;
    int line = 0;
    for (const host::ScriptCommand& c : script.commands) {
        check(c.time >= time && c.time <= script.end_time);
        check(c.line >= line && c.line >= 1 && c.line <= lines);
        time = c.time;
        line = c.line;
        if (c.op == Op::Key || c.op == Op::KeyDown || c.op == Op::KeyUp) {
            check(c.vk != 0);
        }
        if (c.op == Op::Type || c.op == Op::Shot) {
            check(!c.text.empty());
        }
    }
    return 0;
}
