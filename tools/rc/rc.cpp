// vantle_rc: the resource compiler. Reads resource scripts (a subset of the classic .rc
// language, UTF-8 text) and writes a C++ file defining one kernel::ResourceTable with
// every resource in the byte layouts that resources/README.md describes.
//
//   vantle_rc --symbol NAME --output OUT.cpp [--depfile OUT.d] [-I DIR]... IN.rc...
//
// Errors are reported as "file:line: error: ..." and make the compiler exit with 1
// without touching the output.
#include "symbols.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace rc {
namespace {

// ---- Errors ---------------------------------------------------------------------------

struct Where {
    std::string file;
    int line = 0;
};

[[noreturn]] void fail(const Where& w, const std::string& message) {
    if (w.file.empty()) {
        std::fprintf(stderr, "vantle_rc: error: %s\n", message.c_str());
    } else {
        std::fprintf(stderr, "%s:%d: error: %s\n", w.file.c_str(), w.line, message.c_str());
    }
    std::exit(1);
}

// ---- Text -----------------------------------------------------------------------------

// Unicode code points of cp1252 bytes 0x80-0x9F (0 where the byte is undefined).
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Converts UTF-8 text to cp1252; false when a character has no cp1252 form.
bool utf8_to_cp1252(const std::string& in, std::string* out) {
    for (size_t i = 0; i < in.size();) {
        uint8_t c = static_cast<uint8_t>(in[i]);
        uint32_t cp;
        int len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            return false;
        }
        if (i + len > in.size()) {
            return false;
        }
        for (int k = 1; k < len; ++k) {
            uint8_t cc = static_cast<uint8_t>(in[i + k]);
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += len;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            *out += static_cast<char>(cp);
            continue;
        }
        int found = -1;
        for (int k = 0; k < 32; ++k) {
            if (kCp1252High[k] == cp && cp != 0) {
                found = k;
            }
        }
        if (found < 0) {
            return false;
        }
        *out += static_cast<char>(0x80 + found);
    }
    return true;
}

uint8_t upper_byte(uint8_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return static_cast<uint8_t>(c - 0x20);
    }
    switch (c) {
    case 0x9A:
        return 0x8A;
    case 0x9C:
        return 0x8C;
    case 0x9E:
        return 0x8E;
    case 0xFF:
        return 0x9F;
    default:
        return c;
    }
}

std::string upper(const std::string& s) {
    std::string r = s;
    for (char& c : r) {
        c = static_cast<char>(upper_byte(static_cast<uint8_t>(c)));
    }
    return r;
}

// ---- Tokens ---------------------------------------------------------------------------

struct Token {
    enum Kind { Ident, Number, String, Punct, End } kind = End;
    std::string text; // identifier, punctuation, or string bytes (cp1252)
    uint32_t value = 0;
    bool is_long = false;
    Where where;
};

bool is_ident_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool is_ident_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Splits one logical line (comments already removed) into tokens.
std::vector<Token> tokenize(const std::string& line, const Where& where) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        Token t;
        t.where = where;
        if (c == '"' || (c == 'L' && i + 1 < line.size() && line[i + 1] == '"')) {
            if (c == 'L') {
                ++i;
            }
            ++i;
            std::string bytes, run;
            auto flush = [&] {
                if (!utf8_to_cp1252(run, &bytes)) {
                    fail(where, "string holds a character with no Windows (cp1252) form");
                }
                run.clear();
            };
            for (;;) {
                if (i >= line.size()) {
                    fail(where, "unterminated string");
                }
                char d = line[i];
                if (d == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        run += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (d == '\\' && i + 1 < line.size()) {
                    char e = line[i + 1];
                    i += 2;
                    flush();
                    switch (e) {
                    case 'n':
                        bytes += '\n';
                        break;
                    case 't':
                        bytes += '\t';
                        break;
                    case 'r':
                        bytes += '\r';
                        break;
                    case 'a':
                        bytes += '\a';
                        break;
                    case 'b':
                        bytes += '\b';
                        break;
                    case '\\':
                        bytes += '\\';
                        break;
                    case '"':
                        bytes += '"';
                        break;
                    case '\'':
                        bytes += '\'';
                        break;
                    case 'x':
                    case 'X': {
                        int v = 0, n = 0;
                        while (n < 2 && i < line.size() &&
                               std::isxdigit(static_cast<unsigned char>(line[i]))) {
                            v = v * 16 + std::stoi(std::string(1, line[i]), nullptr, 16);
                            ++i;
                            ++n;
                        }
                        bytes += static_cast<char>(v);
                        break;
                    }
                    default:
                        if (e >= '0' && e <= '7') {
                            int v = e - '0', n = 1;
                            while (n < 3 && i < line.size() && line[i] >= '0' && line[i] <= '7') {
                                v = v * 8 + (line[i] - '0');
                                ++i;
                                ++n;
                            }
                            bytes += static_cast<char>(v);
                        } else {
                            fail(where, std::string("unknown escape \\") + e);
                        }
                    }
                    continue;
                }
                run += d;
                ++i;
            }
            flush();
            t.kind = Token::String;
            t.text = bytes;
        } else if (is_ident_start(c)) {
            size_t j = i;
            while (j < line.size() && is_ident_char(line[j])) {
                ++j;
            }
            t.kind = Token::Ident;
            t.text = line.substr(i, j - i);
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t j = i;
            uint64_t v = 0;
            if (c == '0' && j + 1 < line.size() && (line[j + 1] == 'x' || line[j + 1] == 'X')) {
                j += 2;
                size_t start = j;
                while (j < line.size() && std::isxdigit(static_cast<unsigned char>(line[j]))) {
                    v = v * 16 +
                        static_cast<uint64_t>(std::stoi(std::string(1, line[j]), nullptr, 16));
                    ++j;
                }
                if (j == start) {
                    fail(where, "bad hexadecimal number");
                }
            } else {
                while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) {
                    v = v * 10 + static_cast<uint64_t>(line[j] - '0');
                    ++j;
                }
            }
            while (j < line.size() &&
                   (line[j] == 'L' || line[j] == 'l' || line[j] == 'U' || line[j] == 'u')) {
                if (line[j] == 'L' || line[j] == 'l') {
                    t.is_long = true;
                }
                ++j;
            }
            if (j < line.size() && is_ident_char(line[j])) {
                fail(where, "bad number '" + line.substr(i, j - i + 1) + "'");
            }
            t.kind = Token::Number;
            t.value = static_cast<uint32_t>(v);
            t.text = line.substr(i, j - i);
            i = j;
        } else {
            static const char* const kTwo[] = {"&&", "||", "==", "!=", "<=", ">=", "<<", ">>"};
            t.kind = Token::Punct;
            t.text = std::string(1, c);
            for (const char* two : kTwo) {
                if (line.compare(i, 2, two) == 0) {
                    t.text = two;
                }
            }
            i += t.text.size();
        }
        out.push_back(std::move(t));
    }
    return out;
}

