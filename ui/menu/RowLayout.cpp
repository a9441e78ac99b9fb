/*
 * Turns row heights into running offsets and searches them by bisection, so finding the rows of a
 * band stays cheap in a long list.
 */
#include "ui/menu/RowLayout.hpp"

#include <algorithm>

namespace tarnwick::ui {

// Heights 52, 100, 52 give tops 0, 52, 152, 204.
std::vector<int> rowTops(const std::vector<int>& heights) {
    std::vector<int> tops(heights.size() + 1, 0);
    for (size_t i = 0; i < heights.size(); ++i)
        tops[i + 1] = tops[i] + heights[i];
    return tops;
}

// With those tops the band [60, 160) gives {1, 3}: rows 1 and 2.
std::pair<size_t, size_t> rowsInBand(const std::vector<int>& tops, int y0, int y1) {
    if (tops.size() < 2 || y1 <= y0) return {0, 0};
    const size_t rows = tops.size() - 1;
    // The first row that ends below y0, and the first row that starts at or below y1.
    const auto firstEnd = std::upper_bound(tops.begin() + 1, tops.end(), y0);
    const auto pastLast = std::lower_bound(tops.begin(), tops.end() - 1, y1);
    const size_t first = size_t(firstEnd - (tops.begin() + 1));
    const size_t last = size_t(pastLast - tops.begin());
    if (first >= rows || last <= first) return {0, 0};
    return {first, std::min(last, rows)};
}

// Top 520, height 52, viewport 416 and content 1040 give 520 + 26 - 208 = 338, within 0 to 624.
int centredOffset(int rowTop, int rowHeight, int viewportHeight, int contentHeight) {
    const int maximum = std::max(0, contentHeight - viewportHeight);
    return std::clamp(rowTop + rowHeight / 2 - viewportHeight / 2, 0, maximum);
}

} // namespace tarnwick::ui
