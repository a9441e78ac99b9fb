#include "base/Decimal.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

// One text and what it reads as in each type; none where it does not read.
struct Case {
    std::string text;
    std::optional<int64_t> asInt32, asInt64;
    std::optional<uint64_t> asUint32, asUint64;
    bool plusMatters = false; // reads only when "+" is accepted
};

constexpr auto none = std::nullopt;

TEST(Decimal, ReadsWholeTextsWithinTheType) {
    const std::vector<Case> cases = {
        {"0", 0, 0, 0u, 0u},
        {"42", 42, 42, 42u, 42u},
        {"007", 7, 7, 7u, 7u},
        {"-17", -17, -17, none, none},
        {"-0", 0, 0, none, none},
        {"+5", 5, 5, 5u, 5u, true},
        // Empty, a sign alone, two signs.
        {"", none, none, none, none},
        {"-", none, none, none, none},
        {"+", none, none, none, none},
        {"+-5", none, none, none, none},
        {"--5", none, none, none, none},
        // Spaces on either side, trailing junk, other bases and non-ASCII digits.
        {" 12", none, none, none, none},
        {"12 ", none, none, none, none},
        {"12\n", none, none, none, none},
        {"12a", none, none, none, none},
        {"0x10", none, none, none, none},
        {"1e3", none, none, none, none},
        {"1.0", none, none, none, none},
        {"\xD9\xA3", none, none, none, none}, // ARABIC-INDIC DIGIT THREE
        // The edges of each range.
        {"2147483647", INT32_MAX, INT32_MAX, 2147483647u, 2147483647u},
        {"2147483648", none, 2147483648, 2147483648u, 2147483648u},
        {"-2147483648", INT32_MIN, INT32_MIN, none, none},
        {"-2147483649", none, -2147483649, none, none},
        {"4294967295", none, 4294967295, 4294967295u, 4294967295u},
        {"4294967296", none, 4294967296, none, 4294967296u},
        {"9223372036854775807", none, INT64_MAX, none, 9223372036854775807u},
        {"-9223372036854775808", none, INT64_MIN, none, none},
        {"-9223372036854775809", none, none, none, none},
        {"18446744073709551615", none, none, none, UINT64_MAX},
        {"18446744073709551616", none, none, none, none},
        {"000000000000000000000000000042", 42, 42, 42u, 42u},
        {"99999999999999999999999999999", none, none, none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        for (const PlusSign plus : {PlusSign::rejected, PlusSign::accepted}) {
            const bool reads = plus == PlusSign::accepted || !c.plusMatters;
            auto expect = [&](auto expected) { return reads ? expected : std::nullopt; };
            EXPECT_EQ(parseDecimal<int32_t>(c.text, plus), expect(c.asInt32));
            EXPECT_EQ(parseDecimal<int64_t>(c.text, plus), expect(c.asInt64));
            EXPECT_EQ(parseDecimal<uint32_t>(c.text, plus), expect(c.asUint32));
            EXPECT_EQ(parseDecimal<uint64_t>(c.text, plus), expect(c.asUint64));
        }
    }
}

TEST(Decimal, ReadsOnlyTheViewItIsGiven) {
    // A view into a longer text stops where the view ends, not at the next non-digit.
    const std::string line = "1234 5678";
    EXPECT_EQ(parseDecimal<int32_t>(std::string_view(line).substr(0, 4)), 1234);
    EXPECT_EQ(parseDecimal<int32_t>(std::string_view(line).substr(0, 5)), std::nullopt);
    static_assert(parseDecimal<int16_t>("-32768") == INT16_MIN);
    static_assert(!parseDecimal<uint8_t>("256"));
}

} // namespace
} // namespace tarnwick
