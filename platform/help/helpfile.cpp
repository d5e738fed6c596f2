// Parsing the help file format (see helpfile.h).
#include "helpfile.h"

namespace help {
namespace {

// Parses help text in one pass, working on views into the caller's buffer and copying only what
// goes into the Document. Each line is trimmed, which also removes the CR of a CR LF ending, and
// then classified by its first characters. A pointer to the open block carries state between lines
// and decides whether plain text continues it or starts a paragraph.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::optional<Document> parse_help(std::string_view text) {
    Document doc;
    bool first = true;
    Block* open = nullptr; // the paragraph that the next text line continues
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        line = trim(line);
        // The signature must be the very first line; a blank or comment line before it makes the
        // parse fail.
        if (first) {
            if (line != "#HELP")
                return std::nullopt;
            first = false;
            continue;
        }
        // Skipped without closing the open block, so a comment may stand in the middle of a
        // paragraph.
        if (!line.empty() && line.front() == ';')
            continue;
        if (line.empty()) {
            open = nullptr;
            continue;
        }
        if (line.substr(0, 6) == "Title:") {
            doc.title = std::string(trim(line.substr(6)));
            open = nullptr;
            continue;
        }
        if (line.front() == '=') {
            doc.blocks.push_back({Block::Kind::Heading, std::string(trim(line.substr(1)))});
            open = nullptr;
            continue;
        }
        if (line.front() == '*') {
            doc.blocks.push_back({Block::Kind::Bullet, std::string(trim(line.substr(1)))});
            // Must be taken again after each push_back, since growth of the vector can move the
            // blocks.
            open = &doc.blocks.back();
            continue;
        }
        if (open) {
            open->text += ' ';
            open->text += line;
        } else {
            doc.blocks.push_back({Block::Kind::Paragraph, std::string(line)});
            open = &doc.blocks.back();
        }
    }
    // Reached with first still set only for empty input.
    if (first)
        return std::nullopt;
    return doc;
}

} // namespace help
