/*
 * Checks how a row's width is shared among items that each have a preferred and a minimum width.
 * The first item shrinks to its minimum before the others give way in equal parts.
 */
#include "ui/row/FigureWidths.hpp"

#include <gtest/gtest.h>

namespace tarnwick::ui {
namespace {

TEST(FigureWidths, HostGivesWayFirstThenTheFiguresEqually) {
    struct Case {
        const char* what;
        std::vector<int> hints, minimums;
        int width;
        std::vector<int> widths;
    };
    // Three items 8 apart: hints 40 + 30 + 50 and 16 of spacing need 136.
    const std::vector<int> hints{40, 30, 50};
    const std::vector<int> minimums{20, 20, 20};
    // Width 86 is 50 short of 136. The host gives 20, which leaves 15 for each of the others, but
    // the second can give just 10, so the third gives 20. Width 105 is 31 short: after the host's
    // 20, the second gives 6 and the third 5. Below 76 the minimums stay and the row overflows.
    const std::vector<Case> cases{
        {"room to spare", hints, minimums, 200, {40, 30, 50}},
        {"exactly enough", hints, minimums, 136, {40, 30, 50}},
        {"the host alone gives", hints, minimums, 126, {30, 30, 50}},
        {"the host down to its minimum", hints, minimums, 116, {20, 30, 50}},
        {"then the others in equal parts", hints, minimums, 106, {20, 25, 45}},
        {"one at its minimum leaves the rest to the other", hints, minimums, 86, {20, 20, 30}},
        {"all at their minimums", hints, minimums, 76, {20, 20, 20}},
        {"less than the minimums", hints, minimums, 10, {20, 20, 20}},
        {"an odd pixel comes from the first that can give", hints, minimums, 105, {20, 24, 45}},
        {"nothing to lay out", {}, {}, 50, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(figureWidths(c.hints, c.minimums, 8, c.width), c.widths) << c.what;
}

} // namespace
} // namespace tarnwick::ui
