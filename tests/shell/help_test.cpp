// The help file format: the signature, the title, headings, paragraphs that join their
// lines, bullets and comments.
#include <gtest/gtest.h>

#include "help/helpfile.h"

namespace {

using help::Block;

// The text packs the joining rules into one document. An unmarked line continues the paragraph or
// bullet before it, with one space between and its indent dropped. A blank line ends a paragraph,
// while a new "*" starts another bullet without one. Title and comment lines yield no block, which
// leaves five: a heading, two paragraphs and two bullets.
TEST(HelpFile, ReadsTitleHeadingsParagraphsAndBullets) {
    auto doc = help::parse_help("#HELP\r\n"
                                "Title: Password Help\r\n"
                                "; a comment\r\n"
                                "= First\r\n"
                                "one line\r\n"
                                "  and the next\r\n"
                                "\r\n"
                                "second paragraph\r\n"
                                "* a bullet\r\n"
                                "that goes on\r\n"
                                "* another\r\n");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->title, "Password Help");
    ASSERT_EQ(doc->blocks.size(), 5u);
    EXPECT_EQ(doc->blocks[0].kind, Block::Kind::Heading);
    EXPECT_EQ(doc->blocks[0].text, "First");
    EXPECT_EQ(doc->blocks[1].text, "one line and the next");
    EXPECT_EQ(doc->blocks[2].text, "second paragraph");
    EXPECT_EQ(doc->blocks[3].kind, Block::Kind::Bullet);
    EXPECT_EQ(doc->blocks[3].text, "a bullet that goes on");
    EXPECT_EQ(doc->blocks[4].text, "another");
}

TEST(HelpFile, RefusesFilesWithoutTheSignature) {
    EXPECT_FALSE(help::parse_help(""));
    // The signature counts only at the very start; on the second line it is too late.
    EXPECT_FALSE(help::parse_help("Title: x\n#HELP\n"));
    EXPECT_FALSE(help::parse_help("\x3f_\x01\x00 binary"));
    // The signature alone is enough, with no line end, title or block after it.
    EXPECT_TRUE(help::parse_help("#HELP"));
}

} // namespace