// ---- Preprocessor ---------------------------------------------------------------------

struct Line {
    std::string text;
    int number;
};

// Removes comments (keeping line numbers) and joins lines continued with a backslash.
std::vector<Line> logical_lines(const std::string& src) {
    std::string clean;
    clean.reserve(src.size());
    enum { Normal, InString, LineComment, BlockComment } state = Normal;
    for (size_t i = 0; i < src.size(); ++i) {
        char c = src[i];
        char n = i + 1 < src.size() ? src[i + 1] : 0;
        switch (state) {
        case Normal:
            if (c == '"') {
                state = InString;
                clean += c;
            } else if (c == '/' && n == '/') {
                state = LineComment;
                ++i;
            } else if (c == '/' && n == '*') {
                state = BlockComment;
                clean += ' ';
                ++i;
            } else {
                clean += c;
            }
            break;
        case InString:
            clean += c;
            if (c == '\\' && n != '\n' && n != 0) {
                clean += n;
                ++i;
            } else if (c == '"' || c == '\n') {
                state = Normal;
            }
            break;
        case LineComment:
            if (c == '\n') {
                clean += c;
                state = Normal;
            }
            break;
        case BlockComment:
            if (c == '\n') {
                clean += c;
            } else if (c == '*' && n == '/') {
                state = Normal;
                ++i;
            }
            break;
        }
    }
    std::vector<Line> lines;
    int number = 1;
    std::string current;
    int start = 1;
    for (size_t i = 0; i <= clean.size(); ++i) {
        if (i == clean.size() || clean[i] == '\n') {
            if (!current.empty() && current.back() == '\r') {
                current.pop_back();
            }
            if (!current.empty() && current.back() == '\\') {
                current.pop_back();
            } else {
                lines.push_back({current, start});
                current.clear();
                start = number + 1;
            }
            ++number;
            continue;
        }
        current += clean[i];
    }
    return lines;
}

class Preprocessor {
public:
    std::vector<std::string> include_dirs;
    std::set<std::string> dependencies;
    std::vector<Token> tokens;

    void run_file(const fs::path& path, bool header_only, const Where& from, int depth = 0) {
        if (depth > 20) {
            fail(from, "includes nested too deep");
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            fail(from, "cannot read " + path.string());
        }
        dependencies.insert(fs::absolute(path).lexically_normal().string());
        std::ostringstream buf;
        buf << in.rdbuf();
        std::string src = buf.str();
        if (src.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            src.erase(0, 3);
        }
        struct Cond {
            bool active, taken, outer;
        };
        std::vector<Cond> conds;
        auto active = [&] { return conds.empty() || conds.back().active; };
        for (const Line& line : logical_lines(src)) {
            Where w{path.string(), line.number};
            size_t p = line.text.find_first_not_of(" \t");
            if (p == std::string::npos) {
                continue;
            }
            if (line.text[p] != '#') {
                if (active() && !header_only) {
                    expand(tokenize(line.text, w), &tokens, {});
                }
                continue;
            }
            std::string rest = line.text.substr(p + 1);
            size_t d0 = rest.find_first_not_of(" \t");
            if (d0 == std::string::npos) {
                continue;
            }
            size_t d1 = d0;
            while (d1 < rest.size() && is_ident_char(rest[d1])) {
                ++d1;
            }
            std::string directive = rest.substr(d0, d1 - d0);
            std::string args = rest.substr(d1);
            if (directive == "if" || directive == "ifdef" || directive == "ifndef") {
                bool outer = active();
                bool v = false;
                if (outer) {
                    if (directive == "if") {
                        v = evaluate_condition(args, w);
                    } else {
                        auto t = tokenize(args, w);
                        if (t.empty() || t[0].kind != Token::Ident) {
                            fail(w, "#" + directive + " needs a name");
                        }
                        v = macros_.count(t[0].text) == (directive == "ifdef" ? 1u : 0u);
                    }
                }
                conds.push_back({outer && v, v, outer});
            } else if (directive == "elif") {
                if (conds.empty()) {
                    fail(w, "#elif without #if");
                }
                Cond& c = conds.back();
                bool v = c.outer && !c.taken && evaluate_condition(args, w);
                c.active = v;
                c.taken = c.taken || v;
            } else if (directive == "else") {
                if (conds.empty()) {
                    fail(w, "#else without #if");
                }
                Cond& c = conds.back();
                c.active = c.outer && !c.taken;
                c.taken = true;
            } else if (directive == "endif") {
                if (conds.empty()) {
                    fail(w, "#endif without #if");
                }
                conds.pop_back();
            } else if (!active()) {
                continue;
            } else if (directive == "define") {
                size_t n0 = args.find_first_not_of(" \t");
                size_t n1 = n0;
                while (n1 < args.size() && is_ident_char(args[n1])) {
                    ++n1;
                }
                if (n0 == std::string::npos || n1 == n0) {
                    fail(w, "#define needs a name");
                }
                std::string name = args.substr(n0, n1 - n0);
                if (n1 < args.size() && args[n1] == '(') {
                    continue; // function-like macros mean nothing to resources
                }
                macros_[name] = tokenize(args.substr(n1), w);
            } else if (directive == "undef") {
                auto t = tokenize(args, w);
                if (!t.empty()) {
                    macros_.erase(t[0].text);
                }
            } else if (directive == "include") {
                include(args, path, w, depth);
            } else if (directive == "error") {
                fail(w, "#error" + args);
            } else if (directive == "pragma" || directive == "line") {
                continue;
            } else {
                fail(w, "unknown directive #" + directive);
            }
        }
        if (!conds.empty()) {
            fail(Where{path.string(), 0}, "#if without #endif");
        }
    }

