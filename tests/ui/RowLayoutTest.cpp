#include "ui/menu/RowLayout.hpp"

#include <gtest/gtest.h>

namespace tarnwick::ui {
namespace {

TEST(RowLayout, TopsArePrefixSums) {
    EXPECT_EQ(rowTops({}), std::vector<int>{0});
    EXPECT_EQ(rowTops({52, 120, 52}), (std::vector<int>{0, 52, 172, 224}));
}

TEST(RowLayout, RowsInBand) {
    const std::vector<int> tops = rowTops({52, 52, 120, 52}); // 0 52 104 224 276
    struct Case {
        int y0, y1;
        std::pair<size_t, size_t> rows;
    };
    const std::vector<Case> cases{
        {0, 52, {0, 1}},     // a row that starts at the band's end is outside it
        {51, 53, {0, 2}},    // one pixel of each
        {52, 104, {1, 2}},   // exactly one row
        {105, 223, {2, 3}},  // inside a tall row
        {-500, 10, {0, 1}},  // above the content
        {200, 9000, {2, 4}}, // past the end
        {276, 400, {0, 0}},  // wholly below the content
        {60, 60, {0, 0}},    // an empty band
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowsInBand(tops, c.y0, c.y1), c.rows) << c.y0 << ".." << c.y1;
    EXPECT_EQ(rowsInBand(rowTops({}), 0, 100), (std::pair<size_t, size_t>{0, 0}));
}

TEST(RowLayout, CentredOffsetStaysInsideTheContent) {
    struct Case {
        int top, height, viewport, content, offset;
    };
    const std::vector<Case> cases{
        {520, 52, 416, 1040, 338}, // middle: row centre 546 at viewport centre 208
        {0, 52, 416, 1040, 0},     // first row: cannot scroll above the top
        {988, 52, 416, 1040, 624}, // last row: the end of the content
        {52, 52, 416, 300, 0},     // content shorter than the viewport
        {400, 200, 416, 2000, 292},
    };
    for (const auto& c : cases)
        EXPECT_EQ(centredOffset(c.top, c.height, c.viewport, c.content), c.offset) << c.top;
}

} // namespace
} // namespace tarnwick::ui
