// The events script: commands with the script time at which each happens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Two clicks of a `dblclick` are this far apart, well within the double-click time.
constexpr uint32_t kDoubleClickGapMs = 5;

struct ScriptCommand {
    enum class Op { Move, Down, Up, Click, Key, KeyDown, KeyUp, Type, Shot, Wheel, Drop };
    Op op = Op::Move;
    uint32_t time = 0; // when it happens (ms on the host clock)
    int line = 0;      // line in the script file
    int x = 0, y = 0;  // Move, Down, Up, Click; Wheel: x notches, away from the user > 0
    uint16_t vk = 0;   // Key, KeyDown, KeyUp
    std::string text;  // Type (cp1252), Shot (file name), Drop (host path, UTF-8)
};

struct Script {
    std::vector<ScriptCommand> commands; // in time order
    uint32_t end_time = 0;               // the script's total time (its waits added up)
};

// Parses the text of a script. A `dblclick` becomes two clicks kDoubleClickGapMs apart;
// a command never happens before the one written above it. On a malformed line returns
// false with "FILE:LINE: what is wrong" in *error.
bool parse_script(std::string_view text, std::string_view file_name, Script* out,
                  std::string* error);

} // namespace host