    // Resolves a file named in a script: beside the script, then the include folders.
    std::optional<fs::path> find(const std::string& name, const fs::path& from) const {
        fs::path p(name);
        if (p.is_absolute()) {
            return fs::exists(p) ? std::optional<fs::path>(p) : std::nullopt;
        }
        std::vector<fs::path> dirs{from.parent_path()};
        for (const std::string& d : include_dirs) {
            dirs.emplace_back(d);
        }
        for (const fs::path& d : dirs) {
            fs::path c = d / p;
            if (fs::exists(c) && !fs::is_directory(c)) {
                return c;
            }
        }
        return std::nullopt;
    }

private:
    std::map<std::string, std::vector<Token>> macros_;

    void expand(const std::vector<Token>& in, std::vector<Token>* out,
                std::set<std::string> active) {
        for (const Token& t : in) {
            auto it = t.kind == Token::Ident ? macros_.find(t.text) : macros_.end();
            if (it == macros_.end() || active.count(t.text)) {
                out->push_back(t);
                continue;
            }
            std::vector<Token> body = it->second;
            for (Token& b : body) {
                b.where = t.where;
            }
            auto inner = active;
            inner.insert(t.text);
            expand(body, out, inner);
        }
    }

    void include(const std::string& args, const fs::path& from, const Where& w, int depth) {
        size_t a = args.find_first_of("\"<");
        if (a == std::string::npos) {
            fail(w, "#include needs \"file\" or <file>");
        }
        char close = args[a] == '"' ? '"' : '>';
        size_t b = args.find(close, a + 1);
        if (b == std::string::npos) {
            fail(w, "unterminated #include");
        }
        std::string name = args.substr(a + 1, b - a - 1);
        auto found = find(name, from);
        if (!found) {
            if (close == '>') {
                return; // the classic system headers: their names are built in
            }
            fail(w, "cannot find included file \"" + name + "\"");
        }
        std::string ext = upper(found->extension().string());
        bool header = ext == ".H" || ext == ".HPP" || ext == ".C" || ext == ".HH";
        run_file(*found, header, w, depth + 1);
    }

    bool evaluate_condition(const std::string& text, const Where& w) {
        std::vector<Token> raw = tokenize(text, w), pre;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i].kind == Token::Ident && raw[i].text == "defined") {
                size_t j = i + 1;
                bool paren = j < raw.size() && raw[j].text == "(";
                if (paren) {
                    ++j;
                }
                if (j >= raw.size() || raw[j].kind != Token::Ident) {
                    fail(w, "defined needs a name");
                }
                Token n;
                n.kind = Token::Number;
                n.value = macros_.count(raw[j].text) ? 1 : 0;
                n.where = w;
                pre.push_back(n);
                i = j + (paren ? 1 : 0);
                continue;
            }
            pre.push_back(raw[i]);
        }
        std::vector<Token> t;
        expand(pre, &t, {});
        size_t pos = 0;
        std::function<int64_t(int)> binary;
        std::function<int64_t()> unary = [&]() -> int64_t {
            if (pos >= t.size()) {
                fail(w, "incomplete #if expression");
            }
            const Token& k = t[pos++];
            if (k.kind == Token::Number) {
                return k.value;
            }
            if (k.kind == Token::Ident) {
                uint32_t v;
                return builtin_symbol(k.text, &v) ? v : 0;
            }
            if (k.text == "(") {
                int64_t v = binary(0);
                if (pos >= t.size() || t[pos].text != ")") {
                    fail(w, "missing ) in #if");
                }
                ++pos;
                return v;
            }
            if (k.text == "!")
                return !unary();
            if (k.text == "~")
                return ~unary();
            if (k.text == "-")
                return -unary();
            if (k.text == "+")
                return unary();
            fail(w, "unexpected '" + k.text + "' in #if");
        };
        static const std::vector<std::vector<std::string>> kLevels = {{"||"},
                                                                      {"&&"},
                                                                      {"|"},
                                                                      {"^"},
                                                                      {"&"},
                                                                      {"==", "!="},
                                                                      {"<", ">", "<=", ">="},
                                                                      {"<<", ">>"},
                                                                      {"+", "-"},
                                                                      {"*", "/", "%"}};
        binary = [&](int level) -> int64_t {
            if (level == static_cast<int>(kLevels.size())) {
                return unary();
            }
            int64_t v = binary(level + 1);
            for (;;) {
                if (pos >= t.size() || t[pos].kind != Token::Punct) {
                    return v;
                }
                const auto& ops = kLevels[level];
                std::string op = t[pos].text;
                if (std::find(ops.begin(), ops.end(), op) == ops.end()) {
                    return v;
                }
                ++pos;
                int64_t r = binary(level + 1);
                if ((op == "/" || op == "%") && r == 0) {
                    fail(w, "division by zero in #if");
                }
                if (op == "||")
                    v = v || r;
                else if (op == "&&")
                    v = v && r;
                else if (op == "|")
                    v |= r;
                else if (op == "^")
                    v ^= r;
                else if (op == "&")
                    v &= r;
                else if (op == "==")
                    v = v == r;
                else if (op == "!=")
                    v = v != r;
                else if (op == "<")
                    v = v < r;
                else if (op == ">")
                    v = v > r;
                else if (op == "<=")
                    v = v <= r;
                else if (op == ">=")
                    v = v >= r;
                else if (op == "<<")
                    v <<= r;
                else if (op == ">>")
                    v >>= r;
                else if (op == "+")
                    v += r;
                else if (op == "-")
                    v -= r;
                else if (op == "*")
                    v *= r;
                else if (op == "/")
                    v /= r;
                else
                    v %= r;
            }
        };
        int64_t v = binary(0);
        if (pos != t.size()) {
            fail(w, "unexpected '" + t[pos].text + "' in #if");
        }
        return v != 0;
    }
};

