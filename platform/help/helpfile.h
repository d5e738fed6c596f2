// The help file format of this platform: plain cp1252 text.
//
//     #HELP                       the first line: the file's signature
//     Title: Set Password         the title of the help window (optional)
//     = Heading                   a heading
//     text...                     paragraph text; lines join with a space
//                                 a blank line ends a paragraph
//     * item                      a bulleted paragraph
//
// Lines starting with ";" are comments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace help {

struct Block {
    enum class Kind { Heading, Paragraph, Bullet };
    Kind kind = Kind::Paragraph;
    std::string text;
};

struct Document {
    std::string title;
    std::vector<Block> blocks;
};

// Parses a help file; std::nullopt when the signature is missing.
std::optional<Document> parse_help(std::string_view text);

} // namespace help
