#include "discovery/TomlString.hpp"

#include <gtest/gtest.h>
#include <vector>

using namespace tarnwick;

namespace {

TEST(TomlString, ReadsOneLineStrings) {
    struct Case {
        std::string value;
        std::optional<std::string> expected;
    };
    using namespace std::string_literals;
    const std::vector<Case> cases = {
        {R"("x")", "x"},
        {" \t\"x\"\t ", "x"},
        {R"("x" # a comment with "quotes")", "x"},
        {R"("x"#)", "x"},
        {R"("  padded  ")", "  padded  "},
        {R"("")", ""},
        // Every escape of a basic string.
        {R"("\b\t\n\f\r\"\\")", "\b\t\n\f\r\"\\"},
        {R"("\u00E9\u00e9")", "\u00e9\u00e9"},
        {R"("\U0001F600\U0010FFFF")", "\U0001F600\U0010FFFF"},
        {R"("\u0000")", "\0"s},
        {R"("a\\" # b")", "a\\"},
        {"\"tab\tinside\"", "tab\tinside"},
        {"\"é\"", "é"},
        // Literal strings know no escapes.
        {R"('a#b')", "a#b"},
        {R"('C:\path\u00e9')", "C:\\path\\u00e9"},
        {R"('say "hi"' # c)", "say \"hi\""},
        {"''", ""},
        // Invalid escapes and code points.
        {R"("\q")", std::nullopt},
        {R"("\x41")", std::nullopt},
        {R"("\e")", std::nullopt},
        {R"("\u00e")", std::nullopt},
        {R"("\u00eg")", std::nullopt},
        {R"("\uD800")", std::nullopt},
        {R"("\U00110000")", std::nullopt},
        {R"("\UFFFFFFFF")", std::nullopt},
        {R"("\")", std::nullopt},
        {"\"\\", std::nullopt},
        // Unterminated, multi-line, or not a string at all.
        {R"("open)", std::nullopt},
        {R"('open)", std::nullopt},
        {R"("""long""")", std::nullopt},
        {R"('''long''')", std::nullopt},
        {R"("""")", std::nullopt},
        {"svc", std::nullopt},
        {"5", std::nullopt},
        {"[\"a\"]", std::nullopt},
        {"{ workspace = true }", std::nullopt},
        {"", std::nullopt},
        {" \t", std::nullopt},
        // Anything but white space and a comment after the string.
        {R"("a" b)", std::nullopt},
        {R"("a""b")", std::nullopt},
        {R"('a'')", std::nullopt},
        {R"("a",)", std::nullopt},
        // Control characters other than a tab must be escaped; bytes must be UTF-8.
        {"\"a\x01\"", std::nullopt},
        {"'a\x7f'", std::nullopt},
        {"\"a\rb\"", std::nullopt},
        {"\"\xff\"", std::nullopt},
        {"'\xc3'", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseTomlString(c.value), c.expected) << c.value;
}

} // namespace
