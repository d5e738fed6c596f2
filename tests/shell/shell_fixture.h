// Runs of the real vantle program (or the password probe) on a fresh data folder, with
// an events script and a trace, and readers for what the trace says.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace shell_test {

// One "ev" line of the trace, with its string and number fields.
struct Event {
    std::string line;
    std::string ev;
    // The raw text of a string field, or "" when the line has none.
    std::string str(const std::string& key) const {
        const std::string tag = "\"" + key + "\":\"";
        size_t at = line.find(tag);
        if (at == std::string::npos)
            return "";
        at += tag.size();
        size_t end = at;
        while (end < line.size() && line[end] != '"')
            end += line[end] == '\\' ? 2 : 1;
        return unescape(line.substr(at, end - at));
    }
    long num(const std::string& key) const {
        const std::string tag = "\"" + key + "\":";
        size_t at = line.find(tag);
        if (at == std::string::npos)
            return -999999;
        return std::strtol(line.c_str() + at + tag.size(), nullptr, 10);
    }
    static std::string unescape(const std::string& s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\\' && i + 1 < s.size()) {
                ++i;
                out += s[i] == 'n' ? '\n' : s[i] == 't' ? '\t' : s[i];
            } else {
                out += s[i];
            }
        }
        return out;
    }
};

class Session {
public:
    host_test::TempDir dir;
    host_test::Run result;
    std::vector<Event> events;
    std::string trace_text;

    // The data folder: this session's own, or another session's to share it.
    std::filesystem::path data_folder;
    std::filesystem::path data() const {
        return data_folder.empty() ? dir.path / "data" : data_folder;
    }
    std::filesystem::path c(const std::string& rel) const { return data() / "c" / rel; }

    // Runs `program` headless with the script, the trace and this session's data folder;
    // `extra` are more host options; `command_line` follows "--".
    const host_test::Run& run(const std::string& program, const std::string& script,
                              const std::string& command_line,
                              std::vector<std::string> extra = {}) {
        const std::string script_file = dir.file("events.txt", script);
        const std::string trace_file = (dir.path / "trace.jsonl").string();
        std::filesystem::remove(trace_file);
        std::vector<std::string> args{"--headless", "--data",  data().string(), "--events",
                                      script_file,  "--trace", trace_file};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("--");
        if (!command_line.empty())
            args.push_back(command_line);
        result = host_test::run(program, args, 60000);
        std::ifstream in(trace_file);
        std::ostringstream s;
        s << in.rdbuf();
        trace_text = s.str();
        events.clear();
        for (const std::string& line : host_test::lines(trace_text)) {
            Event e;
            e.line = line;
            e.ev = e.str("ev");
            events.push_back(e);
        }
        return result;
    }

    const host_test::Run& vantle(const std::string& script, const std::string& command_line,
                                 std::vector<std::string> extra = {}) {
        return run(VANTLE_EXE, script, command_line, std::move(extra));
    }

    std::vector<Event> of(const std::string& ev) const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.ev == ev)
                out.push_back(e);
        return out;
    }
    // The window lines of a class.
    std::vector<Event> windows(const std::string& cls) const {
        std::vector<Event> out;
        for (const Event& e : of("window"))
            if (e.str("class") == cls)
                out.push_back(e);
        return out;
    }
    // Profile writes of one key.
    std::vector<Event> writes(const std::string& key) const {
        std::vector<Event> out;
        for (const Event& e : of("profile"))
            if (e.str("key") == key)
                out.push_back(e);
        return out;
    }

    std::string read(const std::filesystem::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Puts "key=value" first in a section of an INI file of drive C: (the section is
    // added when missing), the way a user's editor would.
    void set_ini(const std::string& rel, const std::string& section,
                 const std::string& line) const {
        std::string text = read(c(rel));
        const std::string header = "[" + section + "]";
        size_t at = text.find(header);
        if (at == std::string::npos) {
            text += "\r\n" + header + "\r\n" + line + "\r\n";
        } else {
            size_t eol = text.find('\n', at);
            eol = eol == std::string::npos ? text.size() : eol + 1;
            text.insert(eol, line + "\r\n");
        }
        std::ofstream(c(rel), std::ios::binary | std::ios::trunc) << text;
    }
    // Adds lines to a file of drive C: before a run (creating it).
    void append(const std::string& rel, const std::string& text) const {
        std::filesystem::create_directories(c(rel).parent_path());
        std::ofstream(c(rel), std::ios::app | std::ios::binary) << text;
    }
};

inline constexpr const char* kSaverClass = "WindowsScreenSaverClass";
inline constexpr const char* kEditorTitle = "Vantle Screen Saver Editor";

} // namespace shell_test
