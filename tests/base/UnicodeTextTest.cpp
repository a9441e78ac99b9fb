#include "base/UnicodeText.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tarnwick;

namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

TEST(UnicodeText, ValidatesAndReplacesInvalidSequences) {
    struct Case {
        std::string bytes;
        bool valid;
        std::string lossy; // decodeLossy: up to the first NUL
    };
    const std::vector<Case> cases = {
        {"plain", true, "plain"},
        {"caf\xC3\xA9", true, "caf\xC3\xA9"},
        {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         false, "a" + kFFFD + "b"},
        {"\xC0\xAF", false, kFFFD + kFFFD},                         // overlong
        {"\xED\xA0\x80", false, kFFFD + kFFFD + kFFFD},             // surrogate
        {"\xE2\x82", false, kFFFD},                                 // truncated at the end
        {"\xE2\x82x", false, kFFFD + "x"},                          // truncated before a letter
        {"\xF4\x90\x80\x80", false, kFFFD + kFFFD + kFFFD + kFFFD}, // beyond U+10FFFF
        {std::string("ab\0\xFF", 4), false, "ab"},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::isValidUtf8(c.bytes), c.valid) << c.bytes;
        EXPECT_EQ(text::decodeLossy(c.bytes), c.lossy) << c.bytes;
        EXPECT_TRUE(text::isValidUtf8(text::sanitizeUtf8(c.bytes))) << c.bytes;
    }
    EXPECT_EQ(text::sanitizeUtf8(std::string("a\0\xFF", 3)), std::string("a\0", 2) + kFFFD);
}

TEST(UnicodeText, DisplaySafeTextCannotActOnTheScreen) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        // What only shows passes unchanged.
        {"storefront", "storefront"},
        {"caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80"},
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"}, // Hebrew letters
        {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB",
         "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"}, // an emoji joined by U+200D
        {"a b~", "a b~"},
        {"", ""},
        // C0 controls: escape sequences, bells, line breaks, tabs, NUL.
        {"\x1B]0;owned\x07name", kFFFD + "]0;owned" + kFFFD + "name"},
        {"\x1B[2J", kFFFD + "[2J"},
        {"one\ntwo\r\tthree", "one" + kFFFD + "two" + kFFFD + kFFFD + "three"},
        {std::string("a\0b", 3), "a" + kFFFD + "b"},
        {"\x1F", kFFFD},
        // DEL and the C1 controls, CSI and NEL among them.
        {"x\x7Fy", "x" + kFFFD + "y"},
        {"\xC2\x80\xC2\x85\xC2\x9B\xC2\x9F", kFFFD + kFFFD + kFFFD + kFFFD},
        {"\xC2\xA0", "\xC2\xA0"}, // a no-break space shows
        // Embeddings and overrides U+202A to U+202E, isolates U+2066 to U+2069, the marks.
        {"evil\xE2\x80\xAEtxt.exe", "evil" + kFFFD + "txt.exe"},
        {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", kFFFD + kFFFD + kFFFD + kFFFD},
        {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", kFFFD + kFFFD + kFFFD + kFFFD},
        {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", kFFFD + kFFFD + kFFFD},
        {"\xE2\x81\xA5", "\xE2\x81\xA5"}, // U+2065 lies between the two blocks, unassigned
        // The line and paragraph separators break a line like a line feed.
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "a" + kFFFD + "b" + kFFFD},
        // Invalid UTF-8 becomes U+FFFD as in sanitizeUtf8.
        {"a\xFF"
         "b",
         "a" + kFFFD + "b"},
        {"\xC0\xAF", kFFFD + kFFFD},
        {"\xED\xA0\x80", kFFFD + kFFFD + kFFFD},
        {"\xE2\x80", kFFFD},
        {"\xC2", kFFFD}, // half of a C1 control
    };
    for (const auto& [in, out] : cases) {
        const std::string got = text::displaySafe(in);
        EXPECT_EQ(got, out) << in;
        EXPECT_TRUE(text::isValidUtf8(got)) << in;
    }
}

TEST(UnicodeText, ShortNamesAreCutAtCharacterBoundaries) {
    const std::string x126(126, 'x'), x125(125, 'x'), x124(124, 'x'), x123(123, 'x');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"node", "node"},
        {"", ""},
        {std::string(127, 'x'), std::string(127, 'x')},
        {std::string(200, 'x'), std::string(127, 'x')},
        // A character that crosses the 127th byte goes whole.
        {x126 + "\xC3\xA9", x126},                      // é, 2 bytes
        {x125 + "\xE2\x82\xAC", x125},                  // €, 3 bytes
        {x124 + "\xE2\x82\xAC", x124 + "\xE2\x82\xAC"}, // ends on the 127th byte
        {x124 + "\xF0\x9F\x98\x80", x124},              // 😀, 4 bytes
        {x123 + "\xF0\x9F\x98\x80" + "tail", x123 + "\xF0\x9F\x98\x80"},
        // Invalid bytes become U+FFFD first, which the cut then treats as a character.
        {x126 + "\xFF", x126},
        {x124 + "\xFF", x124 + kFFFD},
        // The bytes up to the first NUL only.
        {std::string("sh\0", 3) + std::string(200, 'y'), "sh"},
    };
    for (const auto& [in, out] : cases) {
        const std::string got = text::shortName(in);
        EXPECT_EQ(got, out) << in.size() << " bytes: " << in.substr(0, 20);
        EXPECT_LE(got.size(), text::kShortNameBytes);
        EXPECT_TRUE(text::isValidUtf8(got));
    }
}

TEST(UnicodeText, LowerCases) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Python", "python"},
        {"ÀÉÎ", "àéî"},
        {"ΣΑ", "σα"},
        {"İstanbul", "i\xCC\x87stanbul"}, // the full mapping of a dotted capital I
        {"Ｆｕｌｌ", "ｆｕｌｌ"},
        {"ДИА.APP", "диа.app"},
        {"a\xFF", "a" + kFFFD},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(text::toLower(in), out) << in;
}

TEST(UnicodeText, ClassifiesCharacters) {
    struct Case {
        char32_t c;
        bool letter, numeric;
    };
    const std::vector<Case> cases = {
        {U'a', true, false},  {U'Z', true, false},  {U'5', false, true},  {U'é', true, false},
        {U'ж', true, false},  {U'中', true, false}, {U'٣', false, true},  {U'²', false, true},
        {U'Ⅻ', false, true},  {U'１', false, true}, {U'-', false, false}, {U'.', false, false},
        {U'_', false, false}, {U'/', false, false}, {U' ', false, false}, {0xFFFD, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::isLetter(c.c), c.letter) << static_cast<uint32_t>(c.c);
        EXPECT_EQ(text::isNumeric(c.c), c.numeric) << static_cast<uint32_t>(c.c);
        EXPECT_EQ(text::isLetterOrNumber(c.c), c.letter || c.numeric) << static_cast<uint32_t>(c.c);
    }
    EXPECT_EQ(text::fromCodePoints(text::toCodePoints("aé中😀")), "aé中😀");
}

} // namespace