// ---- Resources ------------------------------------------------------------------------

constexpr uint16_t kRtCursor = 1, kRtBitmap = 2, kRtIcon = 3, kRtDialog = 5, kRtString = 6,
                   kRtFont = 8, kRtAccelerator = 9, kRtRcdata = 10;

struct Resource {
    uint16_t type_id = 0;
    std::string type_name;
    uint16_t name_id = 0;
    std::string name;
    std::string bytes;
    Where where;
};

struct Writer {
    std::string b;
    void byte(uint32_t v) { b += static_cast<char>(v & 0xFF); }
    void word(uint32_t v) {
        byte(v);
        byte(v >> 8);
    }
    void dword(uint32_t v) {
        word(v);
        word(v >> 16);
    }
    void str(const std::string& s) {
        b += s;
        byte(0);
    }
};

constexpr uint32_t WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_POPUP = 0x80000000,
                   WS_BORDER = 0x00800000, WS_SYSMENU = 0x00080000, WS_CAPTION = 0x00C00000,
                   WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000, DS_SETFONT = 0x40;

// The shorthand control statements: their class and the style bits they add.
struct ControlKind {
    const char* keyword;
    enum Form { Text, NoText, Icon } form;
    uint8_t class_byte;
    uint32_t style;
    uint32_t type_mask; // the low bits that hold the control's type
};

constexpr ControlKind kControls[] = {
    {"LTEXT", ControlKind::Text, 0x82, WS_GROUP | 0x0, 0x1F},
    {"RTEXT", ControlKind::Text, 0x82, WS_GROUP | 0x2, 0x1F},
    {"CTEXT", ControlKind::Text, 0x82, WS_GROUP | 0x1, 0x1F},
    {"PUSHBUTTON", ControlKind::Text, 0x80, WS_TABSTOP | 0x0, 0xF},
    {"DEFPUSHBUTTON", ControlKind::Text, 0x80, WS_TABSTOP | 0x1, 0xF},
    {"CHECKBOX", ControlKind::Text, 0x80, WS_TABSTOP | 0x2, 0xF},
    {"AUTOCHECKBOX", ControlKind::Text, 0x80, WS_TABSTOP | 0x3, 0xF},
    {"RADIOBUTTON", ControlKind::Text, 0x80, WS_TABSTOP | 0x4, 0xF},
    {"STATE3", ControlKind::Text, 0x80, WS_TABSTOP | 0x5, 0xF},
    {"AUTO3STATE", ControlKind::Text, 0x80, WS_TABSTOP | 0x6, 0xF},
    {"GROUPBOX", ControlKind::Text, 0x80, 0x7, 0xF},
    {"AUTORADIOBUTTON", ControlKind::Text, 0x80, WS_TABSTOP | 0x9, 0xF},
    {"PUSHBOX", ControlKind::Text, 0x80, WS_TABSTOP | 0xA, 0xF},
    {"EDITTEXT", ControlKind::NoText, 0x81, WS_TABSTOP | WS_BORDER, 0},
    {"LISTBOX", ControlKind::NoText, 0x83, WS_BORDER | 0x1, 0},
    {"SCROLLBAR", ControlKind::NoText, 0x84, 0x0, 0},
    {"COMBOBOX", ControlKind::NoText, 0x85, WS_TABSTOP | 0x1, 0x3},
    {"ICON", ControlKind::Icon, 0x82, 0x3, 0x1F},
};

int predefined_class(const std::string& name) {
    static const char* const kNames[] = {"BUTTON",  "EDIT",      "STATIC",
                                         "LISTBOX", "SCROLLBAR", "COMBOBOX"};
    for (int i = 0; i < 6; ++i) {
        if (upper(name) == kNames[i]) {
            return 0x80 + i;
        }
    }
    return -1;
}

class Parser {
public:
    Parser(const std::vector<Token>& tokens, const Preprocessor& pp) : t_(tokens), pp_(pp) {}

    std::vector<Resource> resources;

    void run() {
        while (!at_end()) {
            statement();
        }
    }

private:
    const std::vector<Token>& t_;
    const Preprocessor& pp_;
    size_t pos_ = 0;

