// Parsing of the events script.
#include "host/script.h"

#include "host/host.h"
#include "host/keys.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace host {

namespace {

// Reads the script line by line into a list of commands, each stamped with its time. The first
// word selects the command; type, shot and drop take text from the rest of the line, while the
// others split it into words. Two clocks give the time: waits move script_time, and last_time
// follows the command just added. The first malformed line ends the parse, and the commands before
// it stay in *out.
constexpr uint32_t kMaxScriptMs = 1u << 30; // a script runs for at most about 12 days

bool is_space(char c) {
    return c == ' ' || c == '\t';
}

// Splits off the first word; *rest keeps what follows it, leading blanks removed.
std::string_view first_word(std::string_view s, std::string_view* rest) {
    size_t b = 0;
    while (b < s.size() && is_space(s[b]))
        ++b;
    size_t e = b;
    while (e < s.size() && !is_space(s[e]))
        ++e;
    size_t r = e;
    while (r < s.size() && is_space(s[r]))
        ++r;
    *rest = s.substr(r);
    // A view into s, not a copy: the type command works out its place in the line from its
    // address. It is empty when s holds only blanks.
    return s.substr(b, e - b);
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::string_view rest;
    // first_word takes its text by value, so rest can be both what it reads and what it
    // overwrites.
    for (auto w = first_word(s, &rest); !w.empty(); w = first_word(rest, &rest))
        out.push_back(w);
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_space(s.back()))
        s.remove_suffix(1);
    return s;
}

// The whole word must be used up: "12px" fails, as do an empty word, a leading plus and a value
// too large for T. *out may have changed even so.
template <typename T> bool number(std::string_view s, T* out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && p == s.data() + s.size();
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

bool parse_script(std::string_view text, std::string_view file_name, Script* out,
                  std::string* error) {
    using Op = ScriptCommand::Op;
    *out = Script{};
    uint32_t script_time = 0; // only `wait` moves it
    uint32_t last_time = 0;   // when the command above happens
    int line_no = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3); // an editor's UTF-8 signature

    auto fail = [&](const std::string& what) {
        *error = std::string(file_name) + ":" + std::to_string(line_no) + ": " + what;
        return false;
    };
    auto add = [&](ScriptCommand c) {
        c.line = line_no;
        // A dblclick moves last_time past script_time, and the larger of the two keeps the next
        // command from landing before the second click. After "wait 100", a dblclick and a key
        // happen at 100, 105 and 105.
        c.time = std::max(script_time, last_time);
        last_time = c.time;
        out->commands.push_back(std::move(c));
    };

    while (!text.empty()) {
        ++line_no;
        size_t nl = text.find('\n');
        // On a last line without a newline nl is npos, and substr takes all that is left.
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        // Drops the end of a CRLF line, since is_space doesn't count '\r' as a blank.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        std::string_view rest;
        const std::string_view word = first_word(line, &rest);
        std::string command = lower(word);
        if (command.empty() || command[0] == '#')
            continue;

        ScriptCommand c;
        if (command == "type") {
            // The rest of the line after the one blank that ends the word is typed as it
            // stands: leading and trailing blanks and '#' included.
            const size_t end = static_cast<size_t>(word.data() - line.data()) + word.size();
            // With two blanks before "hi", end is 4 and the text starts at 5, so the second blank
            // is typed.
            rest = end + 1 < line.size() ? line.substr(end + 1) : std::string_view();
            if (rest.empty())
                return fail("'type' needs text");
            if (!utf8_to_cp1252(rest, &c.text))
                return fail("'type' text has characters the Windows character set lacks");
            c.op = Op::Type;
            add(std::move(c));
            continue;
        }
        // Elsewhere '#' starts a comment.
        if (auto hash = rest.find('#'); hash != std::string_view::npos)
            rest = rest.substr(0, hash);
        if (command == "shot") {
            rest = trim(rest);
            if (rest.empty())
                return fail("'shot' needs a file name");
            c.op = Op::Shot;
            // Blanks inside the name stay; only those at its ends were trimmed.
            c.text = std::string(rest);
            add(std::move(c));
            continue;
        }
        if (command == "drop") {
            // drop X Y PATH: a file manager drops PATH (the rest of the line) at (X, Y).
            std::string_view path_part;
            const std::string_view xs = first_word(rest, &path_part);
            const std::string_view ys = first_word(path_part, &path_part);
            path_part = trim(path_part);
            if (!number(xs, &c.x) || !number(ys, &c.y) || path_part.empty())
                return fail("'drop' needs X Y PATH");
            c.op = Op::Drop;
            c.text = std::string(path_part);
            add(std::move(c));
            continue;
        }
        std::vector<std::string_view> args = words(rest);
        if (command == "wheel") {
            if (args.size() != 1 || !number(args[0], &c.x) || c.x == 0 || c.x < -100 || c.x > 100)
                return fail("'wheel' needs a number of notches (-100 to 100, not 0)");
            c.op = Op::Wheel;
            add(std::move(c));
            continue;
        }
        if (command == "wait") {
            uint32_t ms = 0;
            if (args.size() != 1 || !number(args[0], &ms))
                return fail("'wait' needs a number of milliseconds");
            // Written as a subtraction so that a huge wait can't wrap the sum. script_time never
            // exceeds the limit, so the right side can't wrap either.
            if (ms > kMaxScriptMs - script_time)
                return fail("the script's waits add up to more than 12 days");
            script_time += ms;
            continue;
        }
        static const std::pair<const char*, Op> kMouse[] = {
            {"move", Op::Move},   {"down", Op::Down},      {"up", Op::Up},
            {"click", Op::Click}, {"dblclick", Op::Click},
        };
        static const std::pair<const char*, Op> kKeys[] = {
            {"key", Op::Key}, {"keydown", Op::KeyDown}, {"keyup", Op::KeyUp}};
        bool known = false;
        for (const auto& [name, op] : kMouse) {
            if (command != name)
                continue;
            known = true;
            if (args.size() != 2 || !number(args[0], &c.x) || !number(args[1], &c.y))
                return fail("'" + command + "' needs X Y");
            c.op = op;
            // Copied, not moved, because a dblclick adds the same command a second time.
            add(c);
            if (command == "dblclick") {
                last_time += kDoubleClickGapMs;
                add(c);
            }
        }
        for (const auto& [name, op] : kKeys) {
            if (command != name)
                continue;
            known = true;
            std::optional<uint16_t> vk;
            if (args.size() != 1 || !(vk = vk::from_name(args[0])))
                return fail("'" + command +
                            "' needs a key name (a letter, a digit, RETURN, "
                            "ESCAPE, F1...)");
            c.op = op;
            c.vk = *vk;
            add(c);
        }
        // Takes the word from the line again, to report it as written and not in lower case.
        if (!known)
            return fail("unknown command '" + std::string(first_word(line, &rest)) + "'");
    }
    // A closing wait counts through script_time, the second click of a closing dblclick through
    // last_time.
    out->end_time = std::max(script_time, last_time);
    return true;
}

} // namespace host
