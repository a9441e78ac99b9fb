/*
 * Pins the exact text and energy levels of the row formatters, mostly with inputs on or just
 * beside the points where the output changes.
 */
#include "ui/format/RowFormat.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// The unit follows the raw byte count, not the rounded figure: one byte below 1,073,741,824 still
// reads 1024 MB.
TEST(RowFormat, Bytes) {
    const std::vector<std::pair<uint64_t, std::string>> cases{
        {0, "0 MB"},
        {1'572'864, "2 MB"}, // 1.5 MB rounds like printf
        {1'073'741'823, "1024 MB"},
        {1'073'741'824, "1.0 GB"},
        {5'905'580'032, "5.5 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(formatBytes(bytes), text) << bytes;
}

// Partial units are cut off: 59.9 gives 59s, and 190000 seconds is 2 days plus 17200 seconds,
// shown as 2d 4h.
TEST(RowFormat, Uptime) {
    const std::vector<std::pair<std::optional<double>, std::string>> cases{
        {std::nullopt, "--"}, {0.0, "0s"},         {59.9, "59s"},        {60.0, "1m"},
        {3599.0, "59m"},      {3600.0, "1h 0m"},   {86399.0, "23h 59m"}, {86400.0, "1d 0h"},
        {90061.0, "1d 1h"},   {190000.0, "2d 4h"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatUptime(seconds), text) << (seconds ? *seconds : -1);
}

TEST(RowFormat, PercentAndEnergy) {
    EXPECT_EQ(formatPercent(12.4), "12%");
    EXPECT_EQ(formatPercent(0), "0%");
    EXPECT_EQ(formatPercent(412.6), "413%");
    // A level starts exactly at its bound: 9.99 is Low but 10 is Medium, 49.9 is Medium but 50 is
    // High.
    const std::vector<std::tuple<double, std::string, EnergyColour>> cases{
        {0, "Low", EnergyColour::green},      {9.99, "Low", EnergyColour::green},
        {10, "Medium", EnergyColour::orange}, {49.9, "Medium", EnergyColour::orange},
        {50, "High", EnergyColour::red},      {400, "High", EnergyColour::red},
    };
    for (const auto& [impact, word, colour] : cases) {
        EXPECT_EQ(energyLevel(impact).word, word) << impact;
        EXPECT_EQ(energyLevel(impact).colour, colour) << impact;
    }
}

} // namespace
} // namespace tarnwick