    bool at_end() const { return pos_ >= t_.size(); }
    const Token& peek(size_t ahead = 0) const {
        static Token end;
        if (pos_ + ahead < t_.size()) {
            return t_[pos_ + ahead];
        }
        end.where = t_.empty() ? Where{} : t_.back().where;
        return end;
    }
    const Token& next() {
        const Token& t = peek();
        if (at_end()) {
            fail(t.where, "unexpected end of script");
        }
        ++pos_;
        return t;
    }
    bool is_word(const Token& t, const char* w) const {
        return t.kind == Token::Ident && upper(t.text) == w;
    }
    bool is_punct(const Token& t, const char* p) const {
        return t.kind == Token::Punct && t.text == p;
    }
    void expect_punct(const char* p) {
        const Token& t = next();
        if (!is_punct(t, p)) {
            fail(t.where, std::string("expected '") + p + "', found '" + describe(t) + "'");
        }
    }
    bool accept_punct(const char* p) {
        if (is_punct(peek(), p)) {
            ++pos_;
            return true;
        }
        return false;
    }
    std::string describe(const Token& t) const {
        switch (t.kind) {
        case Token::End:
            return "end of script";
        case Token::String:
            return "\"" + t.text + "\"";
        default:
            return t.text;
        }
    }
    bool at_begin() const { return is_word(peek(), "BEGIN") || is_punct(peek(), "{"); }
    bool at_close() const { return is_word(peek(), "END") || is_punct(peek(), "}"); }
    void expect_begin() {
        if (!at_begin()) {
            fail(peek().where, "expected BEGIN, found '" + describe(peek()) + "'");
        }
        ++pos_;
    }
    std::string expect_string() {
        const Token& t = next();
        if (t.kind != Token::String) {
            fail(t.where, "expected a quoted string, found '" + describe(t) + "'");
        }
        return t.text;
    }

    void skip_memory_options() {
        static const char* const kOptions[] = {"PRELOAD",  "LOADONCALL",  "FIXED",
                                               "MOVEABLE", "DISCARDABLE", "PURE",
                                               "IMPURE",   "SHARED",      "NONSHARED"};
        for (;;) {
            bool any = false;
            for (const char* o : kOptions) {
                if (is_word(peek(), o)) {
                    ++pos_;
                    any = true;
                }
            }
            if (!any) {
                return;
            }
        }
    }

    // ---- Expressions ----

    int64_t primary() {
        const Token& t = next();
        if (t.kind == Token::Number) {
            return t.value;
        }
        if (t.kind == Token::Ident) {
            if (upper(t.text) == "NOT") {
                return ~primary();
            }
            uint32_t v;
            if (builtin_symbol(t.text, &v)) {
                return v;
            }
            fail(t.where, "unknown symbol '" + t.text + "'");
        }
        if (is_punct(t, "(")) {
            int64_t v = expression();
            expect_punct(")");
            return v;
        }
        if (is_punct(t, "-"))
            return -primary();
        if (is_punct(t, "~"))
            return ~primary();
        if (is_punct(t, "+"))
            return primary();
        fail(t.where, "expected a number, found '" + describe(t) + "'");
    }
    int64_t product() {
        int64_t v = primary();
        while (is_punct(peek(), "*") || is_punct(peek(), "/")) {
            bool mul = next().text == "*";
            int64_t r = primary();
            if (!mul && r == 0) {
                fail(peek().where, "division by zero");
            }
            v = mul ? v * r : v / r;
        }
        return v;
    }
    int64_t sum() {
        int64_t v = product();
        while (is_punct(peek(), "+") || is_punct(peek(), "-")) {
            bool add = next().text == "+";
            int64_t r = product();
            v = add ? v + r : v - r;
        }
        return v;
    }
    int64_t conjunction() {
        int64_t v = sum();
        while (accept_punct("&")) {
            v &= sum();
        }
        return v;
    }
    int64_t expression() {
        int64_t v = conjunction();
        while (accept_punct("|")) {
            v |= conjunction();
        }
        return v;
    }
    uint32_t number() { return static_cast<uint32_t>(expression()); }

    // A style operand: the or-ed terms, and the bits of every `NOT term`.
    struct StyleTerms {
        uint32_t set = 0;
        uint32_t clear = 0;
    };
    StyleTerms style_terms() {
        StyleTerms t;
        for (;;) {
            if (is_word(peek(), "NOT")) {
                ++pos_;
                t.clear |= static_cast<uint32_t>(conjunction());
            } else {
                t.set |= static_cast<uint32_t>(conjunction());
            }
            if (!accept_punct("|")) {
                return t;
            }
        }
    }
    // `base` with the terms added and the NOT terms taken away, so NOT also removes bits
    // that a statement gives by default. A control type in the low bits (`type_mask`:
    // BS_*, SS_*, CBS_* kinds) replaces the statement's default type instead of mixing
    // with it, so COMBOBOX with CBS_DROPDOWN is a drop-down, not a drop-down list.
    uint32_t style(uint32_t base, uint32_t type_mask = 0) {
        StyleTerms t = style_terms();
        if (t.set & type_mask) {
            base &= ~type_mask;
        }
        return (base | t.set) & ~t.clear;
    }

    // ---- Statements ----

    struct Name {
        uint16_t id = 0;
        std::string text;
    };

    Name name() {
        const Token& t = peek();
        Name n;
        if (t.kind == Token::Number || is_punct(t, "(")) {
            // A number, or an expression such as a #define'd "(2000)".
            uint32_t v = number();
            if (v == 0 || v > 0xFFFF) {
                fail(t.where, "resource id must be 1 to 65535");
            }
            n.id = static_cast<uint16_t>(v);
            return n;
        }
        next();
        if (t.kind == Token::Ident || t.kind == Token::String) {
            n.text = upper(t.text);
            if (n.text.empty()) {
                fail(t.where, "empty resource name");
            }
        } else {
            fail(t.where, "expected a resource name, found '" + describe(t) + "'");
        }
        return n;
    }

