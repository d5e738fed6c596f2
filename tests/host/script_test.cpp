// Parsing of the events script and the key tables it relies on.
#include "host/keys.h"
#include "host/script.h"

#include <gtest/gtest.h>

namespace {

using Op = host::ScriptCommand::Op;

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros return without a value and so need
// a void function. After a failed parse the caller goes on with whatever the script holds.
host::Script parse_ok(std::string_view text) {
    host::Script s;
    std::string error;
    EXPECT_TRUE(host::parse_script(text, "ev.txt", &s, &error)) << error;
    return s;
}

// Waits add up while every other command takes the time reached so far: the click and "key a" land
// at 100, the next three at 100 + 50 = 150, and the last wait moves only the end, to 175.
TEST(Script, OnlyWaitAdvancesScriptTime) {
    // The text also covers a leading UTF-8 byte order mark, a CRLF line end, indentation and
    // mixed-case key names.
    host::Script s = parse_ok("\xEF\xBB\xBF# a comment\n"
                              "\n"
                              "move 10 20\n"
                              "wait 100\r\n"
                              "  click 1 2   # a trailing comment\n"
                              "key a\n"
                              "wait 50\n"
                              "keydown shift\n"
                              "keyup SHIFT\n"
                              "shot out dir/a b.png\n"
                              "wait 25\n");
    // Eleven lines less one comment, one blank and three waits leave six commands. The loop below
    // indexes `expected` by the same count, so a different size has to stop the test here.
    ASSERT_EQ(s.commands.size(), 6u);
    const std::pair<Op, uint32_t> expected[] = {{Op::Move, 0},    {Op::Click, 100},
                                                {Op::Key, 100},   {Op::KeyDown, 150},
                                                {Op::KeyUp, 150}, {Op::Shot, 150}};
    for (size_t i = 0; i < s.commands.size(); ++i) {
        EXPECT_EQ(s.commands[i].op, expected[i].first) << i;
        EXPECT_EQ(s.commands[i].time, expected[i].second) << i;
    }
    EXPECT_EQ(s.commands[0].x, 10);
    EXPECT_EQ(s.commands[0].y, 20);
    EXPECT_EQ(s.commands[1].line, 5);
    EXPECT_EQ(s.commands[2].vk, 'A');
    EXPECT_EQ(s.commands[3].vk, 0x10);
    // The name runs to the end of the line, inner spaces included.
    EXPECT_EQ(s.commands[5].text, "out dir/a b.png");
    EXPECT_EQ(s.end_time, 175u) << "a trailing wait lengthens the script";
}

TEST(Script, DoubleClickIsTwoClicksAFewMillisecondsApart) {
    // Script time reads 10 at "key A" and 12 at "key B", both before the second click, so both are
    // held back to it. Holding them back does not move the clock: "key C" is at 10 + 2 + 10 = 22,
    // not later. The expectations therefore need a gap of 2 to 12 ms.
    host::Script s = parse_ok("wait 10\ndblclick 5 6\nkey A\nwait 2\nkey B\nwait 10\nkey C\n");
    ASSERT_EQ(s.commands.size(), 5u);
    EXPECT_EQ(s.commands[0].op, Op::Click);
    EXPECT_EQ(s.commands[1].op, Op::Click);
    EXPECT_EQ(s.commands[0].time, 10u);
    EXPECT_EQ(s.commands[1].time, 10u + host::kDoubleClickGapMs);
    // Commands written after never come before the second click.
    EXPECT_EQ(s.commands[2].time, 10u + host::kDoubleClickGapMs);
    EXPECT_EQ(s.commands[3].time, 10u + host::kDoubleClickGapMs);
    EXPECT_EQ(s.commands[4].time, 22u);
    EXPECT_EQ(s.end_time, 22u);
}

TEST(Script, TypeTakesTheRestOfTheLineAsWindowsText) {
    // The two UTF-8 bytes C3 A9 become the single byte E9. Unlike after other commands, '#' starts
    // no comment here, and the trailing space is part of the text.
    host::Script s = parse_ok("type Caf\xC3\xA9 #1 \n");
    ASSERT_EQ(s.commands.size(), 1u);
    EXPECT_EQ(s.commands[0].op, Op::Type);
    EXPECT_EQ(s.commands[0].text, "Caf\xE9 #1 ");
}

TEST(Script, MalformedLinesAreNamed) {
    // Two waits of 600000000 are refused only at the second, so the limit applies to the sum;
    // 1200000000 would still fit in a uint32_t. The euro sign exists in cp1252 but the character
    // after it does not, and that one is enough to refuse the line.
    const std::pair<const char*, const char*> cases[] = {
        {"wait\n", "ev.txt:1:"},
        {"wheel 0\n", "ev.txt:1:"},
        {"wheel up\n", "ev.txt:1:"},
        {"wait -5\n", "ev.txt:1:"},
        {"wait 1.5\n", "ev.txt:1:"},
        {"wait 600000000\nwait 600000000\n", "ev.txt:2:"},
        {"\n\nmove 10\n", "ev.txt:3:"},
        {"click a b\n", "ev.txt:1:"},
        {"down 1 2 3\n", "ev.txt:1:"},
        {"key\n", "ev.txt:1:"},
        {"key F13\n", "ev.txt:1:"},
        {"key F0\n", "ev.txt:1:"},
        {"key ENTER\n", "ev.txt:1:"},
        {"keydown A B\n", "ev.txt:1:"},
        {"shot\n", "ev.txt:1:"},
        {"type\n", "ev.txt:1:"},
        {"type \xE2\x82\xAC\xE4\xB8\x80\n", "ev.txt:1:"},
        {"# fine\njump 1 2\n", "ev.txt:2: unknown command 'jump'"},
    };
    for (const auto& [text, prefix] : cases) {
        host::Script s;
        std::string error;
        EXPECT_FALSE(host::parse_script(text, "ev.txt", &s, &error)) << text;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << text << " -> " << error;
    }
}

TEST(Keys, NamesMapToClassicCodes) {
    // Letters and digits map to their upper-case ASCII codes, and names match in either case.
    // Function keys are consecutive: F12 is 0x70 + 11 = 0x7B.
    const std::pair<const char*, uint16_t> cases[] = {
        {"a", 'A'},        {"Z", 'Z'},     {"0", '0'},      {"9", '9'},      {"RETURN", 0x0D},
        {"escape", 0x1B},  {"TAB", 0x09},  {"SPACE", 0x20}, {"BACK", 0x08},  {"DELETE", 0x2E},
        {"INSERT", 0x2D},  {"HOME", 0x24}, {"END", 0x23},   {"PRIOR", 0x21}, {"NEXT", 0x22},
        {"LEFT", 0x25},    {"UP", 0x26},   {"RIGHT", 0x27}, {"DOWN", 0x28},  {"SHIFT", 0x10},
        {"CONTROL", 0x11}, {"MENU", 0x12}, {"F1", 0x70},    {"f12", 0x7B},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(host::vk::from_name(name), code) << name;
    EXPECT_FALSE(host::vk::from_name("AB"));
    EXPECT_FALSE(host::vk::from_name(""));
}

TEST(Keys, CharactersFromKeysAndModifiers) {
    using host::vk::char_for_key;
    EXPECT_EQ(char_for_key('A', false, false), 'a');
    EXPECT_EQ(char_for_key('A', true, false), 'A');
    EXPECT_EQ(char_for_key('A', false, false, true), 'A') << "caps lock";
    // Control turns a letter into its place in the alphabet: 'C' is 0x43, less 0x40 gives 3. Shift
    // makes no difference to that, as the next line shows with 'Z'.
    EXPECT_EQ(char_for_key('C', false, true), 3) << "control+C";
    EXPECT_EQ(char_for_key('Z', true, true), 26);
    EXPECT_EQ(char_for_key('5', false, false), '5');
    EXPECT_EQ(char_for_key(0x0D, false, false), 0x0D);
    EXPECT_EQ(char_for_key(0x1B, false, false), 0x1B);
    EXPECT_EQ(char_for_key(0x08, false, false), 0x08);
    EXPECT_EQ(char_for_key(0x09, false, false), 0x09);
    EXPECT_EQ(char_for_key(0x20, false, false), ' ');
    // Several of these codes are also printable ASCII, such as 0x25 '%' and 0x70 'p', so returning
    // the key code unchanged would fail here.
    for (uint16_t none : {0x25, 0x26, 0x27, 0x28, 0x2E, 0x24, 0x70, 0x10, 0x11})
        EXPECT_EQ(char_for_key(none, false, false), 0) << none;
}

// Goes from character to key and back over 0x20 to 0x7E, which ties the two lookups together: a
// change to one table without the other shows up here.
TEST(Keys, EveryPrintableCharacterHasAKeyThatMakesIt) {
    for (int c = 0x20; c < 0x7F; ++c) {
        auto stroke = host::vk::key_for_char(static_cast<uint8_t>(c));
        // Has to stop the test, since the next lines dereference the result.
        ASSERT_TRUE(stroke) << c;
        EXPECT_EQ(host::vk::char_for_key(stroke->vk, stroke->shift, false), c) << c;
        EXPECT_NE(host::vk::scan_code(stroke->vk), 0) << c;
    }
    EXPECT_FALSE(host::vk::key_for_char(0xE9));
}

TEST(Keys, ScanCodesAndExtendedKeys) {
    EXPECT_EQ(host::vk::scan_code(0x1B), 0x01);
    EXPECT_EQ(host::vk::scan_code('Q'), 0x10);
    EXPECT_EQ(host::vk::scan_code('A'), 0x1E);
    EXPECT_EQ(host::vk::scan_code('M'), 0x32);
    EXPECT_EQ(host::vk::scan_code('1'), 0x02);
    // '0' follows '9' on the keyboard row, so it is 0x02 + 9 = 0x0B.
    EXPECT_EQ(host::vk::scan_code('0'), 0x0B);
    EXPECT_EQ(host::vk::scan_code(0x0D), 0x1C);
    EXPECT_EQ(host::vk::scan_code(0x70), 0x3B);
    // F12 does not continue the run from F1, which would give 0x3B + 11 = 0x46.
    EXPECT_EQ(host::vk::scan_code(0x7B), 0x58);
    EXPECT_EQ(host::vk::scan_code(0x25), 0x4B);
    // These navigation keys share scan codes with the numeric keypad; the extended flag tells them
    // apart.
    for (uint16_t ext : {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2D, 0x2E})
        EXPECT_TRUE(host::vk::extended(ext)) << ext;
    // The casts give the list one element type, without which the loop's range cannot be deduced.
    for (uint16_t plain :
         {uint16_t('A'), uint16_t(0x0D), uint16_t(0x10), uint16_t(0x20), uint16_t(0x70)})
        EXPECT_FALSE(host::vk::extended(plain)) << plain;
}

} // namespace
