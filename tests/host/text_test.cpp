// cp1252 <-> UTF-8 and the trace's JSON lines.
#include "host/host.h"
#include "host/internal.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

TEST(Cp1252, HighHalfBecomesUnicode) {
    const std::pair<std::string, std::string> cases[] = {
        {"\x80", "\xE2\x82\xAC"}, // euro sign U+20AC
        {"\x85", "\xE2\x80\xA6"}, // ellipsis U+2026
        {"\x8A", "\xC5\xA0"},     // S caron U+0160
        {"\x99", "\xE2\x84\xA2"}, // trade mark U+2122
        {"\x9F", "\xC5\xB8"},     // Y diaeresis U+0178
        {"\x81", "\xC2\x81"},     // undefined: the C1 control of the same value
        {"\xA0\xE9\xFF", "\xC2\xA0\xC3\xA9\xC3\xBF"},
        {"plain ASCII", "plain ASCII"},
    };
    for (const auto& [cp1252, utf8] : cases) {
        EXPECT_EQ(host::cp1252_to_utf8(cp1252), utf8);
        std::string back;
        EXPECT_TRUE(host::utf8_to_cp1252(utf8, &back));
        EXPECT_EQ(back, cp1252);
    }
}

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    std::string back;
    EXPECT_TRUE(host::utf8_to_cp1252(host::cp1252_to_utf8(all), &back));
    EXPECT_EQ(back, all);
}

TEST(Cp1252, WhatTheCodePageLacksBecomesAQuestionMark) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\xE4\xB8\x80z", "a?z"},   // a CJK character
        {"\xC2\x80", "?"},           // U+0080: 0x80 is the euro sign in cp1252
        {"\xF0\x9F\x98\x80!", "?!"}, // outside the BMP
        {"\xFF", "?"},               // not UTF-8
        {"\xC3", "?"},               // cut short
        {"\xC0\xAF", "??"},          // overlong
        {"\xED\xA0\x80", "???"},     // a surrogate
    };
    for (const auto& [utf8, cp1252] : cases) {
        std::string out;
        EXPECT_FALSE(host::utf8_to_cp1252(utf8, &out)) << utf8;
        EXPECT_EQ(out, cp1252);
    }
}

TEST(Trace, JsonQuoting) {
    EXPECT_EQ(host::json_quote_cp1252("a\"b\\c"), R"("a\"b\\c")");
    EXPECT_EQ(host::json_quote_cp1252("\n\r\t\b\f"), R"("\n\r\t\b\f")");
    EXPECT_EQ(host::json_quote_cp1252(std::string("\x01\x1f\x7f", 3)), R"("\u0001\u001f\u007f")");
    EXPECT_EQ(host::json_quote_cp1252("C:\\MOVIES\\\x80.AVI"),
              "\"C:\\\\MOVIES\\\\\xE2\x82\xAC.AVI\"");
}

TEST(Trace, LinesKeepFieldOrderAndAreFlushedAtOnce) {
    auto path = std::filesystem::temp_directory_path() / ("host_trace_" + std::to_string(getpid()));
    ASSERT_TRUE(host::trace_open(path.string()));
    EXPECT_TRUE(host::tracing());
    host::TraceLine("profile")
        .str("file", "C:\\WINDOWS\\CONTROL.INI")
        .str("section", "Screen Saver.Vantle")
        .null("value")
        .num("n", -42)
        .rect("rect", 0, 0, 640, 480);
    {
        // Written when the line ends, before the file is closed.
        std::ifstream in(path);
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        auto comma = line.find(',');
        ASSERT_EQ(line.rfind("{\"t\":", 0), 0u) << line;
        EXPECT_EQ(
            line.substr(comma),
            R"(,"ev":"profile","file":"C:\\WINDOWS\\CONTROL.INI","section":"Screen Saver.Vantle","value":null,"n":-42,"rect":[0,0,640,480]})");
    }
    host::trace_close();
    EXPECT_FALSE(host::tracing());
    host::TraceLine("ignored").str("k", "v"); // no file: nothing happens
    std::filesystem::remove(path);
}

} // namespace