    void add(uint16_t type_id, const std::string& type_name, const Name& n, std::string bytes,
             const Where& w) {
        for (const Resource& r : resources) {
            if (r.type_id == type_id && r.type_name == type_name && r.name_id == n.id &&
                r.name == n.text) {
                fail(w, "resource defined twice (first at " + r.where.file + ":" +
                            std::to_string(r.where.line) + ")");
            }
        }
        resources.push_back({type_id, type_name, n.id, n.text, std::move(bytes), w});
    }

    std::string file_bytes(const Where& w) {
        const Token& t = next();
        if (t.kind != Token::String) {
            fail(t.where, "expected a quoted file name, found '" + describe(t) + "'");
        }
        // File names are host paths: take them back from cp1252 only for ASCII names.
        auto found = pp_.find(t.text, fs::path(w.file));
        if (!found) {
            fail(t.where, "file not found: " + t.text);
        }
        std::ifstream in(*found, std::ios::binary);
        if (!in) {
            fail(t.where, "cannot read " + found->string());
        }
        const_cast<Preprocessor&>(pp_).dependencies.insert(
            fs::absolute(*found).lexically_normal().string());
        std::ostringstream buf;
        buf << in.rdbuf();
        return buf.str();
    }

    std::string raw_data() {
        expect_begin();
        Writer out;
        while (!at_close()) {
            const Token& t = peek();
            if (t.kind == Token::String) {
                out.b += next().text;
            } else {
                bool is_long = t.kind == Token::Number && t.is_long;
                uint32_t v = number();
                is_long ? out.dword(v) : out.word(v);
            }
            accept_punct(",");
        }
        next();
        return out.b;
    }

    void statement() {
        const Token& first = peek();
        if (is_word(first, "STRINGTABLE")) {
            ++pos_;
            string_table();
            return;
        }
        if (is_word(first, "LANGUAGE")) {
            ++pos_;
            number();
            expect_punct(",");
            number();
            return;
        }
        Where w = first.where;
        Name n = name();
        const Token& type = next();
        std::string kw = type.kind == Token::Ident ? upper(type.text) : "";
        if (kw == "DIALOG") {
            add(kRtDialog, "", n, dialog(), w);
        } else if (kw == "ACCELERATORS") {
            add(kRtAccelerator, "", n, accelerators(), w);
        } else if (kw == "CURSOR" || kw == "ICON" || kw == "FONT") {
            skip_memory_options();
            add(kw == "CURSOR" ? kRtCursor
                : kw == "ICON" ? kRtIcon
                               : kRtFont,
                "", n, file_bytes(w), w);
        } else if (kw == "BITMAP") {
            skip_memory_options();
            std::string bytes = file_bytes(w);
            if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') {
                fail(w, "BITMAP file is not a .bmp file");
            }
            add(kRtBitmap, "", n, bytes.substr(14), w);
        } else if (kw == "DIALOGEX" || kw == "MENU" || kw == "MENUEX" || kw == "VERSIONINFO" ||
                   kw == "STRINGTABLE") {
            fail(type.where, "resource type " + kw + " is not supported");
        } else if (type.kind == Token::Ident || type.kind == Token::Number ||
                   type.kind == Token::String) {
            uint16_t type_id = 0;
            std::string type_name;
            if (kw == "RCDATA") {
                type_id = kRtRcdata;
            } else if (type.kind == Token::Number) {
                type_id = static_cast<uint16_t>(type.value);
            } else {
                type_name = upper(type.text);
            }
            skip_memory_options();
            std::string bytes = at_begin() ? raw_data() : file_bytes(w);
            add(type_id, type_name, n, std::move(bytes), w);
        } else {
            fail(type.where, "expected a resource type, found '" + describe(type) + "'");
        }
    }

    void string_table() {
        skip_memory_options();
        expect_begin();
        while (!at_close()) {
            Where w = peek().where;
            uint32_t id = number();
            accept_punct(",");
            std::string text = expect_string();
            if (id > 0xFFFF) {
                fail(w, "string id out of range");
            }
            add(kRtString, "", Name{static_cast<uint16_t>(id), ""}, text, w);
        }
        next();
    }

    std::string accelerators() {
        skip_memory_options();
        expect_begin();
        struct Entry {
            uint8_t flags;
            uint16_t event, id;
        };
        std::vector<Entry> entries;
        while (!at_close()) {
            const Token& ev = peek();
            Where w = ev.where;
            std::string key;
            uint32_t event = 0;
            bool is_string = ev.kind == Token::String;
            if (is_string) {
                key = next().text;
                if (key.size() == 2 && key[0] == '^') {
                    uint8_t c = upper_byte(static_cast<uint8_t>(key[1]));
                    if (c < '@' || c > '_') {
                        fail(w, "bad control character \"" + key + "\"");
                    }
                    event = c - 0x40;
                } else if (key.size() == 1) {
                    event = static_cast<uint8_t>(key[0]);
                } else {
                    fail(w, "accelerator key must be one character or ^X");
                }
            } else {
                event = number();
            }
            expect_punct(",");
            uint32_t id = number();
            uint8_t flags = 0;
            while (accept_punct(",")) {
                const Token& f = next();
                std::string o = f.kind == Token::Ident ? upper(f.text) : "";
                if (o == "VIRTKEY")
                    flags |= 0x01;
                else if (o == "ASCII")
                    flags &= static_cast<uint8_t>(~0x01);
                else if (o == "NOINVERT")
                    flags |= 0x02;
                else if (o == "SHIFT")
                    flags |= 0x04;
                else if (o == "CONTROL")
                    flags |= 0x08;
                else if (o == "ALT")
                    flags |= 0x10;
                else
                    fail(f.where, "unknown accelerator option '" + describe(f) + "'");
            }
            if ((flags & 0x01) && is_string) {
                if (key[0] == '^') {
                    fail(w, "a ^X key cannot be VIRTKEY");
                }
                event = upper_byte(static_cast<uint8_t>(event));
            }
            entries.push_back({flags, static_cast<uint16_t>(event), static_cast<uint16_t>(id)});
        }
        next();
        Writer out;
        for (size_t i = 0; i < entries.size(); ++i) {
            out.byte(entries[i].flags | (i + 1 == entries.size() ? 0x80 : 0));
            out.word(entries[i].event);
            out.word(entries[i].id);
        }
        return out.b;
    }

    struct Item {
        int16_t x, y, cx, cy;
        uint16_t id;
        uint32_t style;
        int class_byte; // -1: class_name
        std::string class_name;
        bool text_is_id;
        uint16_t text_id;
        std::string text;
    };

    // A control's text: a quoted string, or a number naming a resource (icons).
    void item_text(Item* it) {
        const Token& t = peek();
        if (t.kind == Token::String) {
            it->text = next().text;
            it->text_is_id = false;
        } else if (t.kind == Token::Ident && !peek(1).text.empty() && is_punct(peek(1), ",") &&
                   ![&] {
                       uint32_t v;
                       return builtin_symbol(t.text, &v);
                   }()) {
            it->text = upper(next().text); // an icon named by an identifier
            it->text_is_id = false;
        } else {
            it->text_id = static_cast<uint16_t>(number());
            it->text_is_id = true;
        }
    }

    void rect(Item* it) {
        it->x = static_cast<int16_t>(number());
        expect_punct(",");
        it->y = static_cast<int16_t>(number());
        expect_punct(",");
        it->cx = static_cast<int16_t>(number());
        expect_punct(",");
        it->cy = static_cast<int16_t>(number());
    }

    Item control() {
        const Token& kwt = next();
        std::string kw = kwt.kind == Token::Ident ? upper(kwt.text) : "";
        Item it{};
        it.text_is_id = false;
        constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
        if (kw == "CONTROL") {
            item_text(&it);
            expect_punct(",");
            it.id = static_cast<uint16_t>(number());
            expect_punct(",");
            const Token& c = next();
            if (c.kind != Token::String && c.kind != Token::Ident) {
                fail(c.where, "expected a class name, found '" + describe(c) + "'");
            }
            it.class_byte = predefined_class(c.text);
            it.class_name = c.text;
            expect_punct(",");
            it.style = style(kChild);
            expect_punct(",");
            rect(&it);
            if (accept_punct(",")) {
                number(); // extended style: the 16-bit template has no place for it
            }
            return it;
        }
        const ControlKind* kind = nullptr;
        for (const ControlKind& k : kControls) {
            if (kw == k.keyword) {
                kind = &k;
            }
        }
        if (!kind) {
            fail(kwt.where, "unknown control statement '" + describe(kwt) + "'");
        }
        it.class_byte = kind->class_byte;
        if (kind->form != ControlKind::NoText) {
            item_text(&it);
            expect_punct(",");
        }
        it.id = static_cast<uint16_t>(number());
        expect_punct(",");
        if (kind->form == ControlKind::Icon) {
            it.x = static_cast<int16_t>(number());
            expect_punct(",");
            it.y = static_cast<int16_t>(number());
            it.style = kChild | kind->style;
            if (accept_punct(",")) {
                it.cx = static_cast<int16_t>(number());
                expect_punct(",");
                it.cy = static_cast<int16_t>(number());
                if (accept_punct(",")) {
                    it.style = style(kChild | kind->style, kind->type_mask);
                }
            }
            return it;
        }
        rect(&it);
        it.style = kChild | kind->style;
        if (accept_punct(",")) {
            it.style = style(kChild | kind->style, kind->type_mask);
            if (accept_punct(",")) {
                number();
            }
        }
        return it;
    }

    std::string dialog() {
        skip_memory_options();
        Item d{};
        rect(&d);
        uint32_t dstyle = WS_POPUP | WS_BORDER | WS_SYSMENU;
        bool has_caption = false, has_font = false;
        std::string caption, face, class_name;
        uint16_t point_size = 0;
        while (!at_begin()) {
            const Token& opt = next();
            std::string o = opt.kind == Token::Ident ? upper(opt.text) : "";
            if (o == "STYLE") {
                dstyle = style(0);
            } else if (o == "CAPTION") {
                caption = expect_string();
                has_caption = true;
            } else if (o == "FONT") {
                point_size = static_cast<uint16_t>(number());
                expect_punct(",");
                face = expect_string();
                has_font = true;
            } else if (o == "CLASS") {
                const Token& c = next();
                if (c.kind != Token::String && c.kind != Token::Ident) {
                    fail(c.where, "expected a class name");
                }
                class_name = c.text;
            } else if (o == "MENU") {
                name(); // dialogs of this program have no menus
            } else if (o == "EXSTYLE" || o == "VERSION" || o == "CHARACTERISTICS") {
                number();
            } else if (o == "LANGUAGE") {
                number();
                expect_punct(",");
                number();
            } else {
                fail(opt.where, "unknown dialog option '" + describe(opt) + "'");
            }
        }
        ++pos_;
        std::vector<Item> items;
        while (!at_close()) {
            Where w = peek().where;
            items.push_back(control());
            if (items.size() > 255) {
                fail(w, "a dialog holds at most 255 controls");
            }
        }
        next();
        if (has_caption) {
            dstyle |= WS_CAPTION;
        }
        if (has_font) {
            dstyle |= DS_SETFONT;
        }
        Writer out;
        out.dword(dstyle);
        out.byte(static_cast<uint32_t>(items.size()));
        out.word(static_cast<uint16_t>(d.x));
        out.word(static_cast<uint16_t>(d.y));
        out.word(static_cast<uint16_t>(d.cx));
        out.word(static_cast<uint16_t>(d.cy));
        out.byte(0); // no menu
        out.str(class_name);
        out.str(caption);
        if (dstyle & DS_SETFONT) {
            out.word(point_size);
            out.str(face);
        }
        for (const Item& it : items) {
            out.word(static_cast<uint16_t>(it.x));
            out.word(static_cast<uint16_t>(it.y));
            out.word(static_cast<uint16_t>(it.cx));
            out.word(static_cast<uint16_t>(it.cy));
            out.word(it.id);
            out.dword(it.style);
            if (it.class_byte >= 0) {
                out.byte(static_cast<uint32_t>(it.class_byte));
            } else {
                out.str(it.class_name);
            }
            if (it.text_is_id) {
                out.byte(0xFF);
                out.word(it.text_id);
            } else {
                out.str(it.text);
            }
            out.byte(0); // no creation data
        }
        return out.b;
    }
};

// ---- Output ---------------------------------------------------------------------------

std::string c_string(const std::string& s) {
    std::string r = "\"";
    for (char ch : s) {
        uint8_t c = static_cast<uint8_t>(ch);
        if (c == '"' || c == '\\') {
            r += '\\';
            r += ch;
        } else if (c >= 0x20 && c < 0x7F && c != '?') {
            r += ch;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            r += buf;
        }
    }
    return r + "\"";
}

std::string generate(const std::vector<Resource>& resources, const std::string& symbol,
                     const std::vector<std::string>& inputs) {
    std::ostringstream o;
    o << "// Generated by vantle_rc from";
    for (const std::string& i : inputs) {
        o << ' ' << fs::path(i).filename().string();
    }
    o << ". Do not edit.\n#include \"kernel/resources.h\"\n\n";
    if (resources.empty()) {
        o << "extern const kernel::ResourceTable " << symbol << ";\n";
        o << "const kernel::ResourceTable " << symbol << " = {nullptr, 0};\n";
        return o.str();
    }
    o << "namespace {\n\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        const std::string& b = resources[i].bytes;
        if (b.empty()) {
            continue;
        }
        o << "const uint8_t r" << i << "[" << b.size() << "] = {";
        for (size_t k = 0; k < b.size(); ++k) {
            if (k % 24 == 0) {
                o << "\n";
            }
            o << static_cast<unsigned>(static_cast<uint8_t>(b[k])) << ',';
        }
        o << "};\n";
    }
    o << "\nconst kernel::ResourceEntry entries[] = {\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        const Resource& r = resources[i];
        o << "    {" << r.type_id << ", "
          << (r.type_name.empty() ? "nullptr" : c_string(r.type_name)) << ", " << r.name_id << ", "
          << (r.name.empty() ? "nullptr" : c_string(r.name)) << ", "
          << (r.bytes.empty() ? std::string("nullptr") : "r" + std::to_string(i)) << ", "
          << r.bytes.size() << "},\n";
    }
    o << "};\n\n} // namespace\n\n";
    o << "extern const kernel::ResourceTable " << symbol << ";\n";
    o << "const kernel::ResourceTable " << symbol << " = {entries, " << resources.size() << "};\n";
    return o.str();
}

void write_if_changed(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream old;
        old << in.rdbuf();
        if (old.str() == text) {
            return;
        }
    }
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << text;
        if (!out) {
            fail({}, "cannot write " + tmp);
        }
    }
    fs::rename(tmp, path);
}

std::string make_escape(const std::string& p) {
    std::string r;
    for (char c : p) {
        if (c == ' ' || c == '#' || c == '\\' || c == '$') {
            r += c == '$' ? '$' : '\\';
        }
        r += c;
    }
    return r;
}

} // namespace
} // namespace rc

int main(int argc, char** argv) {
    using namespace rc;
    std::string symbol, output, depfile;
    std::vector<std::string> inputs;
    Preprocessor pp;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                fail({}, a + " needs a value");
            }
            return argv[++i];
        };
        if (a == "--symbol") {
            symbol = value();
        } else if (a == "--output" || a == "-o") {
            output = value();
        } else if (a == "--depfile") {
            depfile = value();
        } else if (a == "-I") {
            pp.include_dirs.push_back(value());
        } else if (a.rfind("-I", 0) == 0) {
            pp.include_dirs.push_back(a.substr(2));
        } else if (!a.empty() && a[0] == '-') {
            fail({}, "unknown option " + a);
        } else {
            inputs.push_back(a);
        }
    }
    if (symbol.empty() || output.empty()) {
        std::fprintf(stderr, "usage: vantle_rc --symbol NAME --output OUT.cpp [--depfile OUT.d] "
                             "[-I DIR]... IN.rc...\n");
        return 2;
    }
    std::vector<Resource> all;
    for (const std::string& in : inputs) {
        // Each script starts with no macros of its own, like a separate compilation.
        Preprocessor one;
        one.include_dirs = pp.include_dirs;
        one.run_file(in, false, Where{});
        Parser parser(one.tokens, one);
        parser.run();
        for (Resource& r : parser.resources) {
            for (const Resource& o : all) {
                if (o.type_id == r.type_id && o.type_name == r.type_name &&
                    o.name_id == r.name_id && o.name == r.name) {
                    fail(r.where, "resource defined twice (first at " + o.where.file + ":" +
                                      std::to_string(o.where.line) + ")");
                }
            }
            all.push_back(std::move(r));
        }
        pp.dependencies.insert(one.dependencies.begin(), one.dependencies.end());
    }
    write_if_changed(output, generate(all, symbol, inputs));
    if (!depfile.empty()) {
        std::string d = make_escape(output) + ":";
        for (const std::string& dep : pp.dependencies) {
            d += " \\\n  " + make_escape(dep);
        }
        write_if_changed(depfile, d + "\n");
    }
    return 0;
}
